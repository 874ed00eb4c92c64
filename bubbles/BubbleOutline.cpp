#include "BubbleOutline.h"

#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr qreal kPi = 3.141592653589793;
// How far a burst's spikes reach, as shares of the ellipse's radius, in
// turn; the last is the farthest.
constexpr std::array<qreal, 5> kBurstReach = {1.18, 1.34, 1.12, 1.27, 1.40};
// A trail's ellipses are this much wider than high, and at least this high
// (any smaller would set hardly a pixel).
constexpr qreal kTrailAspect = 1.25;
constexpr qreal kLeastTrailRadius = 2.0;

QPointF moved(const TBubbleFigure& f, TViewPoint p)
{
    return {qreal(p.X) + f.Offset.X, qreal(p.Y) + f.Offset.Y};
}

// The body's box, whichever way round its corners were stored, moved.
QRectF bodyBox(const TBubbleFigure& f)
{
    const qreal left = std::min(f.Box.Left, f.Box.Right);
    const qreal top = std::min(f.Box.Top, f.Box.Bottom);
    return QRectF(left + f.Offset.X, top + f.Offset.Y, std::abs(qreal(f.Box.Right) - f.Box.Left),
                  std::abs(qreal(f.Box.Bottom) - f.Box.Top));
}

QPointF onEllipse(const QRectF& box, qreal angle, qreal scale)
{
    const QPointF c = box.center();
    return {c.x() + scale * box.width() / 2 * std::cos(angle), c.y() + scale * box.height() / 2 * std::sin(angle)};
}

qreal length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// A cloud: arcs bulging outward between points spaced evenly round the
// ellipse, meeting in notches. Each arc is a cubic curve whose control
// points lie outward of its ends and a little apart, so that it rises about
// 0.37 of its chord.
QPainterPath cloudPath(const QRectF& box, int lobes)
{
    QPainterPath path;
    const int n = std::max(lobes, 8);
    const QPointF centre = box.center();
    QPointF from = onEllipse(box, -kPi / 2, 1.0);
    path.moveTo(from);
    for (int i = 1; i <= n; ++i) {
        const QPointF to = onEllipse(box, -kPi / 2 + 2 * kPi * i / n, 1.0);
        const QPointF chord = to - from;
        const qreal c = length(chord);
        if (c < 1e-9) {
            from = to;
            continue;
        }
        const QPointF along = chord / c;
        QPointF outward(along.y(), -along.x());
        if (QPointF::dotProduct(outward, (from + to) / 2 - centre) < 0)
            outward = -outward;
        path.cubicTo(from + outward * (0.55 * c) + along * (0.12 * c),
                     to + outward * (0.55 * c) - along * (0.12 * c), to);
        from = to;
    }
    path.closeSubpath();
    return path;
}

// A burst: spikes of uneven length round the ellipse, between notches on
// it (so the text box stays inside them). The lengths repeat in a fixed
// pattern, so the same figure always has the same spikes.
QPainterPath burstPath(const QRectF& box, int lobes)
{
    const auto& kReach = kBurstReach;
    const int n = std::max(lobes, 12);
    QPolygonF points;
    for (int i = 0; i < n; ++i) {
        const qreal angle = -kPi / 2 + 2 * kPi * i / n;
        points << onEllipse(box, angle, kReach[static_cast<std::size_t>(i) % kReach.size()])
               << onEllipse(box, angle + kPi / n, 1.0);
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// The left of the direction from `from` to `to` (screen coordinates), unit
// length; none for a point.
QPointF leftOf(QPointF from, QPointF to)
{
    const QPointF d = to - from;
    const qreal l = length(d);
    if (l < 1e-9)
        return {};
    return QPointF(d.y(), -d.x()) / l;
}

QPointF tailCentre(const TBubbleFigure& f, const TTailGeometry& t)
{
    return (moved(f, t.Base1) + moved(f, t.Base2)) / 2;
}

// The control point of a quadratic curve from `from` to `to` whose middle
// lies `bow` off the straight line, to its left.
QPointF bentControl(QPointF from, QPointF to, QPointF left, qreal bow)
{
    return (from + to) / 2 + left * (2 * bow);
}

QPointF quadAt(QPointF a, QPointF c, QPointF b, qreal t)
{
    const qreal u = 1 - t;
    return a * (u * u) + c * (2 * u * t) + b * (t * t);
}

// The largest ellipse of a trail, by the length of its line and the width
// of the tail it stands for.
qreal largestTrailRadius(qreal total, qreal halfBase)
{
    return std::max<qreal>(kLeastTrailRadius, std::min(0.11 * total, 0.7 * halfBase + 2));
}

// The trail of a cloud's tail: three to five ellipses along the tail's
// middle line from where it leaves the body to the tip, shrinking towards
// the tip, the last one touching it.
void addTrail(QPainterPath& path, const TBubbleFigure& f, const TTailGeometry& tail, const QPainterPath& body)
{
    // Where the middle line leaves the body (it starts inside, at the centre).
    qreal inside = 0, outside = 1;
    if (body.contains(TailMiddleAt(f, tail, 1)))
        return; // the tip lies in the body: nothing to trail
    for (int i = 0; i < 14; ++i) {
        const qreal mid = (inside + outside) / 2;
        (body.contains(TailMiddleAt(f, tail, mid)) ? inside : outside) = mid;
    }
    constexpr int kSteps = 48;
    std::array<QPointF, kSteps + 1> line;
    std::array<qreal, kSteps + 1> at{}; // length along the line
    for (int i = 0; i <= kSteps; ++i) {
        const auto k = static_cast<std::size_t>(i);
        line[k] = TailMiddleAt(f, tail, outside + (1 - outside) * i / kSteps);
        if (i > 0)
            at[k] = at[k - 1] + length(line[k] - line[k - 1]);
    }
    const qreal total = at[kSteps];
    if (total < 3)
        return;
    const auto pointAt = [&](qreal s) {
        std::size_t i = 0;
        while (i < kSteps && at[i + 1] < s)
            ++i;
        if (i >= kSteps)
            return line[kSteps];
        const qreal t = at[i + 1] > at[i] ? (s - at[i]) / (at[i + 1] - at[i]) : 0;
        return line[i] * (1 - t) + line[i + 1] * t;
    };
    const int count = total > 160 ? 5 : total > 80 ? 4 : 3;
    const qreal halfBase = length(moved(f, tail.Base1) - moved(f, tail.Base2)) / 2;
    const qreal largest = largestTrailRadius(total, halfBase);
    // Along the line each ellipse takes at most its width; the gaps between
    // them (and before the first) share what is left, each wider than the
    // pen, so that the outlines stay apart: the ellipses shrink to make room.
    std::array<qreal, 5> radii{};
    qreal taken = 0;
    for (int j = 0; j < count; ++j) {
        radii[static_cast<std::size_t>(j)] = std::max(kLeastTrailRadius, largest * (1 - 0.55 * j / (count - 1)));
        taken += 2 * kTrailAspect * radii[static_cast<std::size_t>(j)];
    }
    const qreal leastGap = std::max(f.PenWidth, 1) + 2.0;
    // The first keeps farther clear of the body, whose arcs bulge beside it.
    const qreal firstGap = leastGap + largest;
    const qreal room = total - (count - 1) * leastGap - firstGap;
    if (room < taken) {
        const qreal scale = std::max<qreal>(room, 0.3 * taken) / taken;
        taken = 0;
        for (qreal& r : radii) {
            r = std::max<qreal>(kLeastTrailRadius, r * scale);
            taken += 2 * kTrailAspect * r;
        }
    }
    const qreal gap = std::max<qreal>(leastGap, (total - taken - firstGap) / (count - 1));
    qreal s = 0;
    for (int j = 0; j < count; ++j) {
        const qreal r = radii[static_cast<std::size_t>(j)];
        s += (j == 0 ? firstGap : gap) + kTrailAspect * r;
        path.addEllipse(pointAt(std::min(s, total - kTrailAspect * r)), kTrailAspect * r, r);
        s += kTrailAspect * r;
    }
}

} // namespace

QPainterPath FigureBodyPath(const TBubbleFigure& f)
{
    const QRectF box = bodyBox(f);
    QPainterPath path;
    switch (f.Shape) {
    case TBodyShape::RoundRect:
        path.addRoundedRect(box, kFigureCornerRadius, kFigureCornerRadius, Qt::AbsoluteSize);
        break;
    case TBodyShape::Rect:
        path.addRect(box);
        break;
    case TBodyShape::Cloud:
        if (box.width() >= 2 && box.height() >= 2)
            return cloudPath(box, f.Lobes);
        path.addEllipse(box);
        break;
    case TBodyShape::Burst:
        if (box.width() >= 2 && box.height() >= 2)
            return burstPath(box, f.Lobes);
        path.addEllipse(box);
        break;
    case TBodyShape::Ellipse:
        path.addEllipse(box);
        break;
    }
    return path;
}

int FigureTailCount(const TBubbleFigure& f)
{
    return f.Shape == TBodyShape::Rect ? 0 : 1 + std::clamp(f.TailCount, 0, kMaxFurtherTails);
}

TTailGeometry FigureTail(const TBubbleFigure& f, int Index)
{
    if (Index == 0)
        return {f.Base1, f.Tip, f.Base2, f.Bow};
    return f.Tails[Index - 1];
}

QPointF TailMiddleAt(const TBubbleFigure& f, const TTailGeometry& tail, qreal T)
{
    const QPointF from = tailCentre(f, tail);
    const QPointF tip = moved(f, tail.Tip);
    if (tail.Bow == 0)
        return from + (tip - from) * T;
    return quadAt(from, bentControl(from, tip, leftOf(from, tip), tail.Bow), tip, T);
}

QPainterPath FigureTailPath(const TBubbleFigure& f, int Index)
{
    const TTailGeometry tail = FigureTail(f, Index);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill); // ellipses of a trail that touch add up
    if (f.Shape == TBodyShape::Cloud) {
        addTrail(path, f, tail, FigureBodyPath(f));
        return path;
    }
    const QPointF base1 = moved(f, tail.Base1), tip = moved(f, tail.Tip), base2 = moved(f, tail.Base2);
    path.moveTo(base1);
    if (tail.Bow == 0) {
        path.lineTo(tip);
        path.lineTo(base2);
    } else {
        // Both sides bend as the middle line does.
        const QPointF left = leftOf(tailCentre(f, tail), tip);
        path.quadTo(bentControl(base1, tip, left, tail.Bow), tip);
        path.quadTo(bentControl(tip, base2, left, tail.Bow), base2);
    }
    path.closeSubpath();
    return path;
}

QPainterPath FigurePartsPath(const TBubbleFigure& f)
{
    QPainterPath path = FigureBodyPath(f);
    for (int i = 0; i < FigureTailCount(f); ++i)
        path.addPath(FigureTailPath(f, i));
    return path;
}

const QList<qreal>& FigureDashPattern()
{
    static const QList<qreal> pattern = {3.0, 2.0};
    return pattern;
}

QPainterPath FigureOutlinePath(const TBubbleFigure& f)
{
    QPainterPath joined = FigureBodyPath(f);
    for (int i = 0; i < FigureTailCount(f); ++i) {
        const QPainterPath tail = FigureTailPath(f, i);
        if (!tail.isEmpty())
            joined = joined.united(tail);
    }
    return joined;
}

namespace {

// The path's subpaths as closed polygons.
QPainterPath flattened(const QPainterPath& path)
{
    QPainterPath flat;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        flat.addPolygon(polygon);
        flat.closeSubpath();
    }
    return flat;
}

} // namespace

QPainterPath FlatOutlinePath(const TBubbleFigure& f)
{
    QPainterPath joined = flattened(FigureBodyPath(f));
    for (int i = 0; i < FigureTailCount(f); ++i) {
        const QPainterPath tail = FigureTailPath(f, i);
        if (!tail.isEmpty())
            joined = joined.united(flattened(tail));
    }
    return joined;
}

QRectF FigureReach(const TBubbleFigure& f)
{
    // Worked out from the corners alone, without making the paths: asked of
    // every bubble at every frame. Curves lie within their control points.
    const QRectF box = bodyBox(f);
    QRectF reach = box;
    if (f.Shape == TBodyShape::Cloud) {
        // An arc's control points lie less than 0.6 of its chord off its
        // ends; a chord is at most the box's longer side times sin(pi / n).
        const qreal chord = std::max(box.width(), box.height()) * std::sin(kPi / std::max(f.Lobes, 8));
        reach = box.adjusted(-0.6 * chord, -0.6 * chord, 0.6 * chord, 0.6 * chord);
    } else if (f.Shape == TBodyShape::Burst) {
        const qreal grow = (kBurstReach.back() - 1) / 2;
        reach = box.adjusted(-grow * box.width(), -grow * box.height(), grow * box.width(), grow * box.height());
    }
    // (A point as a rectangle of no size would be left out of a union.)
    const auto take = [&reach](QPointF p) {
        reach.setCoords(std::min(reach.left(), p.x()), std::min(reach.top(), p.y()),
                        std::max(reach.right(), p.x()), std::max(reach.bottom(), p.y()));
    };
    for (int i = 0; i < FigureTailCount(f); ++i) {
        const TTailGeometry tail = FigureTail(f, i);
        const QPointF from = tailCentre(f, tail), tip = moved(f, tail.Tip);
        const QPointF base1 = moved(f, tail.Base1), base2 = moved(f, tail.Base2);
        const QPointF left = leftOf(from, tip);
        if (f.Shape == TBodyShape::Cloud) {
            // A trail lies along its middle line, within the triangle of the
            // line's ends and control point, no farther off it than its
            // largest ellipse reaches (at most 0.11 of the line's length).
            const QPointF control = tail.Bow == 0 ? tip : bentControl(from, tip, left, tail.Bow);
            const qreal grow = kTrailAspect
                               * largestTrailRadius(length(tip - from) + std::abs(4.0 * tail.Bow),
                                                    length(base1 - base2) / 2);
            QRectF hull = QRectF(from, tip).normalized() | QRectF(from, control).normalized();
            reach |= hull.adjusted(-grow, -grow, grow, grow);
            continue;
        }
        take(base1);
        take(tip);
        take(base2);
        if (tail.Bow != 0) {
            take(bentControl(base1, tip, left, tail.Bow));
            take(bentControl(tip, base2, left, tail.Bow));
        }
    }
    return reach;
}
