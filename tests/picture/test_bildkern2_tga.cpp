// Colour-mapped Targa pictures, plain and run-length encoded, in every row
// order, with colour maps of 15, 16, 24 and 32 bits an entry; damaged ones
// give no picture.
#include "test_bildkern2_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct MappedTga {
    int EntryBits = 24;
    int First = 0;          // index of the map's first entry
    QList<QRgb> Map;        // with alpha for entries of 32 bits
    bool AlphaBits = false; // the descriptor says the entries carry alpha
    bool TopFirst = false;
    bool RightToLeft = false;
    bool RunLength = false;
    QByteArray Id;
    int Width = 7;
    int Height = 5;
    std::vector<int> Indices; // top row first, left to right
};

int fiveBits(int channel)
{
    return (channel * 31 + 127) / 255;
}

// Run-length packets over the whole stream, running on from row to row:
// equal neighbours become repeat packets, the rest raw packets.
QByteArray runLengthEncoded(const QByteArray& indices)
{
    QByteArray out;
    qsizetype at = 0;
    while (at < indices.size()) {
        qsizetype run = 1;
        while (at + run < indices.size() && run < 128 && indices[at + run] == indices[at])
            ++run;
        if (run >= 2) {
            out.append(char(0x80 | (run - 1))).append(indices[at]);
            at += run;
            continue;
        }
        qsizetype raw = 1;
        while (at + raw < indices.size() && raw < 128
               && !(at + raw + 1 < indices.size() && indices[at + raw] == indices[at + raw + 1]))
            ++raw;
        out.append(char(raw - 1)).append(indices.mid(at, raw));
        at += raw;
    }
    return out;
}

QByteArray tgaBytes(const MappedTga& t)
{
    QByteArray out;
    out.append(char(t.Id.size())).append(char(1)).append(char(t.RunLength ? 9 : 1));
    appendLe16(out, t.First);
    appendLe16(out, int(t.Map.size()));
    out.append(char(t.EntryBits));
    appendLe16(out, 0);
    appendLe16(out, 0);
    appendLe16(out, t.Width);
    appendLe16(out, t.Height);
    out.append(char(8));
    out.append(char((t.AlphaBits ? 8 : 0) | (t.TopFirst ? 0x20 : 0) | (t.RightToLeft ? 0x10 : 0)));
    out.append(t.Id);
    for (QRgb c : t.Map) {
        if (t.EntryBits <= 16) {
            appendLe16(out, fiveBits(qRed(c)) << 10 | fiveBits(qGreen(c)) << 5 | fiveBits(qBlue(c)) | (t.EntryBits == 16 ? 0x8000 : 0));
        } else {
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            if (t.EntryBits == 32)
                out.append(char(qAlpha(c)));
        }
    }
    QByteArray indices;
    for (int row = 0; row < t.Height; ++row) {
        const int y = t.TopFirst ? row : t.Height - 1 - row;
        for (int column = 0; column < t.Width; ++column) {
            const int x = t.RightToLeft ? t.Width - 1 - column : column;
            indices.append(char(t.Indices[std::size_t(y * t.Width + x)]));
        }
    }
    return out + (t.RunLength ? runLengthEncoded(indices) : indices);
}

// Runs of equal indices, some across the end of a row, and single ones.
std::vector<int> pattern(int width, int height, int first, int entries)
{
    std::vector<int> indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back(first + (i % 11 < 6 ? (i / 11) % entries : (i * 3) % entries));
    return indices;
}

const QList<QRgb> FourColours = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(10, 20, 230), qRgb(250, 250, 0)};

MappedTga withPattern(MappedTga t)
{
    if (t.Map.isEmpty())
        t.Map = FourColours;
    t.Indices = pattern(t.Width, t.Height, t.First, int(t.Map.size()));
    return t;
}

QRgb expectedColour(const MappedTga& t, int index)
{
    const QRgb c = t.Map[index - t.First];
    const int alpha = t.EntryBits == 32 && t.AlphaBits ? qAlpha(c) : 255;
    auto over = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    return qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c)));
}

struct TgaCase {
    const char* Name;
    MappedTga Picture;
};

class ColourMappedTga : public PictureFolderTest, public testing::WithParamInterface<TgaCase> { };

TEST_P(ColourMappedTga, OpensAsAPalettePicture)
{
    const MappedTga& t = GetParam().Picture;
    OwnedDib dib(openReadOnce(write("mapped.tga", tgaBytes(t))));
    ASSERT_NE(dib->Bits, nullptr);
    EXPECT_EQ(dib.bits(), 8);
    ASSERT_EQ(dib.width(), t.Width);
    ASSERT_EQ(dib.height(), t.Height);
    const int tolerance = t.EntryBits <= 16 ? 4 : 1;
    for (int y = 0; y < t.Height; ++y) {
        for (int x = 0; x < t.Width; ++x) {
            const QRgb expected = expectedColour(t, t.Indices[std::size_t(y * t.Width + x)]);
            ASSERT_TRUE(closeTo(colourAt(dib.get(), x, y), expected, tolerance))
                << "pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y)) << " instead of "
                << describe(expected);
        }
    }
}

MappedTga make(const std::function<void(MappedTga&)>& change)
{
    MappedTga t;
    change(t);
    return withPattern(t);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourMappedTga,
    testing::Values(
        TgaCase{"bottom_row_first", make([](MappedTga&) {})},
        TgaCase{"top_row_first", make([](MappedTga& t) { t.TopFirst = true; })},
        TgaCase{"right_to_left", make([](MappedTga& t) { t.RightToLeft = true; })},
        TgaCase{"entries_of_15_bits", make([](MappedTga& t) { t.EntryBits = 15; })},
        TgaCase{"entries_of_16_bits", make([](MappedTga& t) { t.EntryBits = 16; })},
        TgaCase{"entries_of_32_bits_with_alpha",
                make([](MappedTga& t) {
                    t.EntryBits = 32;
                    t.AlphaBits = true;
                    t.Map = {qRgba(200, 30, 40, 255), qRgba(20, 180, 60, 0), qRgba(10, 20, 230, 128), qRgba(9, 9, 9, 255)};
                })},
        TgaCase{"entries_of_32_bits_alpha_unused",
                make([](MappedTga& t) {
                    t.EntryBits = 32;
                    t.Map = {qRgba(200, 30, 40, 0), qRgba(20, 180, 60, 0), qRgba(10, 20, 230, 0)};
                })},
        TgaCase{"identification_and_map_origin",
                make([](MappedTga& t) {
                    t.Id = "made by hand";
                    t.First = 3;
                })},
        TgaCase{"run_length_bottom_row_first", make([](MappedTga& t) { t.RunLength = true; })},
        TgaCase{"run_length_top_row_first",
                make([](MappedTga& t) {
                    t.RunLength = true;
                    t.TopFirst = true;
                    t.Width = 40;
                    t.Height = 9;
                    t.Map = QList<QRgb>{FourColours} << qRgb(1, 2, 3) << qRgb(90, 80, 70);
                })}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- damaged files ----------------------------------------------------------

struct DamagedTga {
    const char* Name;
    std::function<QByteArray()> Make;
};

class DamagedColourMappedTga : public PictureFolderTest, public testing::WithParamInterface<DamagedTga> { };

TEST_P(DamagedColourMappedTga, GivesNoPicture)
{
    const TDib dib = openReadOnce(write("damaged.tga", GetParam().Make()));
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(dib.Info, nullptr);
}

QByteArray plain()
{
    return tgaBytes(withPattern(MappedTga{}));
}

QByteArray runLength()
{
    MappedTga t;
    t.RunLength = true;
    return tgaBytes(withPattern(t));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedColourMappedTga,
    testing::Values(
        DamagedTga{"last_pixel_missing", [] { return plain().chopped(1); }},
        DamagedTga{"cut_inside_the_colour_map", [] { return plain().left(18 + 5); }},
        DamagedTga{"run_length_packets_missing", [] { return runLength().chopped(2); }},
        DamagedTga{"raw_packet_beyond_the_end",
                   [] {
                       QByteArray bytes = plain();
                       bytes[2] = char(9); // run-length encoded, and the first packet
                       bytes[18 + 4 * 3] = char(127); // claims 128 raw pixels; 34 bytes follow
                       return bytes;
                   }},
        DamagedTga{"no_colour_map",
                   [] {
                       QByteArray bytes = plain();
                       bytes[1] = '\0';
                       return bytes;
                   }},
        DamagedTga{"entries_of_12_bits",
                   [] {
                       QByteArray bytes = plain();
                       bytes[7] = char(12);
                       return bytes;
                   }},
        DamagedTga{"interleaved_rows",
                   [] {
                       QByteArray bytes = plain();
                       bytes[17] = char(0x40);
                       return bytes;
                   }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
