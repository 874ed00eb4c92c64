#pragma once
// Tiny pictures of every depth the library makes, with pixel values chosen
// to reach each channel's ends, the highest bit of a 16-bit pixel and the
// unused byte of a 32-bit one, and the colour each value stands for,
// computed from the value.
#include "Bildkern2.h"

#include <QRgb>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace dibdepth {

constexpr int Width = 3; // rows of 1, 4 and 16 bits end in padding
constexpr int Height = 2;

// A channel of five bits as eight: the five bits, then their top three.
inline int fiveToEight(int value)
{
    return value << 3 | value >> 2;
}

// The colour table of the small pictures: entry i is its own colour.
inline QRgb tableColour(int i)
{
    return qRgb(17 * (i % 16), 255 - 9 * i % 256, 40 + 13 * i % 200);
}

struct TDepthCase {
    int BitCount;
    // The pixel values, picture row 0 (the top) first.
    std::array<int, Width * Height> Values;
    const char* Name;

    int Value(int x, int y) const { return Values[static_cast<std::size_t>(y * Width + x)]; }
};

// The colour that a pixel value of the depth stands for.
inline QRgb colourOf(const TDepthCase& c, int value)
{
    switch (c.BitCount) {
    case 1:
    case 4:
    case 8:
        return tableColour(value);
    case 16: // x-5-5-5: the highest bit is not part of the colour
        return qRgb(fiveToEight(value >> 10 & 31), fiveToEight(value >> 5 & 31), fiveToEight(value & 31));
    default: // 24 and 32: blue, green, red (and an unused byte)
        return qRgb(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
    }
}

inline const TDepthCase Cases[] = {
    {1, {0, 1, 1, 1, 0, 0}, "1"},
    {4, {0, 15, 7, 9, 1, 14}, "4"},
    {8, {0, 255, 128, 37, 200, 1}, "8"},
    {16, {0x0000, 0x7FFF, 0x7C00, 0x03E0 | 0x8000, 0x001F, 17 << 10 | 22 << 5 | 4}, "16"},
    {24, {0x000000, 0xFFFFFF, 0x102030, 0xFF0000, 0x00FF00, 0x0000FF}, "24"},
    {32, {0x00000000, static_cast<int>(0xFFFFFFFF), 0x7F102030, 0x01FF0000, static_cast<int>(0x8000FF00),
          0x000000FF},
     "32"},
};

inline void PrintTo(const TDepthCase& c, std::ostream* os)
{
    *os << c.Name << "-bit picture";
}

inline std::string caseName(const TDepthCase& c)
{
    return std::string("Bits") + c.Name;
}

struct DibDeleter {
    void operator()(TDib* dib) const
    {
        deldib(*dib);
        delete dib;
    }
};
using DibPtr = std::unique_ptr<TDib, DibDeleter>;

// The case's picture, made with newdib and setpixel.
inline DibPtr pictureOf(const TDepthCase& c)
{
    DibPtr dib(new TDib(newdib(Width, Height, c.BitCount, nullptr, 0)));
    if (dib->Bits == nullptr)
        return dib;
    if (c.BitCount <= 8) {
        for (int i = 0; i < 1 << c.BitCount; ++i)
            dib->Info->bmiColors[i] = platform::RGBQUAD{static_cast<std::uint8_t>(qBlue(tableColour(i))),
                                                        static_cast<std::uint8_t>(qGreen(tableColour(i))),
                                                        static_cast<std::uint8_t>(qRed(tableColour(i))), 0};
    }
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) // setpixel counts rows from the bottom
            setpixel(*dib, x, Height - 1 - y, c.Value(x, y));
    return dib;
}

} // namespace dibdepth
