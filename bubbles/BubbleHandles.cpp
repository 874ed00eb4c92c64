/*
 * Finds the edit handles of the selected bubble and turns presses and drags on them into changes.
 * HandlesOf zooms the stored corners and tip into view pixels; HandleGrabAt tests a view point
 * against them; GrabAt falls back to the topmost bubble under the point. DraggedShape applies the
 * whole drag distance, measured from the Original shape, to the grabbed part, and CursorFor picks
 * the pointer that goes with it. Every sum is widened to 64 bits and clamped, so nothing wraps.
 */
#include "BubbleHandles.h"

#include "BubbleHitTest.h"
#include "ViewComposer.h"
#include "ZoomRule.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

std::int32_t zoomed(std::int32_t value, std::int32_t zoom)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ZoomScale(value, zoom), INT32_MIN, INT32_MAX));
}

bool within(TViewPoint point, TViewPoint handle)
{
    // The reach is a square, not a circle: around a handle at (100,100), a press at (105,95) takes
    // it and one at (106,100) does not. Differences are taken in 64 bits.
    return std::abs(std::int64_t(point.X) - handle.X) <= kHandleReach
           && std::abs(std::int64_t(point.Y) - handle.Y) <= kHandleReach;
}

// Corners are named after stored fields, so RightTop moves Right even when Right lies left of Left
// on screen.
bool movesRight(TCorner corner)
{
    return corner == TCorner::RightTop || corner == TCorner::RightBottom;
}

bool movesBottom(TCorner corner)
{
    return corner == TCorner::LeftBottom || corner == TCorner::RightBottom;
}

std::int32_t plus(std::int32_t value, std::int32_t delta)
{
    // Saturating addition: a drag past either end of the 32-bit range stops there.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t(value) + delta, INT32_MIN, INT32_MAX));
}

} // namespace

QColor HandleFillColour()
{
    return QColor(0, 120, 215);
}

TViewBox HandleBounds(const TBubbleHandles& Handles)
{
    // Starting from the tip means the tip is always inside the box, even when every corner lies on
    // one side of it.
    TViewBox box{Handles.Tip.X, Handles.Tip.Y, Handles.Tip.X, Handles.Tip.Y};
    for (const TViewPoint& corner : Handles.Corners) {
        box.Left = std::min(box.Left, corner.X);
        box.Top = std::min(box.Top, corner.Y);
        box.Right = std::max(box.Right, corner.X);
        box.Bottom = std::max(box.Bottom, corner.Y);
    }
    return box;
}

TBubbleHandles HandlesOf(const TBubble& Bubble, std::int32_t Zoom)
{
    const std::int32_t l = zoomed(Bubble.Left, Zoom), t = zoomed(Bubble.Top, Zoom);
    const std::int32_t r = zoomed(Bubble.Right, Zoom), b = zoomed(Bubble.Bottom, Zoom);
    TBubbleHandles handles;
    // The order must match TCorner's enumerators, because HandleGrabAt indexes Corners by casting
    // a TCorner to int.
    handles.Corners = {TViewPoint{l, t}, TViewPoint{r, t}, TViewPoint{l, b}, TViewPoint{r, b}};
    handles.Tip = {zoomed(Bubble.TipX, Zoom), zoomed(Bubble.TipY, Zoom)};
    return handles;
}

void DrawBubbleHandles(QPainter& Painter, const TBubbleHandles& Handles)
{
    Painter.save();
    // The handles are drawn without antialiasing and with a 1-pixel pen; save and restore give the
    // caller back its pen, brush and hints.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(QPen(Qt::white, 1));
    Painter.setBrush(HandleFillColour());
    const int side = 2 * kHandleRadius;
    for (const TViewPoint& corner : Handles.Corners)
        Painter.drawRect(corner.X - kHandleRadius, corner.Y - kHandleRadius, side, side);
    Painter.drawEllipse(Handles.Tip.X - kHandleRadius, Handles.Tip.Y - kHandleRadius, side, side);
    Painter.restore();
}

TGrab HandleGrabAt(const TDynaArray& List, int Selected, std::int32_t Zoom, TViewPoint Point)
{
    // An out-of-range Selected, including -1, takes no handle.
    if (Selected < 0 || Selected >= BubbleCount(List))
        return {};
    const TBubbleHandles handles = HandlesOf(BubbleAt(List, Selected), Zoom);
    // The tip is tested first, so it wins over any corner it overlaps.
    if (within(Point, handles.Tip))
        return {TGrabKind::Tip, Selected};
    // Where corners coincide, the one where the drag ended is taken.
    for (TCorner corner : {TCorner::RightBottom, TCorner::LeftBottom, TCorner::RightTop, TCorner::LeftTop}) {
        if (within(Point, handles.Corners[static_cast<int>(corner)]))
            return {TGrabKind::Corner, Selected, corner};
    }
    return {};
}

TGrab GrabAt(const TDynaArray& List, int Selected, const TViewOptions& Options, std::int32_t PenWidth,
             TViewPoint Point, std::span<const TBubbleLook> Looks)
{
    // The selected bubble's handles win over any bubble drawn above it.
    if (const TGrab handle = HandleGrabAt(List, Selected, Options.Zoom, Point); handle.Kind != TGrabKind::None)
        return handle;
    const int index = TopmostBubbleAt(List, Options, PenWidth, Point, Looks);
    // A negative index means no bubble lies under the point.
    if (index < 0)
        return {};
    return {TGrabKind::Body, index};
}

TBubbleShape DraggedShape(const TBubbleShape& Original, const TGrab& Grab, std::int32_t Dx, std::int32_t Dy)
{
    TBubbleShape s = Original;
    switch (Grab.Kind) {
    case TGrabKind::Body:
        // The tip moves with the box, so a body drag keeps the shape unchanged.
        s = {plus(s.Left, Dx), plus(s.Top, Dy), plus(s.Right, Dx), plus(s.Bottom, Dy), plus(s.TipX, Dx),
             plus(s.TipY, Dy)};
        break;
    case TGrabKind::Corner:
        // Only the two fields named by the corner change. RightBottom dragged by (3,-2) adds 3 to
        // Right and -2 to Bottom.
        if (movesRight(Grab.Corner))
            s.Right = plus(s.Right, Dx);
        else
            s.Left = plus(s.Left, Dx);
        if (movesBottom(Grab.Corner))
            s.Bottom = plus(s.Bottom, Dy);
        else
            s.Top = plus(s.Top, Dy);
        break;
    case TGrabKind::Tip:
        s.TipX = plus(s.TipX, Dx);
        s.TipY = plus(s.TipY, Dy);
        break;
    case TGrabKind::None:
        break;
    }
    return s;
}

Qt::CursorShape CursorFor(const TGrab& Grab, const TBubbleShape& Shape)
{
    switch (Grab.Kind) {
    case TGrabKind::Body:
        return Qt::SizeAllCursor;
    case TGrabKind::Tip:
        return Qt::CrossCursor;
    case TGrabKind::Corner: {
        // The diagonal through the corner in the box as it shows.
        const std::int32_t x = movesRight(Grab.Corner) ? Shape.Right : Shape.Left;
        const std::int32_t y = movesBottom(Grab.Corner) ? Shape.Bottom : Shape.Top;
        const std::int32_t otherX = movesRight(Grab.Corner) ? Shape.Left : Shape.Right;
        const std::int32_t otherY = movesBottom(Grab.Corner) ? Shape.Top : Shape.Bottom;
        const bool onLeft = x <= otherX;
        const bool onTop = y <= otherY;
        return onLeft == onTop ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    case TGrabKind::None:
        break;
    }
    return Qt::ArrowCursor;
}
