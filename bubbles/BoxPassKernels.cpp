// The box pass compiled once per vector target (foreach_target), called
// through Highway's dispatch for the target in force.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "BoxPassKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "BoxPassKernels.h"

#include "PixelTargets.h"

#include <algorithm>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace bubbles::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
// Highway's emulations of vectors: the plain blur does as well.
bool PassDown(const std::uint8_t*, std::ptrdiff_t, std::uint8_t*, std::ptrdiff_t, std::int32_t, std::int32_t,
              std::int32_t, std::uint16_t, std::int32_t, std::uint16_t*)
{
    return false;
}
#else
bool PassDown(const std::uint8_t* from, std::ptrdiff_t fromStride, std::uint8_t* to, std::ptrdiff_t toStride,
              std::int32_t width, std::int32_t height, std::int32_t r, std::uint16_t factor, std::int32_t shift,
              std::uint16_t* sums)
{
    const hn::ScalableTag<std::uint16_t> d16;
    const hn::RebindToSigned<decltype(d16)> di16;
    const hn::Rebind<std::uint8_t, decltype(d16)> d8;
    const std::int32_t lanes = static_cast<std::int32_t>(hn::Lanes(d16));
    const std::int32_t whole = width / lanes * lanes; // columns done in vectors; the rest one by one
    const auto rounding = hn::Set(d16, static_cast<std::uint16_t>(r));
    const auto times = hn::Set(d16, factor);
    const std::uint32_t plainFactor = factor;
    const auto row = [&](std::int32_t y) { return from + static_cast<std::ptrdiff_t>(y) * fromStride; };

    // The sums over rows -r .. -1 + r, the box round row -1 but its last row.
    std::fill(sums, sums + width, std::uint16_t(0));
    for (std::int32_t y = 0; y < std::min(r, height); ++y)
        for (std::int32_t x = 0; x < width; ++x)
            sums[x] = static_cast<std::uint16_t>(sums[x] + row(y)[x]);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = y + r < height ? row(y + r) : nullptr;  // comes into the box
        const std::uint8_t* out = y - r >= 0 ? row(y - r) : nullptr;     // leaves it after this row
        std::uint8_t* result = to + static_cast<std::ptrdiff_t>(y) * toStride;
        for (std::int32_t x = 0; x < whole; x += lanes) {
            auto sum = hn::LoadU(d16, sums + x);
            if (in)
                sum = hn::Add(sum, hn::PromoteTo(d16, hn::LoadU(d8, in + x)));
            const auto mean = hn::ShiftRightSame(hn::MulHigh(hn::Add(sum, rounding), times), shift);
            hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di16, mean)), d8, result + x);
            if (out)
                sum = hn::Sub(sum, hn::PromoteTo(d16, hn::LoadU(d8, out + x)));
            hn::StoreU(sum, d16, sums + x);
        }
        for (std::int32_t x = whole; x < width; ++x) {
            std::uint32_t sum = sums[x] + (in ? in[x] : 0u);
            result[x] = static_cast<std::uint8_t>(((sum + static_cast<std::uint32_t>(r)) * plainFactor) >> 16 >> shift);
            sum -= out ? out[x] : 0u;
            sums[x] = static_cast<std::uint16_t>(sum);
        }
    }
    return true;
}
#endif

} // namespace bubbles::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace bubbles {
HWY_EXPORT(PassDown);
} // namespace bubbles

std::optional<TBoxDivision> BoxDivision(std::int32_t Radius)
{
    if (Radius <= 0)
        return std::nullopt;
    const std::uint64_t width = 2 * static_cast<std::uint64_t>(Radius) + 1;
    // The largest value divided: a box of full bytes, rounded.
    const std::uint64_t largest = 255 * width + static_cast<std::uint64_t>(Radius);
    if (largest > 0xFFFF)
        return std::nullopt;
    // With k = 16 + Shift and Factor = ceil(2^k / width) = (2^k + e) / width,
    // x Factor / 2^k = x / width + x e / (width 2^k): the floor is the same for
    // every x up to the largest when largest * e < 2^k. The largest Shift that
    // keeps Factor within 16 bits leaves the least error.
    std::int32_t shift = 0;
    while ((std::uint64_t(2) << shift) < width)
        ++shift;
    const std::uint64_t scale = std::uint64_t(1) << (16 + shift);
    const std::uint64_t factor = (scale + width - 1) / width;
    const std::uint64_t error = factor * width - scale;
    if (factor > 0xFFFF || largest * error >= scale)
        return std::nullopt;
    return TBoxDivision{static_cast<std::uint16_t>(factor), shift};
}

bool BoxPassDown(const std::uint8_t* From, std::ptrdiff_t FromStride, std::uint8_t* To, std::ptrdiff_t ToStride,
                 std::int32_t Width, std::int32_t Height, std::int32_t Radius, const TBoxDivision& Division,
                 std::uint16_t* Sums)
{
    if (platform::pixels::Target() == platform::pixels::Plain)
        return false;
    return HWY_DYNAMIC_DISPATCH(bubbles::PassDown)(From, FromStride, To, ToStride, Width, Height, Radius,
                                                  Division.Factor, Division.Shift, Sums);
}
#endif
