// Pixels that a file leaves out: run-length encoded bitmaps may skip pixels
// or end early; those pixels take the first colour of the table, every
// time. A 16-bit colour PNG with a transparent colour opens with its own
// colours and white where it is transparent.
#include "test_bildkern2_files.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Allocates blocks of many sizes, fills them with 0xAB and frees them, so
// that memory allocated next is likely to hold those bytes rather than zeros.
void dirtyTheHeap()
{
    std::vector<void*> blocks;
    for (std::size_t size = 16; size <= (std::size_t(1) << 20); size = size * 5 / 4 + 16) {
        for (int i = 0; i < 4; ++i) {
            void* block = std::malloc(size);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0xAB, size);
            blocks.push_back(block);
        }
    }
    for (void* block : blocks)
        std::free(block);
}

// Sixteen colours, none of them black or white.
QRgb tableColour(int index)
{
    return qRgb(200 - 10 * index, 40 + 12 * index, 90 + 5 * index);
}

// A run-length encoded Windows bitmap (compression 1: 8 bits, 2: 4 bits).
QByteArray rleBitmap(int bits, int width, int height, const QByteArray& data)
{
    const int colours = 1 << bits;
    const int offset = 14 + 40 + 4 * colours;
    QByteArray out("BM");
    appendLe32(out, std::uint32_t(offset + data.size()));
    appendLe32(out, 0);
    appendLe32(out, std::uint32_t(offset));
    appendLe32(out, 40);
    appendLe32(out, std::uint32_t(width));
    appendLe32(out, std::uint32_t(height)); // rows bottom-up
    appendLe16(out, 1);
    appendLe16(out, bits);
    appendLe32(out, bits == 8 ? 1 : 2);
    appendLe32(out, std::uint32_t(data.size()));
    appendLe32(out, 2835);
    appendLe32(out, 2835);
    appendLe32(out, std::uint32_t(colours));
    appendLe32(out, 0);
    for (int i = 0; i < colours; ++i) {
        const QRgb c = tableColour(i);
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    return out + data;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

struct RleCase {
    const char* Name;
    int Bits;
    QByteArray Data;
    std::vector<const char*> Rows; // expected indices, top row first, one hex digit a pixel
};

class RunLengthBitmap : public PictureFolderTest, public testing::WithParamInterface<RleCase> { };

TEST_P(RunLengthBitmap, SkippedPixelsTakeTheFirstColourEveryTime)
{
    const RleCase& c = GetParam();
    const int width = int(std::strlen(c.Rows.front()));
    const int height = int(c.Rows.size());
    const std::string path = write("skipping.bmp", rleBitmap(c.Bits, width, height, c.Data));
    for (int attempt = 0; attempt < 2; ++attempt) {
        dirtyTheHeap();
        OwnedDib dib(openReadOnce(path));
        ASSERT_NE(dib->Bits, nullptr);
        ASSERT_EQ(dib.width(), width);
        ASSERT_EQ(dib.height(), height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int index = QByteArray(1, c.Rows[y][x]).toInt(nullptr, 16);
                EXPECT_EQ(colourAt(dib.get(), x, y), tableColour(index))
                    << "open " << attempt + 1 << ", pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunLengthBitmap,
    testing::Values(
        // Bottom row: three of 1, end of line. Next: move 2 right, two of 2,
        // end of line. Next: four pixels given one by one (3 4 5 6), move 2
        // right and 1 up, one 7, end of bitmap.
        RleCase{"eight_bits_moving_and_ending_lines",
                8,
                bytes({3, 1, 0, 0, 0, 2, 2, 0, 2, 2, 0, 0, 0, 4, 3, 4, 5, 6, 0, 2, 2, 1, 1, 7, 0, 1}),
                {"00000070", "34560000", "00220000", "11100000"}},
        // A full bottom row of 3, end of line, two of 4, then the data stops.
        RleCase{"eight_bits_cut_short", 8, bytes({8, 3, 0, 0, 2, 4}), {"00000000", "00000000", "44000000", "33333333"}},
        // Bottom row: three pixels alternating 1 and 2, end of line. Next:
        // move 4 right, three pixels 3 4 5 given one by one, end of line.
        // Then the end of the bitmap.
        RleCase{"four_bits_moving_and_ending_early",
                4,
                bytes({3, 0x12, 0, 0, 0, 2, 4, 0, 0, 3, 0x34, 0x50, 0, 0, 0, 1}),
                {"00000000", "00003450", "12100000"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A 16-bit RGB PNG (as Qt writes 64-bit pictures without alpha) with a tRNS
// chunk naming the colour that is transparent.
TEST_F(PictureFolderTest, SixteenBitColourPngWithTransparentColour)
{
    const QColor key = QColor::fromRgba64(4000, 50000, 1234);
    QImage image(5, 3, QImage::Format_RGBX64);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(quint16(13000 * x + 7), quint16(20000 * y + 300), quint16(60000 - 9000 * x)));
    image.setPixelColor(1, 0, key);
    image.setPixelColor(3, 2, key);
    QByteArray png = encode(image, "png");
    ASSERT_EQ(png[24], char(16)) << "bit depth";
    ASSERT_EQ(png[25], char(2)) << "colour type";
    QByteArray transparent;
    appendBe16(transparent, 4000);
    appendBe16(transparent, 50000);
    appendBe16(transparent, 1234);
    png.insert(8 + 25, chunkWithCrc("tRNS", transparent));
    const std::string path = write("deep.png", png);

    for (int attempt = 0; attempt < 2; ++attempt) {
        dirtyTheHeap();
        OwnedDib dib(openReadOnce(path));
        ASSERT_NE(dib->Bits, nullptr);
        ASSERT_EQ(dib.width(), image.width());
        ASSERT_EQ(dib.height(), image.height());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                const QRgb expected = colour == key ? qRgb(255, 255, 255) : colour.rgb();
                EXPECT_TRUE(closeTo(colourAt(dib.get(), x, y), expected, 1))
                    << "open " << attempt + 1 << ", pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y))
                    << " instead of " << describe(expected);
            }
        }
    }
}

} // namespace
