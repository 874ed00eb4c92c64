/*
 * Paints a centred square in the brush colour with a black outline. Every mouse press is reported
 * as a signal carrying the press position within the widget.
 */
#include "TShape.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TShape::TShape(QWidget* parent) : QWidget(parent)
{
}

void TShape::SetBrushColor(const QColor& colour)
{
    // Setting the same colour skips the repaint.
    if (colour == FBrushColor)
        return;
    FBrushColor = colour;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    // The largest square that fits, centred; the outline lies inside it.
    const int side = std::min(width(), height());
    if (side <= 0)
        return;
    // A 50×30 widget gives side 30 and a square at (10, 0).
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainter painter(this);
    painter.fillRect(square, FBrushColor);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the pen's right and bottom lines inside the fill.
    painter.drawRect(square.adjusted(0, 0, -1, -1));
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so the press does not propagate to the parent.
    event->accept();
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}
