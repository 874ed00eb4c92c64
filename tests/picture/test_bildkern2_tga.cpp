// Targa pictures: colour-mapped ones, plain and run-length encoded, in every
// row order, with colour maps of 15, 16, 24 and 32 bits an entry; true-colour
// and grey ones of every depth from every corner, with and without the
// footer of version 2.0; damaged ones give no picture.
#include "Bildkern2Internal.h"
#include "test_bildkern2_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Describes a colour-mapped picture to build. tgaBytes turns it into file bytes and expectedColour
// gives what the opened picture should show. Indices must hold Width × Height values, each from
// First up to First plus the map size less one.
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

// Scales a channel of 0 to 255 to the 5-bit range 0 to 31, rounding to the nearest step: 200 gives
// (6200 + 127) / 255 = 24.
int fiveBits(int channel)
{
    return (channel * 31 + 127) / 255;
}

// Run-length packets over the whole stream of pixels of PixelBytes each,
// running on from row to row: equal neighbours become repeat packets, the
// rest raw packets.
QByteArray runLengthEncoded(const QByteArray& pixels, qsizetype pixelBytes = 1)
{
    // If the size is no multiple of PixelBytes, this division drops the trailing partial pixel.
    const qsizetype count = pixels.size() / pixelBytes;
    auto pixel = [&](qsizetype i) { return pixels.mid(i * pixelBytes, pixelBytes); };
    QByteArray out;
    qsizetype at = 0;
    while (at < count) {
        // A repeat packet covers 2 to 128 equal pixels: a header of 0x80 plus the count less one,
        // then the single pixel. For example, A A A B C C gives 0x82 A, 0x00 B, 0x81 C.
        qsizetype run = 1;
        while (at + run < count && run < 128 && pixel(at + run) == pixel(at))
            ++run;
        if (run >= 2) {
            out.append(char(0x80 | (run - 1))).append(pixel(at));
            at += run;
            continue;
        }
        // A raw packet stops just before two equal neighbours so that they can start a repeat
        // packet, or at 128 pixels, or at the end. Its header is the count less one, followed by
        // every pixel it covers.
        qsizetype raw = 1;
        while (at + raw < count && raw < 128 && !(at + raw + 1 < count && pixel(at + raw) == pixel(at + raw + 1)))
            ++raw;
        out.append(char(raw - 1)).append(pixels.mid(at * pixelBytes, raw * pixelBytes));
        at += raw;
    }
    return out;
}

// Writes the 18-byte header, then the identification, the colour map and the indices. The header
// holds: identification length, colour-map type 1, image type 9 (run-length) or 1 (plain), map
// origin and length, entry size, zero x and y origin, width, height, 8-bit indices and the
// descriptor. The damaged cases below rely on these offsets: byte 1 is the map type, 2 the image
// type, 7 the entry size and 17 the descriptor.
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
    // The descriptor's low four bits count alpha bits (8 here), bit 0x20 puts the top row first
    // and bit 0x10 puts the right column first.
    out.append(char((t.AlphaBits ? 8 : 0) | (t.TopFirst ? 0x20 : 0) | (t.RightToLeft ? 0x10 : 0)));
    out.append(t.Id);
    for (QRgb c : t.Map) {
        // Entries of 15 or 16 bits pack five bits each of red, green and blue into a little-endian
        // word, with the top bit set only for 16-bit entries. Larger entries are stored blue,
        // green, red, then alpha for 32 bits.
        if (t.EntryBits <= 16) {
            appendLe16(out, fiveBits(qRed(c)) << 10 | fiveBits(qGreen(c)) << 5 | fiveBits(qBlue(c)) | (t.EntryBits == 16 ? 0x8000 : 0));
        } else {
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            if (t.EntryBits == 32)
                out.append(char(qAlpha(c)));
        }
    }
    QByteArray indices;
    // Rows and columns are walked in file order and mapped back to Indices, which runs top row
    // first and left to right. The same picture therefore gives different bytes for each row order
    // and direction.
    for (int row = 0; row < t.Height; ++row) {
        const int y = t.TopFirst ? row : t.Height - 1 - row;
        for (int column = 0; column < t.Width; ++column) {
            const int x = t.RightToLeft ? t.Width - 1 - column : column;
            indices.append(char(t.Indices[std::size_t(y * t.Width + x)]));
        }
    }
    // Only the index stream is run-length encoded, one byte a pixel; the header and the map stay
    // plain.
    return out + (t.RunLength ? runLengthEncoded(indices) : indices);
}

// Runs of equal indices, some across the end of a row, and single ones.
std::vector<int> pattern(int width, int height, int first, int entries)
{
    // In every eleven pixels, six take the index (i / 11) mod entries and five take (i × 3) mod
    // entries. With four entries, pixels 0 to 5 are 0, then pixel 6 is 2, 7 is 1 and 8 is 0. Rows
    // of 7 make these runs cross row ends. Every value is offset by first.
    std::vector<int> indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back(first + (i % 11 < 6 ? (i / 11) % entries : (i * 3) % entries));
    return indices;
}

// The map every case gets unless it sets its own.
const QList<QRgb> FourColours = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(10, 20, 230), qRgb(250, 250, 0)};

MappedTga withPattern(MappedTga t)
{
    // Cases need set only the fields they change. The indices are made after the map is settled so
    // that they stay within it.
    if (t.Map.isEmpty())
        t.Map = FourColours;
    t.Indices = pattern(t.Width, t.Height, t.First, int(t.Map.size()));
    return t;
}

QRgb expectedColour(const MappedTga& t, int index)
{
    // Map entries are numbered from First, so index First picks the map's first entry.
    const QRgb c = t.Map[index - t.First];
    // Alpha counts only for 32-bit entries whose descriptor declares alpha bits. Any other entry
    // is shown opaque, whatever its alpha byte.
    const int alpha = t.EntryBits == 32 && t.AlphaBits ? qAlpha(c) : 255;
    // Lays the colour onto white with rounding: channel 10 at alpha 128 gives (1280 + 32385 + 127)
    // / 255 = 132.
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
    // A colour-mapped file opens as an 8-bit palette picture whatever the size of its map entries.
    EXPECT_EQ(dib.bits(), 8);
    ASSERT_EQ(dib.width(), t.Width);
    ASSERT_EQ(dib.height(), t.Height);
    // 5-bit entries lose precision when written, so their channels may stray by up to 4. 24- and
    // 32-bit entries may stray by 1 for rounding.
    const int tolerance = t.EntryBits <= 16 ? 4 : 1;
    for (int y = 0; y < t.Height; ++y) {
        for (int x = 0; x < t.Width; ++x) {
            // Indices and the opened picture are both addressed top row first, whatever row order
            // the file used.
            const QRgb expected = expectedColour(t, t.Indices[std::size_t(y * t.Width + x)]);
            ASSERT_TRUE(closeTo(colourAt(dib.get(), x, y), expected, tolerance))
                << "pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y)) << " instead of "
                << describe(expected);
        }
    }
}

// The change is applied before withPattern, so a changed map, First or size decides the indices.
MappedTga make(const std::function<void(MappedTga&)>& change)
{
    MappedTga t;
    change(t);
    return withPattern(t);
}

// Each case differs from the default only where its name says. The default is 7 × 5, 24-bit
// entries, four colours, bottom row first, left to right.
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
                    // The second entry has alpha 0 and must show white; the third, at 128, half
                    // covers white.
                    t.Map = {qRgba(200, 30, 40, 255), qRgba(20, 180, 60, 0), qRgba(10, 20, 230, 128), qRgba(9, 9, 9, 255)};
                })},
        TgaCase{"entries_of_32_bits_alpha_unused",
                make([](MappedTga& t) {
                    t.EntryBits = 32;
                    // Every alpha byte is 0, yet with no alpha bits in the descriptor all three
                    // entries show at full colour.
                    t.Map = {qRgba(200, 30, 40, 0), qRgba(20, 180, 60, 0), qRgba(10, 20, 230, 0)};
                })},
        TgaCase{"identification_and_map_origin",
                make([](MappedTga& t) {
                    t.Id = "made by hand";
                    // The identification lies between the header and the map, and with First at 3
                    // the indices run from 3 to 6.
                    t.First = 3;
                })},
        TgaCase{"run_length_bottom_row_first", make([](MappedTga& t) { t.RunLength = true; })},
        TgaCase{"run_length_top_row_first",
                make([](MappedTga& t) {
                    t.RunLength = true;
                    t.TopFirst = true;
                    t.Width = 40;
                    // 40 × 9 pixels give a longer packet stream, and rows of 40 end inside runs.
                    t.Height = 9;
                    // Six entries: the four defaults and two more.
                    t.Map = QList<QRgb>{FourColours} << qRgb(1, 2, 3) << qRgb(90, 80, 70);
                })}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- damaged files ----------------------------------------------------------

struct DamagedTga {
    const char* Name;
    // Builds the damaged file's bytes when the test runs.
    std::function<QByteArray()> Make;
};

class DamagedColourMappedTga : public PictureFolderTest, public testing::WithParamInterface<DamagedTga> { };

TEST_P(DamagedColourMappedTga, GivesNoPicture)
{
    // A damaged file must leave both the pixels and the header pointer empty.
    const TDib dib = openReadOnce(write("damaged.tga", GetParam().Make()));
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(dib.Info, nullptr);
}

// The default picture: 35 indices and four 24-bit entries with no identification, so the map
// starts at byte 18 and the indices at byte 30.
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

// The cuts drop one index, keep the header with only 5 of the 12 map bytes, or remove the last two
// bytes of the packets.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedColourMappedTga,
    testing::Values(
        DamagedTga{"last_pixel_missing", [] { return plain().chopped(1); }},
        DamagedTga{"cut_inside_the_colour_map", [] { return plain().left(18 + 5); }},
        DamagedTga{"run_length_packets_missing", [] { return runLength().chopped(2); }},
        DamagedTga{"raw_packet_beyond_the_end",
                   [] {
                       QByteArray bytes = plain();
                       // Image type 9 makes the plain indices be read as packets.
                       bytes[2] = char(9); // run-length encoded, and the first packet
                       bytes[18 + 4 * 3] = char(127); // claims 128 raw pixels; 34 bytes follow
                       return bytes;
                   }},
        DamagedTga{"no_colour_map",
                   [] {
                       QByteArray bytes = plain();
                       // Image type 1 expects a map that colour-map type 0 says is absent.
                       bytes[1] = '\0';
                       return bytes;
                   }},
        DamagedTga{"entries_of_12_bits",
                   [] {
                       QByteArray bytes = plain();
                       // An entry size of 12 bits is none of 15, 16, 24 or 32.
                       bytes[7] = char(12);
                       return bytes;
                   }},
        DamagedTga{"interleaved_rows",
                   [] {
                       QByteArray bytes = plain();
                       // Bit 0x40 is one of the descriptor's two interleaving bits.
                       bytes[17] = char(0x40);
                       return bytes;
                   }}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- true colour and grey -----------------------------------------------------

struct PixelTga {
    // Types 2 and 10 are true colour, 3 and 11 grey. tgaBytes run-length encodes the ones from 9
    // up.
    int Type = 2;            // 2, 3, 10 or 11
    int Bits = 24;
    bool TopFirst = false;
    bool RightToLeft = false;
    // Goes into the low four bits of the descriptor unchanged.
    int AlphaBits = 0;       // as the descriptor counts them
    bool Footer = false;     // the footer of version 2.0, after an extension area
    QByteArray Id;
    // Written as 24-bit entries of 0x5A bytes, so the pixels start 3 × MapEntries bytes later.
    int MapEntries = 0;      // a colour map that true-colour pixels do not use
    int Width = 7;
    int Height = 5;
    std::vector<QRgb> Pixels; // top row first, left to right; grey pictures: red is the level
};

bool greyType(int type)
{
    return type == 3 || type == 11;
}

// One pixel as the file stores it.
QByteArray storedPixel(const PixelTga& t, QRgb c, int index)
{
    QByteArray out;
    if (greyType(t.Type)) {
        // Grey pixels store red as their level, plus an alpha byte at 16 bits.
        out.append(char(qRed(c)));
        if (t.Bits == 16)
            out.append(char(qAlpha(c)));
    } else if (t.Bits <= 16) {
        // The attribute bit set on every other pixel: it must not matter.
        const int attribute = t.Bits == 16 && index % 2 == 1 ? 0x8000 : 0;
        // index counts pixels in file order, so the second pixel written gets the attribute bit.
        appendLe16(out, fiveBits(qRed(c)) << 10 | fiveBits(qGreen(c)) << 5 | fiveBits(qBlue(c)) | attribute);
    } else {
        // 24- and 32-bit pixels are stored blue, green, red, then alpha for 32 bits.
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (t.Bits == 32)
            out.append(char(qAlpha(c)));
    }
    return out;
}

// Uses the same header layout as the colour-mapped builder, with Type and Bits from the
// description and a map only when MapEntries is positive.
QByteArray tgaBytes(const PixelTga& t)
{
    QByteArray out;
    out.append(char(t.Id.size())).append(char(t.MapEntries > 0 ? 1 : 0)).append(char(t.Type));
    appendLe16(out, 0);
    appendLe16(out, t.MapEntries);
    out.append(char(t.MapEntries > 0 ? 24 : 0));
    appendLe16(out, 0);
    appendLe16(out, 0);
    appendLe16(out, t.Width);
    appendLe16(out, t.Height);
    out.append(char(t.Bits));
    out.append(char(t.AlphaBits | (t.TopFirst ? 0x20 : 0) | (t.RightToLeft ? 0x10 : 0)));
    out.append(t.Id);
    // A reader must skip these bytes to reach the pixels.
    out.append(QByteArray(t.MapEntries * 3, char(0x5A)));
    QByteArray pixels;
    int index = 0;
    for (int row = 0; row < t.Height; ++row) {
        const int y = t.TopFirst ? row : t.Height - 1 - row;
        for (int column = 0; column < t.Width; ++column, ++index) {
            const int x = t.RightToLeft ? t.Width - 1 - column : column;
            pixels.append(storedPixel(t, t.Pixels[std::size_t(y * t.Width + x)], index));
        }
    }
    // Bytes per pixel: 15 and 16 bits take 2, 24 take 3, 32 take 4, and grey at 8 takes 1.
    const qsizetype pixelBytes = (t.Bits + 7) / 8;
    out.append(t.Type >= 9 ? runLengthEncoded(pixels, pixelBytes) : pixels);
    // An extension area, then the 26-byte footer: the extension's offset, a zero developer-area
    // offset and the signature with its terminating zero.
    if (t.Footer) {
        // The extension begins right after the pixels, so its offset is the size written so far.
        const auto extensionAt = std::uint32_t(out.size());
        QByteArray extension(495, '\0');
        extension[0] = char(0xEF); // its size, 495
        extension[1] = char(0x01);
        extension[494] = char(3);  // the alpha is useful
        out.append(extension);
        appendLe32(out, extensionAt);
        appendLe32(out, 0);
        out.append("TRUEVISION-XFILE.").append('\0');
    }
    return out;
}

// Runs of equal pixels, some across the end of a row, and single ones; with
// varying alpha.
PixelTga withPixels(PixelTga t)
{
    // Alphas of 255, 0, 128, 255, 200 and 255, so opaque, clear and partial pixels all occur.
    const QList<QRgb> colours = {qRgba(200, 30, 40, 255), qRgba(20, 180, 60, 0),   qRgba(10, 20, 230, 128),
                                 qRgba(250, 250, 0, 255), qRgba(90, 0, 120, 200), qRgba(3, 140, 160, 255)};
    // Clears any earlier pixels so that the pattern replaces them instead of adding to them.
    t.Pixels.clear();
    for (int index : pattern(t.Width, t.Height, 0, int(colours.size())))
        t.Pixels.push_back(colours[index]);
    return t;
}

// The colour the picture must show: alpha only where the descriptor counts
// alpha bits and the pixel has an alpha byte, laid onto white; 5-bit
// channels widened again.
QRgb expectedColour(const PixelTga& t, QRgb c)
{
    // Only 32-bit true colour and 16-bit grey store an alpha byte. 16-bit true colour holds just
    // an attribute bit, which never counts.
    const bool hasAlphaByte = t.Bits == 32 || (greyType(t.Type) && t.Bits == 16);
    const int alpha = hasAlphaByte && t.AlphaBits > 0 ? qAlpha(c) : 255;
    auto over = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    // Grey takes its level from red for all three channels.
    if (greyType(t.Type))
        return qRgb(over(qRed(c)), over(qRed(c)), over(qRed(c)));
    if (t.Bits <= 16) {
        // Widens five bits by repeating the top bits: 200 gives 24, then 192 | 6 = 198.
        auto widened = [](int channel) {
            const int five = fiveBits(channel);
            return five << 3 | five >> 2;
        };
        return qRgb(widened(qRed(c)), widened(qGreen(c)), widened(qBlue(c)));
    }
    return qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c)));
}

struct PixelCase {
    std::string Name;
    PixelTga Picture;
};

// Makes gtest print a case by its name rather than its bytes.
void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Each of the twelve type-and-depth pairs is built from all four starting corners, giving 48
// cases, and six single variants follow.
std::vector<PixelCase> everyTypeDepthAndCorner()
{
    std::vector<PixelCase> cases;
    const struct {
        int Type;
        std::vector<int> Bits;
    } kinds[] = {{2, {15, 16, 24, 32}}, {10, {15, 16, 24, 32}}, {3, {8, 16}}, {11, {8, 16}}};
    const struct {
        const char* Name;
        bool TopFirst;
        bool RightToLeft;
    } corners[] = {{"bottom_left", false, false}, {"top_left", true, false},
                   {"bottom_right", false, true}, {"top_right", true, true}};
    for (const auto& kind : kinds) {
        for (int bits : kind.Bits) {
            for (const auto& corner : corners) {
                PixelTga t;
                t.Type = kind.Type;
                t.Bits = bits;
                t.TopFirst = corner.TopFirst;
                t.RightToLeft = corner.RightToLeft;
                // 32 bits and 16-bit grey declare 8 alpha bits and 16-bit true colour declares 1;
                // 8, 15 and 24 bits declare none. Names read like type10_16bits_top_right.
                t.AlphaBits = bits == 32 ? 8 : bits == 16 ? (greyType(kind.Type) ? 8 : 1) : 0;
                cases.push_back({"type" + std::to_string(kind.Type) + "_" + std::to_string(bits) + "bits_" + corner.Name,
                                 withPixels(t)});
            }
        }
    }
    // Each variant starts from the default: 7 × 5, type 2, 24 bits.
    const auto variant = [&cases](const char* name, const std::function<void(PixelTga&)>& change) {
        PixelTga t;
        change(t);
        cases.push_back({name, withPixels(t)});
    };
    // With AlphaBits left at 0, the alpha bytes are stored but the picture must be opaque.
    variant("type2_32bits_alpha_not_counted", [](PixelTga& t) { t.Bits = 32; });
    variant("type3_16bits_alpha_not_counted", [](PixelTga& t) {
        t.Type = 3;
        t.Bits = 16;
    });
    variant("type2_with_footer_and_extension", [](PixelTga& t) {
        t.Bits = 32;
        t.AlphaBits = 8;
        t.Footer = true;
    });
    variant("type10_with_footer", [](PixelTga& t) {
        t.Type = 10;
        t.Footer = true;
    });
    // Type 10 with an identification and a three-entry map the pixels do not use.
    variant("identification_and_unused_colour_map", [](PixelTga& t) {
        t.Id = "ImageMagick";
        t.MapEntries = 3;
        t.Type = 10;
    });
    variant("long_runs_over_many_rows", [](PixelTga& t) {
        t.Type = 10;
        // Rows of 300 pixels, 1200 in all, so packets cross row ends many times.
        t.Width = 300;
        t.Height = 4;
    });
    return cases;
}

class PixelTgaTable : public PictureFolderTest, public testing::WithParamInterface<PixelCase> { };

TEST_P(PixelTgaTable, OpensWithEveryPixelInPlace)
{
    const PixelTga& t = GetParam().Picture;
    const QByteArray bytes = tgaBytes(t);
    OwnedDib dib(openReadOnce(write("picture.tga", bytes)));
    // On failure, prints the code of the recorded reason.
    ASSERT_NE(dib->Bits, nullptr) << "why: " << int(OpenDibLastError().Failure);
    EXPECT_EQ(OpenDibLastError().Failure, TOpenDibFailure::None);
    // Grey opens at 8 bits with a palette; true colour opens at 24 bits whatever depth the file
    // stores.
    EXPECT_EQ(dib.bits(), greyType(t.Type) ? 8 : 24);
    ASSERT_EQ(dib.width(), t.Width);
    ASSERT_EQ(dib.height(), t.Height);
    if (greyType(t.Type)) {
        // The grey palette must be the ramp from black to white, with entry i equal to (i, i, i).
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(tableColour(dib.get(), i), qRgb(i, i, i)) << "grey ramp entry " << i;
    }
    for (int y = 0; y < t.Height; ++y) {
        for (int x = 0; x < t.Width; ++x) {
            const QRgb expected = expectedColour(t, t.Pixels[std::size_t(y * t.Width + x)]);
            ASSERT_TRUE(closeTo(colourAt(dib.get(), x, y), expected, 1))
                << "pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y)) << " instead of "
                << describe(expected);
        }
    }
    // The same bytes held in memory are judged and read alike.
    OwnedDib fromMemory(OpenDibFromMemory(bytes.constData(), std::size_t(bytes.size()), nullptr));
    ASSERT_NE(fromMemory->Bits, nullptr);
    // The top-right pixel only matches if both row order and direction were applied.
    EXPECT_EQ(colourAt(fromMemory.get(), t.Width - 1, 0), colourAt(dib.get(), t.Width - 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, PixelTgaTable, testing::ValuesIn(everyTypeDepthAndCorner()),
                         [](const auto& info) { return info.param.Name; });

// --- damaged true-colour and grey files ---------------------------------------

PixelTga plainColour(int type = 2, int bits = 24)
{
    // With the defaults this is 7 × 5 at 24 bits: 18 header bytes and 105 pixel bytes.
    PixelTga t;
    t.Type = type;
    t.Bits = bits;
    return withPixels(t);
}

// The bytes arrive by value, so the caller's array is left unchanged.
QByteArray withByte(QByteArray bytes, int at, int value)
{
    bytes[at] = char(value);
    return bytes;
}

QByteArray withSize(QByteArray bytes, int width, int height)
{
    // Width and height are little-endian 16-bit values at offsets 12 and 14; 65535 becomes FF FF.
    bytes[12] = char(width & 0xFF);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF);
    bytes[15] = char(height >> 8);
    return bytes;
}

// Run-length packets that end inside the pixel of a repeat packet: a raw
// packet of 20 pixels, then a repeat packet with two of its three bytes.
QByteArray repeatPacketCutShort()
{
    // Keeps only the 18-byte header of a type-10 picture with no identification or map. The
    // hand-written packets, 20 raw pixels and a repeat of 15, cover all 35 pixels, so the only
    // fault is the repeat pixel's missing third byte.
    QByteArray bytes = tgaBytes(plainColour(10)).left(18);
    bytes.append(char(19)).append(QByteArray(20 * 3, char(0x40)));
    bytes.append(char(0x80 | 14)).append("\x10\x20", 2);
    return bytes;
}

class DamagedPixelTga : public PictureFolderTest, public testing::WithParamInterface<DamagedTga> { };

// Beyond the empty picture, a failure reason must be recorded.
TEST_P(DamagedPixelTga, GivesNoPictureAndSaysWhy)
{
    const TDib dib = openReadOnce(write("damaged.tga", GetParam().Make()));
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(dib.Info, nullptr);
    EXPECT_NE(OpenDibLastError().Failure, TOpenDibFailure::None);
}

// The 24-bit default holds 105 pixel bytes, and height 6 claims 126. Byte 16 is the pixel depth,
// byte 2 the image type and byte 17 the descriptor.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPixelTga,
    testing::Values(
        DamagedTga{"plain_last_byte_missing", [] { return tgaBytes(plainColour()).chopped(1); }},
        DamagedTga{"plain_16bits_cut_in_a_pixel", [] { return tgaBytes(plainColour(2, 16)).chopped(1); }},
        DamagedTga{"grey_cut_short", [] { return tgaBytes(plainColour(3, 8)).chopped(4); }},
        DamagedTga{"run_length_last_packet_missing", [] { return tgaBytes(plainColour(10)).chopped(4); }},
        DamagedTga{"run_length_32bits_cut", [] { return tgaBytes(plainColour(10, 32)).chopped(1); }},
        DamagedTga{"raw_packet_beyond_the_end",
                   [] {
                       QByteArray bytes = tgaBytes(plainColour(10));
                       // With no identification or map, byte 18 is the first packet's header.
                       bytes[18] = char(127); // the first packet: 128 raw pixels
                       return bytes;
                   }},
        DamagedTga{"repeat_packet_cut_in_its_pixel", repeatPacketCutShort},
        DamagedTga{"no_width", [] { return withSize(tgaBytes(plainColour()), 0, 5); }},
        DamagedTga{"no_height", [] { return withSize(tgaBytes(plainColour()), 7, 0); }},
        DamagedTga{"larger_than_the_file", [] { return withSize(tgaBytes(plainColour()), 7, 6); }},
        DamagedTga{"huge_and_run_length", [] { return withSize(tgaBytes(plainColour(10)), 65535, 65535); }},
        DamagedTga{"true_colour_of_8_bits", [] { return withByte(tgaBytes(plainColour()), 16, 8); }},
        DamagedTga{"grey_of_24_bits", [] { return withByte(tgaBytes(plainColour(3, 8)), 16, 24); }},
        DamagedTga{"unknown_image_type", [] { return withByte(tgaBytes(plainColour()), 2, 4); }},
        DamagedTga{"interleaved_rows", [] { return withByte(tgaBytes(plainColour()), 17, 0x40); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A Targa file has no signature; its header is judged by its fields, and
// what other formats' files begin with is theirs.
TEST(TgaHeader, IsTakenOnlyWhenNoOtherFormatClaimsTheFile)
{
    // This header has no identification or map, so it begins 0, 0, 2, 0, the same four bytes a
    // Windows cursor's header starts with. Byte 5 is the low byte of the map length.
    const QByteArray plain = tgaBytes(plainColour());
    // Passes the whole file both as the bytes at hand and as the file's size. The result is a
    // format name, or nullptr.
    const auto formatOf = [](const QByteArray& bytes) {
        return bildkern2::pictureFormatOf(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          std::size_t(bytes.size()), std::uint64_t(bytes.size()));
    };
    // Plain true colour, run-length true colour and 16-bit run-length grey headers are all taken.
    EXPECT_STREQ(formatOf(plain), "tga");
    EXPECT_STREQ(formatOf(tgaBytes(plainColour(10))), "tga");
    EXPECT_STREQ(formatOf(tgaBytes(plainColour(11, 16))), "tga");
    // A run-length file too short for even one packet per 128 pixels.
    EXPECT_EQ(formatOf(withSize(tgaBytes(plainColour(10)), 4000, 4000)), nullptr);
    // A header whose unused colour-map fields make it a Windows cursor's
    // ("type 2" and an image count) stays a cursor.
    EXPECT_STREQ(formatOf(withByte(plain, 5, 1)), "cur");
    // Text is never a Targa header: its second byte is no colour-map type.
    EXPECT_EQ(formatOf(QByteArray("P\x02\x02 plain text that goes on and on and on and on, like this.")), nullptr);
}

} // namespace
