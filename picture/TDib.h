#pragma once
// The picture record of the image library. It travels by value; the memory it
// points to belongs to the library and is released with deldib exactly once.
#include "RasterTypes.h"

#include <cstdint>

struct TDib {
    platform::BITMAPINFO* Info = nullptr; // header, then colour table
    std::uint8_t Reserved1[8] = {};
    std::uint8_t* Bits = nullptr;         // pixel rows, bottom row first; null: no picture
    std::int32_t RowBytes = 0;            // bytes from one row to the next
    std::uint8_t UsesPalette = 0;         // 1: select Palette when drawing
    std::uint8_t Reserved2[1031] = {};
    platform::HPALETTE Palette = nullptr; // the picture's own palette
    std::uint8_t Reserved3[28] = {};
};
