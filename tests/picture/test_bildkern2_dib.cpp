// Making pictures and addressing their pixels.
#include "test_bildkern2_support.h"

#include <gtest/gtest.h>

#include <vector>

using platform::BITMAPINFO;
using platform::RGBQUAD;

namespace {

// A BITMAPINFO with a full 256-entry colour table, entry i = (i, 255 - i, i / 2).
struct ColourSource {
    // Sizes the buffer for a header followed by all 256 table entries, so info() can be handed to
    // newdib for any depth up to 8 bits.
    ColourSource()
        : storage(sizeof(platform::BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD))
    {
        // RGBQUAD's fields run blue, green, red, reserved, so entry 3 holds blue 3, green 252 and
        // red 1.
        for (int i = 0; i < 256; ++i)
            info()->bmiColors[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0};
    }
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(storage.data()); }
    std::vector<std::uint8_t> storage;
};

struct NewDibCase {
    int Bits;
    // Rows are padded to a multiple of four bytes: at 24 bits, 13 pixels take 39 bytes, stored as
    // 40; at 1 bit, 13 bits need 2 bytes, stored as 4.
    int RowBytes; // for a width of 13
    // 2 to the power Bits for the depths that use a table, and 0 from 16 bits up.
    int TableEntries;
};

class NewDibDepth : public testing::TestWithParam<NewDibCase> { };

TEST_P(NewDibDepth, HasDibRowSizeZeroPixelsAndTheGivenColours)
{
    const NewDibCase c = GetParam();
    ColourSource source;
    OwnedDib dib(newdib(13, 5, c.Bits, source.info(), c.TableEntries));
    ASSERT_NE(dib->Bits, nullptr);
    ASSERT_NE(dib->Info, nullptr);
    EXPECT_EQ(dib.width(), 13);
    EXPECT_EQ(dib.height(), 5); // positive: bottom-up
    EXPECT_EQ(dib.bits(), c.Bits);
    // 40 is the size of a BITMAPINFOHEADER.
    EXPECT_EQ(dib->Info->bmiHeader.biSize, 40u);
    EXPECT_EQ(dib->RowBytes, c.RowBytes);
    EXPECT_EQ(dib->UsesPalette, 0);
    EXPECT_EQ(dib->Palette, nullptr);
    // Covers the padding bytes at the end of each row as well as the pixels.
    for (int i = 0; i < dib->RowBytes * 5; ++i)
        ASSERT_EQ(dib->Bits[i], 0) << "byte " << i;
    for (int i = 0; i < c.TableEntries; ++i) {
        const RGBQUAD& entry = dib->Info->bmiColors[i];
        ASSERT_EQ(entry.rgbBlue, i);
        ASSERT_EQ(entry.rgbGreen, 255 - i);
        ASSERT_EQ(entry.rgbRed, i / 2);
    }
}

// Tests are named by depth, for example "8bit".
INSTANTIATE_TEST_SUITE_P(EveryDepth, NewDibDepth,
                         testing::Values(NewDibCase{1, 4, 2}, NewDibCase{4, 8, 16}, NewDibCase{8, 16, 256},
                                         NewDibCase{16, 28, 0}, NewDibCase{24, 40, 0}, NewDibCase{32, 52, 0}),
                         [](const auto& info) { return std::to_string(info.param.Bits) + "bit"; });

TEST(NewDib, TakesOnlyAsManyColoursAsGiven)
{
    ColourSource source;
    OwnedDib dib(newdib(3, 3, 8, source.info(), 4));
    ASSERT_NE(dib->Bits, nullptr);
    // Entry 3 was copied from the source: 255 - 3 = 252.
    EXPECT_EQ(dib->Info->bmiColors[3].rgbGreen, 252);
    const RGBQUAD& untouched = dib->Info->bmiColors[4];
    // Entries past the given count must stay zero rather than be taken from the source.
    EXPECT_EQ(untouched.rgbBlue + untouched.rgbGreen + untouched.rgbRed, 0);
}

TEST(NewDib, WithoutColourSourceHasABlackTable)
{
    // With no source and no entries, all 16 entries of a 4-bit table must read black.
    OwnedDib dib(newdib(2, 2, 4, nullptr, 0));
    ASSERT_NE(dib->Bits, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(tableColour(dib.get(), i), qRgb(0, 0, 0));
}

TEST(NewDib, RefusesImpossibleRequests)
{
    struct Case { int Width, Height, Bits; };
    // Covers zero and negative sizes, depths 7 and 0, and 100000 x 100000 pixels at 3 bytes each,
    // about 30 GB.
    for (const Case c : {Case{0, 5, 24}, Case{5, 0, 24}, Case{-3, 5, 8}, Case{5, 5, 7}, Case{5, 5, 0},
                         Case{100000, 100000, 24}}) {
        const TDib dib = newdib(c.Width, c.Height, c.Bits, nullptr, 0);
        EXPECT_EQ(dib.Bits, nullptr) << c.Width << "x" << c.Height << "x" << c.Bits;
        // deldib is called on each refused result as well.
        deldib(dib);
    }
}

struct PixelCase {
    int Bits;
    int X;
    int Value;
    // At 4 bits, x = 5 lands in byte 5 / 2 = 2; an odd x takes the low nibble (0x0A) and an even x
    // the high one (0x70).
    int ByteOffset;                  // where in the row the value lands
    // At 1 bit the first pixel takes the top bit, so x = 5 sets 0x80 >> 5 = 0x04; wider values are
    // stored low byte first.
    std::vector<std::uint8_t> Bytes; // what it writes there
};

class PixelAccess : public testing::TestWithParam<PixelCase> { };

TEST_P(PixelAccess, WritesTheRawValueWhereTheLayoutPutsIt)
{
    const PixelCase c = GetParam();
    OwnedDib dib(newdib(9, 4, c.Bits, nullptr, 0));
    ASSERT_NE(dib->Bits, nullptr);
    // The row is used as stored, not flipped for a bottom-up picture, matching the offset computed
    // below.
    const int row = 2; // memory row: counted as stored
    setpixel(dib.get(), c.X, row, c.Value);

    EXPECT_EQ(getpixel(dib.get(), c.X, row), c.Value);
    const std::uint8_t* stored = dib->Bits + row * dib->RowBytes;
    for (std::size_t i = 0; i < c.Bytes.size(); ++i)
        EXPECT_EQ(stored[c.ByteOffset + i], c.Bytes[i]) << "byte " << c.ByteOffset + i;
    // Nothing else changed; the neighbours still read 0.
    int nonZero = 0;
    // Counting every nonzero byte in the picture shows that setpixel touched only the bits of its
    // own pixel; the 0x00 in the 32-bit value is not counted.
    for (int i = 0; i < dib->RowBytes * 4; ++i)
        nonZero += dib->Bits[i] != 0;
    int expectedNonZero = 0;
    for (std::uint8_t b : c.Bytes)
        expectedNonZero += b != 0;
    EXPECT_EQ(nonZero, expectedNonZero);
    // For x = 4 at 4 bits, its neighbour at x = 5 shares the byte and must still read 0.
    EXPECT_EQ(getpixel(dib.get(), c.X - 1, row), 0);
    EXPECT_EQ(getpixel(dib.get(), c.X + 1, row), 0);
    EXPECT_EQ(getpixel(dib.get(), c.X, row + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, PixelAccess,
                         testing::Values(PixelCase{1, 5, 1, 0, {0x04}}, PixelCase{4, 5, 0xA, 2, {0x0A}},
                                         PixelCase{4, 4, 0x7, 2, {0x70}}, PixelCase{8, 5, 200, 5, {200}},
                                         PixelCase{16, 5, 0x7C1F, 10, {0x1F, 0x7C}},
                                         PixelCase{24, 5, 0x123456, 15, {0x56, 0x34, 0x12}},
                                         PixelCase{32, 5, static_cast<int>(0x80FF0001u), 20, {0x01, 0x00, 0xFF, 0x80}}),
                         [](const auto& info) {
                             // Two 4-bit cases exist, so x is part of each name to keep it unique.
                             return std::to_string(info.param.Bits) + "bit_x" + std::to_string(info.param.X);
                         });

TEST(PixelAccess, OutsideThePictureReadsZeroAndWritesNothing)
{
    OwnedDib dib(newdib(4, 3, 8, nullptr, 0));
    ASSERT_NE(dib->Bits, nullptr);
    // Each position lies one step outside a different edge of the 4 x 3 picture.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, -1}, std::pair{0, 3}}) {
        setpixel(dib.get(), x, y, 77);
        EXPECT_EQ(getpixel(dib.get(), x, y), 0);
    }
    for (int i = 0; i < dib->RowBytes * 3; ++i)
        EXPECT_EQ(dib->Bits[i], 0);
}

} // namespace
