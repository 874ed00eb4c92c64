// Halftoning for screens of at most 256 colours.
//
// The palette is fixed: a 6 x 6 x 6 colour cube (indices 0 to 215, index
// 36 r + 6 g + b for channel steps of 51) and 40 further greys (216 to 255)
// that put eight steps between each pair of the cube's six greys, so grey
// areas get a ladder of 46 levels. Pixels are dithered with an 8 x 8 ordered
// (Bayer) matrix: on the grey ladder when the pixel is nearly grey, otherwise
// channel by channel in the cube.
#include "Bildkern2.h"
#include "Bildkern2Internal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using namespace platform;

namespace {

constexpr int CubeSteps = 6;
constexpr int GreysBetween = 8;            // extra greys between two cube greys
constexpr int GreyLadder = 5 * (GreysBetween + 1); // ladder steps 0..45
constexpr int NearlyGrey = 12;             // largest channel spread still dithered as grey

constexpr std::uint8_t Bayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

std::array<RGBQUAD, 256> makePalette()
{
    std::array<RGBQUAD, 256> palette{};
    for (int r = 0; r < CubeSteps; ++r)
        for (int g = 0; g < CubeSteps; ++g)
            for (int b = 0; b < CubeSteps; ++b)
                palette[r * 36 + g * 6 + b] = RGBQUAD{static_cast<std::uint8_t>(51 * b), static_cast<std::uint8_t>(51 * g),
                                                      static_cast<std::uint8_t>(51 * r), 0};
    int index = 216;
    for (int step = 0; step < 5; ++step) {
        for (int j = 1; j <= GreysBetween; ++j) {
            const auto level = static_cast<std::uint8_t>((51 * step * (GreysBetween + 1) + 51 * j + (GreysBetween + 1) / 2)
                                                         / (GreysBetween + 1));
            palette[index++] = RGBQUAD{level, level, level, 0};
        }
    }
    return palette;
}

const std::array<RGBQUAD, 256>& halftonePalette()
{
    static const std::array<RGBQUAD, 256> palette = makePalette();
    return palette;
}

// Palette index of step k (0..45) of the grey ladder.
std::uint8_t greyLadderIndex(int k)
{
    const int cubeGrey = k / (GreysBetween + 1);
    const int between = k % (GreysBetween + 1);
    if (between == 0)
        return static_cast<std::uint8_t>(cubeGrey * 43); // 36 c + 6 c + c
    return static_cast<std::uint8_t>(216 + cubeGrey * GreysBetween + between - 1);
}

// floor(value * steps / 255 + (m + 0.5) / 64): the ordered-dither quantiser.
int ditherStep(int value, int steps, int m)
{
    return (value * steps * 128 + (2 * m + 1) * 255) / (255 * 128);
}

std::uint8_t halftonePixel(int blue, int green, int red, int m)
{
    const int spread = std::max({blue, green, red}) - std::min({blue, green, red});
    if (spread <= NearlyGrey) {
        const int grey = (red * 77 + green * 150 + blue * 29 + 128) >> 8;
        return greyLadderIndex(ditherStep(grey, GreyLadder, m));
    }
    const int r = ditherStep(red, CubeSteps - 1, m);
    const int g = ditherStep(green, CubeSteps - 1, m);
    const int b = ditherStep(blue, CubeSteps - 1, m);
    return static_cast<std::uint8_t>(r * 36 + g * 6 + b);
}

// One memory row of any supported depth as blue, green, red triples.
void rowAsBgr(const TDib& dib, int memoryRow, std::uint8_t* out)
{
    const BITMAPINFOHEADER& header = dib.Info->bmiHeader;
    const int width = header.biWidth;
    const std::uint8_t* row = dib.Bits + static_cast<std::ptrdiff_t>(memoryRow) * dib.RowBytes;
    const RGBQUAD* table = dib.Info->bmiColors;
    const int bits = header.biBitCount;
    for (int x = 0; x < width; ++x, out += 3) {
        switch (bits) {
        case 1:
        case 4:
        case 8: {
            int index;
            if (bits == 8)
                index = row[x];
            else if (bits == 4)
                index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
            else
                index = (row[x / 8] >> (7 - x % 8)) & 1;
            out[0] = table[index].rgbBlue;
            out[1] = table[index].rgbGreen;
            out[2] = table[index].rgbRed;
            break;
        }
        case 16: { // 5-5-5
            const int value = row[2 * x] | row[2 * x + 1] << 8;
            out[0] = static_cast<std::uint8_t>((value & 0x1F) * 255 / 31);
            out[1] = static_cast<std::uint8_t>((value >> 5 & 0x1F) * 255 / 31);
            out[2] = static_cast<std::uint8_t>((value >> 10 & 0x1F) * 255 / 31);
            break;
        }
        case 24:
            out[0] = row[3 * x];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x + 2];
            break;
        default: // 32: blue, green, red, unused
            out[0] = row[4 * x];
            out[1] = row[4 * x + 1];
            out[2] = row[4 * x + 2];
            break;
        }
    }
}

bool usablePicture(const TDib& dib)
{
    if (dib.Bits == nullptr || dib.Info == nullptr)
        return false;
    const BITMAPINFOHEADER& header = dib.Info->bmiHeader;
    switch (header.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return false;
    }
    return header.biWidth > 0 && header.biHeight > 0 && dib.RowBytes >= DibRowBytes(header.biWidth, header.biBitCount);
}

// First source index of target index t when n targets share m sources.
int rangeStart(int t, int n, int m)
{
    return static_cast<int>(static_cast<std::int64_t>(t) * m / n);
}

} // namespace

TDib DIBHalftoneDIBXY(TDib Dib, int Width, int Height)
{
    if (!usablePicture(Dib) || Width <= 0 || Height <= 0)
        return TDib{};
    const int sourceWidth = Dib.Info->bmiHeader.biWidth;
    const int sourceHeight = Dib.Info->bmiHeader.biHeight;

    const auto& palette = halftonePalette();
    TDib result = newdib(Width, Height, 8, nullptr, 0);
    if (result.Bits == nullptr)
        return result;
    std::copy(palette.begin(), palette.end(), result.Info->bmiColors);
    result.UsesPalette = 1;
    result.Palette = CreatePaletteObject(palette.data(), static_cast<int>(palette.size()));

    // Each target pixel is the average of the block of source pixels it
    // covers; when enlarging, a block is one pixel.
    std::vector<int> columnFrom(static_cast<std::size_t>(Width) + 1);
    for (int x = 0; x <= Width; ++x)
        columnFrom[x] = rangeStart(x, Width, sourceWidth);
    std::vector<std::uint8_t> sourceRow(static_cast<std::size_t>(sourceWidth) * 3);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(sourceWidth) * 3);

    for (int y = 0; y < Height; ++y) {
        const int rowFrom = rangeStart(y, Height, sourceHeight);
        const int rowTo = std::max(rowFrom + 1, rangeStart(y + 1, Height, sourceHeight));
        std::fill(sums.begin(), sums.end(), std::uint64_t(0));
        for (int sy = rowFrom; sy < rowTo; ++sy) {
            rowAsBgr(Dib, sy, sourceRow.data());
            for (std::size_t i = 0; i < sums.size(); ++i)
                sums[i] += sourceRow[i];
        }
        const auto rows = static_cast<std::uint64_t>(rowTo - rowFrom);
        std::uint8_t* target = result.Bits + static_cast<std::ptrdiff_t>(y) * result.RowBytes;
        const std::uint8_t* bayerRow = Bayer8[y & 7];
        for (int x = 0; x < Width; ++x) {
            const int from = columnFrom[x];
            const int to = std::max(from + 1, columnFrom[x + 1]);
            std::uint64_t blue = 0, green = 0, red = 0;
            for (int sx = from; sx < to; ++sx) {
                blue += sums[3 * sx];
                green += sums[3 * sx + 1];
                red += sums[3 * sx + 2];
            }
            const std::uint64_t count = rows * static_cast<std::uint64_t>(to - from);
            target[x] = halftonePixel(static_cast<int>((blue + count / 2) / count), static_cast<int>((green + count / 2) / count),
                                      static_cast<int>((red + count / 2) / count), bayerRow[x & 7]);
        }
    }
    return result;
}

TDib DIBHalftoneDIB(TDib Dib)
{
    if (!usablePicture(Dib))
        return TDib{};
    return DIBHalftoneDIBXY(Dib, Dib.Info->bmiHeader.biWidth, Dib.Info->bmiHeader.biHeight);
}
