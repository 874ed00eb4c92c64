// The 8-bit row conversion with AVX-512 VBMI, written by hand: Highway has
// no byte permute over two registers, and its gathered table look-ups are
// no faster than the plain loop (docs/design-choices.md has the figures).
// Compiled for that instruction set only; RasterKernels.cpp hands it out
// for the AVX3_DL target.
#include "RasterKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>

namespace platform::raster {

namespace {

// 8 bits with AVX-512 VBMI: the colour table is split into its four byte
// planes (blue, green, red, alpha), four registers of 64 entries each.
// Sixty-four indices are looked up in all four planes at once (two
// two-register byte permutes per plane, chosen between by the index's top
// bit), and the planes are woven back into sixty-four words by byte and word
// unpacks.
//
// The unpacks work within 16-byte lanes; the indices are first reordered so
// that what they weave comes out in pixel order: position 16 L + 4 j + r
// takes pixel 16 j + 4 L + r.
alignas(64) constexpr std::uint8_t WeaveOrder[64] = {
    0,  1,  2,  3,  16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51, 4,  5,  6,  7,  20, 21,
    22, 23, 36, 37, 38, 39, 52, 53, 54, 55, 8,  9,  10, 11, 24, 25, 26, 27, 40, 41, 42, 43,
    56, 57, 58, 59, 12, 13, 14, 15, 28, 29, 30, 31, 44, 45, 46, 47, 60, 61, 62, 63};

// Byte c of each word of two registers (32 entries), for two planes at once:
// planes c and c + 1 in the low and high halves.
alignas(64) constexpr std::uint8_t PlanePairLow[64] = {
    0,  4,  8,  12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84,
    88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 1,  5,  9,  13, 17, 21, 25, 29, 33, 37, 41, 45,
    49, 53, 57, 61, 65, 69, 73, 77, 81, 85, 89, 93, 97, 101, 105, 109, 113, 117, 121, 125};
alignas(64) constexpr std::uint8_t PlanePairHigh[64] = {
    2,  6,  10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50, 54, 58, 62, 66, 70, 74, 78, 82, 86,
    90, 94, 98, 102, 106, 110, 114, 118, 122, 126, 3,  7,  11, 15, 19, 23, 27, 31, 35, 39, 43, 47,
    51, 55, 59, 63, 67, 71, 75, 79, 83, 87, 91, 95, 99, 103, 107, 111, 115, 119, 123, 127};

// One byte plane looked up for sixty-four indices; top marks indices of 128 and up.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline __m512i lookUpPlane(
    const __m512i plane[4], __m512i x, __mmask64 top)
{
    const __m512i low = _mm512_permutex2var_epi8(plane[0], x, plane[1]);
    const __m512i high = _mm512_permutex2var_epi8(plane[2], x, plane[3]);
    return _mm512_mask_blend_epi8(top, low, high);
}

// Sixty-four pixels from their indices into out[0..3], sixteen each.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline void convertByPlanes(
    const __m512i plane[4][4], __m512i weave, __m512i indices, __m512i out[4])
{
    const __m512i x = _mm512_maskz_permutexvar_epi8(~__mmask64(0), weave, indices);
    const __mmask64 top = _mm512_movepi8_mask(x);
    const __m512i blue = lookUpPlane(plane[0], x, top);
    const __m512i green = lookUpPlane(plane[1], x, top);
    const __m512i red = lookUpPlane(plane[2], x, top);
    const __m512i alpha = lookUpPlane(plane[3], x, top);
    const __m512i bgLow = _mm512_unpacklo_epi8(blue, green);
    const __m512i bgHigh = _mm512_unpackhi_epi8(blue, green);
    const __m512i raLow = _mm512_unpacklo_epi8(red, alpha);
    const __m512i raHigh = _mm512_unpackhi_epi8(red, alpha);
    out[0] = _mm512_unpacklo_epi16(bgLow, raLow);
    out[1] = _mm512_unpackhi_epi16(bgLow, raLow);
    out[2] = _mm512_unpacklo_epi16(bgHigh, raHigh);
    out[3] = _mm512_unpackhi_epi16(bgHigh, raHigh);
}

template <bool Stream>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void span8Avx512(const std::uint8_t* row, int x0, int n,
                                                                        std::uint32_t* dst, const std::uint32_t* lut)
{
    const std::uint8_t* s = row + x0;
    int i = 0;
    if (Stream) {
        while (i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 63) != 0) {
            dst[i] = lut[s[i]];
            ++i;
        }
    }
    if (i + 64 > n) {
        for (; i < n; ++i)
            dst[i] = lut[s[i]];
        return;
    }
    // plane[c][g]: byte c of entries 64 g to 64 g + 63.
    __m512i plane[4][4];
    const __m512i pairLow = _mm512_load_si512(PlanePairLow);
    const __m512i pairHigh = _mm512_load_si512(PlanePairHigh);
    for (int g = 0; g < 4; ++g) {
        const __m512i t0 = _mm512_loadu_si512(lut + 64 * g);
        const __m512i t1 = _mm512_loadu_si512(lut + 64 * g + 16);
        const __m512i t2 = _mm512_loadu_si512(lut + 64 * g + 32);
        const __m512i t3 = _mm512_loadu_si512(lut + 64 * g + 48);
        // Entries 0..31 and 32..63 of the group, planes 0|1 and 2|3 each.
        const __m512i first01 = _mm512_permutex2var_epi8(t0, pairLow, t1);
        const __m512i first23 = _mm512_permutex2var_epi8(t0, pairHigh, t1);
        const __m512i second01 = _mm512_permutex2var_epi8(t2, pairLow, t3);
        const __m512i second23 = _mm512_permutex2var_epi8(t2, pairHigh, t3);
        plane[0][g] = _mm512_maskz_shuffle_i64x2(0xFF, first01, second01, 0x44);
        plane[1][g] = _mm512_maskz_shuffle_i64x2(0xFF, first01, second01, 0xEE);
        plane[2][g] = _mm512_maskz_shuffle_i64x2(0xFF, first23, second23, 0x44);
        plane[3][g] = _mm512_maskz_shuffle_i64x2(0xFF, first23, second23, 0xEE);
    }
    const __m512i weave = _mm512_load_si512(WeaveOrder);
    __m512i out[4];
    for (; i + 64 <= n; i += 64) {
        convertByPlanes(plane, weave, _mm512_loadu_si512(s + i), out);
        for (int k = 0; k < 4; ++k) {
            if (Stream)
                _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i + 16 * k), out[k]);
            else
                _mm512_storeu_si512(dst + i + 16 * k, out[k]);
        }
    }
    if (i < n) {
        // The last few: read and written under masks, nothing past the span.
        const int left = n - i;
        convertByPlanes(plane, weave, _mm512_maskz_loadu_epi8((~std::uint64_t(0)) >> (64 - left), s + i), out);
        for (int k = 0; k < 4 && 16 * k < left; ++k) {
            const int count = std::min(16, left - 16 * k);
            _mm512_mask_storeu_epi32(dst + i + 16 * k, static_cast<__mmask16>((1u << count) - 1), out[k]);
        }
    }
}

} // namespace

SpanFn Span8Avx512Vbmi(bool stream)
{
    return stream ? span8Avx512<true> : span8Avx512<false>;
}

} // namespace platform::raster
#endif
