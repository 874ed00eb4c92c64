#include "BubbleFigure.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// Corner ellipse of a rounded body: 20 x 20 view pixels at every zoom.
constexpr qreal kCornerRadius = 10.0;

// The box spanned by two corners, whichever way round, shifted.
QRectF spannedBox(const TViewBox& box, int ox, int oy)
{
    const qreal left = std::min(box.Left, box.Right);
    const qreal top = std::min(box.Top, box.Bottom);
    return QRectF(left + ox, top + oy, std::abs(qreal(box.Right) - box.Left), std::abs(qreal(box.Bottom) - box.Top));
}

void drawShape(QPainter& painter, bool roundRect, const QRectF& box, qreal cornerRadius = kCornerRadius)
{
    if (roundRect)
        painter.drawRoundedRect(box, cornerRadius, cornerRadius, Qt::AbsoluteSize);
    else
        painter.drawEllipse(box);
}

} // namespace

// In one colour (the shadow) the body is the shape grown by half the pen
// width and filled: the same pixels as stroking and filling it, at a
// fraction of the cost of stroking a curve with a wide pen; and the covering
// shape would change nothing.
void DrawBubbleFigure(QPainter& Painter, const TBubbleGeometry& g, bool RoundRect, const QColor& Pen,
                      const QColor& Brush, int ox, int oy)
{
    const bool oneColour = Pen == Brush;
    if (oneColour) {
        const qreal halfPen = std::max<qreal>(g.PenWidth, 1) / 2.0;
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Pen);
        drawShape(Painter, RoundRect, spannedBox(g.Box, ox, oy).adjusted(-halfPen, -halfPen, halfPen, halfPen),
                  kCornerRadius + halfPen);
    } else {
        Painter.setPen(QPen(Pen, g.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        Painter.setBrush(Brush);
        drawShape(Painter, RoundRect, spannedBox(g.Box, ox, oy));
    }

    // The tail is one closed path, stroked and filled in one operation.
    Painter.setPen(QPen(Pen, g.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.setBrush(Brush);
    const QPointF tail[] = {QPointF(g.Base1.X + ox, g.Base1.Y + oy), QPointF(g.Tip.X + ox, g.Tip.Y + oy),
                            QPointF(g.Base2.X + ox, g.Base2.Y + oy)};
    Painter.drawPolygon(tail, 3);

    // The covering shape hides the part of the tail inside the body, so that
    // body and tail show one outline. Its area reaches half a pixel less far
    // than the inset box, so a hairline outline stays visible on every side.
    const QRectF cover = spannedBox(g.Inset, ox, oy);
    if (!oneColour && cover.width() >= 1 && cover.height() >= 1) {
        Painter.setPen(Qt::NoPen);
        drawShape(Painter, RoundRect, cover.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

TFigureBounds BubbleFigureBounds(const TBubbleGeometry& g, int ox, int oy)
{
    // Every shape lies within the body's box and the tail's corners; a wide
    // pen reaches half its width beyond them, its round caps and joins no
    // farther. Two pixels more cover the rasterizer's rounding.
    const std::int64_t reach = std::max<std::int64_t>(g.PenWidth, 1) / 2 + 3;
    std::int64_t left = g.Box.Left, right = g.Box.Left, top = g.Box.Top, bottom = g.Box.Top;
    for (const TViewPoint p : {TViewPoint{g.Box.Right, g.Box.Bottom}, g.Tip, g.Base1, g.Base2}) {
        left = std::min<std::int64_t>(left, p.X);
        right = std::max<std::int64_t>(right, p.X);
        top = std::min<std::int64_t>(top, p.Y);
        bottom = std::max<std::int64_t>(bottom, p.Y);
    }
    return {left + ox - reach, top + oy - reach, right + ox + reach + 1, bottom + oy + reach + 1};
}
