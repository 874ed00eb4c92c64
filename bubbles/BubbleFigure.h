#pragma once
// The figure of one bubble: body, tail and the covering shape that joins
// their outlines, in one pen colour and one brush colour. The shadow is the
// same figure in black, moved.
#include "BubbleGeometry.h"

#include <QColor>
#include <QRect>

#include <cstdint>

class QPainter;

// Draws the figure with its corners moved by (OffsetX, OffsetY). A rounded
// body has corner ellipses of 20 x 20 view pixels. Draws without
// anti-aliasing as the painter is set.
void DrawBubbleFigure(QPainter& Painter, const TBubbleGeometry& Geometry, bool RoundRect, const QColor& Pen,
                      const QColor& Brush, int OffsetX, int OffsetY);

// A rectangle that holds every pixel DrawBubbleFigure can set for these
// arguments (in 64 bits: corners far outside the view are possible).
struct TFigureBounds {
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0; // Right, Bottom exclusive
    std::int64_t Width() const { return Right - Left; }
    std::int64_t Height() const { return Bottom - Top; }
};
TFigureBounds BubbleFigureBounds(const TBubbleGeometry& Geometry, int OffsetX, int OffsetY);
