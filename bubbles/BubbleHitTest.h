#pragma once
// Which bubble a view pixel belongs to, as the bubbles are drawn: the body
// (ellipse, rounded or square rectangle, cloud or burst in the view box) and
// every tail (straight, bent, or a cloud's trail of ellipses), each with its
// outline; the shadow is not part of a bubble.
#include "BubbleFigure.h"
#include "BubbleGeometry.h"
#include "TBubbleLook.h"

#include <cstdint>
#include <span>

class TDynaArray;
struct TViewOptions;

// Whether the view pixel (X, Y) lies on the drawn figure, its outline
// included (a dashed outline counts whole, its gaps too).
bool BubbleCovers(const TBubbleFigure& Figure, std::int32_t X, std::int32_t Y);

// The same for a bubble without a look of its own.
bool BubbleCovers(const TBubbleGeometry& Geometry, bool RoundRect, std::int32_t X, std::int32_t Y);

// The index of the topmost bubble (the latest drawn) that covers the view
// pixel, or -1. The geometry follows the options as the view draws them;
// PenWidth is the pen a bubble with a negative scaled width goes on using.
// Looks holds one look per bubble (empty: every bubble plain).
int TopmostBubbleAt(const TDynaArray& List, const TViewOptions& Options, std::int32_t PenWidth, TViewPoint Point,
                    std::span<const TBubbleLook> Looks = {});
