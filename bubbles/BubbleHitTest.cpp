#include "BubbleHitTest.h"

#include "BubbleList.h"
#include "BubbleOutline.h"
#include "PlanePoint.h"
#include "ViewComposer.h"

#include <algorithm>
#include <cmath>

#include <QPolygonF>

namespace {

// Corner radius of a rounded body, in view pixels at every zoom.
constexpr double kCornerRadius = 10.0;

using TPointF = TPlanePoint;

double cross(TPointF o, TPointF a, TPointF b)
{
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

bool inTriangle(TPointF p, TPointF a, TPointF b, TPointF c)
{
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// The body's shape, grown by Reach pixels on every side.
bool inBody(TPointF p, const TViewBox& box, bool roundRect, double reach)
{
    const double left = std::min(box.Left, box.Right) - reach;
    const double right = std::max(box.Left, box.Right) + reach;
    const double top = std::min(box.Top, box.Bottom) - reach;
    const double bottom = std::max(box.Top, box.Bottom) + reach;
    if (p.X < left || p.X > right || p.Y < top || p.Y > bottom)
        return false;
    const double a = (right - left) / 2, b = (bottom - top) / 2;
    const double cx = left + a, cy = top + b;
    if (!roundRect) {
        if (a <= 0 || b <= 0)
            return true;
        const double u = (p.X - cx) / a, v = (p.Y - cy) / b;
        return u * u + v * v <= 1.0;
    }
    // The corners are quarter ellipses; a small box rounds with half its size.
    const double rx = std::min(kCornerRadius + reach, a), ry = std::min(kCornerRadius + reach, b);
    const double ix = std::abs(p.X - cx) - (a - rx), iy = std::abs(p.Y - cy) - (b - ry);
    if (ix <= 0 || iy <= 0 || rx <= 0 || ry <= 0)
        return true;
    const double u = ix / rx, v = iy / ry;
    return u * u + v * v <= 1.0;
}

} // namespace

TFigureHitShape::TFigureHitShape(const TBubbleFigure& Figure)
    : FFigure(Figure), FOffset(Figure.Offset), FBounds(BubbleFigureBounds(Figure))
{
    FFigure.Offset = {};
    if (IsClassicFigure(FFigure) || FFigure.Shape == TBodyShape::Rect)
        return;
    // Each part as the polygons its curves flatten to.
    const auto add = [this](const QPainterPath& path) {
        for (const QPolygonF& polygon : path.toSubpathPolygons()) {
            if (!polygon.isEmpty())
                FParts.push_back({polygon, polygon.boundingRect()});
        }
    };
    add(FigureBodyPath(FFigure));
    for (int i = 0; i < FigureTailCount(FFigure); ++i)
        add(FigureTailPath(FFigure, i));
}

bool TFigureHitShape::Covers(std::int32_t X, std::int32_t Y) const
{
    const TBubbleFigure& f = FFigure;
    if (X < FBounds.Left || X >= FBounds.Right || Y < FBounds.Top || Y >= FBounds.Bottom)
        return false;
    // A pixel is taken at its centre. The outline lies centred on the shape's
    // edge; one pixel more takes in the pixels the rasterizer rounds outward.
    const TPointF p{X + 0.5 - FOffset.X, Y + 0.5 - FOffset.Y};
    const double reach = std::max(f.PenWidth, 1) / 2.0 + 1.0;
    if (IsClassicFigure(f)) {
        if (inBody(p, f.Box, f.Shape == TBodyShape::RoundRect, reach))
            return true;
        for (int i = 0; i < FigureTailCount(f); ++i) {
            const TTailGeometry t = FigureTail(f, i);
            const TPointF base1{double(t.Base1.X), double(t.Base1.Y)};
            const TPointF tip{double(t.Tip.X), double(t.Tip.Y)};
            const TPointF base2{double(t.Base2.X), double(t.Base2.Y)};
            if (inTriangle(p, base1, tip, base2) || DistanceToSegment(p, base1, tip) <= reach
                || DistanceToSegment(p, tip, base2) <= reach || DistanceToSegment(p, base2, base1) <= reach)
                return true;
        }
        return false;
    }
    // A square corner's outline is mitred: the box grown by the reach on
    // every side, corners and all.
    if (f.Shape == TBodyShape::Rect) {
        const double left = std::min(f.Box.Left, f.Box.Right) - reach,
                     right = std::max(f.Box.Left, f.Box.Right) + reach;
        const double top = std::min(f.Box.Top, f.Box.Bottom) - reach,
                     bottom = std::max(f.Box.Top, f.Box.Bottom) + reach;
        return p.X >= left && p.X <= right && p.Y >= top && p.Y <= bottom;
    }
    const QPointF point(p.X, p.Y);
    for (const TPart& part : FParts) {
        if (!part.Bounds.adjusted(-reach, -reach, reach, reach).contains(point))
            continue;
        if (part.Polygon.containsPoint(point, Qt::WindingFill))
            return true;
        const QPolygonF& polygon = part.Polygon;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (DistanceToSegment(p, {a.x(), a.y()}, {b.x(), b.y()}) <= reach)
                return true;
        }
    }
    return false;
}

bool BubbleCovers(const TBubbleFigure& Figure, std::int32_t X, std::int32_t Y)
{
    // A press or a pointer move asks this of every bubble: the outline's
    // paths are made only for a figure whose bounds hold the point.
    const TFigureBounds bounds = BubbleFigureBounds(Figure);
    if (X < bounds.Left || X >= bounds.Right || Y < bounds.Top || Y >= bounds.Bottom)
        return false;
    return TFigureHitShape(Figure).Covers(X, Y);
}

bool BubbleCovers(const TBubbleGeometry& g, bool RoundRect, std::int32_t X, std::int32_t Y)
{
    return BubbleCovers(BubbleFigureOf(g, RoundRect, 0, 0), X, Y);
}

int TopmostBubbleAt(const TDynaArray& List, const TViewOptions& Options, std::int32_t PenWidth, TViewPoint Point,
                    std::span<const TBubbleLook> Looks)
{
    // The pen width that a negative scaled width keeps is the one before it
    // in the walk; the walk is followed from the first bubble.
    int found = -1;
    std::int32_t pen = PenWidth;
    TViewOptions styled;
    for (int i = 0; i < BubbleCount(List); ++i) {
        const TBubble& bubble = BubbleAt(List, i);
        const TViewOptions& o = BubbleOptions(Options, Looks, static_cast<std::size_t>(i), styled);
        const TBubbleGeometry g = ComputeBubbleGeometry(bubble, o.Zoom, o.PenW, o.Pfeil, o.Rand, pen);
        pen = g.PenWidth;
        const TLookGeometry look =
            ComputeLookGeometry(bubble, g, LookOf(Looks, static_cast<std::size_t>(i)), o.Zoom, o.Pfeil);
        if (BubbleCovers(BubbleFigureOf(g, look, o.RoundRect, 0, 0), Point.X, Point.Y))
            found = i;
    }
    return found;
}
