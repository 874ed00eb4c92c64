#include "LayerOver.h"

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Each byte of x times a / 255, two bytes at a time, as the painter rounds
// it: (p + p / 256 + 128) / 256 for the product p.
inline std::uint32_t bytesTimes(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t low = (x & 0x00FF00FFu) * a;
    low = ((low + ((low >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t high = ((x >> 8) & 0x00FF00FFu) * a;
    high = (high + ((high >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return high | low;
}

// A premultiplied pixel over another.
inline std::uint32_t over(std::uint32_t source, std::uint32_t under)
{
    const std::uint32_t alpha = source >> 24;
    if (alpha == 255)
        return source;
    if (alpha == 0)
        return under;
    return source + bytesTimes(under, 255 - alpha);
}

QRect rectOf(const QImage& image, QPoint at)
{
    return image.isNull() ? QRect() : QRect(at, image.size());
}

// Whether the sixteen pixels from `pixels` on are all opaque.
inline bool sixteenOpaque(const std::uint32_t* pixels)
{
#if defined(__SSE2__)
    const auto* p = reinterpret_cast<const __m128i*>(pixels);
    const __m128i all = _mm_and_si128(_mm_and_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                      _mm_and_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alpha), alpha)) == 0xFFFF;
#else
    std::uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < 16; ++i)
        all &= pixels[i];
    return all >> 24 == 255;
#endif
}

// Whether the sixteen pixels from `pixels` on are all transparent.
inline bool sixteenClear(const std::uint32_t* pixels)
{
#if defined(__SSE2__)
    const auto* p = reinterpret_cast<const __m128i*>(pixels);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
#else
    std::uint32_t any = 0;
    for (int i = 0; i < 16; ++i)
        any |= pixels[i];
    return any == 0;
#endif
}

#if defined(__SSE2__)
// Four shades over four pixels at once, as over() lays each: the pixel's
// bytes times 255 - the shade's alpha, with the painter's rounding, plus the
// shade. A shade of alpha 0 (and colour 0) leaves its pixel as it was.
inline __m128i fourOver(__m128i shade, __m128i under)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep32 = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(shade, 24));
    const __m128i keep16 = _mm_packs_epi32(keep32, keep32);       // k0 k1 k2 k3 k0 k1 k2 k3
    const __m128i pairs = _mm_unpacklo_epi16(keep16, keep16);      // k0 k0 k1 k1 k2 k2 k3 k3
    const __m128i keepLow = _mm_unpacklo_epi32(pairs, pairs);      // pixels 0 and 1, each channel
    const __m128i keepHigh = _mm_unpackhi_epi32(pairs, pairs);     // pixels 2 and 3
    const __m128i rounding = _mm_set1_epi16(128);
    const auto times = [&](__m128i bytes, __m128i keep) {
        const __m128i p = _mm_mullo_epi16(bytes, keep);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), rounding), 8);
    };
    const __m128i low = times(_mm_unpacklo_epi8(under, zero), keepLow);
    const __m128i high = times(_mm_unpackhi_epi8(under, zero), keepHigh);
    return _mm_add_epi8(_mm_packus_epi16(low, high), shade);
}

// The shades of four coverage levels.
inline __m128i fourShades(const std::array<QRgb, 256>& shades, const std::uint8_t* levels)
{
    return _mm_set_epi32(static_cast<int>(shades[levels[3]]), static_cast<int>(shades[levels[2]]),
                         static_cast<int>(shades[levels[1]]), static_cast<int>(shades[levels[0]]));
}
#endif

} // namespace

void LayShadowAndBody(QImage& Buffer, QPoint Origin, const QImage& Coverage, QPoint CoverageAt,
                      const std::array<QRgb, 256>& Shades, const QImage& Body, QPoint BodyAt)
{
    const QRect buffer(Origin, Buffer.size());
    const QRect shadowRect = rectOf(Coverage, CoverageAt) & buffer;
    const QRect bodyRect = rectOf(Body, BodyAt) & buffer;
    const QRect all = shadowRect | bodyRect;
    // The four-at-a-time blends take every level, the empty one too: its
    // shade must be nothing.
    [[maybe_unused]] const bool byFours = Shades[0] == 0;
    for (int y = all.top(); y <= all.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(Buffer.scanLine(y - Origin.y()));
        const bool shadowRow = y >= shadowRect.top() && y <= shadowRect.bottom();
        const bool bodyRow = y >= bodyRect.top() && y <= bodyRect.bottom();
        const std::uint8_t* levels = shadowRow ? Coverage.constScanLine(y - CoverageAt.y()) : nullptr;
        const auto* body =
            bodyRow ? reinterpret_cast<const std::uint32_t*>(Body.constScanLine(y - BodyAt.y())) : nullptr;
        // The stretches of the row each covers (empty: Left > Right), in view x.
        const int shadowLeft = shadowRow ? shadowRect.left() : 1, shadowRight = shadowRow ? shadowRect.right() : 0;
        const int bodyLeft = bodyRow ? bodyRect.left() : 1, bodyRight = bodyRow ? bodyRect.right() : 0;
        // The shadow alone over [from, to] (no body there).
        const auto shadowOnly = [&](int from, int to) {
            from = std::max(from, shadowLeft);
            to = std::min(to, shadowRight);
            for (int x = from; x <= to;) {
                if (x + 7 <= to) {
                    std::uint64_t eight;
                    std::memcpy(&eight, levels + (x - CoverageAt.x()), sizeof eight);
                    if (eight == 0) {
                        x += 8;
                        continue;
                    }
#if defined(__SSE2__)
                    if (byFours) { // four at a time, the empty levels among them too
                        const std::uint8_t* l = levels + (x - CoverageAt.x());
                        for (int k = 0; k < 8; k += 4) {
                            auto* at = reinterpret_cast<__m128i*>(row + (x + k - Origin.x()));
                            _mm_storeu_si128(at, fourOver(fourShades(Shades, l + k), _mm_loadu_si128(at)));
                        }
                        x += 8;
                        continue;
                    }
#endif
                }
                const std::uint8_t level = levels[x - CoverageAt.x()];
                if (level != 0) {
                    std::uint32_t& pixel = row[x - Origin.x()];
                    pixel = over(Shades[level], pixel);
                }
                ++x;
            }
        };
        if (bodyLeft > bodyRight) {
            shadowOnly(shadowLeft, shadowRight);
            continue;
        }
        shadowOnly(shadowLeft, bodyLeft - 1);
        const std::uint32_t* top = body + (bodyLeft - BodyAt.x());
        std::uint32_t* pixels = row + (bodyLeft - Origin.x());
        // One pixel of the body over the shadow over the view.
        const auto one = [&](int i) {
            const std::uint32_t source = top[i];
            if (source >> 24 == 255) {
                pixels[i] = source;
                return;
            }
            const int x = bodyLeft + i;
            const std::uint8_t level =
                x >= shadowLeft && x <= shadowRight ? levels[x - CoverageAt.x()] : std::uint8_t(0);
            if (source == 0 && level == 0)
                return; // neither shows here
            pixels[i] = over(source, level != 0 ? over(Shades[level], pixels[i]) : pixels[i]);
        };
        const int count = bodyRight - bodyLeft + 1;
        int i = 0;
        for (; i + 16 <= count; i += 16) {
            // The body's opaque inside is copied as it is, sixteen at a
            // time: the shadow beneath it does not show.
            if (sixteenOpaque(top + i)) {
                std::memcpy(pixels + i, top + i, 16 * sizeof(std::uint32_t));
                continue;
            }
            if (sixteenClear(top + i)) { // beside the body: the shadow alone
                shadowOnly(bodyLeft + i, bodyLeft + i + 15);
                continue;
            }
#if defined(__SSE2__)
            // The body's edge over the shadow over the view, four at a time,
            // where the shadow's coverage reaches all sixteen.
            const int x = bodyLeft + i;
            if (byFours && x >= shadowLeft && x + 15 <= shadowRight) {
                const std::uint8_t* l = levels + (x - CoverageAt.x());
                for (int k = 0; k < 16; k += 4) {
                    auto* at = reinterpret_cast<__m128i*>(pixels + i + k);
                    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i + k));
                    _mm_storeu_si128(at, fourOver(source, fourOver(fourShades(Shades, l + k), _mm_loadu_si128(at))));
                }
                continue;
            }
#endif
            for (int k = i; k < i + 16; ++k)
                one(k);
        }
        for (; i < count; ++i)
            one(i);
        shadowOnly(bodyRight + 1, shadowRight);
    }
}
