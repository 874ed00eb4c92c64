/*
 * Tracks the selected bubble and a press, drag and release gesture on it. Press records the
 * grabbed bubble's shape and the press point in picture pixels. Drag rebuilds that bubble from the
 * recorded shape plus the total offset. Release reports a single change from the pressed shape to
 * the final one. Each step first checks that the bubble still holds the shape last written, so if
 * the list is changed in between, the drag ends instead of writing into another bubble.
 */
#include "BubbleSelection.h"

#include "TDynaArray.h"
#include "ViewComposer.h"
#include "ZoomRule.h"

#include <algorithm>

int OrderTarget(int From, int Count, TOrderStep Step)
{
    switch (Step) {
    case TOrderStep::Up:
        // Raising the top bubble keeps it in place. For example, with From 4 and Count 5, the
        // result is 4.
        return std::min(From + 1, Count - 1);
    case TOrderStep::Down:
        return std::max(From - 1, 0);
    case TOrderStep::Top:
        return Count - 1;
    case TOrderStep::Bottom:
        return 0;
    }
    return From;
}

void TBubbleSelection::Fit(int Count)
{
    if (FSelected >= Count)
        FSelected = -1;
    if (FGrab.Index >= Count)
        FGrab = {};
}

TGrab TBubbleSelection::Press(const TDynaArray& List, const TViewOptions& Options, std::int32_t PenWidth,
                              TViewPoint Point)
{
    FGrab = GrabAt(List, FSelected, Options, PenWidth, Point);
    FSelected = FGrab.Index;
    if (FGrab.Kind != TGrabKind::None) {
        FOriginal = ShapeOf(BubbleAt(List, FGrab.Index));
        FWritten = FOriginal;
        // Offsets are taken against the press point in picture pixels, not against the previous
        // move.
        FPressX = ViewToPicture(Point.X, Options.Zoom);
        FPressY = ViewToPicture(Point.Y, Options.Zoom);
    }
    return FGrab;
}

bool TBubbleSelection::DraggedBubbleInPlace(const TDynaArray& List) const
{
    // A bubble whose shape differs from FWritten was changed or replaced by something other than
    // this drag.
    return FGrab.Index >= 0 && FGrab.Index < BubbleCount(List) && ShapeOf(BubbleAt(List, FGrab.Index)) == FWritten;
}

bool TBubbleSelection::Drag(TDynaArray& List, std::int32_t Zoom, TViewPoint Point)
{
    if (!Dragging())
        return false;
    if (!DraggedBubbleInPlace(List)) {
        FGrab = {};
        return false;
    }
    // Applying the whole offset to FOriginal each time keeps rounding from adding up over many
    // moves.
    const std::int32_t dx = ViewToPicture(Point.X, Zoom) - FPressX;
    const std::int32_t dy = ViewToPicture(Point.Y, Zoom) - FPressY;
    const TBubbleShape shape = DraggedShape(FOriginal, FGrab, dx, dy);
    TBubble& bubble = BubbleAt(List, FGrab.Index);
    if (ShapeOf(bubble) == shape)
        return false;
    SetShape(bubble, shape);
    FWritten = shape;
    return true;
}

std::optional<TShapeChange> TBubbleSelection::Release(const TDynaArray& List)
{
    const TGrab grab = FGrab;
    if (grab.Kind == TGrabKind::None || !DraggedBubbleInPlace(List)) {
        FGrab = {};
        return std::nullopt;
    }
    FGrab = {};
    const TBubbleShape now = ShapeOf(BubbleAt(List, grab.Index));
    if (now == FOriginal)
        return std::nullopt;
    return TShapeChange{grab.Index, FOriginal, now};
}

std::optional<TShapeChange> TBubbleSelection::Nudge(TDynaArray& List, std::int32_t Dx, std::int32_t Dy)
{
    if (FSelected < 0 || FSelected >= BubbleCount(List))
        return std::nullopt;
    TBubble& bubble = BubbleAt(List, FSelected);
    const TBubbleShape before = ShapeOf(bubble);
    // A nudge moves the whole body, as a body drag by Dx, Dy would.
    const TBubbleShape after = DraggedShape(before, {TGrabKind::Body, FSelected}, Dx, Dy);
    if (after == before)
        return std::nullopt;
    SetShape(bubble, after);
    return TShapeChange{FSelected, before, after};
}
