#pragma once
// Inside of the raster layer: reading the pixel rows of a device-independent
// bitmap as 0xFFRRGGBB values, and the raster operations.
#include "RasterDevice.h"
#include "RasterTypes.h"

#include <cstdint>
#include <cstring>

namespace platform::raster {

constexpr std::uint32_t Opaque = 0xFF000000u;

// A bitmap record seen as rows of pixels.
struct TDibView {
    const std::uint8_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;            // always positive
    bool BottomUp = true;
    int BitCount = 0;
    std::int64_t Stride = 0;
    const std::uint32_t* Lut = nullptr; // 1, 4, 8 bits: the colour table as pixels
};

// Checks the record and fills view; for 1, 4 and 8 bits view.Lut holds the
// colour table as pixels until the next call. False for anything that cannot
// be drawn.
bool DescribeDib(const void* bits, const BITMAPINFO* info, unsigned colorUse, TDibView& view);

// Converts n pixels starting at column x0 of row into dst.
using SpanFn = void (*)(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut);
// Converts the pixels at the given columns of row into dst.
using GatherFn = void (*)(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
                          const std::uint32_t* lut);

// The conversion for the target in force (pixels::Target(), PixelTargets.h).
// stream: the span may write with streaming stores (for targets too big to
// stay in the cache); StoreFence must follow before the pixels are used
// elsewhere.
SpanFn SpanFor(int bitCount, bool stream = false);
void StoreFence();
GatherFn GatherFor(int bitCount);

bool RopSupported(std::uint32_t rop);
// dst := rop(src, dst) for n pixels; the results are opaque.
void CombineRop(std::uint32_t rop, const std::uint32_t* src, std::uint32_t* dst, int n);

} // namespace platform::raster
