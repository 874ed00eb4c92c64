/*
 * Works out changes to the drawing order and drags of a bubble's part. OrderTarget gives one
 * bubble's new place, and OrderMoves turns a selection's step into single moves, each applied to
 * the flags before the next is chosen. TPointerDrag keeps its press point in picture pixels and
 * hands the distance from it to DraggedShape.
 */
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

std::vector<std::pair<int, int>> OrderMoves(std::vector<bool> Selected, TOrderStep Step)
{
    const int count = static_cast<int>(Selected.size());
    const auto at = [&](int place) { return Selected[static_cast<std::size_t>(place)]; };
    std::vector<std::pair<int, int>> moves;
    // Each move is made in the flags too, so the next one sees the order
    // the one before left.
    const auto move = [&](int from, int to) {
        moves.emplace_back(from, to);
        const bool flag = at(from);
        Selected.erase(Selected.begin() + from);
        Selected.insert(Selected.begin() + to, flag);
    };
    switch (Step) {
    case TOrderStep::Top: {
        // The topmost selected goes to the top, the next below it, and so on.
        int target = count - 1;
        // Walking down from the top, a bubble that moves up only shifts places already visited, so
        // unvisited places keep their indices. For flags 1,0,1,0 the moves are (2,3) and then
        // (0,2).
        for (int place = count - 1; place >= 0; --place) {
            if (!at(place))
                continue;
            if (place != target)
                move(place, target);
            --target;
        }
        break;
    }
    case TOrderStep::Bottom: {
        int target = 0;
        for (int place = 0; place < count; ++place) {
            if (!at(place))
                continue;
            if (place != target)
                move(place, target);
            ++target;
        }
        break;
    }
    case TOrderStep::Up:
        // From the top down, each passes an unselected bubble above it.
        for (int place = count - 2; place >= 0; --place) {
            if (at(place) && !at(place + 1))
                move(place, place + 1);
        }
        break;
    case TOrderStep::Down:
        for (int place = 1; place < count; ++place) {
            if (at(place) && !at(place - 1))
                move(place, place - 1);
        }
        break;
    }
    return moves;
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
