// The view composes what the window shows: any zoom of any picture, and the
// ways of zooming besides the zoom control (Ctrl + wheel, Ctrl+0, Ctrl+1).
#include "AppTestMain.h"
#include "Bildkern.h"
#include "Bildkern2.h"
#include "MainFormTestSupport.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TextFUnit.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The colour of picture pixel (x, y from the top) of the pictures made
// here: blocks of 7 x 5 pixels, no two neighbours alike, never white.
QColor patternAt(int x, int y)
{
    return QColor((x / 7 * 40) % 200, (y / 5 * 30) % 200, (x / 7 + y / 5) % 2 == 0 ? 60 : 180);
}

// A 24-bit picture of that pattern in place of the current one.
void usePatternPicture(int width, int height)
{
    const TDib dib = newdib(width, height, 24, nullptr, 0);
    for (int top = 0; top < height; ++top) {
        std::uint8_t* row = dib.Bits + static_cast<std::ptrdiff_t>(height - 1 - top) * dib.RowBytes;
        for (int x = 0; x < width; ++x) {
            const QColor c = patternAt(x, top);
            row[3 * x] = static_cast<std::uint8_t>(c.blue());
            row[3 * x + 1] = static_cast<std::uint8_t>(c.green());
            row[3 * x + 2] = static_cast<std::uint8_t>(c.red());
        }
    }
    MainForm->Page().Open(dib, {});
}

QScrollBar* across()
{
    return MainForm->ScrollBox1->horizontalScrollBar();
}

QScrollBar* down()
{
    return MainForm->ScrollBox1->verticalScrollBar();
}

// A point of the viewport in the main window's coordinates.
QPoint viewportInWindow(QPoint p)
{
    return MainForm->ScrollBox1->viewport()->mapTo(MainForm, p);
}

// The picture pixel that a viewport point shows at the zoom: the view point
// times 100 divided by the zoom, truncated.
QPoint pictureAt(QPoint inViewport)
{
    const QPoint view = inViewport + MainForm->VisibleViewRect().topLeft();
    const int zoom = MainForm->ZoomEd->Value();
    return QPoint(view.x() * 100 / zoom, view.y() * 100 / zoom);
}

// Turns the wheel over the viewport point, as the window system delivers it
// (a spontaneous event, which goes on to the parents when the widget under
// the pointer does not take it).
void turnWheel(QPoint inViewport, int eighthsOfDegrees, Qt::KeyboardModifiers keys)
{
    const QPoint local = viewportInWindow(inViewport);
    QWheelEvent wheel(local, MainForm->mapToGlobal(local), QPoint(), QPoint(0, eighthsOfDegrees), Qt::NoButton,
                      keys, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(MainForm->windowHandle(), &wheel);
}

// How far, in view pixels at the zoom, picture point `point` lies from
// viewport point `at`, once everything the event loop has waiting is done.
double offBy(QPointF point, QPointF at)
{
    QCoreApplication::processEvents();
    const int zoom = MainForm->ZoomEd->Value();
    const QPointF off = QPointF(across()->value(), down()->value()) + at - point * zoom / 100.0;
    return std::max(std::abs(off.x()), std::abs(off.y()));
}

// The viewport's centre.
QPointF middleOfViewport()
{
    const QWidget* viewport = MainForm->ScrollBox1->viewport();
    return QPointF(viewport->width() / 2.0, viewport->height() / 2.0);
}

void scrollTo(int x, int y)
{
    across()->setValue(x);
    down()->setValue(y);
    QCOMPARE(across()->value(), x);
    QCOMPARE(down()->value(), y);
}

} // namespace

class TestViewRegion : public QObject {
    Q_OBJECT

private slots:
    void init() { showMainFormWithView(); }
    void cleanup() { application()->DestroyForms(); }

    void thousandPercentOfTwelveMegapixelsShowsThePictureAndPlacesBubbles()
    {
        // Opened at 10 %, the whole picture fits; zooming keeps its middle.
        typeZoom(10);
        usePatternPicture(4000, 3000);
        int messages = 0;
        auto anyMessage = std::make_unique<ModalAnswer>([&](QWidget* dialog) {
            ++messages;
            dialog->close();
        });
        typeZoom(1000);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(40000, 30000));
        QWidget* viewport = MainForm->ScrollBox1->viewport();
        const QRect visible = MainForm->VisibleViewRect();
        QCOMPARE(visible.size(), viewport->size());
        // Scrolled to the middle of the picture, where the view was before.
        QVERIFY(visible.left() > 10000 && visible.top() > 10000);

        // What the window shows is the picture, every tenth view pixel a new picture pixel.
        const QImage shown = viewport->grab().toImage();
        QVERIFY(MainForm->Buffer().width() <= viewport->width() && MainForm->Buffer().height() <= viewport->height());
        for (const QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(333, 177), QPoint(viewport->width() - 1, viewport->height() - 1)}) {
            const QPoint at = pictureAt(p);
            QCOMPARE(shown.pixelColor(p), patternAt(at.x(), at.y()));
        }

        QCOMPARE(messages, 0);
        anyMessage.reset();

        // A bubble placed with the mouse holds the picture points of the
        // zoom rule.
        const QPoint press(100, 80), release(400, 260), tip(520, 330);
        QWindow* window = MainForm->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, viewportInWindow(press));
        QTest::mouseMove(window, viewportInWindow(release));
        QTest::mouseRelease(window, Qt::LeftButton, {}, viewportInWindow(release));
        QTest::mouseMove(window, viewportInWindow(tip));
        QTest::mousePress(window, Qt::LeftButton, {}, viewportInWindow(tip));
        {
            ModalAnswer text([](QWidget* dialog) {
                TextForm->Memo1->setPlainText(QStringLiteral("Hallo"));
                dialog->close();
            });
            QTest::mouseRelease(window, Qt::LeftButton, {}, viewportInWindow(tip));
            QVERIFY(text.Seen());
        }
        QCOMPARE(count(), 1);
        const TBubble& bubble = static_cast<const TBubble*>(MainForm->Page().Bubbles().Data())[0];
        QCOMPARE(QPoint(bubble.Left, bubble.Top), pictureAt(press));
        QCOMPARE(QPoint(bubble.Right, bubble.Bottom), pictureAt(release));
        QCOMPARE(QPoint(bubble.TipX, bubble.TipY), pictureAt(tip));
        QCOMPARE(pictureAt(press), QPoint((visible.left() + 100) / 10, (visible.top() + 80) / 10));

        // The window shows it: fill inside, the picture beside it.
        const QImage after = viewport->grab().toImage();
        QCOMPARE(after.pixelColor((press + release) / 2), QColor(Qt::white));
        const QPoint beside(40, 400);
        QCOMPARE(after.pixelColor(beside), patternAt(pictureAt(beside).x(), pictureAt(beside).y()));
    }

    void ctrlWheelZoomsKeepingThePictureUnderThePointer_data()
    {
        QTest::addColumn<int>("scrollX");
        QTest::addColumn<int>("scrollY");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("turned");
        QTest::addColumn<int>("zoom");
        QTest::newRow("one step in") << 500 << 400 << QPoint(200, 150) << 120 << 110;
        QTest::newRow("two steps out") << 500 << 400 << QPoint(300, 200) << -240 << 80;
        QTest::newRow("half steps add up") << 500 << 400 << QPoint(250, 120) << 60 << 100;
    }

    void ctrlWheelZoomsKeepingThePictureUnderThePointer()
    {
        QFETCH(int, scrollX);
        QFETCH(int, scrollY);
        QFETCH(QPoint, pointer);
        QFETCH(int, turned);
        QFETCH(int, zoom);
        usePatternPicture(2000, 1500);
        MainForm->PaintBox1Paint(MainForm);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(2000, 1500));
        scrollTo(scrollX, scrollY);
        const QPoint before = pictureAt(pointer);

        turnWheel(pointer, turned, Qt::ControlModifier);
        QCOMPARE(MainForm->ZoomEd->Value(), zoom);
        QCOMPARE(pictureAt(pointer), before);
        if (turned % 120 != 0) {
            // The other half of the step completes it.
            turnWheel(pointer, turned, Qt::ControlModifier);
            QCOMPARE(MainForm->ZoomEd->Value(), zoom + 10);
            QCOMPARE(pictureAt(pointer), before);
        }
    }

    // Ninety steps of the wheel, each ending on whole scroll positions: the
    // point under the pointer is still under it at 1000 %.
    void ctrlWheelFromHundredToThousandKeepsThePointUnderThePointer()
    {
        usePatternPicture(4000, 3000);
        MainForm->PaintBox1Paint(MainForm);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(4000, 3000));
        scrollTo(1500, 1150);
        const QPoint pointer(300, 200);
        const QPointF under = QPointF(pointer) + QPointF(0.5, 0.5);
        const QPointF kept = QPointF(across()->value(), down()->value()) + under; // picture = view at 100 %
        for (int step = 0; step < 90; ++step)
            turnWheel(pointer, 120, Qt::ControlModifier);
        QCOMPARE(MainForm->ZoomEd->Value(), 1000);
        QCOMPARE(MainForm->PaintBox1->size(), QSize(40000, 30000));
        const double off = offBy(kept, under);
        QVERIFY2(off <= 1.0, qPrintable(QStringLiteral("%1 view pixels off").arg(off)));
    }

    void wheelZoomStopsAtTheLimitsAndScrollsWithoutCtrl()
    {
        usePatternPicture(2000, 1500);
        MainForm->PaintBox1Paint(MainForm);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(2000, 1500));
        // At the picture's corner the view cannot move further: it stays there.
        scrollTo(0, 0);
        turnWheel(QPoint(10, 10), -120, Qt::ControlModifier);
        QCOMPARE(MainForm->ZoomEd->Value(), 90);
        QCOMPARE(across()->value(), 0);
        QCOMPARE(down()->value(), 0);

        typeZoom(1000);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(20000, 15000));
        QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
        turnWheel(QPoint(10, 10), 120, Qt::ControlModifier);
        QCOMPARE(MainForm->ZoomEd->Value(), 1000);
        QCOMPARE(redrawn.count(), 0);

        // Without Ctrl the wheel scrolls and the zoom stays.
        const int top = down()->value();
        turnWheel(QPoint(10, 10), -120, Qt::NoModifier);
        QCOMPARE(MainForm->ZoomEd->Value(), 1000);
        QVERIFY(down()->value() > top);
    }

    void ctrlZeroFitsThePictureAndCtrlOneShowsItsOwnSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("the start picture") << QSize(320, 200);
        QTest::newRow("12 megapixels") << QSize(4000, 3000);
        QTest::newRow("tall and narrow") << QSize(300, 5000);
        QTest::newRow("too large even at 10 %") << QSize(20000, 15000);
        QTest::newRow("tiny") << QSize(20, 10);
    }

    void ctrlZeroFitsThePictureAndCtrlOneShowsItsOwnSize()
    {
        QFETCH(QSize, picture);
        MainForm->Page().Open(newdib(picture.width(), picture.height(), 1, nullptr, 0), {});
        MainForm->ZoomEd->setFocus();
        QVERIFY(MainForm->ZoomEd->hasFocus());

        QTest::keyClick(MainForm->ZoomEd, Qt::Key_0, Qt::ControlModifier);
        const int zoom = MainForm->ZoomEd->Value();
        QVERIFY(zoom >= 10 && zoom <= 1000);
        QVERIFY(MainForm->ZoomEd->hasFocus());
        QCOMPARE(MainForm->ZoomEd->Text(), QString::number(zoom));
        const QSize room = MainForm->ScrollBox1->maximumViewportSize();
        const auto fits = [&](int z) {
            return picture.width() * z / 100 <= room.width() && picture.height() * z / 100 <= room.height();
        };
        QCOMPARE(fits(zoom), zoom > 10 || fits(10));
        if (zoom < 1000)
            QVERIFY(!fits(zoom + 1));
        QTRY_COMPARE(MainForm->PaintBox1->size(),
                     QSize(picture.width() * zoom / 100, picture.height() * zoom / 100));
        if (fits(zoom)) {
            QTRY_COMPARE(across()->maximum(), 0);
            QTRY_COMPARE(down()->maximum(), 0);
        }

        QTest::keyClick(MainForm->ZoomEd, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(MainForm->ZoomEd->Value(), 100);
        QTRY_COMPARE(MainForm->PaintBox1->size(), picture);
        QVERIFY(MainForm->ZoomEd->hasFocus());
    }

    // A zoom typed into the field passes through the values typed on the way
    // (250: first 2, then 25), at which the whole picture fits the window;
    // the middle of what was seen before typing is still the middle after.
    void typedZoomKeepsTheMiddleThroughTheValuesOnTheWay()
    {
        usePatternPicture(2000, 1500);
        typeZoom(100);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(2000, 1500));
        QWidget* viewport = MainForm->ScrollBox1->viewport();
        scrollTo(300, 200);
        const QPoint middle(viewport->width() / 2, viewport->height() / 2);
        const QPoint before = pictureAt(middle);

        typeZoom(250);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(5000, 3750));
        const QPoint after = pictureAt(QPoint(viewport->width() / 2, viewport->height() / 2));
        QVERIFY2((after - before).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 became %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    }

    // Typing a zoom passes through the values on the way (200: 10 when the
    // field is emptied, then 2, 20, 200); the picture point in the middle
    // of the viewport is there still, within a view pixel, once the field
    // is left with Tab.
    void typedZoomKeepsThePictureMiddleWithinAPixel_data()
    {
        QTest::addColumn<QList<int>>("typed");
        QTest::newRow("200") << QList<int>{200};
        QTest::newRow("150") << QList<int>{150};
        QTest::newRow("1000, then 100") << QList<int>{1000, 100};
    }

    void typedZoomKeepsThePictureMiddleWithinAPixel()
    {
        QFETCH(QList<int>, typed);
        usePatternPicture(4000, 3000);
        MainForm->PaintBox1Paint(MainForm);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(4000, 3000));
        scrollTo(1500, 1150);
        const QPointF kept = QPointF(across()->value(), down()->value()) + middleOfViewport(); // at 100 %
        for (const int zoom : typed) {
            typeZoom(zoom);
            QTest::keyClick(MainForm->ZoomEd, Qt::Key_Tab);
            QCOMPARE(MainForm->ZoomEd->Value(), zoom);
            QCOMPARE(MainForm->PaintBox1->size(), QSize(40 * zoom, 30 * zoom));
            const double off = offBy(kept, middleOfViewport());
            QVERIFY2(off <= 1.0, qPrintable(QStringLiteral("%1 view pixels off at %2 %").arg(off).arg(zoom)));
        }
    }

    void zoomChangeKeepsTheMiddleWhereThePictureAllows()
    {
        usePatternPicture(2000, 1500);
        typeZoom(200);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(4000, 3000));
        QWidget* viewport = MainForm->ScrollBox1->viewport();
        scrollTo(1500, 1000);
        const QPoint middle(viewport->width() / 2, viewport->height() / 2);
        const QPoint before = pictureAt(middle);

        QTest::keyClick(MainForm->ZoomEd, Qt::Key_1, Qt::ControlModifier); // 100 %, typed focus kept
        QCOMPARE(MainForm->ZoomEd->Value(), 100);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(2000, 1500));
        const QPoint after = pictureAt(QPoint(viewport->width() / 2, viewport->height() / 2));
        QVERIFY2((after - before).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 became %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));

        // From the top-left corner the view stays at the corner.
        typeZoom(200);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(4000, 3000));
        scrollTo(0, 0);
        QTest::keyClick(MainForm->ZoomEd, Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(2000, 1500));
        QCOMPARE(across()->value(), 0);
        QCOMPARE(down()->value(), 0);
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestViewRegion)
#include "test_view_region.moc"
