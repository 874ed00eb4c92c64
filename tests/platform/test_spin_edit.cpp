// The integer spin edit on its own: reading the text, stepping, leaving.
#include "TRxSpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cstdint>

// Qt Test runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the slot of the same name, which reads each row's columns with QFETCH.
class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    void parseInteger_data();
    void parseInteger();
    void stepping_data();
    void stepping();
    void leavingWithEqualBounds();
    void readOnlyDoesNotStep();
};

void TestSpinEdit::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<int>("value");
    // A sign alone is refused like the empty text, so a field the user is still typing into does
    // not count as a number.
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("lone plus") << "+" << false << 0;
    QTest::newRow("lone minus") << "-" << false << 0;
    QTest::newRow("zero") << "0" << true << 0;
    // A minus sign before zero is accepted and gives 0.
    QTest::newRow("minus zero") << "-0" << true << 0;
    QTest::newRow("plus sign") << "+12" << true << 12;
    QTest::newRow("leading zeros") << "007" << true << 7;
    // These four rows test the ends of std::int32_t: each bound is accepted, and one past either
    // end is refused, not wrapped round.
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("one beyond largest") << "2147483648" << false << 0;
    QTest::newRow("smallest") << "-2147483648" << true << INT32_MIN;
    QTest::newRow("one below smallest") << "-2147483649" << false << 0;
    QTest::newRow("very long") << "99999999999999999999999" << false << 0;
    QTest::newRow("sign after digits") << "1-" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    // White space is not trimmed, so a leading space makes the text refused.
    QTest::newRow("space") << " 1" << false << 0;
    QTest::newRow("letters") << "1a" << false << 0;
}

void TestSpinEdit::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, integer);
    QFETCH(int, value);
    // The output starts at a value no row expects, so a refused text can be shown to leave it
    // unchanged.
    std::int32_t parsed = -12345;
    QCOMPARE(TRxSpinEdit::ParseInteger(text, parsed), integer);
    if (integer)
        QCOMPARE(parsed, value);
    else
        QCOMPARE(parsed, -12345); // left alone
}

// Each row adds wheelNotches times the increment to the start value and limits the result to
// [minValue, maxValue]. For example, 30 - 3 * 10 = 0 falls below 10 and becomes 10.
void TestSpinEdit::stepping_data()
{
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("increment");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("wheelNotches");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("two notches up") << 10 << 1000 << 10 << "100" << 2 << "120" << 120;
    QTest::newRow("three notches down, limited") << 10 << 1000 << 10 << "30" << -3 << "10" << 10;
    // Equal bounds other than 0 impose no limit, so 5 + 3 * 1 gives 8.
    QTest::newRow("equal bounds other than 0: no limit") << 5 << 5 << 1 << "5" << 3 << "8" << 8;
    // With no range, the text may step past the 32-bit limit, but Value() is expected to give 0
    // for it.
    QTest::newRow("no range, past 32 bits") << 0 << 0 << 1 << "2147483647" << 1 << "2147483648" << 0;
    // Text that is not an integer steps from the minimum: 10 + 10 = 20.
    QTest::newRow("no integer steps from the minimum") << 10 << 1000 << 10 << "abc" << 1 << "20" << 20;
    // A start of 500 minus 1 gives 499, which the upper bound cuts to 100.
    QTest::newRow("out-of-range text brought into range") << 1 << 100 << 1 << "500" << -1 << "100" << 100;
}

void TestSpinEdit::stepping()
{
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(int, increment);
    QFETCH(QString, start);
    QFETCH(int, wheelNotches);
    QFETCH(QString, text);
    QFETCH(int, value);

    TRxSpinEdit edit;
    edit.SetMinValue(minValue);
    edit.SetMaxValue(maxValue);
    edit.SetIncrement(increment);
    edit.SetText(start);
    // The size keeps the wheel's point (20, 10) inside the widget.
    edit.resize(73, 21);
    // The spy is made after the setup, so only Change signals sent during the wheel event are
    // counted.
    QSignalSpy changes(&edit, &TRxSpinEdit::Change);

    const QPointF at(20, 10);
    // Qt counts 120 units of angle delta per wheel notch, and positive values scroll up. No pixel
    // delta is given, so only the notches count.
    QWheelEvent wheel(at, edit.mapToGlobal(at), QPoint(), QPoint(0, 120 * wheelNotches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&edit, &wheel);

    QCOMPARE(edit.Text(), text);
    QCOMPARE(edit.Value(), value);
    // One Change is expected per wheel event, even when the event carries two or three notches.
    QCOMPARE(changes.count(), 1);
}

// When both bounds are 7, leaving the field leaves out-of-range text as it is and sends no Change.
void TestSpinEdit::leavingWithEqualBounds()
{
    QWidget window;
    auto* edit = new TRxSpinEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    edit->SetMinValue(7);
    edit->SetMaxValue(7);
    // Tab moves focus only inside an active window. QTRY_VERIFY retries because focus arrives
    // through the event loop.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->SetText(QStringLiteral("-300"));
    QSignalSpy changes(edit, &TRxSpinEdit::Change);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(other->hasFocus());
    QCOMPARE(edit->Text(), QStringLiteral("-300"));
    QCOMPARE(changes.count(), 0);
}

// In read-only mode, neither the Up key nor a direct stepBy call changes the text or sends Change.
void TestSpinEdit::readOnlyDoesNotStep()
{
    TRxSpinEdit edit;
    edit.SetText(QStringLiteral("3"));
    edit.setReadOnly(true);
    QSignalSpy changes(&edit, &TRxSpinEdit::Change);
    QTest::keyClick(&edit, Qt::Key_Up);
    edit.stepBy(1);
    QCOMPARE(edit.Text(), QStringLiteral("3"));
    QCOMPARE(changes.count(), 0);
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
