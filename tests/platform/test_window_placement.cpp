// Placing a window before it is first shown: centred on the available area
// of its screen, never larger than that area, its title on the screen when
// it cannot shrink so far.
#include "WindowPlacement.h"

#include <QDialog>
#include <QScreen>
#include <QTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void placedInsideTheScreen_data();
    void placedInsideTheScreen();
};

void TestWindowPlacement::placedInsideTheScreen_data()
{
    // Sizes as parts of the available area (in thousandths), so that the
    // cases hold on any screen the test is given.
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<bool>("outerSizeGiven");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("own size that fits") << QSize(500, 400) << false << false << QSize(500, 400);
    QTest::newRow("own size too wide") << QSize(1200, 400) << false << false << QSize(1000, 400);
    QTest::newRow("own size too tall") << QSize(500, 1500) << false << false << QSize(500, 1000);
    QTest::newRow("outer size that fits") << QSize(700, 900) << true << false << QSize(700, 900);
    QTest::newRow("outer size too large") << QSize(1100, 1300) << true << false << QSize(1000, 1000);
    QTest::newRow("fixed size too large") << QSize(1100, 1300) << false << true << QSize(1100, 1300);
}

void TestWindowPlacement::placedInsideTheScreen()
{
    QFETCH(QSize, wanted);
    QFETCH(bool, outerSizeGiven);
    QFETCH(bool, fixed);
    QFETCH(QSize, expected);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto part = [&area](QSize thousandths) {
        return QSize(area.width() * thousandths.width() / 1000, area.height() * thousandths.height() / 1000);
    };

    // All sizes with the frame.
    QDialog window;
    const QMargins margins = ExpectedFrameMargins(&window);
    const QSize frameSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    window.resize(part(QSize(300, 300)) - frameSize);
    if (fixed)
        window.setFixedSize(part(wanted) - frameSize);
    else if (!outerSizeGiven)
        window.resize(part(wanted) - frameSize);
    PlaceCentred(&window, outerSizeGiven ? part(wanted) : QSize());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QRect frame = window.frameGeometry();
    QCOMPARE(frame.size(), part(expected));
    // Centred where it fits, else from the area's left or top edge.
    const auto placed = [](int start, int length, int areaStart, int areaLength) {
        return length > areaLength ? start == areaStart : qAbs(2 * start + length - (2 * areaStart + areaLength)) <= 2;
    };
    QVERIFY2(placed(frame.left(), frame.width(), area.left(), area.width()), qPrintable(QDebug::toString(frame)));
    QVERIFY2(placed(frame.top(), frame.height(), area.top(), area.height()), qPrintable(QDebug::toString(frame)));
    if (!fixed)
        QVERIFY2(area.contains(frame), qPrintable(QDebug::toString(frame)));
}

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
