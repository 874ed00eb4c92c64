#include "OutlineStroke.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The outline's coverage per pixel (0 .. 255), and per row the stretch
// written to. Laying the coverage on clears it again, so the plane is all 0
// between strokes and is kept from one stroke to the next (per thread).
struct TCoverage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Levels;
    std::vector<int> Left, Right; // Left > Right: nothing written to the row

    void reset(int width, int height)
    {
        Width = width;
        Height = height;
        const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (Levels.size() < size)
            Levels.resize(size, 0);
        Left.assign(static_cast<std::size_t>(height), width);
        Right.assign(static_cast<std::size_t>(height), -1);
    }
    std::uint8_t* row(int y) { return Levels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width); }
    void mark(int y, int left, int right)
    {
        Left[static_cast<std::size_t>(y)] = std::min(Left[static_cast<std::size_t>(y)], left);
        Right[static_cast<std::size_t>(y)] = std::max(Right[static_cast<std::size_t>(y)], right);
    }
};

// The stretch [Low, High] of a row, or none (Low > High).
struct TStretch {
    qreal Low = 1, High = 0;
    bool empty() const { return Low > High; }
    TStretch cut(const TStretch& o) const { return {std::max(Low, o.Low), std::min(High, o.High)}; }
};

constexpr qreal kEndless = 1e300;

// The pixels whose centres lie in the stretch, within the row's 0 .. Width - 1
// (clamped to the row first, so that whole numbers are had by truncation).
inline void pixelsOf(const TStretch& s, int width, int& left, int& right)
{
    const qreal low = std::clamp(s.Low - 0.5, -1.0, static_cast<qreal>(width));
    const qreal high = std::clamp(s.High - 0.5, -1.0, static_cast<qreal>(width));
    left = static_cast<int>(low); // ceil
    left += left < low ? 1 : 0;
    right = static_cast<int>(high); // floor
    right -= right > high ? 1 : 0;
    left = std::max(left, 0);
    right = std::min(right, width - 1);
}

// What the pen reaches near one part of the outline: the band along a
// straight edge (the points whose foot on the edge lies between its ends), or
// the disk round a corner. Together they are the points within the pen's
// reach of the outline, and a point's distance to the outline is the least
// of its distances to the parts whose reach it lies in.
class TPart {
public:
    // The band along the edge from A to B (of some length).
    static TPart band(QPointF a, QPointF b)
    {
        TPart p;
        p.FA = a;
        const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
        const qreal length = std::sqrt(dx * dx + dy * dy);
        p.FUx = dx / length;
        p.FUy = dy / length;
        p.FLength = length;
        // Of a row dy below A, the points within r of the line lie r / |Uy|
        // either side of x = dy Ux / Uy (relative to A); a level line has
        // all of them within r of it, or none.
        p.FLevel = std::abs(p.FUy) < 1e-12;
        if (!p.FLevel) {
            p.FSlope = p.FUx / p.FUy;
            p.FHalfPerRadius = 1 / std::abs(p.FUy);
        }
        // Their foot lies between A and B for x from -dy Uy / Ux over
        // Length / Ux; an upright edge has all of them there, or none.
        p.FUpright = std::abs(p.FUx) < 1e-12;
        if (!p.FUpright) {
            p.FSlabSlope = -p.FUy / p.FUx;
            p.FSlabWidth = length / p.FUx;
        }
        p.FTop = std::min(a.y(), b.y());
        p.FBottom = std::max(a.y(), b.y());
        p.FBand = true;
        return p;
    }
    static TPart disk(QPointF centre)
    {
        TPart p;
        p.FA = centre;
        p.FTop = p.FBottom = centre.y();
        return p;
    }
    // The disk round the corner where an edge of direction In (a unit
    // vector) meets one of direction Out: only the points the corner is the
    // nearest point of the outline to count, those beyond the edge before it
    // and short of the one after it; the bands along the two edges hold the
    // rest. (Half a pixel more either way, against rounding.)
    static TPart corner(QPointF centre, QPointF in, QPointF out)
    {
        TPart p = disk(centre);
        p.FCone = true;
        p.FUx = in.x();
        p.FUy = in.y();
        p.FOutX = out.x();
        p.FOutY = out.y();
        return p;
    }

    // The rows the part reaches within Radius.
    qreal top(qreal radius) const { return FTop - radius; }
    qreal bottom(qreal radius) const { return FBottom + radius; }

    // The points of the row at height Y within Outer of the part (Reach) and
    // within Inner (Full; none for an Inner of 0 or less).
    void stretches(qreal y, qreal outer, qreal inner, TStretch& reach, TStretch& full) const
    {
        reach = full = TStretch{};
        const qreal dy = y - FA.y();
        if (!FBand) {
            if (std::abs(dy) > outer)
                return;
            // x relative to the centre's.
            TStretch cone{-kEndless, kEndless};
            if (FCone) {
                constexpr qreal kSlack = 0.5;
                cone = cone.cut(atLeast(FUx, FUy * dy, -kSlack)).cut(atLeast(-FOutX, -FOutY * dy, -kSlack));
                if (cone.empty())
                    return;
            }
            const qreal half = std::sqrt(outer * outer - dy * dy);
            reach = TStretch{-half, half}.cut(cone);
            if (inner > 0 && std::abs(dy) <= inner) {
                const qreal innerHalf = std::sqrt(inner * inner - dy * dy);
                full = TStretch{-innerHalf, innerHalf}.cut(cone);
            }
            if (!reach.empty())
                reach = {reach.Low + FA.x(), reach.High + FA.x()};
            if (!full.empty())
                full = {full.Low + FA.x(), full.High + FA.x()};
            return;
        }
        TStretch slab{-kEndless, kEndless};
        if (FUpright) {
            const qreal along = FUy * dy;
            if (along < 0 || along > FLength)
                return;
        } else {
            const qreal from = FSlabSlope * dy;
            slab = FSlabWidth >= 0 ? TStretch{from, from + FSlabWidth} : TStretch{from + FSlabWidth, from};
        }
        const auto near = [&](qreal radius) {
            if (FLevel)
                return std::abs(dy) <= radius ? TStretch{-kEndless, kEndless} : TStretch{};
            const qreal centre = FSlope * dy, half = radius * FHalfPerRadius;
            return TStretch{centre - half, centre + half};
        };
        const auto placed = [&](const TStretch& x) {
            return x.empty() ? x : TStretch{x.Low + FA.x(), x.High + FA.x()};
        };
        reach = placed(near(outer).cut(slab));
        if (inner > 0)
            full = placed(near(inner).cut(slab));
    }

    // The distance of the point (x, y) from the part, for a point the part
    // reaches.
    qreal distance(qreal x, qreal y) const
    {
        const qreal px = x - FA.x(), py = y - FA.y();
        if (FBand)
            return std::abs(px * -FUy + py * FUx);
        return std::sqrt(px * px + py * py);
    }

private:
    // The x where K x + C >= Low.
    static TStretch atLeast(qreal k, qreal c, qreal low)
    {
        if (std::abs(k) < 1e-12)
            return c >= low ? TStretch{-kEndless, kEndless} : TStretch{};
        const qreal x = (low - c) / k;
        return k > 0 ? TStretch{x, kEndless} : TStretch{-kEndless, x};
    }

    QPointF FA;
    qreal FUx = 0, FUy = 0, FLength = 0;
    bool FLevel = false, FUpright = false;
    qreal FSlope = 0, FHalfPerRadius = 0;   // the line's nearness, see band()
    qreal FSlabSlope = 0, FSlabWidth = 0;   // the foot's, see band()
    qreal FTop = 0, FBottom = 0;
    bool FBand = false;
    bool FCone = false;          // a corner's disk: Ux, Uy the edge before, Out the edge after
    qreal FOutX = 0, FOutY = 0;
};

// A row's stretch of one part: the pixels [Left, Right] its reach takes in,
// of them [FullLeft, FullRight] fully covered (none when FullLeft >
// FullRight); the rest, its fringe, are covered by their distance.
struct TPartRow {
    int Y, Left, Right, FullLeft, FullRight;
    std::uint32_t Part;
};

// Marks full coverage over the part's rows (within Outer - 1 of it) and
// notes its fringe's stretches, which take their levels once every part's
// full stretches are in: a fringe pixel that another part covers fully is
// not worked out.
void coverPart(TCoverage& c, const TPart& part, std::uint32_t index, qreal outer, std::vector<TPartRow>& fringe)
{
    const qreal inner = outer - 1;
    const int top = std::max(0, static_cast<int>(std::floor(part.top(outer) - 0.5)));
    const int bottom = std::min(c.Height - 1, static_cast<int>(std::ceil(part.bottom(outer) - 0.5)));
    for (int y = top; y <= bottom; ++y) {
        const qreal cy = y + 0.5;
        TStretch reached, full;
        part.stretches(cy, outer, inner, reached, full);
        if (reached.empty())
            continue;
        int left = 0, right = 0;
        pixelsOf(reached, c.Width, left, right);
        if (left > right)
            continue;
        int fullLeft = right + 1, fullRight = right;
        if (!full.empty()) {
            pixelsOf(full, c.Width, fullLeft, fullRight);
            fullLeft = std::max(fullLeft, left);
            fullRight = std::min(fullRight, right);
            if (fullLeft > fullRight) {
                fullLeft = right + 1;
                fullRight = right;
            }
        }
        if (fullLeft <= fullRight)
            std::memset(c.row(y) + fullLeft, 255, static_cast<std::size_t>(fullRight - fullLeft + 1));
        if (fullLeft > left || fullRight < right)
            fringe.push_back({y, left, right, fullLeft, fullRight, index});
        c.mark(y, left, right);
    }
}

// The fringe's pixels keep the larger of their coverage and the part's: full
// within Outer - 1 of it, none beyond Outer, falling linearly between.
void coverFringe(TCoverage& c, const std::vector<TPart>& parts, const std::vector<TPartRow>& fringe, qreal outer)
{
    for (const TPartRow& r : fringe) {
        const TPart& part = parts[r.Part];
        std::uint8_t* row = c.row(r.Y);
        const qreal cy = r.Y + 0.5;
        const auto cover = [&](int from, int to) {
            for (int x = from; x <= to; ++x) {
                if (row[x] == 255)
                    continue;
                const qreal d = part.distance(x + 0.5, cy);
                if (d >= outer)
                    continue;
                row[x] = std::max(row[x], static_cast<std::uint8_t>(std::min(outer - d, 1.0) * 255.0 + 0.5));
            }
        };
        if (r.FullLeft > r.FullRight) {
            cover(r.Left, r.Right);
        } else {
            cover(r.Left, r.FullLeft - 1);
            cover(r.FullRight + 1, r.Right);
        }
    }
}

// How far the outline runs straight from point From on: the last point To
// such that every point between lies within an eighth of a pixel of the line
// from From to To. A curve comes flattened into more edges than a pen needs;
// each edge costs its rows, however short.
qsizetype straightReach(const QPolygonF& polygon, qsizetype from)
{
    constexpr qreal kTolerance = 0.125;
    qsizetype to = from + 1;
    while (to + 1 < polygon.size()) {
        const QPointF a = polygon[from], b = polygon[to + 1];
        const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
        const qreal length = std::sqrt(dx * dx + dy * dy);
        if (length <= 0)
            break;
        bool straight = true;
        for (qsizetype i = from + 1; i <= to && straight; ++i) {
            const QPointF p = polygon[i];
            // Off the line, and within the edge's length along it.
            const qreal off = std::abs((p.x() - a.x()) * dy - (p.y() - a.y()) * dx) / length;
            const qreal along = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length;
            straight = off <= kTolerance && along >= 0 && along <= length;
        }
        if (!straight)
            break;
        ++to;
    }
    return to;
}

// x * level / 255, rounded, for bytes.
inline std::uint32_t scaled(std::uint32_t x, std::uint32_t level)
{
    const std::uint32_t t = x * level + 128;
    return (t + (t >> 8)) >> 8;
}

#if defined(__SSE2__)
// The pen (premultiplied, its channels as 16-bit lanes, twice) over four
// pixels at the four levels, as lay() lays each: level 0 leaves a pixel as
// it was, 255 of an opaque pen gives the pen.
inline __m128i fourStroked(std::uint32_t fourLevels, __m128i pen16, __m128i under)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i levels16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(fourLevels)), zero);
    const __m128i pairs = _mm_unpacklo_epi16(levels16, levels16); // l0 l0 l1 l1 l2 l2 l3 l3
    const __m128i half = _mm_set1_epi16(128);
    // x * level / 255 rounded, as scaled() rounds it.
    const auto times = [&](__m128i x, __m128i level) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, level), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const auto two = [&](__m128i level, __m128i under16) {
        const __m128i pen = times(pen16, level);
        // 255 less the pen's alpha at this level, for each channel of its pixel.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pen, 0xFF), 0xFF);
        return _mm_add_epi16(pen, times(under16, _mm_sub_epi16(_mm_set1_epi16(255), alpha)));
    };
    const __m128i low = two(_mm_unpacklo_epi32(pairs, pairs), _mm_unpacklo_epi8(under, zero));
    const __m128i high = two(_mm_unpackhi_epi32(pairs, pairs), _mm_unpackhi_epi8(under, zero));
    return _mm_packus_epi16(low, high);
}
#endif

} // namespace

void StrokeOutline(QImage& Image, const QPainterPath& Path, qreal Width, QRgb Colour)
{
    if (Image.isNull() || Image.format() != QImage::Format_ARGB32_Premultiplied || Path.isEmpty())
        return;
    const qreal half = std::max(Width, 1.0) / 2;
    const qreal outer = half + 0.5;
    thread_local TCoverage coverage;
    thread_local std::vector<TPart> parts;
    thread_local std::vector<TPartRow> fringe;
    thread_local std::vector<QPointF> corners;
    coverage.reset(Image.width(), Image.height());
    parts.clear();
    fringe.clear();
    for (QPolygonF polygon : Path.toSubpathPolygons()) {
        // A subpath that does not come back to its start is closed all the same.
        if (polygon.size() > 1 && polygon.first() != polygon.last())
            polygon.append(polygon.first());
        if (polygon.isEmpty())
            continue;
        // The corners where the outline turns (a straight run of edges is
        // one edge), each once: the last point is the first again.
        corners.clear();
        for (qsizetype from = 0; from + 1 < polygon.size();) {
            const qsizetype to = straightReach(polygon, from);
            if (corners.empty() || corners.back() != polygon[from])
                corners.push_back(polygon[from]);
            from = to;
        }
        while (corners.size() > 1 && corners.back() == polygon.first())
            corners.pop_back();
        if (corners.size() < 2) {
            parts.push_back(TPart::disk(polygon.first()));
            continue;
        }
        // A band along every edge, and round every corner the part of a
        // disk (the round join) that the bands leave out.
        const std::size_t n = corners.size();
        const auto direction = [&](std::size_t from) {
            const QPointF d = corners[(from + 1) % n] - corners[from];
            const qreal length = std::sqrt(d.x() * d.x() + d.y() * d.y());
            return d / length;
        };
        for (std::size_t i = 0; i < n; ++i) {
            parts.push_back(TPart::band(corners[i], corners[(i + 1) % n]));
            parts.push_back(TPart::corner(corners[i], direction((i + n - 1) % n), direction(i)));
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        coverPart(coverage, parts[i], static_cast<std::uint32_t>(i), outer, fringe);
    coverFringe(coverage, parts, fringe, outer);
    const QRgb pen = qPremultiply(Colour);
    const std::uint32_t penA = qAlpha(pen), penR = qRed(pen), penG = qGreen(pen), penB = qBlue(pen);
    // Row by row over the stretch written to, sixteen levels at a time: empty
    // ones are passed over, full ones of an opaque pen take its colour
    // together, the others one by one; each level is cleared as it is laid on.
    const auto lay = [&](QRgb* pixels, std::uint8_t* levels, int x) {
        const std::uint32_t level = std::exchange(levels[x], std::uint8_t(0));
        if (level == 0)
            return;
        if (level == 255 && penA == 255) {
            pixels[x] = pen;
            return;
        }
        const std::uint32_t a = scaled(penA, level);
        const std::uint32_t keep = 255 - a;
        const QRgb under = pixels[x];
        pixels[x] = qRgba(static_cast<int>(scaled(penR, level) + scaled(qRed(under), keep)),
                          static_cast<int>(scaled(penG, level) + scaled(qGreen(under), keep)),
                          static_cast<int>(scaled(penB, level) + scaled(qBlue(under), keep)),
                          static_cast<int>(a + scaled(qAlpha(under), keep)));
    };
    for (int y = 0; y < coverage.Height; ++y) {
        const int right = coverage.Right[static_cast<std::size_t>(y)];
        auto* pixels = reinterpret_cast<QRgb*>(Image.scanLine(y));
        std::uint8_t* levels = coverage.row(y);
        int x = coverage.Left[static_cast<std::size_t>(y)];
#if defined(__SSE2__)
        const __m128i none = _mm_setzero_si128(), full = _mm_set1_epi8(static_cast<char>(0xFF));
        const __m128i penColour = _mm_set1_epi32(static_cast<int>(pen));
        const __m128i pen16 = _mm_unpacklo_epi8(penColour, _mm_setzero_si128());
        for (; x + 16 <= right + 1; x += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, none)) == 0xFFFF)
                continue;
            if (penA == 255 && _mm_movemask_epi8(_mm_cmpeq_epi8(block, full)) == 0xFFFF) {
                for (int k = 0; k < 16; k += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x + k), penColour);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + x), none);
                continue;
            }
            // Some levels between: four pixels at a time.
            for (int k = 0; k < 16; k += 4) {
                std::uint32_t four;
                std::memcpy(&four, levels + x + k, sizeof four);
                auto* at = reinterpret_cast<__m128i*>(pixels + x + k);
                _mm_storeu_si128(at, fourStroked(four, pen16, _mm_loadu_si128(at)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + x), none);
        }
#endif
        for (; x <= right; ++x)
            lay(pixels, levels, x);
    }
}
