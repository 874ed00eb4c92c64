#pragma once
// Editing a bubble's text in place: a frameless text field with a
// transparent background laid over the balloon, in the bubble's font, colour
// and alignment. Enter begins a new line; Ctrl+Enter or a press of the mouse
// anywhere outside the field confirms; Escape cancels. While it is open the
// field takes every key pressed in it, the window's own keys (Escape,
// Ctrl+Z...) included.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>

class QTextEdit;
class QWidget;

class TInPlaceTextEditor : public QObject {
    Q_OBJECT

public:
    // The field is made as a child of View (hidden until opened).
    explicit TInPlaceTextEditor(QWidget* View);
    ~TInPlaceTextEditor() override;

    // Shows the field over Rect (in View's coordinates) holding Utf8Text (as
    // a bubble keeps it: UTF-8, lines ending in CR LF; null for none), and
    // gives it the focus. An open field is cancelled first.
    void Open(const QRect& Rect, const char* Utf8Text, const QFont& Font, const QColor& Colour,
              Qt::Alignment Alignment);
    bool IsOpen() const { return FOpen; }
    // Ends the editing as Ctrl+Enter or Escape does.
    void Confirm();
    void Cancel();

    QTextEdit* Field() const { return FField; }

    // The field's text as a bubble keeps it: UTF-8, lines joined by CR LF,
    // without zero characters.
    static QByteArray BubbleTextOf(const QString& Text);

signals:
    // Text: the field's text as BubbleTextOf gives it.
    void Confirmed(const QByteArray& Text);
    void Cancelled();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Whether the object is the field or one of its parts.
    bool InField(const QObject* Object) const;
    void Close();

    QTextEdit* FField = nullptr;
    bool FOpen = false;
};
