#pragma once
// The view: a plain widget that hands its paint event, the mouse events (in
// its own pixels, any button) and, while it has the focus, the keys to the
// form's handlers. It paints every pixel it is asked for, so Qt neither
// clears it first nor repaints what a scroll only moves. The wheel with Ctrl
// held is reported in whole steps; without Ctrl it scrolls the view as usual.
#include <QWidget>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // The painter of the paint event in progress; null outside of it.
    QPainter* Canvas() const { return FCanvas; }
    // The rectangle that the paint event in progress asks for.
    QRect PaintRect() const { return FPaintRect; }

signals:
    void Paint();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // After the press that a double-click delivers.
    void DoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // A key the view has; a handler that takes it sets handled.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    // Whole steps of the wheel turned with Ctrl held (positive: away from
    // the user), at the pointer's position.
    void MouseWheel(Qt::KeyboardModifiers modifiers, int steps, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPainter* FCanvas = nullptr;
    QRect FPaintRect;
    int FWheelTurned = 0; // eighths of a degree not yet given as a step
};
