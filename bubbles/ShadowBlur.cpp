#include "ShadowBlur.h"

#include <algorithm>
#include <vector>

namespace {

// Division by a box's size d (odd, below 65536) of a sum below 256 d, as a
// multiplication: x * ceil(2^40 / d) >> 40 is x / d exactly while
// x d < 2^40, and x < 256 d < 2^24 keeps it so.
struct TDivider {
    explicit TDivider(std::uint32_t d) : Factor(((std::uint64_t(1) << 40) + d - 1) / d) { }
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

// The three passes along one line, from `in` into `out` (both `count`
// long). A shadow's coverage is mostly long runs of one value (0 outside,
// 255 inside); the middle of a run that reaches `reach` (the passes' radii
// together) beyond it either way keeps its value, so only what lies near a
// change is worked out: each such stretch with `reach` values of context on
// either side, which is all its result depends on.
void blurLine(const std::uint8_t* in, std::uint8_t* out, std::int32_t count,
              const std::array<std::int32_t, 3>& radii, std::int32_t reach, std::vector<std::uint8_t>& window,
              std::vector<std::uint8_t>& spare)
{
    std::copy(in, in + count, out);
    // The stretch [from, to) still to be worked out, or none (from < 0).
    std::int32_t from = -1;
    const auto work = [&](std::int32_t to) {
        if (from < 0)
            return;
        const std::int32_t lo = std::max(from - reach, 0), hi = std::min(to + reach, count);
        window.assign(in + lo, in + hi);
        spare.resize(window.size());
        for (const std::int32_t r : radii) {
            if (r == 0)
                continue;
            boxLine(window.data(), spare.data(), hi - lo, r);
            window.swap(spare);
        }
        std::copy(window.begin() + (from - lo), window.begin() + (to - lo), out + from);
        from = -1;
    };
    for (std::int32_t i = 0; i < count;) {
        std::int32_t end = i + 1;
        while (end < count && in[end] == in[i])
            ++end;
        // A run's middle keeps its value when the run reaches `reach` beyond
        // it both ways (the line's ends count as 0, so a run of 0 there does).
        const std::int32_t keepFrom = i == 0 && in[i] == 0 ? 0 : i + reach;
        const std::int32_t keepTo = end == count && in[i] == 0 ? count : end - reach;
        if (keepFrom < keepTo) {
            if (from < 0 && i < keepFrom)
                from = i;
            if (from >= 0)
                work(keepFrom);
            if (keepTo < end)
                from = keepTo;
        } else if (from < 0) {
            from = i;
        }
        i = end;
    }
    work(count);
}

// The plane turned over its diagonal: `from` is width x height, `to`
// height x width.
void transpose(const std::uint8_t* from, std::uint8_t* to, std::int32_t width, std::int32_t height)
{
    constexpr std::int32_t kBlock = 32;
    for (std::int32_t y0 = 0; y0 < height; y0 += kBlock)
        for (std::int32_t x0 = 0; x0 < width; x0 += kBlock)
            for (std::int32_t y = y0; y < std::min(y0 + kBlock, height); ++y)
                for (std::int32_t x = x0; x < std::min(x0 + kBlock, width); ++x)
                    to[static_cast<std::size_t>(x) * height + y] = from[static_cast<std::size_t>(y) * width + x];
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
    plane.resize(size);
    other.resize(size);
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint8_t* in = Bits + y * Stride;
        std::uint8_t* out = plane.data() + static_cast<std::size_t>(y) * Width;
        for (std::int32_t x = 0; x < Width; ++x)
            out[x] = in[static_cast<std::ptrdiff_t>(x) * Step];
    }
    const std::array<std::int32_t, 3> radii = BlurPassRadii(Radius);
    thread_local std::vector<std::uint8_t> window, spare;
    // Along the rows, then (turned over) along the columns, then back.
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * Width;
        blurLine(plane.data() + at, other.data() + at, Width, radii, Radius, window, spare);
    }
    transpose(other.data(), plane.data(), Width, Height);
    for (std::int32_t x = 0; x < Width; ++x) {
        const std::size_t at = static_cast<std::size_t>(x) * Height;
        blurLine(plane.data() + at, other.data() + at, Height, radii, Radius, window, spare);
    }
    transpose(other.data(), plane.data(), Height, Width);
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint8_t* in = plane.data() + static_cast<std::size_t>(y) * Width;
        std::uint8_t* out = Bits + y * Stride;
        for (std::int32_t x = 0; x < Width; ++x)
            out[static_cast<std::ptrdiff_t>(x) * Step] = in[x];
    }
}
