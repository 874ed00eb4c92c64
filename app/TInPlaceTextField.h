#pragma once
// The field of the in-place editor: a text field that takes the keys, the
// input method and the clipboard as any text field does, but shows its text
// laid out as the bubble draws it (TTextEditLayout): the lines, the caret,
// the selection, a click, Up and Down, Home and End all follow the bubble's
// lines. Its geometry is the bubble's text room (in the parent's
// coordinates), and below it the lines of text that does not fit. Text being
// composed by the input method is shown underlined where it will be inserted
// (laid out with the rest), though it is not yet part of the text.
#include "TextEditLayout.h"

#include <QBasicTimer>
#include <QColor>
#include <QTextEdit>

class TInPlaceTextField : public QTextEdit {
    Q_OBJECT

public:
    explicit TInPlaceTextField(QWidget* Parent);

    // Placement: the bubble's, in the parent's device pixels (Ratio of them
    // to its logical pixel: the view's composed at the device zoom); Font:
    // the font the view draws its text in there; Fill: the balloon's colour,
    // behind what the bubble does not show. Sets the text (as the field holds
    // it: lines ending in "\n") and places the field over the room: the
    // logical pixels that cover it.
    void Show(const TTextPlacement& Placement, const QString& Text, const QFont& Font, const QColor& Colour,
              const QColor& Fill, qreal Ratio = 1);

    // The text as laid out, in the field's coordinates (with the text being
    // composed), and the caret's position in it (-1: hidden).
    const TTextEditLayout& Layout() const { return FLayout; }
    int CaretPosition() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    // Lays the text out again and fits the field's height to its lines.
    void TextChanged();
    void CaretMoved();
    // Moves the caret (Keep: the selection's other end stays).
    void MoveTo(int Position, bool Keep);
    // The caret a line up (Lines < 0) or down, at the column it came from.
    void MoveLines(int Lines, bool Keep);
    void RestartBlink();
    // A position of the text in the text laid out (with the text being
    // composed), and back (a position inside the composed text: its start).
    int Shown(int Position) const;
    int Kept(int Shown) const;

    TTextEditLayout FLayout;
    QRect FRoom;              // the bubble's text room, in the parent's (logical) coordinates
    QColor FColour;
    QColor FFill;
    qreal FColumn = -1;       // the x Up and Down keep to, -1 for the caret's own
    bool FMovingLines = false;
    bool FSelecting = false;  // the left button went down in the field
    bool FCaretShown = true;
    QString FComposed;      // the input method's text being composed
    int FComposedAt = 0;    // where it goes in
    int FComposedCaret = 0; // the caret in it, -1 hidden
    QBasicTimer FBlink;
};
