// The colour square and the bitmap button.
#include "TBitBtnXP.h"
#include "TShape.h"

#include <QApplication>
#include <QImage>
#include <QPair>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <algorithm>

class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void shapeReportsEveryButton_data();
    void shapeReportsEveryButton();
    void shapePaintsItsColour();
    void bitBtnKinds();
    void helpButtonShowsAQuestionMark();
};

namespace {

// The rows of the picture that hold ink (pixels more opaque than not),
// as runs of neighbouring rows: {first, last}.
QList<QPair<int, int>> inkedRowRuns(const QImage& image)
{
    QList<QPair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qAlpha(image.pixel(x, y)) >= 128;
        if (!inked)
            continue;
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    return runs;
}

// The columns that hold ink in the rows [top, bottom]: {first, last}.
QPair<int, int> inkedColumns(const QImage& image, int top, int bottom)
{
    QPair<int, int> columns(image.width(), -1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= 128)
                columns = {std::min(columns.first, x), std::max(columns.second, x)};
        }
    }
    return columns;
}

} // namespace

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

void TestWidgets::helpButtonShowsAQuestionMark()
{
    TBitBtnXP help(bkHelp, QStringLiteral("Hilfe"));
    QVERIFY(!help.icon().isNull());
    // The picture as the button draws it, at its size.
    const QSize size = help.iconSize();
    const QImage picture = help.icon().pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), size);

    // A question mark: a hook above a dot, with a gap between them, and the
    // dot a small one in the middle.
    const QList<QPair<int, int>> runs = inkedRowRuns(picture);
    QCOMPARE(runs.size(), 2);
    const auto [hookTop, hookBottom] = runs.first();
    const auto [dotTop, dotBottom] = runs.last();
    QVERIFY2(hookBottom - hookTop > 2 * (dotBottom - dotTop), "the hook is the taller part");
    const auto [dotLeft, dotRight] = inkedColumns(picture, dotTop, dotBottom);
    QVERIFY(dotRight - dotLeft + 1 <= size.width() / 3);
    const int middle = (dotLeft + dotRight) / 2;
    QVERIFY(middle >= size.width() / 3 && middle < size.width() * 2 / 3);
    // The hook is wider at its top than its stem is at its bottom.
    const auto [topLeft, topRight] = inkedColumns(picture, hookTop, hookTop + 2);
    const auto [stemLeft, stemRight] = inkedColumns(picture, hookBottom, hookBottom);
    QVERIFY(topRight - topLeft > stemRight - stemLeft);

    // Nothing red: red corners on grey read as the sign of an error.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            QVERIFY2(qAlpha(p) < 128 || qRed(p) < qGreen(p) + 60,
                     qPrintable(QStringLiteral("red at %1, %2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
