#include "BubbleDrag.h"

#include "ZoomRule.h"

#include <algorithm>

int OrderTarget(int From, int Count, TOrderStep Step)
{
    switch (Step) {
    case TOrderStep::Up:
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

TPointerDrag::TPointerDrag(const TGrab& Grab, const TBubbleShape& Original, TViewPoint Press, std::int32_t Zoom)
    : FGrab(Grab), FOriginal(Original), FPressX(ViewToPicture(Press.X, Zoom)), FPressY(ViewToPicture(Press.Y, Zoom))
{
}

TBubbleShape TPointerDrag::ShapeAt(TViewPoint Point, std::int32_t Zoom) const
{
    return DraggedShape(FOriginal, FGrab, ViewToPicture(Point.X, Zoom) - FPressX,
                        ViewToPicture(Point.Y, Zoom) - FPressY);
}
