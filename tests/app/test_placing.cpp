// Placing bubbles with the mouse, deleting and editing the last one.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"
#include "Allocation.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "ShownWindows.h"
#include "SystemMessage.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TPlauderwolkeApplication.h"
#include "TRxSpinEdit.h"
#include "TextFUnit.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Mouse helpers send their events to the main form's top-level window at the point inWindow gives
// for the view point, so the window dispatches them like real input; the button and modifiers
// default to a plain left press.
void press(int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
{
    QTest::mousePress(MainForm->windowHandle(), button, keys, inWindow(x, y));
}
void move(int x, int y)
{
    QTest::mouseMove(MainForm->windowHandle(), inWindow(x, y));
}
void release(int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
{
    QTest::mouseRelease(MainForm->windowHandle(), button, keys, inWindow(x, y));
}

// Only the zoom field's text is set; the view takes its new size later, so tests that depend on it
// first wait with QTRY_COMPARE on the paint box size.
void setZoom(int percent)
{
    MainForm->ZoomEd->SetText(QString::number(percent));
}

// Bubble i as stored, read without moving the list's cursor.
const TBubble& bubble(int i)
{
    // Indexes the list's raw storage directly; nothing here checks the index, so i must be below
    // count().
    return static_cast<const TBubble*>(MainForm->Page().Bubbles().Data())[i];
}
// Body corners and tip as one value, so QCOMPARE checks all six at once and, through the toString
// specialization below, prints all of them on a mismatch.
struct Box {
    int left, top, right, bottom, tipX, tipY;
    bool operator==(const Box&) const = default;
};
Box boxOf(const TBubble& b)
{
    return {b.Left, b.Top, b.Right, b.Bottom, b.TipX, b.TipY};
}

// Escape pressed in the main window, in the control that has the focus.
void pressEscape()
{
    // A failing QVERIFY returns only from this helper: the calling test goes on but is marked
    // failed.
    activateMainWindow();
    QVERIFY(QApplication::focusWidget() != nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
template <>
char* toString(const Box& b)
{
    // QTest frees the returned string with delete[], hence the heap copy made by qstrdup.
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3, %4) tip (%5, %6)")
                                  .arg(b.left).arg(b.top).arg(b.right).arg(b.bottom).arg(b.tipX).arg(b.tipY)));
}
} // namespace QTest
QT_END_NAMESPACE

class TestPlacing : public QObject {
    Q_OBJECT

private slots:
    void init() { showMainFormWithView(); }
    void cleanup()
    {
        // Removes the allocation and message hooks that pressWhenListCannotGrow installs, even
        // when that test stops early, so that later tests allocate and report normally.
        platform::SetAllocationFailure({});
        platform::SetSystemMessageSink({});
        // The forms are destroyed so that init shows fresh ones for the next test.
        application()->DestroyForms();
    }

    void exampleAt200Percent();
    void draggingLeftAndUpwards();
    void pressAndReleaseWithoutMoving();
    void anyButtonAnyModifier_data();
    void anyButtonAnyModifier();
    void moveInIdleChangesNothing();
    void zoomReadAtEachEvent();
    void closeBoxStoresText();
    void emptyMemoStoresEmptyText();
    void multiLineTextWithCrLf();
    void deleteLastWhileDragging();
    void deleteLastWhileAwaitingTip();
    void escapeDeletesCompleteBubbleWithoutDialog();
    void editLastWhileAwaitingTip();
    void editLastUnchangedGivesNewBuffer();
    void buttonsOnEmptyListDoNothing();
    void nextBubbleAfterDeleteHasNoText();
    void pressWhenListCannotGrow();
};

void TestPlacing::exampleAt200Percent()
{
    setZoom(200);
    // At 200 % the view is twice 320 x 200, and each view point is halved into picture pixels.
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(640, 400));
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    int redraws = 0;

    press(10, 10);
    QCOMPARE(count(), 1);
    QVERIFY(MainForm->Dragging());
    QVERIFY(!MainForm->AwaitingTip());
    QCOMPARE(MainForm->Anchor().x(), 10);
    QCOMPARE(MainForm->Anchor().y(), 10);
    // A press makes a zero-size bubble with its tip on the anchor: 10 / 2 = 5 for all six values,
    // and no text yet.
    QCOMPARE(boxOf(bubble(0)), (Box{5, 5, 5, 5, 5, 5}));
    QVERIFY(bubble(0).Text == nullptr);
    QCOMPARE(redrawn.count(), 0); // a press does not redraw

    move(50, 30);
    // Dragging moves the far corner and the tip together, (50, 30) halved to (25, 15), while the
    // near corner stays at the anchor.
    QCOMPARE(boxOf(bubble(0)), (Box{5, 5, 25, 15, 25, 15}));
    QCOMPARE(redrawn.count(), ++redraws);

    release(50, 30);
    QVERIFY(!MainForm->Dragging());
    QVERIFY(MainForm->AwaitingTip());
    QCOMPARE(boxOf(bubble(0)), (Box{5, 5, 25, 15, 25, 15}));
    // The release keeps the box but redraws once more and switches from dragging to waiting for
    // the tip.
    QCOMPARE(redrawn.count(), ++redraws);

    // No button is held: the tip follows the pointer.
    move(80, 60);
    // (80, 60) halved is (40, 30); the body does not move.
    QCOMPARE(boxOf(bubble(0)), (Box{5, 5, 25, 15, 40, 30}));
    QCOMPARE(redrawn.count(), ++redraws);

    // The press of the second click adds nothing; its release places the tip.
    press(80, 60);
    QCOMPARE(count(), 1);
    QVERIFY(MainForm->AwaitingTip());

    // Filled by the answer, which runs while the modal text dialog is open, so they capture the
    // state at that moment.
    bool memoEmpty = false, memoFocused = false;
    int redrawsAtDialog = 0;
    Box atDialog{};
    ModalAnswer reply([&](QWidget* dialog) {
        memoEmpty = TextForm->Memo1->toPlainText().isEmpty();
        memoFocused = TextForm->focusWidget() == TextForm->Memo1;
        redrawsAtDialog = redrawn.count();
        atDialog = boxOf(bubble(0));
        typeText(QStringLiteral("Hallo"))(dialog);
    });
    release(80, 60);
    QVERIFY(reply.Seen());
    QCOMPARE(reply.Dialog(), static_cast<QWidget*>(TextForm));
    QVERIFY(memoEmpty);
    QVERIFY(memoFocused);
    QCOMPARE(atDialog, (Box{5, 5, 25, 15, 40, 30}));
    // The dialog therefore already sees the tip at (40, 30).
    QCOMPARE(redrawsAtDialog, redraws + 1);          // before the dialog
    QCOMPARE(redrawn.count(), redraws + 2);    // and after the text is stored
    QVERIFY(!MainForm->Dragging());
    QVERIFY(!MainForm->AwaitingTip());
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Hallo"));

    // Idle again: moves change nothing, the next press begins a new bubble.
    move(100, 100);
    QCOMPARE(boxOf(bubble(0)), (Box{5, 5, 25, 15, 40, 30}));
    // With the text stored the form is idle, so this press appends a second bubble.
    press(20, 20);
    QCOMPARE(count(), 2);
    QVERIFY(MainForm->Dragging());
    release(20, 20);
}

void TestPlacing::draggingLeftAndUpwards()
{
    press(60, 50);
    move(40, 45);
    move(20, 10);
    release(20, 10);
    // At 100 % view and picture pixels are equal; corners are kept as pressed and released, so
    // left and top may exceed right and bottom.
    QCOMPARE(boxOf(bubble(0)), (Box{60, 50, 20, 10, 20, 10}));
    QVERIFY(MainForm->AwaitingTip());
}

void TestPlacing::pressAndReleaseWithoutMoving()
{
    press(30, 40);
    release(30, 40);
    QCOMPARE(count(), 1);
    // Without movement the box stays zero-sized at the press point, yet the release still starts
    // waiting for the tip.
    QCOMPARE(boxOf(bubble(0)), (Box{30, 40, 30, 40, 30, 40}));
    QVERIFY(!MainForm->Dragging());
    QVERIFY(MainForm->AwaitingTip());
}

void TestPlacing::anyButtonAnyModifier_data()
{
    // Button and modifiers are kept as int columns and cast back in the test.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("keys");
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier);
    QTest::newRow("middle") << int(Qt::MiddleButton) << int(Qt::NoModifier);
    QTest::newRow("left with Shift") << int(Qt::LeftButton) << int(Qt::ShiftModifier);
    QTest::newRow("right with Ctrl") << int(Qt::RightButton) << int(Qt::ControlModifier);
    QTest::newRow("middle with Shift and Ctrl") << int(Qt::MiddleButton) << int(Qt::ShiftModifier | Qt::ControlModifier);
}

void TestPlacing::anyButtonAnyModifier()
{
    QFETCH(int, button);
    QFETCH(int, keys);
    const auto b = static_cast<Qt::MouseButton>(button);
    const auto k = static_cast<Qt::KeyboardModifiers>(keys);
    // Every row drives the same sequence, so placing must react to each listed button and modifier
    // combination as it does to a plain left press.
    press(10, 20, b, k);
    QVERIFY(MainForm->Dragging());
    move(30, 40);
    release(30, 40, b, k);
    QCOMPARE(count(), 1);
    QCOMPARE(boxOf(bubble(0)), (Box{10, 20, 30, 40, 30, 40}));
    QVERIFY(MainForm->AwaitingTip());
    move(50, 60);
    // Installed before the second click because that click's release opens the modal text dialog.
    ModalAnswer reply(typeText(QStringLiteral("Tasten")));
    press(50, 60, b, k);
    release(50, 60, b, k);
    QVERIFY(reply.Seen());
    QCOMPARE(boxOf(bubble(0)), (Box{10, 20, 30, 40, 50, 60}));
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Tasten"));
}

void TestPlacing::moveInIdleChangesNothing()
{
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    // Moves and a release with no press before them must neither create a bubble nor redraw.
    move(10, 10);
    move(50, 50);
    release(50, 50);
    QCOMPARE(count(), 0);
    QCOMPARE(redrawn.count(), 0);
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
}

void TestPlacing::zoomReadAtEachEvent()
{
    // The anchor is converted anew at each event, with the zoom of that time.
    setZoom(200);
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(640, 400));
    press(40, 40);
    // (40, 40) at 200 % gives 20 everywhere; the anchor itself is kept in view pixels.
    QCOMPARE(boxOf(bubble(0)), (Box{20, 20, 20, 20, 20, 20}));
    setZoom(100);
    move(60, 60);
    // At 100 % the anchor gives (40, 40) again, and the pointer gives (60, 60).
    QCOMPARE(boxOf(bubble(0)), (Box{40, 40, 60, 60, 60, 60}));
    // Left of the view, with the button held: nothing is clamped.
    setZoom(50);
    move(-1, 30);
    // At 50 % view pixels double: the anchor gives 80 and the pointer (-1, 30) gives (-2, 60).
    QCOMPARE(boxOf(bubble(0)), (Box{80, 80, -2, 60, -2, 60}));
    setZoom(150);
    release(100, 100);
    // At 150 % the conversion truncates: 40 / 1.5 = 26.67 gives 26, and 100 / 1.5 = 66.67 gives
    // 66.
    QCOMPARE(boxOf(bubble(0)), (Box{26, 26, 66, 66, 66, 66}));

    // While the tip is awaited the body stays put in picture pixels.
    setZoom(50);
    move(20, 30);
    // Only the tip is converted now: (20, 30) at 50 % is (40, 60).
    QCOMPARE(boxOf(bubble(0)), (Box{26, 26, 66, 66, 40, 60}));
    setZoom(200);
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(640, 400));
    ModalAnswer reply(typeText(QStringLiteral("Zoom")));
    press(90, 30);
    release(90, 30);
    QVERIFY(reply.Seen());
    // The final tip (90, 30) at 200 % is (45, 15).
    QCOMPARE(boxOf(bubble(0)), (Box{26, 26, 66, 66, 45, 15}));
}

void TestPlacing::closeBoxStoresText()
{
    press(10, 10);
    release(40, 30);
    bool openAfterEscape = false;
    int countAfterEscape = -1;
    ModalAnswer reply([&](QWidget* dialog) {
        // Escape in the dialog neither closes it nor reaches the main window.
        QTest::keyClick(TextForm->Memo1, Qt::Key_Escape);
        // Recorded from inside the answer while the dialog is still open: it must still be shown
        // and the bubble still exist.
        openAfterEscape = TextForm->isVisible();
        countAfterEscape = count();
        typeText(QStringLiteral("Per Kreuz"), nullptr, false)(dialog);
    });
    press(60, 60);
    release(60, 60);
    QVERIFY(reply.Seen());
    QVERIFY(openAfterEscape);
    QCOMPARE(countAfterEscape, 1);
    // After the answer the dialog is closed and the typed text is stored.
    QVERIFY(!TextForm->isVisible());
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Per Kreuz"));
}

void TestPlacing::emptyMemoStoresEmptyText()
{
    press(10, 10);
    release(40, 30);
    ModalAnswer reply(typeText(QString()));
    press(60, 60);
    release(60, 60);
    QVERIFY(reply.Seen());
    // An empty memo stores a non-null, zero-length string, unlike the null Text of a bubble still
    // being placed.
    QVERIFY(bubble(0).Text != nullptr);
    QCOMPARE(bubble(0).Text[0], '\0');
}

void TestPlacing::multiLineTextWithCrLf()
{
    placeBubble(10, 10, 80, 50, 100, 100, QStringLiteral("Zeile eins\nGrüße\n\nEnde"));
    // Line breaks are stored as CR LF and non-ASCII letters as UTF-8 bytes; the literal is split
    // after the last escape because a hex escape would otherwise take in the following e.
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Zeile eins\r\nGr\xc3\xbc\xc3\x9f" "e\r\n\r\nEnde"));
}

void TestPlacing::deleteLastWhileDragging()
{
    placeBubble(10, 10, 40, 40, 50, 50, QStringLiteral("Bleibt"));
    press(100, 100);
    move(150, 120);
    QCOMPARE(count(), 2);
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    // Closes any dialog that opens, so an unexpected modal window cannot block the test; Seen()
    // later shows that none appeared.
    ModalAnswer none([](QWidget* dialog) { dialog->close(); });
    // Escape while the button is still held.
    pressEscape();
    QCOMPARE(count(), 1);
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    // Deleting the bubble being dragged redraws exactly once and leaves the earlier, complete
    // bubble untouched.
    QCOMPARE(redrawn.count(), 1);
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Bleibt"));
    // The release that follows finds the placing idle.
    release(150, 120);
    move(160, 130);
    QCOMPARE(count(), 1);
    QVERIFY(!MainForm->AwaitingTip());
    QVERIFY(!none.Seen());
    // The next press begins a new bubble.
    press(5, 5);
    QCOMPARE(count(), 2);
    QVERIFY(MainForm->Dragging());
    // The new bubble takes index 1 again and starts without text.
    QVERIFY(bubble(1).Text == nullptr);
    release(5, 5);
}

void TestPlacing::deleteLastWhileAwaitingTip()
{
    press(10, 10);
    release(40, 30);
    QVERIFY(MainForm->AwaitingTip());
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    ModalAnswer none([](QWidget* dialog) { dialog->close(); });
    // The delete button removes the bubble whose tip is still awaited; with none left, the page
    // has no current bubble.
    QTest::mouseClick(MainForm->DelBtn, Qt::LeftButton);
    QCOMPARE(count(), 0);
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    QVERIFY(MainForm->Page().Current() == nullptr);
    QCOMPARE(redrawn.count(), 1);
    move(70, 70);
    press(70, 70);
    QCOMPARE(count(), 1);
    QVERIFY(MainForm->Dragging());
    release(70, 70);
    QVERIFY(!none.Seen());
}

void TestPlacing::escapeDeletesCompleteBubbleWithoutDialog()
{
    placeBubble(10, 10, 40, 40, 50, 50, QStringLiteral("Eins"));
    placeBubble(60, 60, 90, 90, 100, 100, QStringLiteral("Zwei"));
    ModalAnswer none([](QWidget* dialog) { dialog->close(); });
    // The focus is moved off the view, so Escape is pressed with the zoom field focused.
    MainForm->ZoomEd->setFocus();
    ShownWindows shown;
    pressEscape();
    // ShownWindows records the windows shown meanwhile; the empty list means none appeared.
    QCOMPARE(shown.Settle(), QStringList());
    QVERIFY(!none.Seen());
    QCOMPARE(count(), 1);
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Eins"));
    // Each Escape removes only the last bubble, a complete one included.
    pressEscape();
    QCOMPARE(count(), 0);
    QVERIFY(!none.Seen());
}

void TestPlacing::editLastWhileAwaitingTip()
{
    press(10, 10);
    release(40, 30);
    // The pointer leaves the tip at (70, 50), where the edit keeps it.
    move(70, 50);
    QVERIFY(MainForm->AwaitingTip());
    bool memoEmpty = false;
    ModalAnswer reply([&](QWidget* dialog) {
        memoEmpty = TextForm->Memo1->toPlainText().isEmpty();
        typeText(QStringLiteral("Neu"))(dialog);
    });
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    QTest::mouseClick(MainForm->EditLastBtn, Qt::LeftButton);
    QVERIFY(reply.Seen());
    // The bubble has no text yet, so the memo starts empty.
    QVERIFY(memoEmpty);
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    QCOMPARE(redrawn.count(), 1);
    QCOMPARE(boxOf(bubble(0)), (Box{10, 10, 40, 30, 70, 50}));
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Neu"));
    // Complete now: the pointer no longer moves its tip.
    move(90, 90);
    QCOMPARE(boxOf(bubble(0)), (Box{10, 10, 40, 30, 70, 50}));
}

void TestPlacing::editLastUnchangedGivesNewBuffer()
{
    placeBubble(10, 10, 40, 40, 50, 50, QStringLiteral("Alt\nZeile"));
    // The stored buffer's address, kept to spoil it from inside the dialog and, under the address
    // sanitizer, to compare with the new one.
    char* const old = bubble(0).Text;
    QCOMPARE(QByteArray(old), QByteArray("Alt\r\nZeile"));

    QString shown;
    ModalAnswer reply([&](QWidget*) {
        shown = TextForm->Memo1->toPlainText();
        // Spoil the old buffer while it still belongs to the bubble: what is
        // stored afterwards must come from the memo.
        std::memset(old, 'X', std::strlen(old));
        // BitBtn1 confirms the dialog with the memo left unchanged.
        QTest::mouseClick(TextForm->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(MainForm->EditLastBtn, Qt::LeftButton);
    QVERIFY(reply.Seen());
    // The memo shows each CR LF as one line break; storing converts it back.
    QCOMPARE(shown, QStringLiteral("Alt\nZeile"));
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Alt\r\nZeile"));
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory out of reuse for a while, so a new
    // buffer has a new address.
    QVERIFY(bubble(0).Text != old);
#endif
}

void TestPlacing::buttonsOnEmptyListDoNothing()
{
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    ModalAnswer none([](QWidget* dialog) { dialog->close(); });
    ShownWindows shown;
    // On an empty list, the delete button, the edit button and Escape must open no window, delete
    // nothing and not redraw.
    QTest::mouseClick(MainForm->DelBtn, Qt::LeftButton);
    QCOMPARE(shown.Settle(), QStringList());
    QTest::mouseClick(MainForm->EditLastBtn, Qt::LeftButton);
    QCOMPARE(shown.Settle(), QStringList());
    pressEscape();
    QCOMPARE(shown.Settle(), QStringList());
    QVERIFY(!none.Seen());
    QCOMPARE(count(), 0);
    QCOMPARE(redrawn.count(), 0);
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    QVERIFY(MainForm->Page().Current() == nullptr);
}

void TestPlacing::nextBubbleAfterDeleteHasNoText()
{
    placeBubble(10, 10, 40, 40, 50, 50, QStringLiteral("Eins"));
    placeBubble(60, 60, 90, 90, 100, 100, QStringLiteral("Zwei"));
    // Removes the last bubble, the one with the text Zwei.
    QTest::mouseClick(MainForm->DelBtn, Qt::LeftButton);
    QCOMPARE(count(), 1);
    press(120, 20);
    QCOMPARE(count(), 2);
    // The press fills index 1 again and must not inherit the deleted bubble's text, neither now
    // nor after release and tip movement.
    QVERIFY(bubble(1).Text == nullptr);
    move(150, 50);
    release(150, 50);
    move(160, 80);
    QVERIFY(bubble(1).Text == nullptr);
    QCOMPARE(QByteArray(bubble(0).Text), QByteArray("Eins"));
}

void TestPlacing::pressWhenListCannotGrow()
{
    std::vector<std::string> messages;
    // Every system message is collected instead of shown, so the reports can be counted.
    platform::SetSystemMessageSink([&](const platform::SystemMessageRecord& m) { messages.push_back(m.text); });
    // Every allocation fails, whatever its size.
    platform::SetAllocationFailure([](std::size_t) { return true; });
    ModalAnswer none([](QWidget* dialog) { dialog->close(); });

    press(10, 10);
    QCOMPARE(count(), 0);
    QVERIFY(!MainForm->Dragging() && !MainForm->AwaitingTip());
    // The failed growth is reported once, and the press neither adds a bubble nor starts dragging.
    QCOMPARE(messages.size(), std::size_t{1});
    move(40, 40);
    release(40, 40);
    QCOMPARE(count(), 0);
    QVERIFY(!MainForm->AwaitingTip());
    // Move and release in the idle state bring no second report.
    QCOMPARE(messages.size(), std::size_t{1});
    QVERIFY(!none.Seen());

    // Once memory is there again, a press begins a bubble.
    platform::SetAllocationFailure({});
    press(10, 10);
    QCOMPARE(count(), 1);
    QVERIFY(MainForm->Dragging());
    release(10, 10);
}

PLAUDERWOLKE_APP_TEST_MAIN(TestPlacing)
#include "test_placing.moc"
