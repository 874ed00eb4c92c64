/*
 * Holds the value only as the line edit's text. Value parses that text on each call, SetValue and
 * stepBy write it back, and every text change is re-emitted as Change. Keys are filtered one by
 * one instead of the text being validated, so partial input such as "-" can stand. The range is
 * applied only in stepBy and focusOutEvent, and only while the bounds differ.
 */
#include "TRxSpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

TRxSpinEdit::TRxSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setWrapping(false);
    setAccelerated(false);
    // Starts with text that spells an integer; set before the connection, so it emits no Change.
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TRxSpinEdit::Change);
}

bool TRxSpinEdit::ParseInteger(const QString& text, std::int32_t& value)
{
    qsizetype pos = 0;
    bool negative = false;
    // Only one leading sign is taken; a second, as in "--5", fails the digit check.
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    // Empty text and a lone sign end here.
    if (pos == text.size())
        return false;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // The limit is one above int32 max so that "-2147483648" parses. Checking after every
        // digit also keeps the 64-bit sum from overflowing on long digit strings; "2147483648"
        // passes here and is rejected below.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result < std::numeric_limits<std::int32_t>::min()
        || result > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

std::int32_t TRxSpinEdit::Value() const
{
    std::int32_t value = 0;
    if (ParseInteger(Text(), value))
        return value;
    // Text that does not parse reads as MinValue, not as 0.
    return FMinValue;
}

void TRxSpinEdit::SetValue(std::int64_t value)
{
    // Takes 64 bits so that stepBy can write results beyond int32.
    SetText(QString::number(value));
}

QString TRxSpinEdit::Text() const
{
    return lineEdit()->text();
}

void TRxSpinEdit::SetText(const QString& text)
{
    // QLineEdit::setText announces only real changes, so an unchanged text
    // fires no Change.
    lineEdit()->setText(text);
}

void TRxSpinEdit::stepBy(int steps)
{
    if (isReadOnly())
        return;
    // Stepped from the value as read, in wide arithmetic: the result is
    // written as it comes, even beyond 32 bits (it then reads as MinValue).
    std::int64_t value = std::int64_t{Value()} + std::int64_t{steps} * FIncrement;
    // With Increment 10, text "5" and one step down, value is -5. Bounds 0 and 100, given in
    // either order, clamp it to 0.
    if (HasRange())
        value = std::clamp<std::int64_t>(value, std::min(FMinValue, FMaxValue),
                                         std::max(FMinValue, FMaxValue));
    SetValue(value);
}

QAbstractSpinBox::StepEnabled TRxSpinEdit::stepEnabled() const
{
    // Read-only greys both buttons; stepBy also refuses.
    if (isReadOnly())
        return StepNone;
    // A step at a bound is allowed; it just changes nothing.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TRxSpinEdit::validate(QString&, int&) const
{
    // Any text may stand while the user types; only the keys are filtered.
    return QValidator::Acceptable;
}

// Nothing to repair, since validate never reports Intermediate.
void TRxSpinEdit::fixup(QString&) const
{
}

void TRxSpinEdit::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys step here directly. The page keys are ignored, so they propagate to the
    // parent.
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        event->accept();
        return;
    case Qt::Key_Down:
        stepBy(-1);
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore();
        return;
    default:
        break;
    }

    // Keys held with a command modifier are shortcuts (select all, copy,
    // paste …), not typing.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    const QString text = event->text();
    // Only printable text is checked, so Backspace, Delete and Tab reach the base class. "a" beeps
    // and is dropped, but a sign is allowed anywhere, so "5-3" can be typed and then reads as
    // MinValue.
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        const bool allowed = std::all_of(text.begin(), text.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
        });
        if (!allowed) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TRxSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Clamps after the base handling; text that does not parse is left as typed.
    QAbstractSpinBox::focusOutEvent(event);
    std::int32_t value = 0;
    if (!HasRange() || !ParseInteger(Text(), value))
        return;
    const std::int32_t low = std::min(FMinValue, FMaxValue);
    const std::int32_t high = std::max(FMinValue, FMaxValue);
    // With bounds 1 and 10, "42" becomes "10" and emits Change.
    if (value < low)
        SetValue(low);
    else if (value > high)
        SetValue(high);
}
