// The view on a screen with two device pixels to the logical pixel (run at
// QT_SCALE_FACTOR=2): it is composed at device pixels, so that outlines and
// text use the screen's resolution and a zoom of 50 % shows one picture
// pixel per device pixel, while the widget, its size and the mouse stay in
// logical pixels and place bubbles at the same picture points as at ratio 1.
#include "AppTestMain.h"
#include "Bildkern.h"
#include "BubbleFont.h"
#include "BubbleText.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"
#include "MainUnit.h"
#include "SmoothFigure.h"
#include "TBubble.h"
#include "TInPlaceTextField.h"
#include "TPaintBox.h"
#include "TShape.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <functional>

namespace {

// A 24-bit picture whose pixel (x, y from the top) has the colour Of, in
// place of the current one.
void usePicture(int width, int height, const std::function<QColor(int, int)>& of)
{
    const TDib dib = newdib(width, height, 24, nullptr, 0);
    for (int top = 0; top < height; ++top) {
        std::uint8_t* row = dib.Bits + static_cast<std::ptrdiff_t>(height - 1 - top) * dib.RowBytes;
        for (int x = 0; x < width; ++x) {
            const QColor c = of(x, top);
            row[3 * x] = static_cast<std::uint8_t>(c.blue());
            row[3 * x + 1] = static_cast<std::uint8_t>(c.green());
            row[3 * x + 2] = static_cast<std::uint8_t>(c.red());
        }
    }
    MainForm->Page().Open(dib, {});
}

// Neighbouring pixels never alike, never black or white.
QColor patternAt(int x, int y)
{
    return QColor(20 + (x * 37) % 200, 20 + (y * 53) % 200, 20 + ((x + y) * 11) % 200);
}

QColor checkerAt(int x, int y)
{
    return (x + y) % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white);
}

// The view's pixels as the screen gets them: two device pixels to the
// logical pixel on either side.
QImage devicePixels()
{
    const QImage shot = MainForm->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    [&] {
        QCOMPARE(shot.devicePixelRatio(), 2.0);
        QCOMPARE(shot.size(), MainForm->PaintBox1->size() * 2);
    }();
    return shot;
}

// The device block of logical pixel (x, y): its four colours.
struct Block {
    QRgb c[4];
    bool uniform() const { return c[0] == c[1] && c[0] == c[2] && c[0] == c[3]; }
};
Block blockAt(const QImage& shot, int x, int y)
{
    return {{shot.pixel(2 * x, 2 * y), shot.pixel(2 * x + 1, 2 * y), shot.pixel(2 * x, 2 * y + 1),
             shot.pixel(2 * x + 1, 2 * y + 1)}};
}

const TBubble& bubble(int i)
{
    return static_cast<const TBubble*>(MainForm->Page().Bubbles().Data())[i];
}

TInPlaceTextField* textField()
{
    return MainForm->PaintBox1->findChild<TInPlaceTextField*>(QStringLiteral("InPlaceTextEdit"));
}

// Dark device pixels (value below 100) inside the rectangle, outside Left
// out: how many, and their bounds.
struct TDarkInk {
    int Count = 0;
    QRect Bounds;
};
TDarkInk darkIn(const QImage& shot, const QRect& area, const QRect& leftOut)
{
    TDarkInk ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!leftOut.contains(x, y) && QColor(shot.pixel(x, y)).value() < 100) {
                ++ink.Count;
                ink.Bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}

} // namespace

class TestViewDevicePixels : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        showMainFormWithView();
        QCOMPARE(MainForm->PaintBox1->devicePixelRatioF(), 2.0);
    }
    void cleanup() { application()->DestroyForms(); }

    void outlinesUseDevicePixelsAndThePictureIsDoubledAt100();
    void halfZoomShowsOnePicturePixelPerDevicePixel();
    void bubblesTakeThePicturePointsOfTheLogicalPointer_data();
    void savedPictureGoesOnFromTheLogicalPen();
    void bubblesTakeThePicturePointsOfTheLogicalPointer();
    void textEditorLaysOutAtDevicePixels_data();
    void textEditorLaysOutAtDevicePixels();
};

void TestViewDevicePixels::outlinesUseDevicePixelsAndThePictureIsDoubledAt100()
{
    usePicture(320, 200, patternAt);
    placeBubble(QPoint(40, 60), QPoint(160, 140), QPoint(200, 175), QStringLiteral("Hallo Welt"));
    QCOMPARE(count(), 1);
    const QImage shot = devicePixels();

    // Away from the bubble, each picture pixel fills its 2 x 2 device block.
    for (int y = 0; y < 40; ++y)
        for (int x = 230; x < 320; ++x) {
            const Block b = blockAt(shot, x, y);
            QVERIFY2(b.uniform(), qPrintable(QStringLiteral("block %1, %2").arg(x).arg(y)));
            QCOMPARE(QColor(b.c[0]), patternAt(x, y));
        }

    // Along the outline, many blocks hold the outline colour beside another
    // one: the outline steps at device pixels, not at logical ones.
    const QRgb outline = MainForm->Shape2->BrushColor().rgb();
    int split = 0;
    int onOutline = 0;
    for (int y = 50; y < 150; ++y)
        for (int x = 30; x < 170; ++x) {
            const Block b = blockAt(shot, x, y);
            const int outlined = static_cast<int>(std::count(std::begin(b.c), std::end(b.c), outline));
            onOutline += outlined > 0;
            split += outlined > 0 && outlined < 4;
        }
    QVERIFY2(onOutline > 200, qPrintable(QString::number(onOutline)));
    QVERIFY2(split > 40, qPrintable(QStringLiteral("%1 of %2 blocks").arg(split).arg(onOutline)));
}

void TestViewDevicePixels::halfZoomShowsOnePicturePixelPerDevicePixel()
{
    usePicture(320, 200, checkerAt);
    typeZoom(50);
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(160, 100));
    const QImage shot = devicePixels();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (QColor(shot.pixel(x, y)) != checkerAt(x, y))
                QFAIL(qPrintable(QStringLiteral("device pixel %1, %2").arg(x).arg(y)));
        }
}

void TestViewDevicePixels::bubblesTakeThePicturePointsOfTheLogicalPointer_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("100 %") << 100;
    QTest::newRow("50 %") << 50;
    QTest::newRow("70 %") << 70;
}

void TestViewDevicePixels::bubblesTakeThePicturePointsOfTheLogicalPointer()
{
    QFETCH(int, zoom);
    usePicture(320, 200, patternAt);
    if (zoom != 100) {
        typeZoom(zoom);
        QTRY_COMPARE(MainForm->PaintBox1->width(), 320 * zoom / 100);
    }
    const QPoint from(21, 13), to(71, 47), tip(93, 61); // within the view at 50 %
    placeBubble(from, to, tip, QStringLiteral("Hallo"));
    QCOMPARE(count(), 1);
    // The zoom rule at the zoom in percent on the logical pointer position,
    // as at ratio 1: view point × 100 / zoom, truncated.
    const TBubble& b = bubble(0);
    QCOMPARE(QPoint(b.Left, b.Top), QPoint(21 * 100 / zoom, 13 * 100 / zoom));
    QCOMPARE(QPoint(b.Right, b.Bottom), QPoint(71 * 100 / zoom, 47 * 100 / zoom));
    QCOMPARE(QPoint(b.TipX, b.TipY), QPoint(93 * 100 / zoom, 61 * 100 / zoom));
}

void TestViewDevicePixels::savedPictureGoesOnFromTheLogicalPen()
{
    // A bubble with a negative width goes on with the pen of the bubble
    // drawn before it, also from one frame to the next and into the saved
    // picture. The saved picture is at 100 %: it goes on with the pen of the
    // view as logical pixels give it, not the view's doubled device pen.
    usePicture(320, 200, [](int, int) { return QColor(Qt::gray); });
    if (MainForm->SchattenCheck->isChecked())
        QTest::mouseClick(MainForm->SchattenCheck, Qt::LeftButton);
    const auto typeWidth = [](TRxSpinEdit* edit, int value) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::number(value));
    };
    const auto copied = [] {
        activateMainWindow();
        MainForm->ZoomEd->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(MainForm->ZoomEd->hasFocus());
        MainForm->ZoomEd->selectAll();
        QTest::keyClick(MainForm->ZoomEd, Qt::Key_C, Qt::ControlModifier);
    };
    typeWidth(MainForm->PenW, 3);
    placeBubble(QPoint(40, 60), QPoint(160, 140), QPoint(200, 175), QStringLiteral("Hallo"));
    copied();
    const QImage withPen3 = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(withPen3.size(), QSize(320, 200));

    // 3 becomes -3 in one key (typing a new number would pass through 0).
    MainForm->PenW->setFocus();
    QTest::keyClick(MainForm->PenW, Qt::Key_Home);
    QTest::keyClicks(MainForm->PenW, QStringLiteral("-"));
    QCOMPARE(MainForm->PenW->Value(), -3);
    QVERIFY(!devicePixels().isNull()); // the view composed with the width
    copied();
    const QImage goingOn = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    QVERIFY(goingOn == withPen3);
}

void TestViewDevicePixels::textEditorLaysOutAtDevicePixels_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("follow");
    QTest::newRow("centred following the shape at 100 %") << 100 << true;
    QTest::newRow("centred at 100 %") << 100 << false;
    QTest::newRow("centred following the shape at 70 %") << 70 << true;
    QTest::newRow("centred at 150 %") << 150 << false;
}

// The in-place editor lays its text out as the view draws the bubble: at
// device pixels, at the device zoom. The lines seen while typing are the
// lines drawn once the text is kept: the same breaks, each line at the same
// device x and baseline; and the text's ink on the screen's device pixels
// lies where the bubble's does after confirming.
void TestViewDevicePixels::textEditorLaysOutAtDevicePixels()
{
    QFETCH(int, zoom);
    QFETCH(bool, follow);
    usePicture(320, 200, [](int, int) { return QColor(Qt::gray); });
    if (zoom != 100) {
        typeZoom(zoom);
        QTRY_COMPARE(MainForm->PaintBox1->width(), 320 * zoom / 100);
    }
    const auto at = [zoom](int v) { return v * zoom / 100; };
    placeBubble(QPoint(at(20), at(10)), QPoint(at(220), at(190)), QPoint(at(300), at(195)),
                QStringLiteral("Eins"));
    const TBubbleId id = MainForm->Page().IdAt(0);
    TBubbleLook look = MainForm->Page().Look(id);
    look.Style.Align = TTextAlign::Centre;
    look.Style.FollowShape = follow;
    QVERIFY(MainForm->Page().SetLook(id, look));
    if (!MainForm->EditModeCheck->isChecked())
        MainForm->EditModeCheck->click();
    activateMainWindow();
    QTest::mouseDClick(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(at(120), at(100)));
    TInPlaceTextField* field = textField();
    QVERIFY(field != nullptr && field->isVisible());
    for (const QChar c : QStringLiteral("Wer reitet so spät durch Nacht und Wind?"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(c.toUpper().unicode()), QString(c),
                            {});
    const QByteArray kept = TTextEditLayout::StoredText(field->toPlainText());

    // The bubble's text as the view draws it at the device zoom.
    const int deviceZoom = 2 * zoom;
    TViewOptions o = StyledOptions(MainForm->CurrentViewOptions(), look.Style);
    o.Zoom = deviceZoom;
    const TBubbleGeometry g = ComputeBubbleGeometry(bubble(0), deviceZoom, o.PenW, o.Pfeil, o.Rand, 1);
    const TTextLayout drawn = LayOutPlacedText(kept.constData(),
                                               SmoothedFont(ZoomedFont(o.Font, deviceZoom), o.Smooth),
                                               TextPlacementOf(g, o, look.Kind));
    QVERIFY(drawn.Lines.size() >= 2);
    QVERIFY(!drawn.Overflow);
    // The field's lines, from its corner on the device pixels.
    const TTextLayout& shown = field->Layout().Drawn();
    const QPointF corner = QPointF(field->pos()) * 2;
    QCOMPARE(shown.Text, drawn.Text);
    QCOMPARE(shown.Layout->font().pixelSize(), drawn.Layout->font().pixelSize());
    QCOMPARE(shown.Lines.size(), drawn.Lines.size());
    for (std::size_t i = 0; i < drawn.Lines.size(); ++i) {
        QCOMPARE(shown.Lines[i].Start, drawn.Lines[i].Start);
        QCOMPARE(shown.Lines[i].Length, drawn.Lines[i].Length);
        QCOMPARE(shown.Lines[i].Rect.translated(corner), drawn.Lines[i].Rect);
        QCOMPARE(shown.Lines[i].Baseline + corner.y(), drawn.Lines[i].Baseline);
    }

    // The ink on the screen while typing, and once kept (the caret left out).
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(field->pos());
    const QRect leftOut(caret.left() * 2 - 2, caret.top() * 2 - 2, caret.width() * 2 + 4, caret.height() * 2 + 4);
    const QImage typing = devicePixels();
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!field->isVisible());
    QCOMPARE(QByteArray(bubble(0).Text), kept);
    const QImage kept2 = devicePixels();
    const QRect room = drawn.Room.adjusted(-4, -4, 4, 4) & typing.rect();
    const TDarkInk whileTyping = darkIn(typing, room, leftOut), afterwards = darkIn(kept2, room, leftOut);
    QVERIFY(afterwards.Count > 200);
    QCOMPARE(whileTyping.Bounds, afterwards.Bounds);
    QVERIFY2(qAbs(whileTyping.Count - afterwards.Count) < afterwards.Count / 50,
             qPrintable(QStringLiteral("%1 against %2").arg(whileTyping.Count).arg(afterwards.Count)));
    int differing = 0;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            differing += !leftOut.contains(x, y) && typing.pixel(x, y) != kept2.pixel(x, y);
    QVERIFY2(differing < afterwards.Count / 50, qPrintable(QString::number(differing)));
}

PLAUDERWOLKE_APP_TEST_MAIN(TestViewDevicePixels)
#include "test_view_device_pixels.moc"
