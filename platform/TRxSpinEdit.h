#pragma once
// An integer spin edit: a right-aligned text field with up and down buttons.
// Its value is whatever integer the text spells; the range applies to steps
// and, on leaving the field, to a value outside it, but never while typing.
#include <QAbstractSpinBox>
#include <QString>

#include <cstdint>

class TRxSpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit TRxSpinEdit(QWidget* parent = nullptr);

    // The integer that the text spells; text that is no 32-bit integer
    // (empty, a lone sign, out of range) reads as MinValue.
    std::int32_t Value() const;
    // Puts the value into the text as a decimal number, without any limit.
    void SetValue(std::int64_t value);

    // The text exactly as the user sees it.
    QString Text() const;
    void SetText(const QString& text);

    // The range applies only where the two bounds differ; equal bounds mean
    // that any integer is accepted.
    std::int32_t MinValue() const { return FMinValue; }
    std::int32_t MaxValue() const { return FMaxValue; }
    std::int32_t Increment() const { return FIncrement; }
    void SetMinValue(std::int32_t value) { FMinValue = value; }
    void SetMaxValue(std::int32_t value) { FMaxValue = value; }
    void SetIncrement(std::int32_t value) { FIncrement = value; }

    // Reads a whole text as a 32-bit integer: an optional sign and at least
    // one digit, nothing else. False when the text is no such integer.
    static bool ParseInteger(const QString& text, std::int32_t& value);

    // QAbstractSpinBox: the buttons, the arrow keys and the wheel step by
    // Increment.
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    // Every change of the text: typing, deleting, a step that changes the
    // value, the correction on leaving the field.
    void Change();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool HasRange() const { return FMinValue != FMaxValue; }

    std::int32_t FMinValue = 0;
    std::int32_t FMaxValue = 0;
    std::int32_t FIncrement = 1;
};
