#pragma once
// Editing a bubble's text in place: a frameless text field with a
// transparent background laid over the balloon, its text laid out as the
// bubble draws it (TInPlaceTextField). Enter begins a new line; Ctrl+Enter
// or a press of the mouse anywhere outside the field confirms; Escape
// cancels. While it is open the field takes every key pressed in it, the
// window's own keys (Escape, Ctrl+Z...) included.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QObject>

class QWidget;
class TInPlaceTextField;
struct TTextPlacement;

class TInPlaceTextEditor : public QObject {
    Q_OBJECT

public:
    // The field is made as a child of View (hidden until opened).
    explicit TInPlaceTextEditor(QWidget* View);
    ~TInPlaceTextEditor() override;

    // Shows the field over the text's room of the placement (in View's
    // device pixels, Ratio of them to its logical pixel) holding Utf8Text
    // (as a bubble keeps it: UTF-8, lines ending in CR LF; null for none)
    // laid out as placed in the font (as the view draws it at those device
    // pixels) and colour (Fill: the balloon's), and gives it the focus. An
    // open field is cancelled first.
    void Open(const TTextPlacement& Placement, const char* Utf8Text, const QFont& Font, const QColor& Colour,
              const QColor& Fill, qreal Ratio = 1);
    bool IsOpen() const { return FOpen; }
    // Ends the editing as Ctrl+Enter or Escape does.
    void Confirm();
    void Cancel();

    TInPlaceTextField* Field() const { return FField; }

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

    TInPlaceTextField* FField = nullptr;
    bool FOpen = false;
};
