/*
 * A frameless, transparent text field that edits a bubble's text while drawing it through its own
 * layout (FLayout), placed as the bubble lays out its text, instead of QTextEdit's layout. The
 * document holds the committed text; an input method's composition (FComposed) is shown in the
 * layout at FComposedAt but kept out of the document, and Shown and Kept translate positions
 * between the two. Caret movement by lines, line ends and mouse positions goes through the layout
 * and is mapped back with Kept before the QTextCursor is set. The field draws its caret itself,
 * blinking by its own timer, and grows downward as its lines reach past the room.
 */
#include "TInPlaceTextField.h"

#include "DeviceView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

TInPlaceTextField::TInPlaceTextField(QWidget* Parent) : QTextEdit(Parent)
{
    setObjectName(QStringLiteral("InPlaceTextEdit"));
    setAcceptRichText(false);
    setAcceptDrops(false); // a dropped file goes to the window
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    connect(this, &QTextEdit::textChanged, this, &TInPlaceTextField::TextChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TInPlaceTextField::CaretMoved);
    // paintEvent draws the selection itself, so a new selection needs a repaint.
    connect(this, &QTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
}

void TInPlaceTextField::Show(const TTextPlacement& Placement, const QString& Text, const QFont& Font,
                             const QColor& Colour, const QColor& Fill, qreal Ratio)
{
    // The room is kept in logical pixels; it gives the field's geometry.
    FRoom = LogicalRect(Placement.Room(), Ratio);
    FColour = Colour;
    FFill = Fill;
    // A composition left from an earlier edit is dropped.
    FComposed.clear();
    FComposedAt = 0;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, Colour);
    setPalette(palette);
    setFont(Font);
    document()->setDefaultFont(Font);
    // Laid out as the view draws it in the room, at its device pixels: from
    // the field's corner (the room's at ratio 1).
    const QPoint corner = (QPointF(FRoom.topLeft()) * Ratio).toPoint();
    TTextPlacement inField = Placement;
    inField.Body.translate(-corner);
    inField.TextBox.translate(-corner);
    FLayout.SetPlacement(inField, Font, Ratio);
    setPlainText(Text);
    TextChanged();
}

int TInPlaceTextField::Shown(int Position) const
{
    // With FComposedAt 3 and a composition of 2 characters, document position 5 is shown at 7,
    // while 3 stays 3, in front of the composition.
    return Position <= FComposedAt ? Position : Position + static_cast<int>(FComposed.size());
}

int TInPlaceTextField::Kept(int Shown) const
{
    if (Shown <= FComposedAt)
        return Shown;
    // Layout positions inside the composition fall back to its start: with FComposedAt 3 and 2
    // characters composed, 4 gives max(3, 2) = 3 and 7 gives 5.
    return std::max(FComposedAt, Shown - static_cast<int>(FComposed.size()));
}

void TInPlaceTextField::TextChanged()
{
    QString text = toPlainText();
    // The insertion point is clamped, in case the document has become shorter than FComposedAt.
    if (!FComposed.isEmpty())
        text.insert(std::min(FComposedAt, static_cast<int>(text.size())), FComposed);
    FLayout.SetText(text);
    // Any change of the text forgets the column kept for moves up and down.
    FColumn = -1;
    // As high as the room, or as its lines reach below it.
    int height = std::max(FRoom.height(), static_cast<int>(std::ceil(FLayout.Extent().bottom())));
    if (parentWidget() != nullptr)
        height = std::max(FRoom.height(), std::min(height, parentWidget()->height() - FRoom.top()));
    setGeometry(FRoom.x(), FRoom.y(), FRoom.width(), height);
    RestartBlink();
    updateMicroFocus();
}

void TInPlaceTextField::CaretMoved()
{
    // Only moves made by MoveLines keep the column; clicks, typing and other keys reset it.
    if (!FMovingLines)
        FColumn = -1;
    RestartBlink();
    updateMicroFocus();
}

void TInPlaceTextField::MoveTo(int Position, bool Keep)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(Position, Keep ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    RestartBlink();
}

void TInPlaceTextField::MoveLines(int Lines, bool Keep)
{
    const int position = Shown(textCursor().position());
    const int line = FLayout.LineOf(position);
    if (line < 0)
        return;
    // The first vertical move takes the caret's x, and later ones reuse it, so going down over a
    // short line comes back to the same column on a longer one.
    if (FColumn < 0)
        FColumn = FLayout.CaretRect(position).x();
    // Clamped to the first and last line: Up on the first line moves to the kept column on that
    // same line.
    const int target = std::clamp(line + Lines, 0, FLayout.LineCount() - 1);
    FMovingLines = true;
    MoveTo(Kept(FLayout.PositionOnLine(target, FColumn)), Keep);
    FMovingLines = false;
}

void TInPlaceTextField::RestartBlink()
{
    FCaretShown = true;
    const int flash = QApplication::cursorFlashTime();
    // Each phase lasts half the flash time; a flash time under 2, or a field without focus, gets
    // no timer, and the caret stays drawn.
    if (flash >= 2 && hasFocus())
        FBlink.start(flash / 2, this);
    else
        FBlink.stop();
    viewport()->update();
}

void TInPlaceTextField::keyPressEvent(QKeyEvent* Event)
{
    const int position = Shown(textCursor().position());
    // A page is all of the layout's lines, at least one, so Page Up and Page Down reach the first
    // or last line.
    const int page = std::max(1, FLayout.LineCount());
    // Moves by line and to line ends follow the lines as the layout wraps them, not QTextEdit's
    // own lines; other keys go to QTextEdit.
    if (Event->matches(QKeySequence::MoveToPreviousLine))
        MoveLines(-1, false);
    else if (Event->matches(QKeySequence::SelectPreviousLine))
        MoveLines(-1, true);
    else if (Event->matches(QKeySequence::MoveToNextLine))
        MoveLines(1, false);
    else if (Event->matches(QKeySequence::SelectNextLine))
        MoveLines(1, true);
    else if (Event->matches(QKeySequence::MoveToPreviousPage))
        MoveLines(-page, false);
    else if (Event->matches(QKeySequence::SelectPreviousPage))
        MoveLines(-page, true);
    else if (Event->matches(QKeySequence::MoveToNextPage))
        MoveLines(page, false);
    else if (Event->matches(QKeySequence::SelectNextPage))
        MoveLines(page, true);
    else if (Event->matches(QKeySequence::MoveToStartOfLine))
        MoveTo(Kept(FLayout.LineStart(position)), false);
    else if (Event->matches(QKeySequence::SelectStartOfLine))
        MoveTo(Kept(FLayout.LineStart(position)), true);
    else if (Event->matches(QKeySequence::MoveToEndOfLine))
        MoveTo(Kept(FLayout.LineEnd(position)), false);
    else if (Event->matches(QKeySequence::SelectEndOfLine))
        MoveTo(Kept(FLayout.LineEnd(position)), true);
    else
        return QTextEdit::keyPressEvent(Event);
    Event->accept();
}

void TInPlaceTextField::mousePressEvent(QMouseEvent* Event)
{
    // Every press in the field is the field's, not the view's below it.
    Event->accept();
    if (Event->button() != Qt::LeftButton)
        return;
    FSelecting = true;
    // The press position is found in the layout and mapped back to the document; Shift extends the
    // selection from the anchor.
    MoveTo(Kept(FLayout.PositionAt(Event->position())), Event->modifiers() & Qt::ShiftModifier);
}

void TInPlaceTextField::mouseMoveEvent(QMouseEvent* Event)
{
    Event->accept();
    if (FSelecting && (Event->buttons() & Qt::LeftButton))
        MoveTo(Kept(FLayout.PositionAt(Event->position())), true);
}

void TInPlaceTextField::mouseReleaseEvent(QMouseEvent* Event)
{
    Event->accept();
    if (Event->button() != Qt::LeftButton || !FSelecting)
        return;
    FSelecting = false;
    QClipboard* clipboard = QApplication::clipboard();
    if (textCursor().hasSelection() && clipboard->supportsSelection())
        clipboard->setText(textCursor().selection().toPlainText(), QClipboard::Selection);
}

void TInPlaceTextField::mouseDoubleClickEvent(QMouseEvent* Event)
{
    Event->accept();
    if (Event->button() != Qt::LeftButton)
        return;
    QTextCursor cursor = textCursor();
    // The word is chosen at the layout's position for the click, mapped back to the document.
    cursor.setPosition(Kept(FLayout.PositionAt(Event->position())));
    cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
}

void TInPlaceTextField::focusInEvent(QFocusEvent* Event)
{
    QTextEdit::focusInEvent(Event);
    RestartBlink();
}

void TInPlaceTextField::focusOutEvent(QFocusEvent* Event)
{
    QTextEdit::focusOutEvent(Event);
    FBlink.stop();
    viewport()->update();
}

void TInPlaceTextField::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != FBlink.timerId())
        return QTextEdit::timerEvent(Event);
    // Every timer tick flips the caret, which paintEvent draws only while FCaretShown is set.
    FCaretShown = !FCaretShown;
    viewport()->update();
}

void TInPlaceTextField::inputMethodEvent(QInputMethodEvent* Event)
{
    QTextEdit::inputMethodEvent(Event);
    // After QTextEdit has put any committed text into the document, the remaining preedit is kept
    // apart, starting at the caret.
    FComposed = Event->preeditString();
    FComposedAt = textCursor().position();
    FComposedCaret = static_cast<int>(FComposed.size());
    for (const QInputMethodEvent::Attribute& a : Event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            FComposedCaret = a.length == 0 ? -1 : std::clamp(a.start, 0, static_cast<int>(FComposed.size()));
    TextChanged();
}

int TInPlaceTextField::CaretPosition() const
{
    if (FComposed.isEmpty())
        return textCursor().position();
    // In layout positions: with FComposedAt 3 and the caret 1 into the composition, 4; -1 while
    // the input method hides the caret.
    return FComposedCaret < 0 ? -1 : FComposedAt + FComposedCaret;
}

void TInPlaceTextField::scrollContentsBy(int, int)
{
    // The lines stay where the bubble draws them whatever the field's own
    // layout would scroll to.
    viewport()->update();
}

void TInPlaceTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QTextCursor cursor = textCursor();
    // Text, balloon fill and selection are drawn by the layout; anchor and position are mapped
    // into its positions.
    FLayout.Draw(painter, FColour, FFill, Shown(cursor.anchor()), Shown(cursor.position()),
                 palette().color(QPalette::Highlight), palette().color(QPalette::HighlightedText));
    painter.setPen(FColour);
    if (!FComposed.isEmpty())
        FLayout.DrawUnderline(painter, FComposedAt, FComposedAt + static_cast<int>(FComposed.size()));
    if (hasFocus() && FCaretShown && CaretPosition() >= 0)
        FLayout.DrawCaret(painter, CaretPosition());
}

QVariant TInPlaceTextField::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    switch (Query) {
    case Qt::ImCursorRectangle:
        // A hidden caret (-1) still gives the input method a rectangle, the one at position 0.
        return FLayout.CaretRect(std::max(0, CaretPosition())).toAlignedRect();
    case Qt::ImAnchorRectangle:
        return FLayout.CaretRect(Shown(textCursor().anchor())).toAlignedRect();
    default:
        return QTextEdit::inputMethodQuery(Query);
    }
}
