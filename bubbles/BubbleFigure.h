#pragma once
// The figure of one bubble: body, tail and the covering shape that joins
// their outlines, in one pen colour and one brush colour. The shadow is the
// same figure in black, moved.
#include "BubbleGeometry.h"

#include <QColor>
#include <QRect>
#include <QRgb>

#include <cstddef>
#include <cstdint>

class QPainter;

// Whether a body is an ellipse or a rectangle with rounded corners.
enum class TBodyShape : std::int32_t { Ellipse, RoundRect };

// Everything DrawBubbleFigure reads, and nothing else: two figures that are
// equal draw the same pixels. Being the whole input of the drawing, it is
// also the key under which drawn figures are cached; a new input to the
// drawing becomes a new member here and so part of equality and hash alike.
struct TBubbleFigure {
    std::int32_t PenWidth = 0;  // 0 and 1 draw a one-pixel outline
    TViewBox Box;               // the body's corners, as stored (not ordered)
    TViewBox Inset;             // the covering shape's box
    TViewPoint Tip;
    TViewPoint Base1;           // the tail's base points
    TViewPoint Base2;
    TBodyShape Shape = TBodyShape::Ellipse;
    QRgb Pen = 0;               // 0xAARRGGBB
    QRgb Brush = 0;
    TViewPoint Offset;          // every corner above is moved by this
    friend bool operator==(const TBubbleFigure&, const TBubbleFigure&) = default;
};
// The hash reads the members' bytes, so it covers every member there is;
// members without padding between them (checked where it is defined) keep
// equal figures' bytes equal.
std::size_t qHash(const TBubbleFigure& Figure, std::size_t Seed = 0) noexcept;

// The figure of a bubble with this geometry, in these colours, moved by
// Offset (the shadow is the same figure in black, moved by the shadow
// distance both ways).
TBubbleFigure BubbleFigureOf(const TBubbleGeometry& Geometry, bool RoundRect, QRgb Pen, QRgb Brush,
                             TViewPoint Offset = {});

// Draws the figure. A rounded body has corner ellipses of 20 x 20 view
// pixels. Draws without anti-aliasing as the painter is set; the painter's
// transformation and clip limit only which of the figure's pixels are set.
void DrawBubbleFigure(QPainter& Painter, const TBubbleFigure& Figure);

// A rectangle that holds every pixel DrawBubbleFigure can set for this
// figure (in 64 bits: corners far outside the view are possible).
struct TFigureBounds {
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0; // Right, Bottom exclusive
    std::int64_t Width() const { return Right - Left; }
    std::int64_t Height() const { return Bottom - Top; }
};
TFigureBounds BubbleFigureBounds(const TBubbleFigure& Figure);
