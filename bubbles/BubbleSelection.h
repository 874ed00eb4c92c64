#pragma once
// The selected bubble of the edit mode and the drag of one of its parts.
// The drag works in picture pixels: the pointer's view point is converted
// with the zoom at each event, and the grabbed part moves by the distance
// from the press point, so a drag that ends where it began changes nothing.
#include "BubbleHandles.h"
#include "BubbleList.h"

#include <cstdint>
#include <optional>

class TDynaArray;
struct TViewOptions;

// Where a step in the drawing order takes a bubble.
enum class TOrderStep { Up, Down, Top, Bottom };
// The new place of the bubble at From in a list of Count bubbles; the same
// place when it is there already.
int OrderTarget(int From, int Count, TOrderStep Step);

class TBubbleSelection {
public:
    // The selected bubble's index, -1 for none.
    int Selected() const { return FSelected; }
    void Select(int Index) { FSelected = Index; }
    void Clear() { FSelected = -1; }
    // Forgets a selection that lies beyond a list of Count bubbles.
    void Fit(int Count);

    // A press at the view point: selects the bubble it takes (or clears the
    // selection) and begins dragging the part taken. Zoom is the zoom now.
    TGrab Press(const TDynaArray& List, const TViewOptions& Options, std::int32_t PenWidth, TViewPoint Point);
    // The pointer at the view point while dragging: the grabbed part follows.
    // True when the bubble changed. A drag whose bubble is no longer where
    // it was, with the shape the drag gave it (removed, or the list changed
    // under it), ends without writing anything.
    bool Drag(TDynaArray& List, std::int32_t Zoom, TViewPoint Point);
    // Ends the drag; the change it made, if any (none when the dragged
    // bubble is no longer in its place).
    std::optional<TShapeChange> Release(const TDynaArray& List);
    bool Dragging() const { return FGrab.Kind != TGrabKind::None; }
    const TGrab& Grabbed() const { return FGrab; }

    // Moves the selected bubble by (Dx, Dy) picture pixels.
    std::optional<TShapeChange> Nudge(TDynaArray& List, std::int32_t Dx, std::int32_t Dy);

private:
    // Whether the dragged bubble is still at its index with the shape the
    // drag gave it.
    bool DraggedBubbleInPlace(const TDynaArray& List) const;

    int FSelected = -1;
    TGrab FGrab;
    TBubbleShape FOriginal;
    TBubbleShape FWritten; // the shape the drag last gave its bubble
    std::int32_t FPressX = 0; // the press point in picture pixels
    std::int32_t FPressY = 0;
};
