// Halftoning 24-bit pictures for 256-colour screens.
#include "test_bildkern2_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Fills a 24-bit picture with one colour. Only the low three bytes of the QRgb are passed, so
// alpha is dropped.
OwnedDib solidPicture(int width, int height, QRgb colour)
{
    OwnedDib dib(newdib(width, height, 24, nullptr, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setpixel(dib.get(), x, y, int(colour & 0xFFFFFF)); // packed blue, green, red from the low byte
    return dib;
}

// Channel 0 averages red, 1 averages green, and any other value averages blue, taken over every
// pixel. For a 32 x 32 picture the sum is divided by 1024.
double meanGreyOf(const OwnedDib& dib, int channel)
{
    double sum = 0;
    for (int y = 0; y < dib.height(); ++y)
        for (int x = 0; x < dib.width(); ++x) {
            const QRgb c = colourAt(dib.get(), x, y);
            sum += channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
        }
    return sum / (dib.width() * dib.height());
}

// Every halftoned result must be an 8-bit picture with a palette. Its row size must match
// DibRowBytes, and the 256 entries of the header's bmiColors must equal those of the Palette
// object one by one.
void expectHalftoned(const OwnedDib& dib, int width, int height)
{
    ASSERT_NE(dib->Bits, nullptr);
    EXPECT_EQ(dib.width(), width);
    EXPECT_EQ(dib.height(), height);
    EXPECT_EQ(dib.bits(), 8);
    EXPECT_EQ(dib->RowBytes, platform::DibRowBytes(width, 8));
    EXPECT_EQ(dib->UsesPalette, 1);
    ASSERT_NE(dib->Palette, nullptr);
    ASSERT_EQ(dib->Palette->Entries.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const platform::RGBQUAD& table = dib->Info->bmiColors[i];
        const platform::RGBQUAD& palette = dib->Palette->Entries[std::size_t(i)];
        ASSERT_EQ(qRgb(table.rgbRed, table.rgbGreen, table.rgbBlue), qRgb(palette.rgbRed, palette.rgbGreen, palette.rgbBlue))
            << "entry " << i;
    }
}

// A black source is enough, since the palette does not depend on the picture. The 6 x 6 x 6 cube
// has levels 0, 51, 102, 153, 204 and 255, which gives 216 entries. The six greys on the cube's
// diagonal count towards the 32 greys as well.
TEST(Halftone, PaletteHoldsAColourCubeAndManyGreys)
{
    OwnedDib source = solidPicture(4, 4, qRgb(0, 0, 0));
    OwnedDib dib(DIBHalftoneDIB(source.get()));
    expectHalftoned(dib, 4, 4);
    std::set<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.insert(tableColour(dib.get(), i));
    EXPECT_EQ(colours.size(), 256u);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                EXPECT_TRUE(colours.count(qRgb(51 * r, 51 * g, 51 * b))) << r << g << b;
    int greys = 0;
    for (QRgb c : colours)
        greys += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
    EXPECT_GE(greys, 32);
}

TEST(Halftone, PaletteColoursComeThroughUndithered)
{
    // Every channel here is a multiple of 51, so each colour is an exact cube entry. A flat field
    // must then map to that entry at every pixel, with no dither pattern.
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(51, 204, 102), qRgb(255, 255, 255), qRgb(0, 0, 0)}) {
        OwnedDib source = solidPicture(9, 7, colour);
        OwnedDib dib(DIBHalftoneDIB(source.get()));
        expectHalftoned(dib, 9, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(colourAt(dib.get(), x, y), colour) << describe(colour) << " at " << x << "," << y;
    }
}

TEST(Halftone, DitheringKeepsTheAverageColour)
{
    // These channels fall between the cube's levels. For example, 128 lies between 102 and 153, so
    // the pixels must mix neighbouring entries, and over 1024 pixels their mean must stay within 3
    // of the source.
    for (QRgb colour : {qRgb(128, 128, 128), qRgb(200, 60, 100), qRgb(20, 90, 240)}) {
        OwnedDib source = solidPicture(32, 32, colour);
        OwnedDib dib(DIBHalftoneDIB(source.get()));
        expectHalftoned(dib, 32, 32);
        EXPECT_NEAR(meanGreyOf(dib, 0), qRed(colour), 3) << describe(colour);
        EXPECT_NEAR(meanGreyOf(dib, 1), qGreen(colour), 3) << describe(colour);
        EXPECT_NEAR(meanGreyOf(dib, 2), qBlue(colour), 3) << describe(colour);
    }
}

TEST(Halftone, ScalingDownAveragesTheCoveredPixels)
{
    // One-pixel black and white stripes: sampling would give all black or all
    // white, averaging gives mid grey.
    OwnedDib source(newdib(40, 20, 24, nullptr, 0));
    // Only even columns are set to white; the odd ones keep the zeroed bits that newdib leaves,
    // that is black.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; x += 2)
            setpixel(source.get(), x, y, 0xFFFFFF);
    // Going from 40 x 20 to 10 x 5 gives each target pixel a 4 x 4 block of two white and two
    // black columns. The mean is 127.5, hence 128 within 8.
    OwnedDib dib(DIBHalftoneDIBXY(source.get(), 10, 5));
    expectHalftoned(dib, 10, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            const QRgb c = colourAt(dib.get(), x, y);
            EXPECT_EQ(qRed(c), qBlue(c));
            EXPECT_NEAR(qRed(c), 128, 8) << x << "," << y;
        }
}

TEST(Halftone, ScalingUpRepeatsPixels)
{
    OwnedDib source(newdib(2, 1, 24, nullptr, 0));
    setpixel(source.get(), 0, 0, 0xFF0000); // red: blue, green, red from the low byte
    setpixel(source.get(), 1, 0, 0x0000FF); // blue
    // Going from 2 x 1 to 6 x 3, each source pixel fills three columns over all three rows:
    // columns 0 to 2 are red and columns 3 to 5 are blue.
    OwnedDib dib(DIBHalftoneDIBXY(source.get(), 6, 3));
    expectHalftoned(dib, 6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(colourAt(dib.get(), x, y), x < 3 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;
}

TEST(Halftone, GivesNoPictureForNoPictureOrNoSize)
{
    OwnedDib source = solidPicture(4, 4, qRgb(1, 2, 3));
    // A null source, a zero width and a negative height each give a TDib with null Bits. deldib is
    // still called on every one of them.
    for (const TDib& dib : {DIBHalftoneDIB(TDib{}), DIBHalftoneDIBXY(TDib{}, 4, 4), DIBHalftoneDIBXY(source.get(), 0, 4),
                           DIBHalftoneDIBXY(source.get(), 4, -1)}) {
        EXPECT_EQ(dib.Bits, nullptr);
        deldib(dib);
    }
}

} // namespace
