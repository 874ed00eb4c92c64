#pragma once
// The handles of the selected bubble in the edit mode: a square at each
// corner of the body's box and a round one at the tail's tip, drawn over the
// view; what a press at a view point takes hold of; and what dragging it by
// a distance in picture pixels makes of the bubble.
#include "BubbleGeometry.h"
#include "BubbleList.h"
#include "TBubbleLook.h"

#include <QColor>
#include <Qt>

#include <array>
#include <cstdint>
#include <span>

class QPainter;
class TDynaArray;
struct TViewOptions;

// The corners of the body's box, named by the stored fields they are made of
// (the box is kept as dragged, not put in order).
enum class TCorner { LeftTop, RightTop, LeftBottom, RightBottom };

struct TBubbleHandles {
    std::array<TViewPoint, 4> Corners; // in the order of TCorner
    TViewPoint Tip;
};

// A handle is a square of 2 × kHandleRadius + 1 view pixels centred on its
// point; a press up to kHandleReach pixels from the point takes it.
constexpr int kHandleRadius = 4;
constexpr int kHandleReach = 5;

// The handle points of a bubble at the zoom (percent), in view pixels.
TBubbleHandles HandlesOf(const TBubble& Bubble, std::int32_t Zoom);

// The smallest box that holds the handles' points: the body's box and the
// tail's tip (ordered).
TViewBox HandleBounds(const TBubbleHandles& Handles);

// Draws the handles in view pixels: filled in this colour, edged in white.
QColor HandleFillColour();
void DrawBubbleHandles(QPainter& Painter, const TBubbleHandles& Handles);

enum class TGrabKind { None, Body, Corner, Tip };

// What a press takes hold of: the bubble and the part of it.
struct TGrab {
    TGrabKind Kind = TGrabKind::None;
    int Index = -1;
    TCorner Corner = TCorner::LeftTop; // for Kind Corner
    friend bool operator==(const TGrab&, const TGrab&) = default;
};

// What a press at the view point takes: first the handles of the selected
// bubble (Selected, -1 for none): the tip, then the corners; then the
// topmost bubble under the point, by its own shape (Looks: one look per
// bubble, empty for all plain); otherwise nothing.
// A handle of the bubble Selected under the view point: the tip, then the
// corners; None when the point is on none of them.
TGrab HandleGrabAt(const TDynaArray& List, int Selected, std::int32_t Zoom, TViewPoint Point);
TGrab GrabAt(const TDynaArray& List, int Selected, const TViewOptions& Options, std::int32_t PenWidth,
             TViewPoint Point, std::span<const TBubbleLook> Looks = {});

// The bubble after its grabbed part was dragged by (Dx, Dy) picture pixels
// from Original: the body moves the whole bubble, a corner moves that corner
// (the opposite one stays), the tip moves the tip.
TBubbleShape DraggedShape(const TBubbleShape& Original, const TGrab& Grab, std::int32_t Dx, std::int32_t Dy);

// The pointer that tells what a press would do.
Qt::CursorShape CursorFor(const TGrab& Grab, const TBubbleShape& Shape);
