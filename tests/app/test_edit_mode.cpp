// The edit mode and undo/redo in the main window, with real mouse and key
// events; what the view shows is sampled from its pixels.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"
#include "Bildkern2.h"
#include "BubbleHandles.h"
#include "BubbleList.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TextFUnit.h"
#include "ZoomRule.h"

#include <QCheckBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QWindow>

#include <vector>

namespace {

QWindow* window()
{
    return MainForm->windowHandle();
}
// A key pressed in the main window; the control with the focus has it.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    activateMainWindow();
    QTest::keyClick(window(), k, modifiers);
}

const TBubble& bubble(int i)
{
    return BubbleAt(MainForm->Page().Bubbles(), i);
}
TBubbleShape shape(int i)
{
    return ShapeOf(bubble(i));
}
QByteArray text(int i)
{
    return QByteArray(bubble(i).Text);
}

// What the view shows.
QImage view()
{
    return MainForm->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
bool isBlack(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
}
bool isWhite(QRgb p)
{
    return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
}
bool isHandle(QRgb p)
{
    return QColor(p) == HandleFillColour();
}
// Whether any pixel of the column x, rows y0..y1, is black.
bool blackInColumn(const QImage& image, int x, int y0, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        if (isBlack(image.pixel(x, y)))
            return true;
    }
    return false;
}
// The pixels of a part of an image.
QImage part(const QImage& image, const QRect& rect)
{
    return image.copy(rect);
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
template <>
char* toString(const TBubbleShape& s)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3, %4) tip (%5, %6)")
                                  .arg(s.Left).arg(s.Top).arg(s.Right).arg(s.Bottom).arg(s.TipX).arg(s.TipY)));
}
} // namespace QTest
QT_END_NAMESPACE

class TestEditMode : public QObject {
    Q_OBJECT

private slots:
    void init() { showMainFormWithView(); }
    void cleanup() { application()->DestroyForms(); }

    void controlsInFreePlaces();
    void wholeSession();
    void keysWhileZoomEdHasTheFocus();
    void switchingFinishesABubbleBeingPlaced();
    void undoWhilePlacingTakesTheUnfinishedBubbleFirst();
    void dragsAtZoom_data();
    void dragsAtZoom();
    void keysOfTheEditMode_data();
    void keysOfTheEditMode();
    void pointerShowsWhatAPressDoes_data();
    void pointerShowsWhatAPressDoes();
    void handlesAreNotSaved();
    void doubleClickInTheDefaultModeStillPlaces();
    void selectionFollowsItsBubbleThroughOrderAndUndo();
    void changesMadeThroughThePageAreShown();
};

void TestEditMode::controlsInFreePlaces()
{
    const QList<QWidget*> added = {MainForm->EditModeCheck, MainForm->UndoBtn, MainForm->RedoBtn};
    QCOMPARE(MainForm->EditModeCheck->text(), QStringLiteral("Blasen bearbeiten"));
    QCOMPARE(MainForm->UndoBtn->text(), QStringLiteral("Rückgängig"));
    QCOMPARE(MainForm->RedoBtn->text(), QStringLiteral("Wiederholen"));
    QVERIFY(!MainForm->EditModeCheck->isChecked());
    QVERIFY(!MainForm->UndoBtn->isEnabled());
    QVERIFY(!MainForm->RedoBtn->isEnabled());
    const QRect panel(0, 0, 860, 129);
    for (QWidget* control : added) {
        QCOMPARE(control->parentWidget(), static_cast<QWidget*>(MainForm->Panel1));
        QVERIFY2(panel.contains(control->geometry()), qPrintable(control->objectName()));
        for (QWidget* other : MainForm->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == control || !other->isVisible())
                continue;
            QVERIFY2(!control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
        }
    }
}

void TestEditMode::wholeSession()
{
    QVERIFY(!MainForm->UndoBtn->isEnabled());
    // Three bubbles: the second overlaps the lower part of the first and has
    // no text; the third stands apart.
    placeBubble({20, 20}, {100, 70}, {150, 10}, QStringLiteral("Eins"));
    placeBubble({30, 55}, {150, 150}, {200, 190}, QString());
    placeBubble({200, 20}, {300, 90}, {260, 150}, QStringLiteral("Drei"));
    QCOMPARE(count(), 3);
    QVERIFY(MainForm->UndoBtn->isEnabled());
    QVERIFY(!MainForm->RedoBtn->isEnabled());
    const TBubbleShape first = shape(0), second = shape(1), third = shape(2);
    QCOMPARE(first, (TBubbleShape{20, 20, 100, 70, 150, 10}));

    // Sample points: the first bubble's left part, which the move uncovers;
    // its bottom outline where the second bubble covers it; a spot right of
    // it that the resize covers; a spot on its re-aimed tail; a spot on its
    // old tail; a spot of it clear of the others.
    const QPoint leftPart(24, 45), covered(105, 50), under(80, 90), resized(125, 60), newTail(38, 30),
        oldTail(136, 32), clear(50, 40), thirdBody(250, 82);
    QImage shown = view();
    QVERIFY(isWhite(shown.pixel(leftPart)));
    QVERIFY(isBlack(shown.pixel(covered)));
    QVERIFY(isBlack(shown.pixel(resized)));

    // The edit mode, switched with Ctrl+E while the zoom field has the focus.
    MainForm->ZoomEd->setFocus();
    key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(MainForm->EditModeCheck->isChecked());

    // Select the first bubble: its handles show, on the view only.
    click({40, 35});
    QCOMPARE(selectedIndex(), 0);
    shown = view();
    QVERIFY(isHandle(shown.pixel(20, 20)));
    QVERIFY(isHandle(shown.pixel(100, 70)));
    QVERIFY(isHandle(shown.pixel(150, 10)));
    QCOMPARE(MainForm->Page().UndoCount(), std::size_t(3)); // selecting is no step

    // Move it by dragging its body.
    drag({40, 35}, {50, 45});
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 110, 80, 160, 20}));
    shown = view();
    QVERIFY(isBlack(shown.pixel(leftPart)));
    QVERIFY(isWhite(shown.pixel(covered)));
    QVERIFY(isHandle(shown.pixel(110, 80)));

    // Resize it by its right-bottom corner (which lies over the second
    // bubble: the handle comes first).
    drag({110, 80}, {130, 90});
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 130, 90, 160, 20}));
    QVERIFY(isWhite(view().pixel(resized)));

    // Re-aim its tail.
    QVERIFY(isBlack(view().pixel(newTail)));
    drag({160, 20}, {10, 10});
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 130, 90, 10, 10}));
    shown = view();
    QVERIFY(isWhite(shown.pixel(newTail)));
    QVERIFY(isBlack(shown.pixel(oldTail)));
    // The first line of its text, above the second bubble.
    const QRect firstLine(50, 44, 60, 11);
    const QImage eins = part(shown, firstLine);

    // Edit its text in place by a double-click, confirmed with Ctrl+Enter.
    QTest::mouseDClick(window(), Qt::LeftButton, {}, inWindow(60, 45));
    {
        auto* field = MainForm->PaintBox1->findChild<QTextEdit*>(QStringLiteral("InPlaceTextEdit"));
        QVERIFY(field != nullptr && field->isVisible());
        QCOMPARE(field->toPlainText(), QStringLiteral("Eins"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ganz neuer Text hier"));
        QTest::keyClick(window(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!field->isVisible());
    }
    QCOMPARE(text(0), QByteArray("Ganz neuer Text hier"));
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 130, 90, 10, 10})); // the double-click moved nothing
    QVERIFY(part(view(), firstLine) != eins);

    // Send it to the top: its bottom outline now shows over the second one.
    QVERIFY(!blackInColumn(view(), under.x(), under.y() - 2, under.y() + 2));
    key(Qt::Key_Home);
    QCOMPARE(selectedIndex(), 2);
    QCOMPARE(text(2), QByteArray("Ganz neuer Text hier"));
    QVERIFY(blackInColumn(view(), under.x(), under.y() - 2, under.y() + 2));

    // Delete it.
    QVERIFY(isWhite(view().pixel(clear)));
    key(Qt::Key_Delete);
    QCOMPARE(count(), 2);
    QCOMPARE(selectedIndex(), -1);
    QVERIFY(isBlack(view().pixel(clear)));
    QCOMPARE(MainForm->Page().UndoCount(), std::size_t(9));

    // Undo it all, step by step, with the keys and with the button.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count(), 3);
    QVERIFY(isWhite(view().pixel(clear)));
    QVERIFY(blackInColumn(view(), under.x(), under.y() - 2, under.y() + 2));
    QTest::mouseClick(MainForm->UndoBtn, Qt::LeftButton);
    QCOMPARE(text(0), QByteArray("Ganz neuer Text hier"));
    QVERIFY(!blackInColumn(view(), under.x(), under.y() - 2, under.y() + 2));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(0), QByteArray("Eins"));
    QCOMPARE(part(view(), firstLine), eins);
    QTest::mouseClick(MainForm->UndoBtn, Qt::LeftButton);
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 130, 90, 160, 20}));
    QVERIFY(isBlack(view().pixel(newTail)));
    QVERIFY(isWhite(view().pixel(oldTail)));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 110, 80, 160, 20}));
    QVERIFY(isBlack(view().pixel(resized)));
    QVERIFY(MainForm->RedoBtn->isEnabled());
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shape(0), first);
    QCOMPARE(shape(1), second);
    QCOMPARE(shape(2), third);
    QCOMPARE(text(0), QByteArray("Eins"));
    QCOMPARE(text(1), QByteArray(""));
    QCOMPARE(text(2), QByteArray("Drei"));
    QVERIFY(isWhite(view().pixel(leftPart)));
    QVERIFY(isBlack(view().pixel(covered)));
    QCOMPARE(MainForm->Page().UndoCount(), std::size_t(3));
    QCOMPARE(MainForm->Page().RedoCount(), std::size_t(6));

    // And redo it: Ctrl+Y, Ctrl+Shift+Z and the button.
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 110, 80, 160, 20}));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 130, 90, 160, 20}));
    QTest::mouseClick(MainForm->RedoBtn, Qt::LeftButton);
    QCOMPARE(shape(0), (TBubbleShape{30, 30, 130, 90, 10, 10}));
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text(0), QByteArray("Ganz neuer Text hier"));
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text(2), QByteArray("Ganz neuer Text hier"));
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(count(), 2);
    QVERIFY(isBlack(view().pixel(clear)));
    QVERIFY(!MainForm->RedoBtn->isEnabled());
    key(Qt::Key_Y, Qt::ControlModifier); // nothing more
    QCOMPARE(count(), 2);
    QCOMPARE(shape(0), second);
    QCOMPARE(shape(1), third);

    // Escape deletes the last bubble in the edit mode too; undo brings it back.
    key(Qt::Key_Escape);
    QCOMPARE(count(), 1);
    QVERIFY(isBlack(view().pixel(thirdBody)));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count(), 2);
    QCOMPARE(text(1), QByteArray("Drei"));
    QVERIFY(isWhite(view().pixel(thirdBody)));

    // Opening a picture, and undoing it: the old picture with its bubbles.
    QTemporaryDir folder;
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("rot.png"));
    QVERIFY(red.save(path));
    {
        ModalAnswer reply(chooseFile(path));
        QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
        QVERIFY(reply.Seen());
    }
    QCOMPARE(count(), 0);
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(60, 40));
    QCOMPARE(QColor(view().pixel(30, 20)), QColor(Qt::red));
    QVERIFY(MainForm->UndoBtn->isEnabled());
    QVERIFY(!MainForm->RedoBtn->isEnabled());
    key(Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(320, 200));
    QCOMPARE(count(), 2);
    QCOMPARE(shape(0), second);
    QCOMPARE(text(1), QByteArray("Drei"));
    QVERIFY(isWhite(view().pixel(thirdBody)));
    QVERIFY(isBlack(view().pixel(5, 195)));
    QVERIFY(!MainForm->UndoBtn->isEnabled()); // the steps before the opening went with it
    QVERIFY(MainForm->RedoBtn->isEnabled());
    key(Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(60, 40));
    QCOMPARE(count(), 0);
    QCOMPARE(QColor(view().pixel(30, 20)), QColor(Qt::red));
}

void TestEditMode::keysWhileZoomEdHasTheFocus()
{
    placeBubble({20, 20}, {100, 70}, {150, 10}, QStringLiteral("Eins"));
    // Typed into the zoom field: its own text undo must not take Ctrl+Z.
    MainForm->ZoomEd->setFocus();
    QTest::keyClick(MainForm->ZoomEd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(MainForm->ZoomEd, QStringLiteral("150"));
    QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("150"));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count(), 0);
    QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("150"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(MainForm->ZoomEd));
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(count(), 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(count(), 1);
    QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("150"));
    key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(MainForm->EditModeCheck->isChecked());
    key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!MainForm->EditModeCheck->isChecked());
    QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("150"));
    // Option changes are no steps.
    QTest::mouseClick(MainForm->RoundRectCheck, Qt::LeftButton);
    QCOMPARE(MainForm->Page().UndoCount(), std::size_t(1));
}

void TestEditMode::switchingFinishesABubbleBeingPlaced()
{
    drag({20, 20}, {100, 70});
    move({150, 10});
    QVERIFY(MainForm->AwaitingTip());
    {
        ModalAnswer reply(typeText(QStringLiteral("Fertig")));
        QTest::mouseClick(MainForm->EditModeCheck, Qt::LeftButton);
        QVERIFY(reply.Seen());
    }
    QVERIFY(MainForm->EditModeCheck->isChecked());
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    QCOMPARE(count(), 1);
    QCOMPARE(shape(0), (TBubbleShape{20, 20, 100, 70, 150, 10}));
    QCOMPARE(text(0), QByteArray("Fertig"));
    // Placed as one step.
    QCOMPARE(MainForm->Page().UndoCount(), std::size_t(1));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count(), 0);
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text(0), QByteArray("Fertig"));
    // Pointer moves in the edit mode leave the bubble where it is.
    move({200, 150});
    QCOMPARE(shape(0), (TBubbleShape{20, 20, 100, 70, 150, 10}));
}

void TestEditMode::undoWhilePlacingTakesTheUnfinishedBubbleFirst()
{
    placeBubble({20, 20}, {100, 70}, {150, 10}, QStringLiteral("Eins"));
    QTest::mouseClick(MainForm->UndoBtn, Qt::LeftButton);
    QTest::mouseClick(MainForm->RedoBtn, Qt::LeftButton);
    QCOMPARE(count(), 1);
    press({200, 100});
    QVERIFY(MainForm->UndoBtn->isEnabled());
    move({250, 150});
    release({250, 150});
    QVERIFY(MainForm->AwaitingTip());
    QVERIFY(!MainForm->RedoBtn->isEnabled());
    QCOMPARE(count(), 2);
    QVERIFY(isWhite(view().pixel(225, 125)));

    QTest::mouseClick(MainForm->UndoBtn, Qt::LeftButton);
    QCOMPARE(count(), 1);
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    QVERIFY(isBlack(view().pixel(225, 125)));
    QCOMPARE(text(0), QByteArray("Eins"));
    QCOMPARE(MainForm->Page().RedoCount(), std::size_t(0)); // the unfinished bubble was no step
    // The pointer no longer drags anything; the next undo takes the first.
    move({260, 160});
    QCOMPARE(count(), 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count(), 0);
    QVERIFY(isBlack(view().pixel(60, 45)));
    QVERIFY(!MainForm->UndoBtn->isEnabled());
    // Escape while placing is no step either.
    press({10, 10});
    release({40, 40});
    key(Qt::Key_Escape);
    QCOMPARE(count(), 0);
    QCOMPARE(MainForm->Page().UndoCount(), std::size_t(0));
    QCOMPARE(MainForm->Page().RedoCount(), std::size_t(1));
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text(0), QByteArray("Eins"));
}

void TestEditMode::dragsAtZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<TBubbleShape>("expected");
    // The bubble is (40, 40)-(100, 80), tip (120, 110), in picture pixels.
    QTest::newRow("body at 200") << 200 << QPoint(140, 120) << QPoint(161, 99) << TBubbleShape{50, 29, 110, 69, 130, 99};
    QTest::newRow("body at 50") << 50 << QPoint(35, 30) << QPoint(40, 27) << TBubbleShape{50, 34, 110, 74, 130, 104};
    QTest::newRow("corner at 150") << 150 << QPoint(60, 60) << QPoint(30, 45) << TBubbleShape{20, 30, 100, 80, 120, 110};
    QTest::newRow("tip at 300") << 300 << QPoint(360, 330) << QPoint(600, 90) << TBubbleShape{40, 40, 100, 80, 200, 30};
}

void TestEditMode::dragsAtZoom()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(TBubbleShape, expected);
    placeBubble({40, 40}, {100, 80}, {120, 110}, QStringLiteral("Zoom"));
    MainForm->ZoomEd->SetText(QString::number(zoom));
    QTRY_COMPARE(MainForm->PaintBox1->width(), 320 * zoom / 100);
    MainForm->EditModeCheck->click();
    click(QPoint(int(ZoomScale(70, zoom)), int(ZoomScale(60, zoom)))); // the body: select
    QCOMPARE(selectedIndex(), 0);
    drag(from, to);
    QCOMPARE(shape(0), expected);
    QCOMPARE(MainForm->Page().UndoCount(), std::size_t(2));
    // The handles follow: the tip handle shows where the tip now is.
    const TBubbleHandles handles = HandlesOf(bubble(0), zoom);
    QVERIFY(isHandle(view().pixel(handles.Tip.X, handles.Tip.Y)));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shape(0), (TBubbleShape{40, 40, 100, 80, 120, 110}));
}

void TestEditMode::keysOfTheEditMode_data()
{
    QTest::addColumn<int>("selectedBubble");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("order");       // texts, bottom to top, after the key
    QTest::addColumn<TBubbleShape>("moved");  // the selected bubble afterwards
    QTest::addColumn<int>("selectedAfter");
    const TBubbleShape b{100, 60, 140, 90, 150, 110};
    QTest::newRow("right") << 1 << int(Qt::Key_Right) << 0 << "A B C" << TBubbleShape{101, 60, 141, 90, 151, 110} << 1;
    QTest::newRow("Shift+left") << 1 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << "A B C"
                                << TBubbleShape{90, 60, 130, 90, 140, 110} << 1;
    QTest::newRow("up") << 1 << int(Qt::Key_Up) << 0 << "A B C" << TBubbleShape{100, 59, 140, 89, 150, 109} << 1;
    QTest::newRow("Shift+down") << 1 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << "A B C"
                                << TBubbleShape{100, 70, 140, 100, 150, 120} << 1;
    QTest::newRow("Page Up") << 1 << int(Qt::Key_PageUp) << 0 << "A C B" << b << 2;
    QTest::newRow("Page Down") << 1 << int(Qt::Key_PageDown) << 0 << "B A C" << b << 0;
    QTest::newRow("Home: to the top") << 1 << int(Qt::Key_Home) << 0 << "A C B" << b << 2;
    QTest::newRow("End: to the bottom") << 1 << int(Qt::Key_End) << 0 << "B A C" << b << 0;
    QTest::newRow("Page Up at the top") << 2 << int(Qt::Key_PageUp) << 0 << "A B C"
                                        << TBubbleShape{180, 60, 220, 90, 230, 110} << 2;
    QTest::newRow("Delete") << 1 << int(Qt::Key_Delete) << 0 << "A C" << TBubbleShape{} << -1;
}

void TestEditMode::keysOfTheEditMode()
{
    QFETCH(int, selectedBubble);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, order);
    QFETCH(TBubbleShape, moved);
    QFETCH(int, selectedAfter);
    placeBubble({20, 60}, {60, 90}, {70, 110}, QStringLiteral("A"));
    placeBubble({100, 60}, {140, 90}, {150, 110}, QStringLiteral("B"));
    placeBubble({180, 60}, {220, 90}, {230, 110}, QStringLiteral("C"));
    const auto texts = [] {
        QStringList all;
        for (int i = 0; i < count(); ++i)
            all << QString::fromUtf8(text(i));
        return all.join(QLatin1Char(' '));
    };
    ::key(Qt::Key_E, Qt::ControlModifier);
    const QPoint centre((shape(selectedBubble).Left + shape(selectedBubble).Right) / 2,
                        (shape(selectedBubble).Top + shape(selectedBubble).Bottom) / 2);
    click(centre); // selects it and gives the view the focus
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(MainForm->PaintBox1));
    const std::size_t steps = MainForm->Page().UndoCount();
    const TBubbleShape before = shape(selectedBubble);
    ::key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(texts(), order);
    QCOMPARE(selectedIndex(), selectedAfter);
    if (selectedAfter >= 0)
        QCOMPARE(shape(selectedAfter), moved);
    const bool changed = order != QStringLiteral("A B C") || moved != before;
    QCOMPARE(MainForm->Page().UndoCount(), steps + (changed ? 1 : 0));
    // One undo puts everything back.
    if (changed) {
        ::key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(texts(), QStringLiteral("A B C"));
        QCOMPARE(shape(1), (TBubbleShape{100, 60, 140, 90, 150, 110}));
    }
}

void TestEditMode::pointerShowsWhatAPressDoes_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("shape");
    // The selected bubble is (40, 40)-(140, 100), tip (200, 150).
    QTest::newRow("body") << QPoint(90, 70) << int(Qt::SizeAllCursor);
    QTest::newRow("left-top corner") << QPoint(41, 39) << int(Qt::SizeFDiagCursor);
    QTest::newRow("right-top corner") << QPoint(140, 40) << int(Qt::SizeBDiagCursor);
    QTest::newRow("left-bottom corner") << QPoint(40, 100) << int(Qt::SizeBDiagCursor);
    QTest::newRow("right-bottom corner") << QPoint(139, 101) << int(Qt::SizeFDiagCursor);
    QTest::newRow("tip") << QPoint(200, 150) << int(Qt::CrossCursor);
    QTest::newRow("nothing") << QPoint(300, 20) << int(Qt::ArrowCursor);
}

void TestEditMode::pointerShowsWhatAPressDoes()
{
    QFETCH(QPoint, point);
    QFETCH(int, shape);
    placeBubble({40, 40}, {140, 100}, {200, 150}, QStringLiteral("Zeiger"));
    MainForm->EditModeCheck->click();
    click({90, 70});
    move(point);
    QCOMPARE(int(MainForm->PaintBox1->cursor().shape()), shape);
    // Back in the placing mode the pointer is the view's own.
    MainForm->EditModeCheck->click();
    QCOMPARE(MainForm->PaintBox1->testAttribute(Qt::WA_SetCursor), false);
}

void TestEditMode::handlesAreNotSaved()
{
    placeBubble({40, 40}, {140, 100}, {200, 150}, QStringLiteral("Gespeichert"));
    MainForm->EditModeCheck->click();
    click({90, 70});
    QVERIFY(isHandle(view().pixel(40, 40)));
    QVERIFY(isHandle(view().pixel(200, 150)));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bild.png"));
    ModalAnswer reply(chooseFile(path));
    QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
    QVERIFY(reply.Seen());
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(320, 200));
    QVERIFY(isBlack(saved.pixel(38, 38)));     // beside the body: the black picture
    QVERIFY(!isHandle(saved.pixel(40, 40)));
    QVERIFY(!isHandle(saved.pixel(200, 150))); // the tip as drawn, no handle
    QVERIFY(isWhite(saved.pixel(90, 50)));     // the bubble is there
}

void TestEditMode::doubleClickInTheDefaultModeStillPlaces()
{
    // A double-click is two clicks: the first begins a bubble and ends its
    // drag, the second places the tip and asks for the text.
    ModalAnswer reply(typeText(QStringLiteral("Doppelt")));
    QTest::mouseDClick(window(), Qt::LeftButton, {}, inWindow(50, 50));
    QVERIFY(reply.Seen());
    QCOMPARE(count(), 1);
    QCOMPARE(shape(0), (TBubbleShape{50, 50, 50, 50, 50, 50}));
    QCOMPARE(text(0), QByteArray("Doppelt"));
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
}


// The selection holds the bubble itself: moved in the drawing order, deleted
// below it, brought back by undo, the keys still act on that bubble.
void TestEditMode::selectionFollowsItsBubbleThroughOrderAndUndo()
{
    placeBubble({20, 60}, {60, 90}, {70, 110}, QStringLiteral("A"));
    placeBubble({100, 60}, {140, 90}, {150, 110}, QStringLiteral("B"));
    placeBubble({180, 60}, {220, 90}, {230, 110}, QStringLiteral("C"));
    ::key(Qt::Key_E, Qt::ControlModifier);
    click({40, 75}); // A
    QCOMPARE(selectedIndex(), 0);
    ::key(Qt::Key_Home); // A to the top: B C A
    QCOMPARE(selectedIndex(), 2);
    ::key(Qt::Key_Right);
    QCOMPARE(text(2), QByteArray("A"));
    QCOMPARE(shape(2), (TBubbleShape{21, 60, 61, 90, 71, 110}));
    // B, below the selection, is deleted through the page.
    QVERIFY(MainForm->Page().Remove(MainForm->Page().IdAt(0)));
    QCOMPARE(selectedIndex(), 1);
    ::key(Qt::Key_Down);
    QCOMPARE(shape(1), (TBubbleShape{21, 61, 61, 91, 71, 111}));
    QCOMPARE(text(0), QByteArray("C"));
    QCOMPARE(shape(0), (TBubbleShape{180, 60, 220, 90, 230, 110}));
    // Undo walks back through all of it; the selected bubble stays A.
    ::key(Qt::Key_Z, Qt::ControlModifier); // the move down
    ::key(Qt::Key_Z, Qt::ControlModifier); // B back
    QCOMPARE(count(), 3);
    ::key(Qt::Key_Z, Qt::ControlModifier); // the move right
    ::key(Qt::Key_Z, Qt::ControlModifier); // the order
    QCOMPARE(text(0), QByteArray("A"));
    QCOMPARE(shape(0), (TBubbleShape{20, 60, 60, 90, 70, 110}));
    QCOMPARE(selectedIndex(), 0);
}

// Whoever changes the page, the window shows it at once and its undo button
// follows.
void TestEditMode::changesMadeThroughThePageAreShown()
{
    QVERIFY(!MainForm->UndoBtn->isEnabled());
    QVERIFY(isBlack(view().pixel(60, 35)));
    const TBubbleId id = MainForm->Page().Place({{20, 20, 100, 80, 140, 120}, std::string("Seite")});
    QVERIFY(id != TBubbleId::None);
    QVERIFY(isWhite(MainForm->Buffer().pixel(60, 35)));
    QVERIFY(MainForm->UndoBtn->isEnabled());
    QVERIFY(MainForm->Page().SetShape(id, {200, 20, 280, 80, 300, 120}));
    QVERIFY(isBlack(MainForm->Buffer().pixel(60, 35)));
    QVERIFY(isWhite(MainForm->Buffer().pixel(240, 35)));
    QTest::mouseClick(MainForm->UndoBtn, Qt::LeftButton);
    QTest::mouseClick(MainForm->UndoBtn, Qt::LeftButton);
    QVERIFY(isBlack(MainForm->Buffer().pixel(60, 35)));
    QVERIFY(isBlack(MainForm->Buffer().pixel(240, 35)));
    QVERIFY(!MainForm->UndoBtn->isEnabled());
    QVERIFY(MainForm->RedoBtn->isEnabled());
}

PLAUDERWOLKE_APP_TEST_MAIN(TestEditMode)
#include "test_edit_mode.moc"
