#include "ShadowBlur.h"

#include <algorithm>
#include <vector>

namespace {

// Division by a box's size d (odd, below 65536) of a sum below 256 d, as a
// multiplication: x * ceil(2^40 / d) >> 40 is x / d exactly while
// x d < 2^40, and x < 256 d < 2^24 keeps it so.
struct TDivider {
    explicit TDivider(std::uint32_t d) : Factor(((std::uint64_t(1) << 40) + d - 1) / d) {}
    std::uint8_t operator()(std::uint32_t x) const { return static_cast<std::uint8_t>((x * Factor) >> 40); }
    std::uint64_t Factor;
};

// One box pass along a line of `count` values: each becomes the rounded mean
// of the 2r + 1 values round it in `from`, values beyond the line 0.
void boxLine(const std::uint8_t* from, std::uint8_t* to, std::int32_t count, std::int32_t r)
{
    const std::uint32_t width = 2 * static_cast<std::uint32_t>(r) + 1;
    const std::uint32_t half = width / 2;
    const TDivider divide(width);
    // The sum over i - r .. i + r; before i = 0 it holds 0 .. r - 1.
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < std::min(r, count); ++i)
        sum += from[i];
    for (std::int32_t i = 0; i < count; ++i) {
        if (i + r < count)
            sum += from[i + r];
        to[i] = divide(sum + half);
        if (i - r >= 0)
            sum -= from[i - r];
    }
}

// The same down the columns, a row at a time (the sums of all columns kept
// side by side, which the compiler can do many at once).
void boxColumns(const std::uint8_t* from, std::uint8_t* to, std::int32_t width, std::int32_t height, std::int32_t r,
                std::vector<std::uint32_t>& sums)
{
    const std::uint32_t boxSize = 2 * static_cast<std::uint32_t>(r) + 1;
    const std::uint32_t half = boxSize / 2;
    const TDivider divide(boxSize);
    const auto row = [&](const std::uint8_t* plane, std::int32_t y) {
        return plane + static_cast<std::ptrdiff_t>(y) * width;
    };
    std::fill(sums.begin(), sums.end(), 0u);
    for (std::int32_t y = 0; y < std::min(r, height); ++y) {
        const std::uint8_t* in = row(from, y);
        for (std::int32_t x = 0; x < width; ++x)
            sums[x] += in[x];
    }
    for (std::int32_t y = 0; y < height; ++y) {
        if (y + r < height) {
            const std::uint8_t* in = row(from, y + r);
            for (std::int32_t x = 0; x < width; ++x)
                sums[x] += in[x];
        }
        std::uint8_t* out = to + static_cast<std::ptrdiff_t>(y) * width;
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = divide(sums[x] + half);
        if (y - r >= 0) {
            const std::uint8_t* in = row(from, y - r);
            for (std::int32_t x = 0; x < width; ++x)
                sums[x] -= in[x];
        }
    }
}

} // namespace

std::array<std::int32_t, 3> BlurPassRadii(std::int32_t Radius)
{
    if (Radius <= 0)
        return {0, 0, 0};
    const std::int32_t third = Radius / 3, rest = Radius % 3;
    return {third + (rest >= 1 ? 1 : 0), third + (rest >= 2 ? 1 : 0), third};
}

void BlurChannel(std::uint8_t* Bits, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
                 std::int32_t Step, std::int32_t Radius)
{
    if (Radius <= 0 || Width <= 0 || Height <= 0)
        return;
    // The channel as a plane of its own, blurred from one plane into another.
    const std::size_t size = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    // Scratch kept from call to call (a layer is blurred at every frame while
    // its bubble is dragged), per thread.
    thread_local std::vector<std::uint8_t> plane, other;
    thread_local std::vector<std::uint32_t> sums;
    plane.resize(size);
    other.resize(size);
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint8_t* in = Bits + y * Stride;
        std::uint8_t* out = plane.data() + static_cast<std::size_t>(y) * Width;
        for (std::int32_t x = 0; x < Width; ++x)
            out[x] = in[static_cast<std::ptrdiff_t>(x) * Step];
    }
    const std::array<std::int32_t, 3> radii = BlurPassRadii(Radius);
    for (const std::int32_t r : radii) {
        if (r == 0)
            continue;
        for (std::int32_t y = 0; y < Height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * Width;
            boxLine(plane.data() + at, other.data() + at, Width, r);
        }
        plane.swap(other);
    }
    sums.resize(static_cast<std::size_t>(Width));
    for (const std::int32_t r : radii) {
        if (r == 0)
            continue;
        boxColumns(plane.data(), other.data(), Width, Height, r, sums);
        plane.swap(other);
    }
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint8_t* in = plane.data() + static_cast<std::size_t>(y) * Width;
        std::uint8_t* out = Bits + y * Stride;
        for (std::int32_t x = 0; x < Width; ++x)
            out[static_cast<std::ptrdiff_t>(x) * Step] = in[x];
    }
}
