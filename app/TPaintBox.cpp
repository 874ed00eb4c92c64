#include "TPaintBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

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
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    FCanvas = &painter;
    FPaintRect = event->rect();
    emit Paint();
    FCanvas = nullptr;
    FPaintRect = QRect();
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

void TPaintBox::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        FWheelTurned = 0;
        event->ignore(); // the scroll box scrolls
        return;
    }
    event->accept();
    // One step is 15 degrees; finer wheels and touchpads add up to it.
    constexpr int Step = 120;
    const QPoint turned = event->angleDelta();
    FWheelTurned += turned.y() != 0 ? turned.y() : turned.x();
    const int steps = FWheelTurned / Step;
    if (steps == 0)
        return;
    FWheelTurned -= steps * Step;
    emit MouseWheel(event->modifiers(), steps, pixel(event->position().x()), pixel(event->position().y()));
}
