#pragma once
// A sky over a meadow, in soft steps: something for the README's bubbles to
// lie on.
#include "Bildkern2.h"

inline TDib PaintedPicture(int width, int height)
{
    TDib dib = newdib(width, height, 24, nullptr, 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const int y = height - 1 - row; // the picture's rows run bottom up
            const bool meadow = y > height * 3 / 4 + (x % 97) / 20;
            const int r = meadow ? 90 + y % 23 : 150 + y * 60 / height;
            const int g = meadow ? 150 + (x * 7 + y) % 31 : 190 + y * 40 / height;
            const int b = meadow ? 70 : 235;
            setpixel(dib, x, row, b | (g << 8) | (r << 16));
        }
    return dib;
}
