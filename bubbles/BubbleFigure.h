#pragma once
// The figure of one bubble: body and tails with one outline round them, in
// one pen colour and one brush colour. The shadow is the same figure in
// black, moved.
#include "BubbleGeometry.h"

#include <QColor>
#include <QRect>
#include <QRgb>

#include <cstddef>
#include <cstdint>
#include <optional>

class QPainter;

// The body's shape: an ellipse, a rectangle with rounded corners, one with
// square corners, a cloud of arcs round the ellipse, or a burst of spikes
// round it. A cloud's tails are trails of small ellipses; a rectangle with
// square corners has none.
enum class TBodyShape : std::int32_t { Ellipse, RoundRect, Rect, Cloud, Burst };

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
    // What a bubble's own look adds; all 0 for a bubble without one.
    std::int32_t Bow = 0;                       // the bend of the tail above (Tip, Base1, Base2)
    std::int32_t Dashed = 0;                    // 1: the outline is dashed
    std::int32_t Lobes = 0;                     // the arcs of a cloud, the spikes of a burst
    std::int32_t TailCount = 0;                 // further tails, the first TailCount of Tails; the rest stay 0
    TTailGeometry Tails[kMaxFurtherTails] = {}; // moved by Offset too
    // How it is drawn; the defaults draw without anti-aliasing, opaque.
    std::int32_t Smooth = 0;    // 1: anti-aliased edges
    std::int32_t Opacity = 255; // of the whole figure as one layer, 0 .. 255
    std::int32_t Blur = 0;      // view pixels its coverage is blurred by (a soft shadow)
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
// The same for a bubble with a look of its own: its kind (a bubble of the
// page's kind follows RoundRect) and all its tails. A plain look gives the
// figure above.
TBubbleFigure BubbleFigureOf(const TBubbleGeometry& Geometry, const TLookGeometry& Look, bool RoundRect, QRgb Pen,
                             QRgb Brush, TViewPoint Offset = {});

// Whether the figure is drawn as every bubble was before looks: an ellipse
// or rounded rectangle with a solid outline and straight tails.
bool IsClassicFigure(const TBubbleFigure& Figure);

// Draws the figure. A figure that is smooth, blurred or not wholly opaque is
// drawn as one layer (DrawFigureSprite); any other as follows. A rounded body has corner ellipses of 20 x 20 view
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

// The same figure with its corners relative to the corner of Bounds (its
// bounds), Offset 0: it draws the same pixels moved by (-Left, -Top). The
// corners must lie within 32 bits of that corner (every figure whose bounds
// are smaller than 2^31 pixels either way).
TBubbleFigure FigureAtCorner(const TBubbleFigure& Figure, const TFigureBounds& Bounds);

// The rectangle of the painter's own coordinates that can show anything;
// none (no limit known) when the painter is transformed beyond moving.
std::optional<QRect> PaintableArea(const QPainter& Painter);
