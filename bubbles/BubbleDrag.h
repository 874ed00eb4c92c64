#pragma once
// The drag of a bubble's part in the edit mode, worked out in picture pixels:
// the pointer's view point is converted with the zoom at each event, and the
// grabbed part moves by the distance from the press point, so a drag that
// ends where it began changes nothing. The drag only computes shapes; the
// page applies them to the bubble it holds.
#include "BubbleHandles.h"
#include "BubbleList.h"

#include <cstdint>
#include <utility>
#include <vector>

// Where a step in the drawing order takes a bubble.
enum class TOrderStep { Up, Down, Top, Bottom };
// The new place of the bubble at From in a list of Count bubbles; the same
// place when it is there already.
int OrderTarget(int From, int Count, TOrderStep Step);
// The moves (from, to) of selected bubbles (one flag per place in the
// drawing order) that make the step, each applied to the order the one
// before left. The selected bubbles keep their order among themselves: one
// step up or down takes each past one bubble that is not selected, when
// there is one; to the top or the bottom takes them there together.
std::vector<std::pair<int, int>> OrderMoves(std::vector<bool> Selected, TOrderStep Step);

class TPointerDrag {
public:
    // The part Grab of a bubble of the shape Original, pressed at the view
    // point at the zoom (percent) of that moment.
    TPointerDrag(const TGrab& Grab, const TBubbleShape& Original, TViewPoint Press, std::int32_t Zoom);
    // The bubble's shape with the pointer at the view point, at the zoom of
    // this moment.
    TBubbleShape ShapeAt(TViewPoint Point, std::int32_t Zoom) const;
    const TGrab& Grabbed() const { return FGrab; }

private:
    TGrab FGrab;
    TBubbleShape FOriginal;
    std::int32_t FPressX; // the press point in picture pixels
    std::int32_t FPressY;
};
