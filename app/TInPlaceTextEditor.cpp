/*
 * Runs one in-place edit at a time: Open fills and shows the child text field and installs this
 * object as an application-wide event filter, and Confirm or Cancel close it and then emit the
 * result. While it is open, the filter claims shortcut overrides for the field so the window's
 * shortcuts stay idle, turns Escape and Ctrl+Enter into Cancel and Confirm, and confirms on a
 * mouse press outside the field. FOpen guards each of these paths, so a second Confirm or Cancel
 * emits nothing.
 */
#include "TInPlaceTextEditor.h"

#include "TInPlaceTextField.h"

#include <QApplication>
#include <QKeyEvent>

TInPlaceTextEditor::TInPlaceTextEditor(QWidget* View) : QObject(View)
{
    FField = new TInPlaceTextField(View);
    FField->hide();
}

TInPlaceTextEditor::~TInPlaceTextEditor()
{
    // An editor destroyed while open would otherwise leave its filter installed with the
    // application.
    qApp->removeEventFilter(this);
}

void TInPlaceTextEditor::Open(const TTextPlacement& Placement, const char* Utf8Text, const QFont& Font,
                              const QColor& Colour, const QColor& Fill, qreal Ratio)
{
    // The edit under way ends with Cancelled before the new one starts.
    if (FOpen)
        Cancel();
    QString text = Utf8Text == nullptr ? QString() : QString::fromUtf8(Utf8Text);
    // The bubble keeps lines ending in CR LF; the field works with LF alone.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    FField->Show(Placement, text, Font, Colour, Fill, Ratio);
    FField->selectAll();
    // The application's filter that comes first sees the keys and presses
    // before the window's own filter does.
    qApp->installEventFilter(this);
    FOpen = true;
    FField->show();
    FField->raise();
    FField->setFocus(Qt::OtherFocusReason);
}

QByteArray TInPlaceTextEditor::BubbleTextOf(const QString& Text)
{
    return TTextEditLayout::StoredText(Text);
}

void TInPlaceTextEditor::Confirm()
{
    if (!FOpen)
        return;
    // The text is read before Close hides the field, and the signal comes last, so a handler finds
    // the editor closed and may Open it again.
    const QByteArray text = BubbleTextOf(FField->toPlainText());
    Close();
    emit Confirmed(text);
}

void TInPlaceTextEditor::Cancel()
{
    if (!FOpen)
        return;
    Close();
    emit Cancelled();
}

void TInPlaceTextEditor::Close()
{
    FOpen = false;
    qApp->removeEventFilter(this);
    // Whether the field had the focus is taken before hiding it; only then does the focus go back
    // to the view, not to wherever hiding would put it.
    const bool hadFocus = FField->hasFocus();
    FField->hide();
    if (hadFocus && FField->parentWidget() != nullptr)
        FField->parentWidget()->setFocus(Qt::OtherFocusReason);
}

bool TInPlaceTextEditor::InField(const QObject* Object) const
{
    // Walks up the parents, so the field's viewport and other children count as the field.
    for (const QObject* o = Object; o != nullptr; o = o->parent())
        if (o == FField)
            return true;
    return false;
}

bool TInPlaceTextEditor::eventFilter(QObject* Watched, QEvent* Event)
{
    if (!FOpen)
        return false;
    switch (Event->type()) {
    case QEvent::ShortcutOverride:
        if (!InField(Watched))
            return false;
        // Every key pressed in the field is the field's.
        Event->accept();
        return true;
    case QEvent::KeyPress: {
        if (!InField(Watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Escape) {
            Cancel();
            return true;
        }
        // Enter without Ctrl is left unhandled, so the field inserts a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ControlModifier)) {
            Confirm();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press outside confirms, and goes on to where it was made.
        if (Watched->isWidgetType() && !InField(Watched))
            Confirm();
        return false;
    default:
        return false;
    }
}
