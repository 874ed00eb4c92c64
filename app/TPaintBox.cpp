#include "TPaintBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// Event positions are fractional in Qt; the handlers work in whole pixels,
// rounded down so that negative positions left of the view stay negative.
int pixel(qreal coordinate)
{
    return static_cast<int>(std::floor(coordinate));
}
} // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    // Moves arrive also while no button is held: the tip of a new bubble
    // follows the pointer.
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FCanvas = &painter;
    emit Paint();
    FCanvas = nullptr;
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit MouseDown(event->button(), event->modifiers(), pixel(event->position().x()),
                   pixel(event->position().y()));
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit MouseMove(event->modifiers(), pixel(event->position().x()), pixel(event->position().y()));
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    emit MouseUp(event->button(), event->modifiers(), pixel(event->position().x()),
                 pixel(event->position().y()));
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click is a press like any other.
    mousePressEvent(event);
    emit DoubleClick(event->button(), event->modifiers(), pixel(event->position().x()),
                     pixel(event->position().y()));
}

void TPaintBox::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    emit KeyDown(event->key(), event->modifiers(), &handled);
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
