#pragma once
// Which bubble a view pixel belongs to, as the bubbles are drawn: the body
// (ellipse or rounded rectangle in the view box) and the tail, each with its
// outline; the shadow is not part of a bubble.
#include "BubbleGeometry.h"

#include <cstdint>

class TDynaArray;
struct TViewOptions;

// Whether the view pixel (X, Y) lies on the drawn bubble, its outline
// included.
bool BubbleCovers(const TBubbleGeometry& Geometry, bool RoundRect, std::int32_t X, std::int32_t Y);

// The index of the topmost bubble (the latest drawn) that covers the view
// pixel, or -1. The geometry follows the options as the view draws them;
// PenWidth is the pen a bubble with a negative scaled width goes on using.
int TopmostBubbleAt(const TDynaArray& List, const TViewOptions& Options, std::int32_t PenWidth, TViewPoint Point);
