#pragma once
// The view: a plain widget that hands its paint event and the mouse events
// (in its own pixels, any button) to the form's handlers.
#include <QWidget>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // The painter of the paint event in progress; null outside of it.
    QPainter* Canvas() const { return FCanvas; }

signals:
    void Paint();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPainter* FCanvas = nullptr;
};
