#pragma once
// A colour square: a square filled with its brush colour inside a black
// one-pixel outline. A press of any mouse button is reported.
#include <QColor>
#include <QString>
#include <QWidget>

class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent = nullptr);

    QColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(const QColor& colour);

    // A hint text that is kept but never shown as a tooltip.
    QString Hint;

signals:
    // Any button, any modifiers; X and Y relative to the square.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor FBrushColor = Qt::white;
};
