// Pixel rows of device-independent bitmaps as 0xFFRRGGBB, and raster
// operations. The row converters are the hot loops of every picture transfer:
// no branching per pixel, no allocation.
#include "RasterPixels.h"

#include "PixelTargets.h"
#include "RasterDevice.h"

#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLAUDERWOLKE_RASTER_X86 1
#endif

namespace platform::raster {

namespace {

inline std::uint32_t expand5(std::uint32_t c)
{
    return (c << 3) | (c >> 2);
}

inline std::uint32_t pixel16(const std::uint8_t* p)
{
    const std::uint32_t v = p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
    return Opaque | (expand5((v >> 10) & 31) << 16) | (expand5((v >> 5) & 31) << 8) | expand5(v & 31);
}

inline std::uint32_t pixel24(const std::uint8_t* p)
{
    return Opaque | p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

inline std::uint32_t pixel32(const std::uint8_t* p)
{
    return Opaque | p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// ---------------------------------------------------------------- spans

void span1(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        dst[i] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
    }
}

void span4(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        dst[i] = lut[(row[x >> 1] >> ((~x & 1) << 2)) & 15];
    }
}

void span8(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    const std::uint8_t* s = row + x0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        dst[i] = lut[s[i]];
        dst[i + 1] = lut[s[i + 1]];
        dst[i + 2] = lut[s[i + 2]];
        dst[i + 3] = lut[s[i + 3]];
    }
    for (; i < n; ++i)
        dst[i] = lut[s[i]];
}

void span16(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t*)
{
    const std::uint8_t* s = row + 2 * static_cast<std::ptrdiff_t>(x0);
    for (int i = 0; i < n; ++i)
        dst[i] = pixel16(s + 2 * i);
}

void span24(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t*)
{
    const std::uint8_t* s = row + 3 * static_cast<std::ptrdiff_t>(x0);
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels from three words; the top byte of each result is forced
        // opaque, so the neighbour's byte that a shift leaves there is harmless.
        for (; i + 4 <= n; i += 4, s += 12) {
            const std::uint32_t a = load32(s);
            const std::uint32_t b = load32(s + 4);
            const std::uint32_t c = load32(s + 8);
            dst[i] = Opaque | a;
            dst[i + 1] = Opaque | (a >> 24) | (b << 8);
            dst[i + 2] = Opaque | (b >> 16) | (c << 16);
            dst[i + 3] = Opaque | (c >> 8);
        }
    }
    for (; i < n; ++i, s += 3)
        dst[i] = pixel24(s);
}

void span32(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t*)
{
    const std::uint8_t* s = row + 4 * static_cast<std::ptrdiff_t>(x0);
    if constexpr (std::endian::native == std::endian::little) {
        for (int i = 0; i < n; ++i)
            dst[i] = Opaque | load32(s + 4 * i);
    } else {
        for (int i = 0; i < n; ++i)
            dst[i] = pixel32(s + 4 * i);
    }
}


#ifdef PLAUDERWOLKE_RASTER_X86
// 24 bits with SSSE3: sixteen pixels from three 16-byte loads, each group of
// four spread into words by one byte shuffle. Streaming stores skip reading
// the target's cache lines first: used for targets too big to stay cached.
template <bool Stream>
__attribute__((target("ssse3"))) void span24Ssse3(const std::uint8_t* row, int x0, int n, std::uint32_t* dst,
                                                  const std::uint32_t*)
{
    const std::uint8_t* s = row + 3 * static_cast<std::ptrdiff_t>(x0);
    int i = 0;
    if (Stream) {
        // Scalar up to a 16-byte boundary of the target.
        while (i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 15) != 0) {
            dst[i] = pixel24(s + 3 * i);
            ++i;
        }
    }
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(Opaque));
    const auto put = [dst](int at, __m128i v) {
        if (Stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + at), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), v);
    };
    for (; i + 16 <= n; i += 16) {
        const std::uint8_t* p = s + 3 * i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        put(i, _mm_or_si128(_mm_shuffle_epi8(a, spread), alpha));
        put(i + 4, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread), alpha));
        put(i + 8, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread), alpha));
        put(i + 12, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), spread), alpha));
    }
    for (; i < n; ++i)
        dst[i] = pixel24(s + 3 * i);
}

// 8 bits: four table look-ups make one 16-byte store.
template <bool Stream>
void span8Sse2(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    const std::uint8_t* s = row + x0;
    int i = 0;
    if (Stream) {
        while (i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 15) != 0) {
            dst[i] = lut[s[i]];
            ++i;
        }
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, s + i, 8);
        const __m128i lo = _mm_setr_epi32(static_cast<int>(lut[eight & 0xFF]), static_cast<int>(lut[(eight >> 8) & 0xFF]),
                                          static_cast<int>(lut[(eight >> 16) & 0xFF]),
                                          static_cast<int>(lut[(eight >> 24) & 0xFF]));
        const __m128i hi = _mm_setr_epi32(static_cast<int>(lut[(eight >> 32) & 0xFF]),
                                          static_cast<int>(lut[(eight >> 40) & 0xFF]),
                                          static_cast<int>(lut[(eight >> 48) & 0xFF]), static_cast<int>(lut[eight >> 56]));
        if (Stream) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), lo);
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + 4), hi);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), hi);
        }
    }
    for (; i < n; ++i)
        dst[i] = lut[s[i]];
}

// 24 bits with AVX2: eight pixels from one 32-byte load (24 bytes used),
// their three-word groups moved apart and spread into words.
template <bool Stream>
__attribute__((target("avx2"))) void span24Avx2(const std::uint8_t* row, int x0, int n, std::uint32_t* dst,
                                                const std::uint32_t*)
{
    const std::uint8_t* s = row + 3 * static_cast<std::ptrdiff_t>(x0);
    int i = 0;
    if (Stream) {
        while (i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 31) != 0) {
            dst[i] = pixel24(s + 3 * i);
            ++i;
        }
    }
    const __m256i apart = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                            5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(Opaque));
    // The last load of a step ends 8 bytes past its pixels: stop while those
    // bytes still belong to the span.
    for (; i + 19 <= n; i += 16) {
        const std::uint8_t* p = s + 3 * i;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 24));
        const __m256i pa = _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(a, apart), spread), alpha);
        const __m256i pb = _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(b, apart), spread), alpha);
        if (Stream) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), pa);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i + 8), pb);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), pa);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), pb);
        }
    }
    for (; i < n; ++i)
        dst[i] = pixel24(s + 3 * i);
}

// 8 bits with AVX2: eight table look-ups in one gather (on processors
// without AVX-512).
template <bool Stream>
__attribute__((target("avx2"))) void span8Avx2(const std::uint8_t* row, int x0, int n, std::uint32_t* dst,
                                               const std::uint32_t* lut)
{
    const std::uint8_t* s = row + x0;
    int i = 0;
    if (Stream) {
        while (i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 31) != 0) {
            dst[i] = lut[s[i]];
            ++i;
        }
    }
    const int* table = reinterpret_cast<const int*>(lut);
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i)));
        const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i + 8)));
        const __m256i pa = _mm256_i32gather_epi32(table, a, 4);
        const __m256i pb = _mm256_i32gather_epi32(table, b, 4);
        if (Stream) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), pa);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i + 8), pb);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), pa);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), pb);
        }
    }
    for (; i < n; ++i)
        dst[i] = lut[s[i]];
}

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

// 24 bits with AVX-512 VBMI: sixteen pixels (48 bytes, loaded under a mask
// so nothing past the span is read) spread into sixteen words by one byte
// permute.
template <bool Stream>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void span24Avx512(const std::uint8_t* row, int x0, int n,
                                                                         std::uint32_t* dst, const std::uint32_t*)
{
    const std::uint8_t* s = row + 3 * static_cast<std::ptrdiff_t>(x0);
    int i = 0;
    if (Stream) {
        while (i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 63) != 0) {
            dst[i] = pixel24(s + 3 * i);
            ++i;
        }
    }
    // Word k takes bytes 3k, 3k + 1, 3k + 2; its top byte is forced opaque.
    alignas(64) static constexpr std::uint8_t order[64] = {
        0,  1,  2,  0, 3,  4,  5,  0, 6,  7,  8,  0, 9,  10, 11, 0, 12, 13, 14, 0, 15, 16, 17, 0,
        18, 19, 20, 0, 21, 22, 23, 0, 24, 25, 26, 0, 27, 28, 29, 0, 30, 31, 32, 0, 33, 34, 35, 0,
        36, 37, 38, 0, 39, 40, 41, 0, 42, 43, 44, 0, 45, 46, 47, 0};
    const __m512i spread = _mm512_load_si512(order);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(Opaque));
    constexpr __mmask64 bytes48 = (__mmask64(1) << 48) - 1;
    for (; i + 16 <= n; i += 16) {
        const __m512i a = _mm512_maskz_loadu_epi8(bytes48, s + 3 * i);
        const __m512i pixels = _mm512_or_si512(_mm512_maskz_permutexvar_epi8(~__mmask64(0), spread, a), alpha);
        if (Stream)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i), pixels);
        else
            _mm512_storeu_si512(dst + i, pixels);
    }
    for (; i < n; ++i)
        dst[i] = pixel24(s + 3 * i);
}

#endif

// ---------------------------------------------------------------- gathers

void gather1(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
             const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const int x = columns[i];
        dst[i] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
    }
}

void gather4(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
             const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const int x = columns[i];
        dst[i] = lut[(row[x >> 1] >> ((~x & 1) << 2)) & 15];
    }
}

void gather8(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
             const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i)
        dst[i] = lut[row[columns[i]]];
}

void gather16(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
              const std::uint32_t*)
{
    for (int i = 0; i < n; ++i)
        dst[i] = pixel16(row + 2 * static_cast<std::ptrdiff_t>(columns[i]));
}

void gather24(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
              const std::uint32_t*)
{
    for (int i = 0; i < n; ++i)
        dst[i] = pixel24(row + 3 * static_cast<std::ptrdiff_t>(columns[i]));
}

void gather32(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
              const std::uint32_t*)
{
    for (int i = 0; i < n; ++i)
        dst[i] = pixel32(row + 4 * static_cast<std::ptrdiff_t>(columns[i]));
}

} // namespace

bool DescribeDib(const void* bits, const BITMAPINFO* info, unsigned colorUse, TDibView& view)
{
    if (bits == nullptr || info == nullptr || colorUse != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB)
        return false;
    switch (header.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return false;
    }
    if (header.biWidth <= 0 || header.biHeight == 0
        || header.biHeight == std::numeric_limits<std::int32_t>::min())
        return false;

    view.Bits = static_cast<const std::uint8_t*>(bits);
    view.Width = header.biWidth;
    view.BottomUp = header.biHeight > 0;
    view.Height = view.BottomUp ? header.biHeight : -header.biHeight;
    view.BitCount = header.biBitCount;
    view.Stride = ((static_cast<std::int64_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    view.Lut = nullptr;

    if (header.biBitCount <= 8) {
        // The table as pixels; a picture drawn row by row hands in the same
        // table for every row, so the last one is kept.
        struct TLutCache {
            int Size = -1;
            int Entries = -1;
            RGBQUAD Table[256];
            std::uint32_t Lut[256];
        };
        thread_local TLutCache cache;
        const int size = 1 << header.biBitCount;
        const int entries = DibColourTableEntries(header);
        const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(info)
                                                             + header.biSize);
        const std::size_t tableBytes = sizeof(RGBQUAD) * static_cast<std::size_t>(entries);
        if (cache.Size != size || cache.Entries != entries || std::memcmp(cache.Table, table, tableBytes) != 0) {
            std::memcpy(cache.Table, table, tableBytes);
            for (int k = 0; k < entries; ++k)
                cache.Lut[k] = Opaque | (static_cast<std::uint32_t>(table[k].rgbRed) << 16)
                               | (static_cast<std::uint32_t>(table[k].rgbGreen) << 8) | table[k].rgbBlue;
            for (int k = entries; k < size; ++k)
                cache.Lut[k] = Opaque;
            cache.Size = size;
            cache.Entries = entries;
        }
        view.Lut = cache.Lut;
    }
    return true;
}

SpanFn SpanFor(int bitCount, bool stream)
{
#ifdef PLAUDERWOLKE_RASTER_X86
    // Lower target bits are the wider instruction sets.
    const pixels::TTarget target = pixels::Target();
    const bool avx512 = pixels::ByteShuffles();
    const bool avx2 = target != pixels::Plain && target <= HWY_AVX2;
    const bool ssse3 = target != pixels::Plain && target <= HWY_SSSE3;
    const bool sse2 = target != pixels::Plain;
    if (bitCount == 24 && avx512)
        return stream ? span24Avx512<true> : span24Avx512<false>;
    if (bitCount == 24 && avx2)
        return stream ? span24Avx2<true> : span24Avx2<false>;
    if (bitCount == 24 && ssse3)
        return stream ? span24Ssse3<true> : span24Ssse3<false>;
    if (bitCount == 8 && avx512)
        return stream ? span8Avx512<true> : span8Avx512<false>;
    if (bitCount == 8 && avx2)
        return stream ? span8Avx2<true> : span8Avx2<false>;
    if (bitCount == 8 && sse2)
        return stream ? span8Sse2<true> : span8Sse2<false>;
#else
    (void)stream;
#endif
    switch (bitCount) {
    case 1: return span1;
    case 4: return span4;
    case 8: return span8;
    case 16: return span16;
    case 24: return span24;
    case 32: return span32;
    default: return nullptr;
    }
}

void StoreFence()
{
#ifdef PLAUDERWOLKE_RASTER_X86
    _mm_sfence();
#endif
}

GatherFn GatherFor(int bitCount)
{
    switch (bitCount) {
    case 1: return gather1;
    case 4: return gather4;
    case 8: return gather8;
    case 16: return gather16;
    case 24: return gather24;
    case 32: return gather32;
    default: return nullptr;
    }
}

bool RopSupported(std::uint32_t rop)
{
    switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case SRCERASE: case NOTSRCCOPY:
    case NOTSRCERASE: case MERGEPAINT: case DSTINVERT: case BLACKNESS: case WHITENESS:
        return true;
    default:
        return false;
    }
}

namespace {
template <typename Op>
void combineWith(const std::uint32_t* src, std::uint32_t* dst, int n, Op op)
{
    for (int i = 0; i < n; ++i)
        dst[i] = Opaque | op(src[i], dst[i]);
}
} // namespace

void CombineRop(std::uint32_t rop, const std::uint32_t* src, std::uint32_t* dst, int n)
{
    switch (rop) {
    case SRCCOPY:
        std::memcpy(dst, src, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
        break;
    case SRCPAINT: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s | d; }); break;
    case SRCAND: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s & d; }); break;
    case SRCINVERT: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s ^ d; }); break;
    case SRCERASE: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s & ~d; }); break;
    case NOTSRCCOPY: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t) { return ~s; }); break;
    case NOTSRCERASE: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return ~(s | d); }); break;
    case MERGEPAINT: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return ~s | d; }); break;
    case DSTINVERT: combineWith(src, dst, n, [](std::uint32_t, std::uint32_t d) { return ~d; }); break;
    case BLACKNESS: combineWith(src, dst, n, [](std::uint32_t, std::uint32_t) { return 0u; }); break;
    case WHITENESS: combineWith(src, dst, n, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }); break;
    default:
        break;
    }
}

} // namespace platform::raster
