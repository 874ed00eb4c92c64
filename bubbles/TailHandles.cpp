/*
 * Locates, draws and edits a bubble's tails in view pixels while they are stored in picture
 * pixels. Each tail is rebuilt as a line from the box centre to its tip with a signed bow along
 * the line's unit normal; the bend handle sits at the midpoint pushed out by that bow, and TailAt
 * follows the quadratic curve through that point. TailHandlesOf builds the handle list that
 * DrawTailHandles paints and TailHandleAt searches, and DraggedTail turns a grab and a pointer
 * into a changed copy of the look, never the bubble itself.
 */
#include "TailHandles.h"

#include "BubbleHandles.h"
#include "PlanePoint.h"
#include "ZoomRule.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A bend handle within this many view pixels of the straight line
// straightens the tail.
constexpr double kStraightReach = 4.0;
// A tail is taken within its half width, and never less than this.
constexpr double kTailReach = 6.0;

using TPoint = TPlanePoint;

// The centre of the bubble's box in picture pixels, halved toward zero as
// the drawing halves it.
TPoint centreOf(const TBubble& b)
{
    // 64-bit division truncates toward zero and cannot overflow for any int32 box: for Left -3 and
    // Right 0 the centre is -3 + 3/2 = -2.
    const std::int64_t cx = std::int64_t(b.Left) + (std::int64_t(b.Right) - b.Left) / 2;
    const std::int64_t cy = std::int64_t(b.Top) + (std::int64_t(b.Bottom) - b.Top) / 2;
    return {double(cx), double(cy)};
}

// Tail n in picture pixels: from the centre to its tip, with its bow.
struct TTailLine {
    TPoint From, To;
    double Bow = 0;
};

TTailLine tailLine(const TBubble& b, const TBubbleLook& look, int tail)
{
    const TPoint c = centreOf(b);
    // Tail 0's tip is stored in the bubble as absolute picture coordinates; further tails keep
    // offsets from the centre, so their tips move with the box.
    if (tail == 0)
        return {c, {double(b.TipX), double(b.TipY)}, double(look.Bow)};
    // Tail must lie in 1..Tails.size(); callers bound it by ShownTails.
    const TTail& t = look.Tails[static_cast<std::size_t>(tail - 1)];
    return {c, {c.X + t.TipX, c.Y + t.TipY}, double(t.Bow)};
}

// The unit normal (dy, -dx) / |d| of the line; none for a line of no length.
TPoint normalOf(const TTailLine& line)
{
    const double dx = line.To.X - line.From.X, dy = line.To.Y - line.From.Y;
    const double length = std::hypot(dx, dy);
    // A tip on the centre gives no direction; the zero normal leaves the bend at the midpoint and
    // makes any dragged bow 0.
    if (length == 0)
        return {0, 0};
    // For a tail pointing right (dx 10, dy 0) the normal is (0, -1), so a positive bow moves the
    // bend toward smaller y.
    return {dy / length, -dx / length};
}

// The point the centre line passes halfway, in picture pixels.
TPoint bendPoint(const TTailLine& line)
{
    const TPoint n = normalOf(line);
    return {(line.From.X + line.To.X) / 2 + line.Bow * n.X, (line.From.Y + line.To.Y) / 2 + line.Bow * n.Y};
}

TViewPoint toView(TPoint p, std::int32_t zoom)
{
    const auto side = [zoom](double v) {
        // Clamping before the cast keeps far-out points at large zooms inside the int32 range.
        return static_cast<std::int32_t>(std::clamp(std::trunc(v * zoom / 100.0), -2147483648.0, 2147483647.0));
    };
    return {side(p.X), side(p.Y)};
}

TPoint toPicture(TViewPoint p, std::int32_t zoom)
{
    // Divides by the zoom, so a zoom of zero or less must be rejected first, as DraggedTail does.
    return {p.X * 100.0 / zoom, p.Y * 100.0 / zoom};
}

std::int32_t clamp32(double v)
{
    return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

bool near(TViewPoint a, TViewPoint b)
{
    // Within kHandleReach on each axis: a square around the handle, not a circle.
    return std::abs(a.X - b.X) <= kHandleReach && std::abs(a.Y - b.Y) <= kHandleReach;
}

} // namespace

int ShownTails(const TBubbleLook& Look)
{
    if (Look.Kind == TBubbleKind::Caption)
        return 0;
    return 1 + static_cast<int>(Look.Tails.size());
}

std::vector<TTailHandle> TailHandlesOf(const TBubble& Bubble, const TBubbleLook& Look, std::int32_t Zoom)
{
    std::vector<TTailHandle> handles;
    // Per tail the tip comes before the bend; tail 0 gets only a bend, as its tip handle is the
    // one every bubble has.
    for (int tail = 0; tail < ShownTails(Look); ++tail) {
        const TTailLine line = tailLine(Bubble, Look, tail);
        if (tail > 0)
            handles.push_back({TTailPart::Tip, tail, toView(line.To, Zoom)});
        handles.push_back({TTailPart::Bend, tail, toView(bendPoint(line), Zoom)});
    }
    return handles;
}

void DrawTailHandles(QPainter& Painter, const std::vector<TTailHandle>& Handles)
{
    Painter.save();
    // Handles are drawn crisp with a white rim whatever the view's smoothing; save and restore
    // hand the painter back as it was.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(QPen(Qt::white, 1));
    Painter.setBrush(HandleFillColour());
    for (const TTailHandle& h : Handles) {
        const int x = h.Point.X, y = h.Point.Y, r = kHandleRadius;
        if (h.Part == TTailPart::Tip)
            Painter.drawEllipse(QPoint(x, y), r, r);
        else
            Painter.drawPolygon(QPolygon({QPoint(x, y - r), QPoint(x + r, y), QPoint(x, y + r), QPoint(x - r, y)}));
    }
    Painter.restore();
}

TTailGrab TailHandleAt(const TBubble& Bubble, const TBubbleLook& Look, std::int32_t Zoom, TViewPoint Point)
{
    // Tips first: a bend of a short tail lies close to its tip.
    const std::vector<TTailHandle> handles = TailHandlesOf(Bubble, Look, Zoom);
    // Within one part the first handle in TailHandlesOf's order wins, so of overlapping handles
    // the lower tail number is taken.
    for (const TTailPart part : {TTailPart::Tip, TTailPart::Bend}) {
        for (const TTailHandle& h : handles) {
            if (h.Part == part && near(Point, h.Point))
                return {h.Part, h.Tail};
        }
    }
    return {};
}

TBubbleLook DraggedTail(const TBubble& Bubble, const TBubbleLook& Look, const TTailGrab& Grab, TViewPoint Point,
                        std::int32_t Zoom)
{
    TBubbleLook look = Look;
    // A grab outside the tails now shown, or a zoom of zero or less, returns the look unchanged.
    if (Grab.Tail < 0 || Grab.Tail >= ShownTails(Look) || Zoom <= 0)
        return look;
    const TPoint c = centreOf(Bubble);
    // A Tip grab of tail 0 matches neither branch and changes nothing, since that tip lives in the
    // bubble, not the look.
    if (Grab.Part == TTailPart::Tip && Grab.Tail > 0) {
        TTail& t = look.Tails[static_cast<std::size_t>(Grab.Tail - 1)];
        t.TipX = clamp32(ViewToPicture(Point.X, Zoom) - c.X);
        t.TipY = clamp32(ViewToPicture(Point.Y, Zoom) - c.Y);
    } else if (Grab.Part == TTailPart::Bend) {
        TTailLine line = tailLine(Bubble, Look, Grab.Tail);
        const TPoint n = normalOf(line);
        const TPoint p = toPicture(Point, Zoom);
        const TPoint middle{(line.From.X + line.To.X) / 2, (line.From.Y + line.To.Y) / 2};
        // Projecting the pointer's offset from the midpoint onto the unit normal gives the signed
        // distance, so the bend lands on the pointer's line across the tail.
        double bow = (p.X - middle.X) * n.X + (p.Y - middle.Y) * n.Y;
        // The test is in view pixels: at zoom 50 a bow of 10 picture pixels is 5 view pixels and
        // stays; at zoom 25 it is 2.5 and snaps to 0.
        if (std::abs(bow) * Zoom / 100.0 < kStraightReach)
            bow = 0;
        // Limiting to a million picture pixels keeps the bow far inside the int32 range before
        // rounding.
        const std::int32_t rounded = clamp32(std::clamp(bow, -1e6, 1e6));
        if (Grab.Tail == 0)
            look.Bow = rounded;
        else
            look.Tails[static_cast<std::size_t>(Grab.Tail - 1)].Bow = rounded;
    }
    return look;
}

int TailAt(const TBubble& Bubble, const TBubbleLook& Look, std::int32_t Zoom, std::int32_t Pfeil, TViewPoint Point)
{
    if (Zoom <= 0)
        return -1;
    // The centre of the pressed view pixel.
    const TPoint p{Point.X + 0.5, Point.Y + 0.5};
    int found = -1;
    double best = 0;
    for (int tail = 0; tail < ShownTails(Look); ++tail) {
        const TTailLine line = tailLine(Bubble, Look, tail);
        const double scale = Zoom / 100.0;
        const TPoint from{line.From.X * scale, line.From.Y * scale}, to{line.To.X * scale, line.To.Y * scale};
        const TPoint bend = bendPoint(line);
        // The centre line: the curve through the bend point halfway, whose
        // control point lies twice as far off the straight line.
        const TPoint control{(2 * bend.X - (line.From.X + line.To.X) / 2) * scale,
                             (2 * bend.Y - (line.From.Y + line.To.Y) / 2) * scale};
        // Half the tail's width in view pixels: a tail 200 pixels long at Pfeil 10 reaches 200 *
        // 10 / 200 = 10 pixels; a short one never less than 6.
        const double reach = std::max(kTailReach, std::hypot(to.X - from.X, to.Y - from.Y) * Pfeil / 200.0);
        constexpr int kSteps = 16;
        TPoint previous = from;
        double nearest = std::numeric_limits<double>::infinity();
        // The distance is taken to sixteen straight chords of the curve rather than to the curve
        // itself.
        for (int i = 1; i <= kSteps; ++i) {
            const double t = double(i) / kSteps, u = 1 - t;
            const TPoint next{u * u * from.X + 2 * u * t * control.X + t * t * to.X,
                              u * u * from.Y + 2 * u * t * control.Y + t * t * to.Y};
            nearest = std::min(nearest, DistanceToSegment(p, previous, next));
            previous = next;
        }
        // Only a strictly nearer tail replaces the found one, so on a tie the lower tail number
        // stays.
        if (nearest <= reach && (found < 0 || nearest < best)) {
            found = tail;
            best = nearest;
        }
    }
    return found;
}

TTail TailTowards(const TBubble& Bubble, TViewPoint Point, std::int32_t Zoom)
{
    const TPoint c = centreOf(Bubble);
    // The new tail's tip is at the pointer, stored relative to the centre, with no bow.
    return {clamp32(ViewToPicture(Point.X, Zoom) - c.X), clamp32(ViewToPicture(Point.Y, Zoom) - c.Y), 0};
}
