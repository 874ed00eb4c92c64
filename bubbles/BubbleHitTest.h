#pragma once
// Which bubble a view pixel belongs to, as the bubbles are drawn: the body
// (ellipse, rounded or square rectangle, cloud or burst in the view box) and
// every tail (straight, bent, or a cloud's trail of ellipses), each with its
// outline; the shadow is not part of a bubble.
#include "BubbleFigure.h"
#include "BubbleGeometry.h"
#include "TBubbleLook.h"

#include <QPolygonF>
#include <QRectF>

#include <cstdint>
#include <span>
#include <vector>

class TDynaArray;
struct TViewOptions;

// A figure's shape made ready for asking about many pixels: whether the view
// pixel (X, Y) lies on the drawn figure, its outline included (a dashed
// outline counts whole, its gaps too).
class TFigureHitShape {
public:
    explicit TFigureHitShape(const TBubbleFigure& Figure);
    bool Covers(std::int32_t X, std::int32_t Y) const;

private:
    struct TPart {
        QPolygonF Polygon; // a part's outline, its curves flattened
        QRectF Bounds;
    };
    TBubbleFigure FFigure; // unmoved
    TViewPoint FOffset;
    TFigureBounds FBounds; // moved
    std::vector<TPart> FParts;
};

// The same for one pixel.
bool BubbleCovers(const TBubbleFigure& Figure, std::int32_t X, std::int32_t Y);

// The same for a bubble without a look of its own.
bool BubbleCovers(const TBubbleGeometry& Geometry, bool RoundRect, std::int32_t X, std::int32_t Y);

// The index of the topmost bubble (the latest drawn) that covers the view
// pixel, or -1. The geometry follows the options as the view draws them;
// PenWidth is the pen a bubble with a negative scaled width goes on using.
// Looks holds one look per bubble (empty: every bubble plain).
int TopmostBubbleAt(const TDynaArray& List, const TViewOptions& Options, std::int32_t PenWidth, TViewPoint Point,
                    std::span<const TBubbleLook> Looks = {});
