#pragma once
// The view: a plain widget that hands its paint event, the mouse events (in
// its own pixels, any button) and, while it has the focus, the keys to the
// form's handlers.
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
    // After the press that a double-click delivers.
    void DoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // A key the view has; a handler that takes it sets handled.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool* handled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPainter* FCanvas = nullptr;
};
