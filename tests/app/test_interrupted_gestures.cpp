// Everything that changes the bubbles or the whole page while a gesture is in
// progress (a bubble's body being dragged out, a bubble waiting for its tip,
// a bubble being dragged in the edit mode) ends that gesture first: with real
// mouse and key events, then the pointer moved or the button released. The
// list and the undo history must agree afterwards: undoing walks back through
// the pages shown before, and redoing walks forward through the same pages.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"
#include "BubbleList.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// What the page shows: the picture's size and every bubble with its text.
struct Page {
    QSize picture;
    std::vector<TKeptBubble> bubbles;
    bool operator==(const Page&) const = default;
};

Page page()
{
    Page p;
    p.picture = QSize(MainForm->Page().Picture().Info->bmiHeader.biWidth, MainForm->Page().Picture().Info->bmiHeader.biHeight);
    for (int i = 0; i < BubbleCount(MainForm->Page().Bubbles()); ++i)
        p.bubbles.push_back(KeepBubble(BubbleAt(MainForm->Page().Bubbles(), i)));
    return p;
}

QString describe(const Page& p)
{
    QString out = QStringLiteral("%1x%2:").arg(p.picture.width()).arg(p.picture.height());
    for (const TKeptBubble& b : p.bubbles)
        out += QStringLiteral(" [%1,%2 %3]")
                   .arg(b.Shape.Left)
                   .arg(b.Shape.Top)
                   .arg(b.Text ? QString::fromStdString(*b.Text) : QStringLiteral("-"));
    return out;
}

QWindow* window()
{
    return MainForm->windowHandle();
}
// The gesture that is in progress when the action comes.
enum class Gesture {
    PlacingBody, // the body of a new bubble is being dragged out (button down)
    AwaitingTip, // the body is placed; the tip follows the pointer
    EditDrag,    // the edit mode: the newest bubble is being dragged by its body
};

// The action that comes in the middle of the gesture.
enum class Action {
    Escape,
    DeleteKey,
    DeleteLastButton,
    EditLastButton,
    Undo,
    Redo,
    OpenByKey,
    OpenProjectByKey,
    DropPicture,
    Paste,
    EditModeKey,
};

// What follows the action: the pointer moves on with the button still down
// (then the button comes up), or the button comes up at once.
enum class After { MovedThenReleased, Released };

bool opensAnotherPage(Action a)
{
    return a == Action::OpenByKey || a == Action::OpenProjectByKey || a == Action::DropPicture
           || a == Action::Paste;
}

} // namespace

class TestInterruptedGestures : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString FPictureFile;  // 240 × 160
    QString FProjectFile;  // 200 × 150 with one bubble
    Page FStart, FOne, FTwo;

    void openStartPicture();
    void beginGesture(Gesture g);
    void act(Action a);
    void settle(Gesture g, After after);

private slots:
    void initTestCase();
    void interruptedGesture_data();
    void interruptedGesture();
};

void TestInterruptedGestures::initTestCase()
{
    QVERIFY(FDir.isValid());
    showMainFormWithView();
    FPictureFile = writePicture(FDir.filePath(QStringLiteral("neu.png")), QSize(240, 160), Qt::white);

    // A project of its own, saved through the window.
    MainForm->OpenPictureFile(writePicture(FDir.filePath(QStringLiteral("projekt.png")), QSize(200, 150), Qt::gray));
    QCOMPARE(page().picture, QSize(200, 150));
    placeBubble(QPoint(20, 20), QPoint(90, 60), QPoint(120, 100), QStringLiteral("Im Projekt"));
    FProjectFile = FDir.filePath(QStringLiteral("seite.plauderwolke"));
    {
        ModalAnswer save(chooseFile(FProjectFile));
        QTest::mouseClick(MainForm->ProjectSaveBtn, Qt::LeftButton);
        QVERIFY(save.Seen());
    }
    QVERIFY(QFileInfo::exists(FProjectFile));
    activateMainWindow();
}

void TestInterruptedGestures::openStartPicture()
{
    if (MainForm->EditModeCheck->isChecked())
        QTest::mouseClick(MainForm->EditModeCheck, Qt::LeftButton);
    activateMainWindow();
    QTest::keyClick(window(), Qt::Key_1, Qt::ControlModifier); // 100 %
    MainForm->OpenPictureFile(writePicture(FDir.filePath(QStringLiteral("start.png")), QSize(320, 200), Qt::white));
    FStart = page();
    QCOMPARE(FStart.picture, QSize(320, 200));
    QVERIFY(FStart.bubbles.empty());
    placeBubble(QPoint(10, 10), QPoint(70, 50), QPoint(90, 80), QStringLiteral("Eins"));
    FOne = page();
    placeBubble(QPoint(150, 20), QPoint(230, 90), QPoint(260, 140), QStringLiteral("Zwei"));
    FTwo = page();
    QCOMPARE(static_cast<int>(FTwo.bubbles.size()), 2);
    activateMainWindow();
}

void TestInterruptedGestures::beginGesture(Gesture g)
{
    switch (g) {
    case Gesture::PlacingBody:
        press(QPoint(100, 120));
        move(QPoint(140, 160));
        QVERIFY(MainForm->Dragging());
        break;
    case Gesture::AwaitingTip:
        press(QPoint(100, 120));
        move(QPoint(140, 160));
        release(QPoint(140, 160));
        move(QPoint(180, 190));
        QVERIFY(MainForm->AwaitingTip());
        break;
    case Gesture::EditDrag:
        QTest::mouseClick(MainForm->EditModeCheck, Qt::LeftButton);
        QVERIFY(MainForm->EditModeCheck->isChecked());
        activateMainWindow();
        // The newest bubble, taken by the middle of its body and moved.
        press(QPoint(190, 55));
        move(QPoint(200, 60));
        move(QPoint(210, 70));
        QCOMPARE(BubbleAt(MainForm->Page().Bubbles(), 1).Left, 170);
        break;
    }
}

void TestInterruptedGestures::act(Action a)
{
    // Keys go to the window, where the control with the focus gets them.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(window(), k, m); };
    switch (a) {
    case Action::Escape:
        key(Qt::Key_Escape);
        break;
    case Action::DeleteKey:
        key(Qt::Key_Delete);
        break;
    case Action::DeleteLastButton:
        // With the mouse button held, the buttons are reached by the
        // keyboard: the focus on the button, then Space.
        MainForm->DelBtn->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        break;
    case Action::EditLastButton: {
        ModalAnswer answer(typeText(QStringLiteral("Neu")));
        MainForm->EditLastBtn->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        QVERIFY(answer.Seen());
        break;
    }
    case Action::Undo:
        key(Qt::Key_Z, Qt::ControlModifier);
        break;
    case Action::Redo:
        key(Qt::Key_Y, Qt::ControlModifier);
        break;
    case Action::OpenByKey: {
        ModalAnswer answer(chooseFile(FPictureFile));
        key(Qt::Key_O, Qt::ControlModifier);
        QVERIFY(answer.Seen());
        QCOMPARE(page().picture, QSize(240, 160));
        break;
    }
    case Action::OpenProjectByKey: {
        ModalAnswer answer(chooseFile(FProjectFile));
        key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(answer.Seen());
        QCOMPARE(page().picture, QSize(200, 150));
        break;
    }
    case Action::DropPicture: {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(FPictureFile)});
        const QPoint at = inWindow(30, 30);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &drop);
        QVERIFY(drop.isAccepted());
        // The dropped file opens once the drop has ended.
        QTRY_COMPARE(page().picture, QSize(240, 160));
        break;
    }
    case Action::Paste: {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(page().picture, QSize(64, 48));
        break;
    }
    case Action::EditModeKey: {
        // Switching the edit mode on finishes a bubble being placed with the
        // text dialog; switching it off ends the drag.
        ModalAnswer answer(typeText(QStringLiteral("Fertig")));
        key(Qt::Key_E, Qt::ControlModifier);
        break;
    }
    }
}

void TestInterruptedGestures::settle(Gesture g, After after)
{
    if (after == After::MovedThenReleased) {
        move(QPoint(60, 150));
        move(QPoint(30, 170));
    }
    release(QPoint(30, 170));
    move(QPoint(40, 180));
    // A bubble still waiting for its tip gets it, with a text.
    if (MainForm->AwaitingTip()) {
        ModalAnswer answer(typeText(QStringLiteral("Spitze")));
        press(QPoint(45, 185));
        release(QPoint(45, 185));
        QVERIFY(answer.Seen());
    }
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    Q_UNUSED(g);
}

void TestInterruptedGestures::interruptedGesture_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<Action>("action");
    QTest::addColumn<After>("after");
    const std::pair<Gesture, const char*> gestures[] = {
        {Gesture::PlacingBody, "placing body"},
        {Gesture::AwaitingTip, "awaiting tip"},
        {Gesture::EditDrag, "edit drag"},
    };
    const std::pair<Action, const char*> actions[] = {
        {Action::Escape, "Escape"},
        {Action::DeleteKey, "Entf"},
        {Action::DeleteLastButton, "Letzte Blase loeschen"},
        {Action::EditLastButton, "Letzte Blase bearbeiten"},
        {Action::Undo, "Ctrl+Z"},
        {Action::Redo, "Ctrl+Y"},
        {Action::OpenByKey, "Ctrl+O"},
        {Action::OpenProjectByKey, "Ctrl+Shift+O"},
        {Action::DropPicture, "drop"},
        {Action::Paste, "Ctrl+V"},
        {Action::EditModeKey, "Ctrl+E"},
    };
    const std::pair<After, const char*> afters[] = {
        {After::MovedThenReleased, "moved"},
        {After::Released, "released"},
    };
    for (const auto& [g, gName] : gestures)
        for (const auto& [a, aName] : actions)
            for (const auto& [f, fName] : afters)
                QTest::addRow("%s, %s, %s", gName, aName, fName) << g << a << f;
}

void TestInterruptedGestures::interruptedGesture()
{
    QFETCH(Gesture, gesture);
    QFETCH(Action, action);
    QFETCH(After, after);

    openStartPicture();
    if (QTest::currentTestFailed())
        return;
    beginGesture(gesture);
    if (QTest::currentTestFailed())
        return;
    act(action);
    if (QTest::currentTestFailed())
        return;
    settle(gesture, after);
    if (QTest::currentTestFailed())
        return;

    // The page as the edit mode's drag leaves it: the newest bubble moved by
    // (20, 15). The drag ends before any other change and is a step of its
    // own, which an opening keeps with the old page.
    Page dragged = FTwo;
    if (gesture == Gesture::EditDrag) {
        TBubbleShape& s = dragged.bubbles[1].Shape;
        s = {s.Left + 20, s.Top + 15, s.Right + 20, s.Bottom + 15, s.TipX + 20, s.TipY + 15};
    }
    std::vector<Page> before;
    if (opensAnotherPage(action))
        before = {dragged}; // an opening starts the history anew
    else if (gesture == Gesture::EditDrag && action != Action::Undo)
        before = {dragged, FTwo, FOne, FStart};
    else
        before = {FTwo, FOne, FStart};

    // Undo walks back through the pages shown before.
    activateMainWindow();
    std::vector<Page> walk{page()};
    while (walk.back() != FStart && walk.size() < 12 && MainForm->UndoBtn->isEnabled()) {
        QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
        walk.push_back(page());
    }
    QStringList seen;
    for (const Page& p : walk)
        seen << describe(p);
    const auto at = std::search(walk.begin(), walk.end(), before.begin(), before.end());
    QVERIFY2(at != walk.end() && at + static_cast<std::ptrdiff_t>(before.size()) == walk.end(),
             qPrintable(seen.join(QStringLiteral(" <- "))));
    // The first page of the history, or the empty picture of this row.
    QVERIFY(!MainForm->UndoBtn->isEnabled() || walk.back() == FStart);

    // Redo walks forward through the same pages.
    for (std::size_t i = walk.size() - 1; i > 0; --i) {
        QVERIFY(MainForm->RedoBtn->isEnabled());
        QTest::keyClick(window(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY2(page() == walk[i - 1], qPrintable(describe(page()) + QStringLiteral(" != ") + describe(walk[i - 1])));
    }
}

PLAUDERWOLKE_APP_TEST_MAIN(TestInterruptedGestures)
#include "test_interrupted_gestures.moc"
