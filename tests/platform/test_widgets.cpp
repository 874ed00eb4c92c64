// The colour square and the bitmap button.
#include "TBitBtnXP.h"
#include "TShape.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void shapeReportsEveryButton_data();
    void shapeReportsEveryButton();
    void shapePaintsItsColour();
    void bitBtnKinds();
};

void TestWidgets::shapeReportsEveryButton_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("keys");
    QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::NoModifier);
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier);
    QTest::newRow("middle with Shift") << int(Qt::MiddleButton) << int(Qt::ShiftModifier);
    QTest::newRow("left with Ctrl") << int(Qt::LeftButton) << int(Qt::ControlModifier);
}

void TestWidgets::shapeReportsEveryButton()
{
    QFETCH(int, button);
    QFETCH(int, keys);
    TShape shape;
    shape.resize(41, 41);
    QSignalSpy presses(&shape, &TShape::MouseDown);
    QTest::mousePress(&shape, static_cast<Qt::MouseButton>(button), static_cast<Qt::KeyboardModifiers>(keys),
                      QPoint(7, 30));
    QCOMPARE(presses.count(), 1);
    const QList<QVariant> args = presses.first();
    QCOMPARE(args[0].value<Qt::MouseButton>(), static_cast<Qt::MouseButton>(button));
    QCOMPARE(args[1].value<Qt::KeyboardModifiers>(), static_cast<Qt::KeyboardModifiers>(keys));
    QCOMPARE(args[2].toInt(), 7);
    QCOMPARE(args[3].toInt(), 30);
    // Only the press counts.
    QTest::mouseRelease(&shape, static_cast<Qt::MouseButton>(button), {}, QPoint(7, 30));
    QCOMPARE(presses.count(), 1);
}

void TestWidgets::shapePaintsItsColour()
{
    TShape shape;
    shape.resize(41, 41);
    shape.SetBrushColor(QColor(200, 30, 60));
    shape.Hint = QStringLiteral("Füllfarbe");
    const QImage image = shape.grab().toImage();
    QCOMPARE(image.pixel(20, 20), QColor(200, 30, 60).rgb());
    QCOMPARE(image.pixel(1, 1), QColor(200, 30, 60).rgb());
    for (const QPoint edge : {QPoint(0, 0), QPoint(40, 20), QPoint(20, 40), QPoint(0, 40)})
        QCOMPARE(image.pixel(edge), QColor(Qt::black).rgb());
    // The hint is never a tooltip.
    QVERIFY(shape.toolTip().isEmpty());
}

void TestWidgets::bitBtnKinds()
{
    const QStyle* style = QApplication::style();
    const auto sameIcon = [](const QIcon& a, const QIcon& b) {
        return !a.isNull() && a.pixmap(16).toImage() == b.pixmap(16).toImage();
    };
    TBitBtnXP ok(bkOK, QStringLiteral("OK"));
    TBitBtnXP cancel(bkCancel, QStringLiteral("Abbrechen"));
    TBitBtnXP help(bkHelp, QStringLiteral("Hilfe"));
    QVERIFY(sameIcon(ok.icon(), style->standardIcon(QStyle::SP_DialogOkButton)));
    QVERIFY(sameIcon(cancel.icon(), style->standardIcon(QStyle::SP_DialogCancelButton)));
    QVERIFY(sameIcon(help.icon(), style->standardIcon(QStyle::SP_DialogHelpButton)));
    QCOMPARE(ok.text(), QStringLiteral("OK"));
    for (const TBitBtnXP* button : {&ok, &cancel, &help}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    // A custom button keeps the picture it is given.
    TBitBtnXP custom(bkCustom, QStringLiteral("Bild öffnen..."));
    QVERIFY(custom.icon().isNull());
    const QIcon open = style->standardIcon(QStyle::SP_DialogOpenButton);
    custom.SetGlyph(open);
    QCOMPARE(custom.Kind(), bkCustom);
    QVERIFY(sameIcon(custom.icon(), open));
}

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
