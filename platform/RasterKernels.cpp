// The row conversions with vector instructions, chosen in one place:
// foreach_target compiles this file once per target, and
// HWY_DYNAMIC_DISPATCH calls Kernels() of the target in force, which names
// each bit depth's kernel for that target.
//
// The 24-bit kernel is written once, with Highway. It converts whole
// vectors and leaves the last pixels (fewer than a vector) to the plain
// conversion, so it reads nothing past the span; its streaming twin first
// converts plainly up to a vector-aligned pixel of the target, since
// streaming stores need aligned addresses. The 8-bit kernel is the
// hand-written AVX-512 VBMI one where the target has those instructions,
// else the plain loop (a gathered table look-up gains nothing over it).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "RasterKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "RasterKernels.h"

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace platform::raster::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
// Highway's emulations of vectors: the plain loops do as well.
TRowKernels Kernels()
{
    return TRowKernels{PlainSpan(24), PlainSpan(24), PlainSpan(8), PlainSpan(8)};
}
#else
// Pixels up to the first one whose target address is aligned to bytes.
inline int headBefore(const std::uint32_t* dst, int n, std::size_t bytes)
{
    const std::uintptr_t misaligned = reinterpret_cast<std::uintptr_t>(dst) & (bytes - 1);
    if (misaligned == 0)
        return 0;
    const std::uintptr_t head = (bytes - misaligned) / sizeof(std::uint32_t);
    return head < static_cast<std::uintptr_t>(n) ? static_cast<int>(head) : n;
}

// 24 bits: each 16-byte block of the result takes four pixels (12 bytes).
// One load brings the bytes of a vector's pixels (and a third as many past
// them), a word permute gives each block the three words of its pixels, and
// a byte shuffle within the blocks spreads them into four words, whose top
// byte is then forced opaque.
template <bool Stream>
void Span24(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    const hn::ScalableTag<std::uint32_t> d32;
    const hn::RebindToSigned<decltype(d32)> di32;
    const hn::Repartition<std::uint8_t, decltype(d32)> d8;
    const int lanes = static_cast<int>(hn::Lanes(d32));
    int i = Stream ? headBefore(dst, n, hn::Lanes(d32) * sizeof(std::uint32_t)) : 0;
    PlainSpan(24)(row, x0, i, dst, lut);
    const std::uint8_t* s = row + 3 * static_cast<std::ptrdiff_t>(x0);
    // Lane j of block b (4 b <= j < 4 b + 4) takes word 3 b + j % 4, the last
    // of each block word 3 b again (its bytes are not used).
    const auto lane = hn::Iota(di32, 0);
    const auto inBlock = hn::And(lane, hn::Set(di32, 3));
    const auto word = hn::Add(hn::Mul(hn::ShiftRight<2>(lane), hn::Set(di32, 3)),
                              hn::IfThenZeroElse(hn::Eq(inBlock, hn::Set(di32, 3)), inBlock));
    const auto apart = hn::IndicesFromVec(d32, hn::BitCast(d32, word));
    alignas(16) static constexpr std::uint8_t SpreadBytes[16] = {0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0};
    const auto spread = hn::LoadDup128(d8, SpreadBytes);
    const auto alpha = hn::Set(d32, Opaque);
    const auto convert = [&](int at) {
        const auto words = hn::BitCast(d32, hn::LoadU(d8, s + 3 * static_cast<std::ptrdiff_t>(at)));
        // One block needs no permute: its pixels are its first three words.
        const auto grouped = hn::MaxLanes(d32) <= 4 ? hn::BitCast(d8, words)
                                                    : hn::BitCast(d8, hn::TableLookupLanes(words, apart));
        const auto pixels = hn::Or(hn::BitCast(d32, hn::TableLookupBytes(grouped, spread)), alpha);
        if (Stream)
            hn::Stream(pixels, d32, dst + at);
        else
            hn::StoreU(pixels, d32, dst + at);
    };
    // The load reads 4 bytes per lane: stop while they belong to the span.
    // Two vectors a step keep two conversions in flight.
    for (; 3 * i + 7 * lanes <= 3 * n; i += 2 * lanes) {
        convert(i);
        convert(i + lanes);
    }
    for (; 3 * i + 4 * lanes <= 3 * n; i += lanes)
        convert(i);
    PlainSpan(24)(row, x0 + i, n - i, dst + i, lut);
}

TRowKernels Kernels()
{
#if HWY_TARGET == HWY_AVX3_DL
    return TRowKernels{&Span24<false>, &Span24<true>, Span8Avx512Vbmi(false), Span8Avx512Vbmi(true)};
#else
    return TRowKernels{&Span24<false>, &Span24<true>, PlainSpan(8), PlainSpan(8)};
#endif
}

#endif

} // namespace platform::raster::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace platform::raster {

HWY_EXPORT(Kernels);

TRowKernels VectorKernels()
{
    return HWY_DYNAMIC_DISPATCH(Kernels)();
}

} // namespace platform::raster
#endif
