#include "ShadowBlur.h"

#include "BoxPassKernels.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Division by a box's size d (odd, below 65536) of a sum below 256 d, as a
// multiplication: x * ceil(2^40 / d) >> 40 is x / d exactly while
// x d < 2^40, and x < 256 d < 2^24 keeps it so.
struct TDivider {
    explicit TDivider(std::uint32_t d) : Factor(((std::uint64_t(1) << 40) + d - 1) / d) { }
    std::uint8_t operator()(std::uint32_t x) const { return static_cast<std::uint8_t>((x * Factor) >> 40); }
    std::uint64_t Factor;
};

// One box pass along a line whose values outside [0, count) are 0: the
// rounded mean of the 2r + 1 values round each position in [outLo, outHi)
// goes to `to` (to[0] for outLo). `from` holds the values of [fromLo,
// fromHi), which takes in every position of the line within r of those.
void boxPart(const std::uint8_t* from, std::int32_t fromLo, std::int32_t fromHi, std::uint8_t* to,
             std::int32_t outLo, std::int32_t outHi, std::int32_t r)
{
    const std::uint32_t width = 2 * static_cast<std::uint32_t>(r) + 1;
    const std::uint32_t half = width / 2;
    const TDivider divide(width);
    const auto value = [&](std::int32_t j) -> std::uint32_t {
        return j >= fromLo && j < fromHi ? from[j - fromLo] : 0u;
    };
    // The sum over i - r .. i + r, from i = outLo on.
    std::uint32_t sum = 0;
    for (std::int32_t j = outLo - r; j < outLo + r; ++j)
        sum += value(j);
    // Where both ends of the box lie within `from`, without asking.
    const std::int32_t safeLo = std::max(outLo, fromLo + r), safeHi = std::min(outHi, fromHi - r);
    std::int32_t i = outLo;
    for (; i < std::min(safeLo, outHi); ++i) {
        sum += value(i + r);
        to[i - outLo] = divide(sum + half);
        sum -= value(i - r);
    }
    for (; i < safeHi; ++i) {
        sum += from[i + r - fromLo];
        to[i - outLo] = divide(sum + half);
        sum -= from[i - r - fromLo];
    }
    for (; i < outHi; ++i) {
        sum += value(i + r);
        to[i - outLo] = divide(sum + half);
        sum -= value(i - r);
    }
}

// The end of the run of equal values that starts at `from`: eight values
// are compared at a time while they are all the same.
std::int32_t runEnd(const std::uint8_t* line, std::int32_t from, std::int32_t count)
{
    const std::uint8_t value = line[from];
    const std::uint64_t eight = 0x0101010101010101ull * value;
    std::int32_t end = from + 1;
    while (end + 8 <= count) {
        std::uint64_t next;
        std::memcpy(&next, line + end, sizeof next);
        if (next != eight)
            break;
        end += 8;
    }
    while (end < count && line[end] == value)
        ++end;
    return end;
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
        // Each pass works out only what the passes after it read: the
        // stretch widened by their radii together. The first reads the line
        // itself, the last writes the result into `out`; between them the
        // values go from one scratch line to the other.
        std::int32_t rest = reach;
        std::int32_t lo = std::max(from - rest, 0), hi = std::min(to + rest, count);
        const std::uint8_t* values = in + lo;
        std::uint8_t* scratch[2] = {window.data(), spare.data()};
        std::size_t next = 0;
        for (std::size_t k = 0; k < radii.size(); ++k) {
            const std::int32_t r = radii[k];
            if (r == 0)
                continue;
            rest -= r;
            const std::int32_t outLo = std::max(from - rest, 0), outHi = std::min(to + rest, count);
            std::uint8_t* into = rest == 0 ? out + outLo : scratch[next];
            boxPart(values, lo, hi, into, outLo, outHi, r);
            values = into;
            next = 1 - next;
            lo = outLo;
            hi = outHi;
        }
        from = -1;
    };
    for (std::int32_t i = 0; i < count;) {
        const std::int32_t end = runEnd(in, i, count);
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

// The plane turned over its diagonal: `from` is width x height (rows
// fromStride apart), `to` height x width (rows toStride apart).
#if defined(__SSE2__)
// A block of 16 x 16 bytes turned over, in four rounds of interleaving: bytes
// of row pairs, then pairs of those, and so on, until each register holds one
// column.
void transposeBlock(const std::uint8_t* from, std::uint8_t* to, std::ptrdiff_t fromStride,
                    std::ptrdiff_t toStride)
{
    __m128i r[16], t[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * fromStride));
    for (int k = 0; k < 8; ++k) { // columns 0..7 and 8..15, two rows as 16-bit units
        t[2 * k] = _mm_unpacklo_epi8(r[2 * k], r[2 * k + 1]);
        t[2 * k + 1] = _mm_unpackhi_epi8(r[2 * k], r[2 * k + 1]);
    }
    for (int m = 0; m < 4; ++m) { // four columns each, four rows as 32-bit units
        r[4 * m] = _mm_unpacklo_epi16(t[4 * m], t[4 * m + 2]);
        r[4 * m + 1] = _mm_unpackhi_epi16(t[4 * m], t[4 * m + 2]);
        r[4 * m + 2] = _mm_unpacklo_epi16(t[4 * m + 1], t[4 * m + 3]);
        r[4 * m + 3] = _mm_unpackhi_epi16(t[4 * m + 1], t[4 * m + 3]);
    }
    for (int g = 0; g < 2; ++g) // two columns each, eight rows as 64-bit units
        for (int q = 0; q < 4; ++q) {
            t[8 * g + 2 * q] = _mm_unpacklo_epi32(r[8 * g + q], r[8 * g + 4 + q]);
            t[8 * g + 2 * q + 1] = _mm_unpackhi_epi32(r[8 * g + q], r[8 * g + 4 + q]);
        }
    for (int k = 0; k < 8; ++k) { // one column, all sixteen rows
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (2 * k) * toStride), _mm_unpacklo_epi64(t[k], t[8 + k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (2 * k + 1) * toStride),
                         _mm_unpackhi_epi64(t[k], t[8 + k]));
    }
}
#endif

void transpose(const std::uint8_t* from, std::uint8_t* to, std::int32_t width, std::int32_t height,
               std::ptrdiff_t fromStride, std::ptrdiff_t toStride)
{
    std::int32_t wholeWidth = 0, wholeHeight = 0; // the part done in blocks of 16
#if defined(__SSE2__)
    wholeWidth = width / 16 * 16;
    wholeHeight = height / 16 * 16;
    for (std::int32_t y0 = 0; y0 < wholeHeight; y0 += 16)
        for (std::int32_t x0 = 0; x0 < wholeWidth; x0 += 16)
            transposeBlock(from + y0 * fromStride + x0, to + x0 * toStride + y0, fromStride, toStride);
#endif
    // The rest: the rows below the blocks, and the columns right of them.
    const auto some = [&](std::int32_t xFrom, std::int32_t xTo, std::int32_t yFrom, std::int32_t yTo) {
        constexpr std::int32_t kBlock = 32;
        for (std::int32_t y0 = yFrom; y0 < yTo; y0 += kBlock)
            for (std::int32_t x0 = xFrom; x0 < xTo; x0 += kBlock)
                for (std::int32_t y = y0; y < std::min(y0 + kBlock, yTo); ++y)
                    for (std::int32_t x = x0; x < std::min(x0 + kBlock, xTo); ++x)
                        to[x * toStride + y] = from[y * fromStride + x];
    };
    some(wholeWidth, width, 0, wholeHeight);
    some(0, width, wholeHeight, height);
}

} // namespace

std::array<std::int32_t, 3> BlurPassRadii(std::int32_t Radius)
{
    if (Radius <= 0)
        return {0, 0, 0};
    const std::int32_t third = Radius / 3, rest = Radius % 3;
    return {third + (rest >= 1 ? 1 : 0), third + (rest >= 2 ? 1 : 0), third};
}

namespace {

// Scratch planes kept from call to call (a shadow is blurred at every frame
// while its bubble is dragged), per thread.
std::uint8_t* scratch(std::vector<std::uint8_t>& plane, std::size_t size)
{
    plane.resize(size);
    return plane.data();
}

// The blur line by line: each row, then (turned over) each column, worked
// out only near changes of value. The plane's bytes lie side by side.
void blurByLines(std::uint8_t* Bits, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
                 std::int32_t Radius)
{
    const std::size_t size = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    thread_local std::vector<std::uint8_t> planeScratch, otherScratch;
    std::uint8_t* plane = scratch(planeScratch, size);
    std::uint8_t* other = scratch(otherScratch, size);
    const std::array<std::int32_t, 3> radii = BlurPassRadii(Radius);
    thread_local std::vector<std::uint8_t> window, spare;
    // Scratch for the passes between the first and the last: a line at most.
    const std::size_t longest = static_cast<std::size_t>(std::max(Width, Height));
    if (window.size() < longest)
        window.resize(longest);
    if (spare.size() < longest)
        spare.resize(longest);
    // Along the rows, then (turned over) along the columns, then back.
    for (std::int32_t y = 0; y < Height; ++y)
        blurLine(Bits + y * Stride, other + static_cast<std::size_t>(y) * Width, Width, radii, Radius, window,
                 spare);
    transpose(other, plane, Width, Height, Width, Height);
    for (std::int32_t x = 0; x < Width; ++x) {
        const std::size_t at = static_cast<std::size_t>(x) * Height;
        blurLine(plane + at, other + at, Height, radii, Radius, window, spare);
    }
    transpose(other, Bits, Height, Width, Height, Stride);
}

// The blur by vector passes down the columns of planes: the rows' passes run
// down the columns of the plane turned over, the columns' passes down the
// plane turned back. The plane's bytes lie side by side. False, with nothing
// written, when a pass's division is not exact in 16 bits or the kernels in
// force have no vectors.
bool blurByVectors(std::uint8_t* Bits, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
                   std::int32_t Radius)
{
    const std::array<std::int32_t, 3> radii = BlurPassRadii(Radius);
    std::array<TBoxDivision, 3> divisions{};
    std::size_t lastPass = 0;
    for (std::size_t k = 0; k < radii.size(); ++k) {
        if (radii[k] == 0)
            continue;
        const std::optional<TBoxDivision> division = BoxDivision(radii[k]);
        if (!division)
            return false;
        divisions[k] = *division;
        lastPass = k;
    }
    const std::size_t size = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    thread_local std::vector<std::uint8_t> turnedScratch, otherScratch, backScratch;
    thread_local std::vector<std::uint16_t> sums;
    std::uint8_t* turned = scratch(turnedScratch, size);
    std::uint8_t* other = scratch(otherScratch, size);
    std::uint8_t* back = scratch(backScratch, size);
    sums.resize(static_cast<std::size_t>(std::max(Width, Height)));
    // The three passes down the columns of `at` (width x height, rows width
    // apart), the last into `last` (rows lastStride apart), between them
    // into `spare` and back.
    const auto passes = [&](std::uint8_t* at, std::uint8_t* spare, std::int32_t width, std::int32_t height,
                            std::uint8_t* last, std::ptrdiff_t lastStride) {
        std::uint8_t* from = at;
        std::uint8_t* into = spare;
        for (std::size_t k = 0; k < radii.size(); ++k) {
            if (radii[k] == 0)
                continue;
            const bool isLast = k == lastPass;
            if (!BoxPassDown(from, width, isLast ? last : into, isLast ? lastStride : width, width, height, radii[k],
                             divisions[k], sums.data()))
                return false;
            std::swap(from, into);
        }
        return true;
    };
    transpose(Bits, turned, Width, Height, Stride, Height);
    if (!passes(turned, other, Height, Width, back, Height))
        return false;
    transpose(back, turned, Height, Width, Height, Width);
    return passes(turned, other, Width, Height, Bits, Stride);
}

} // namespace

void BlurChannel(std::uint8_t* Bits, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
                 std::int32_t Step, std::int32_t Radius)
{
    if (Radius <= 0 || Width <= 0 || Height <= 0)
        return;
    const auto blur = [&](std::uint8_t* bits, std::ptrdiff_t stride) {
        if (!blurByVectors(bits, Width, Height, stride, Radius))
            blurByLines(bits, Width, Height, stride, Radius);
    };
    if (Step == 1) {
        blur(Bits, Stride);
        return;
    }
    // The channel as a plane of its own, blurred, and put back.
    thread_local std::vector<std::uint8_t> channelScratch;
    std::uint8_t* channel =
        scratch(channelScratch, static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint8_t* in = Bits + y * Stride;
        std::uint8_t* out = channel + static_cast<std::size_t>(y) * Width;
        for (std::int32_t x = 0; x < Width; ++x)
            out[x] = in[static_cast<std::ptrdiff_t>(x) * Step];
    }
    blur(channel, Width);
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint8_t* in = channel + static_cast<std::size_t>(y) * Width;
        std::uint8_t* out = Bits + y * Stride;
        for (std::int32_t x = 0; x < Width; ++x)
            out[static_cast<std::ptrdiff_t>(x) * Step] = in[x];
    }
}
