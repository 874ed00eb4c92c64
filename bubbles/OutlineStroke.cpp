#include "OutlineStroke.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A stretch of pixels of one row that an edge's coverage reaches.
struct TSpan {
    int Y, Left, Right; // Right inclusive
};

// The outline's coverage per pixel (0 .. 255), and the stretches written to.
// Laying the coverage on clears it again, so the plane is all 0 between
// strokes and is kept from one stroke to the next (per thread).
struct TCoverage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Levels;
    std::vector<TSpan> Spans;

    void reset(int width, int height)
    {
        Width = width;
        Height = height;
        const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (Levels.size() < size)
            Levels.resize(size, 0);
        Spans.clear();
    }
    std::uint8_t* row(int y) { return Levels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width); }
};

// The stretch [Low, High] of a row, or none (Low > High).
struct TStretch {
    qreal Low = 1, High = 0;
    void take(qreal x)
    {
        if (Low > High) {
            Low = High = x;
        } else {
            Low = std::min(Low, x);
            High = std::max(High, x);
        }
    }
};

// The points within Radius of the edge from A to B: the edge swept by a
// disk. It is convex, so a row meets it in one stretch, the union of those
// of its parts: the disks round both ends and the band between them.
class TCapsule {
public:
    TCapsule(QPointF a, QPointF b, qreal radius) : FA(a), FB(b), FRadius(radius)
    {
        const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
        const qreal length = std::sqrt(dx * dx + dy * dy);
        if (radius <= 0 || length <= 0)
            return;
        const QPointF offset(-dy / length * radius, dx / length * radius);
        const QPointF corners[4] = {a + offset, b + offset, b - offset, a - offset};
        for (int i = 0; i < 4; ++i) {
            const QPointF p = corners[i], q = corners[(i + 1) % 4];
            FSides[i] = {std::min(p.y(), q.y()), std::max(p.y(), q.y()), p.x(), p.y(),
                         p.y() == q.y() ? 0.0 : (q.x() - p.x()) / (q.y() - p.y()), q.x()};
        }
        FBand = true;
    }

    TStretch at(qreal y) const
    {
        TStretch s;
        if (FRadius <= 0)
            return s;
        for (const QPointF end : {FA, FB}) {
            const qreal dy = y - end.y();
            if (std::abs(dy) <= FRadius) {
                const qreal half = std::sqrt(FRadius * FRadius - dy * dy);
                s.take(end.x() - half);
                s.take(end.x() + half);
            }
        }
        if (!FBand)
            return s;
        for (const TSide& side : FSides) {
            if (y < side.Top || y > side.Bottom)
                continue;
            if (side.Top == side.Bottom) {
                s.take(side.X);
                s.take(side.OtherX);
            } else {
                s.take(side.X + (y - side.Y) * side.Slope);
            }
        }
        return s;
    }

private:
    struct TSide {
        qreal Top = 1, Bottom = 0; // the side's heights
        qreal X = 0, Y = 0;        // one end
        qreal Slope = 0;           // x per y
        qreal OtherX = 0;          // the other end's x (of a level side)
    };
    QPointF FA, FB;
    qreal FRadius;
    bool FBand = false;
    TSide FSides[4];
};

// The pixels whose centres lie in the stretch, within the row's 0 .. Width - 1.
void pixelsOf(const TStretch& s, int width, int& left, int& right)
{
    left = std::max(0, static_cast<int>(std::ceil(s.Low - 0.5)));
    right = std::min(width - 1, static_cast<int>(std::floor(s.High - 0.5)));
}

// One straight edge from A to B: every pixel near it keeps the larger of its
// coverage and the edge's: full within Outer - 1 of the edge, none beyond
// Outer, falling linearly between. The distance is worked out only for the
// pixels between the two.
void coverEdge(TCoverage& c, QPointF a, QPointF b, qreal outer)
{
    const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
    const qreal length2 = dx * dx + dy * dy;
    const qreal inverse = length2 > 0 ? 1.0 / length2 : 0.0;
    const qreal outer2 = outer * outer;
    const TCapsule reach(a, b, outer), inside(a, b, outer - 1);
    const int top = std::max(0, static_cast<int>(std::floor(std::min(a.y(), b.y()) - outer - 0.5)));
    const int bottom = std::min(c.Height - 1, static_cast<int>(std::ceil(std::max(a.y(), b.y()) + outer - 0.5)));
    // The pixel (x, y) from its distance to the edge.
    const auto level = [&](int x, qreal cy) {
        const qreal px = x + 0.5 - a.x(), py = cy - a.y();
        const qreal t = std::clamp((px * dx + py * dy) * inverse, 0.0, 1.0);
        const qreal ex = px - t * dx, ey = py - t * dy;
        const qreal distance2 = ex * ex + ey * ey;
        if (distance2 >= outer2)
            return std::uint8_t(0);
        return static_cast<std::uint8_t>(std::min(outer - std::sqrt(distance2), 1.0) * 255.0 + 0.5);
    };
    for (int y = top; y <= bottom; ++y) {
        const qreal cy = y + 0.5;
        const TStretch reached = reach.at(cy);
        if (reached.Low > reached.High)
            continue;
        int left = 0, right = 0;
        pixelsOf(reached, c.Width, left, right);
        if (left > right)
            continue;
        // Full coverage over [fullLeft, fullRight] (empty when fullLeft > fullRight).
        int fullLeft = right + 1, fullRight = right;
        const TStretch full = inside.at(cy);
        if (full.Low <= full.High) {
            pixelsOf(full, c.Width, fullLeft, fullRight);
            fullLeft = std::max(fullLeft, left);
            fullRight = std::min(fullRight, right);
            if (fullLeft > fullRight) {
                fullLeft = right + 1;
                fullRight = right;
            }
        }
        std::uint8_t* row = c.row(y);
        for (int x = left; x < fullLeft; ++x)
            if (row[x] != 255)
                row[x] = std::max(row[x], level(x, cy));
        if (fullLeft <= fullRight)
            std::memset(row + fullLeft, 255, static_cast<std::size_t>(fullRight - fullLeft + 1));
        for (int x = std::max(fullRight + 1, fullLeft); x <= right; ++x)
            if (row[x] != 255)
                row[x] = std::max(row[x], level(x, cy));
        c.Spans.push_back({y, left, right});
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

} // namespace

void StrokeOutline(QImage& Image, const QPainterPath& Path, qreal Width, QRgb Colour)
{
    if (Image.isNull() || Image.format() != QImage::Format_ARGB32_Premultiplied || Path.isEmpty())
        return;
    const qreal half = std::max(Width, 1.0) / 2;
    const qreal outer = half + 0.5;
    thread_local TCoverage coverage;
    coverage.reset(Image.width(), Image.height());
    for (QPolygonF polygon : Path.toSubpathPolygons()) {
        // A subpath that does not come back to its start is closed all the same.
        if (polygon.size() > 1 && polygon.first() != polygon.last())
            polygon.append(polygon.first());
        if (polygon.size() == 1)
            coverEdge(coverage, polygon.first(), polygon.first(), outer);
        for (qsizetype from = 0; from + 1 < polygon.size();) {
            const qsizetype to = straightReach(polygon, from);
            coverEdge(coverage, polygon[from], polygon[to], outer);
            from = to;
        }
    }
    const QRgb pen = qPremultiply(Colour);
    const std::uint32_t penA = qAlpha(pen), penR = qRed(pen), penG = qGreen(pen), penB = qBlue(pen);
    // Each pixel is laid on once: the first stretch to reach it takes its
    // level and leaves 0.
    for (const TSpan& span : coverage.Spans) {
        auto* pixels = reinterpret_cast<QRgb*>(Image.scanLine(span.Y));
        std::uint8_t* levels = coverage.row(span.Y);
        for (int x = span.Left; x <= span.Right; ++x) {
            const std::uint32_t level = std::exchange(levels[x], std::uint8_t(0));
            if (level == 0)
                continue;
            if (level == 255 && penA == 255) {
                pixels[x] = pen;
                continue;
            }
            const std::uint32_t a = scaled(penA, level);
            const std::uint32_t keep = 255 - a;
            const QRgb under = pixels[x];
            pixels[x] = qRgba(static_cast<int>(scaled(penR, level) + scaled(qRed(under), keep)),
                              static_cast<int>(scaled(penG, level) + scaled(qGreen(under), keep)),
                              static_cast<int>(scaled(penB, level) + scaled(qBlue(under), keep)),
                              static_cast<int>(a + scaled(qAlpha(under), keep)));
        }
    }
}
