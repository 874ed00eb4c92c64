#include "BubbleHitTest.h"

#include "BubbleList.h"
#include "ViewComposer.h"

#include <algorithm>
#include <cmath>

namespace {

// Corner radius of a rounded body, in view pixels at every zoom.
constexpr double kCornerRadius = 10.0;

struct TPointF {
    double X, Y;
};

double distanceToSegment(TPointF p, TPointF a, TPointF b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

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

bool BubbleCovers(const TBubbleGeometry& g, bool RoundRect, std::int32_t X, std::int32_t Y)
{
    // A pixel is taken at its centre. The outline lies centred on the shape's
    // edge; one pixel more takes in the pixels the rasterizer rounds outward.
    const TPointF p{X + 0.5, Y + 0.5};
    const double reach = std::max(g.PenWidth, 1) / 2.0 + 1.0;
    if (inBody(p, g.Box, RoundRect, reach))
        return true;
    const TPointF base1{double(g.Base1.X), double(g.Base1.Y)};
    const TPointF tip{double(g.Tip.X), double(g.Tip.Y)};
    const TPointF base2{double(g.Base2.X), double(g.Base2.Y)};
    if (inTriangle(p, base1, tip, base2))
        return true;
    return distanceToSegment(p, base1, tip) <= reach || distanceToSegment(p, tip, base2) <= reach
           || distanceToSegment(p, base2, base1) <= reach;
}

int TopmostBubbleAt(const TDynaArray& List, const TViewOptions& Options, std::int32_t PenWidth, TViewPoint Point)
{
    // The pen width that a negative scaled width keeps is the one before it
    // in the walk; the walk is followed from the first bubble.
    int found = -1;
    std::int32_t pen = PenWidth;
    for (int i = 0; i < BubbleCount(List); ++i) {
        const TBubbleGeometry g =
            ComputeBubbleGeometry(BubbleAt(List, i), Options.Zoom, Options.PenW, Options.Pfeil, Options.Rand, pen);
        pen = g.PenWidth;
        if (BubbleCovers(g, Options.RoundRect, Point.X, Point.Y))
            found = i;
    }
    return found;
}
