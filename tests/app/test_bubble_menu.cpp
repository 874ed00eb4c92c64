// A bubble's kind and tails in the main window: the kind list for new
// bubbles, the bubble's menu in the edit mode and the tail handles, driven
// by real mouse and key events; each change one step of the history.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"

#include "BubbleList.h"
#include "TailHandles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>

namespace {

const TBubbleLook& lookOf(int i)
{
    return MainForm->Page().Look(MainForm->Page().IdAt(i));
}

// A right click on the view, as real input through the window.
void rightClick(QPoint p)
{
    QTest::mousePress(MainForm->windowHandle(), Qt::RightButton, {}, inWindow(p.x(), p.y()));
    QTest::mouseRelease(MainForm->windowHandle(), Qt::RightButton, {}, inWindow(p.x(), p.y()));
}

// The menu that is open now; null when none.
QMenu* openMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Chooses in the open menu by its accelerator keys, one per level.
void choose(std::initializer_list<Qt::Key> keys)
{
    for (const Qt::Key key : keys) {
        QMenu* menu = openMenu();
        QVERIFY2(menu != nullptr, "no menu open");
        QTest::keyClick(menu, key);
    }
}

// A key in the main window, as the user presses it after a menu has closed.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    activateMainWindow();
    QTest::keyClick(MainForm->windowHandle(), k, modifiers);
}

void editMode()
{
    if (!MainForm->EditModeCheck->isChecked())
        MainForm->EditModeCheck->click();
}

} // namespace

class TestBubbleMenu : public QObject {
    Q_OBJECT

private slots:
    void init() { showMainFormWithView(); }
    void cleanup() { application()->DestroyForms(); }

    void newBubblesTakeTheKindOfTheList_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("kind");
        QTest::newRow("as set") << 0 << int(TBubbleKind::Page);
        QTest::newRow("Gedankenblase") << 3 << int(TBubbleKind::Thought);
        QTest::newRow("Erzähltext") << 6 << int(TBubbleKind::Caption);
    }
    void newBubblesTakeTheKindOfTheList()
    {
        QFETCH(int, row);
        QFETCH(int, kind);
        QCOMPARE(MainForm->KindCombo->currentIndex(), 0);
        MainForm->KindCombo->setCurrentIndex(row);
        placeBubble({20, 20}, {120, 80}, {150, 140}, QStringLiteral("Art"));
        QCOMPARE(count(), 1);
        QCOMPARE(int(lookOf(0).Kind), kind);
        // The gestures are those of every bubble: the tip is where it was clicked.
        QCOMPARE(ShapeOf(BubbleAt(MainForm->Page().Bubbles(), 0)), (TBubbleShape{20, 20, 120, 80, 150, 140}));
        QCOMPARE(MainForm->Page().UndoCount(), std::size_t(1));
    }

    void menuGivesAKindAsOneStep()
    {
        placeBubble({20, 20}, {120, 80}, {150, 140}, QStringLiteral("Eins"));
        editMode();
        rightClick({70, 50});
        QCOMPARE(selectedIndex(), 0);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QStringLiteral("BubbleMenu"));
        QStringList texts;
        for (QAction* act : menu->actions())
            texts << act->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("&Form"), QStringLiteral("Weiteren &Pfeil hinzufügen"),
                                     QStringLiteral("Pfeil &entfernen"), QStringLiteral("Pfeil &gerade"), QString(),
                                     QStringLiteral("Stil der Seite &übernehmen"), QStringLiteral("Stil &kopieren"),
                                     QStringLiteral("Stil e&infügen"), QString(),
                                     QStringLiteral("&Text"), QStringLiteral("Blase an Text &anpassen")}));
        // On the body: nothing to remove or straighten.
        QVERIFY(!menu->actions()[2]->isEnabled());
        QVERIFY(!menu->actions()[3]->isEnabled());
        choose({Qt::Key_F, Qt::Key_E}); // "&Form" > "&Erzähltext"
        QCOMPARE(lookOf(0).Kind, TBubbleKind::Caption);
        QCOMPARE(MainForm->Page().UndoCount(), std::size_t(2));
        // The tip is kept: the kind back, the tail is where it was.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(lookOf(0).Kind, TBubbleKind::Page);
        QCOMPARE(BubbleAt(MainForm->Page().Bubbles(), 0).TipX, 150);
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(lookOf(0).Kind, TBubbleKind::Caption);
    }

    void menuKeyOpensTheSelectedBubblesMenu()
    {
        placeBubble({20, 20}, {120, 80}, {150, 140}, QStringLiteral("Eins"));
        editMode();
        click({70, 50});
        QCOMPARE(selectedIndex(), 0);
        key(Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(openMenu() != nullptr);
        QCOMPARE(openMenu()->objectName(), QStringLiteral("BubbleMenu"));
        choose({Qt::Key_F, Qt::Key_G}); // "&Gedankenblase"
        QCOMPARE(lookOf(0).Kind, TBubbleKind::Thought);
        // Nothing selected: the picture's menu, as outside the edit mode.
        click({300, 190});
        QCOMPARE(selectedIndex(), -1);
        key(Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(openMenu() != nullptr);
        QCOMPARE(openMenu()->objectName(), QStringLiteral("PictureMenu"));
        QTest::keyClick(openMenu(), Qt::Key_Escape);
    }

    void furtherTailFollowsThePointerUntilAClick()
    {
        placeBubble({20, 20}, {120, 80}, {150, 140}, QStringLiteral("Eins"));
        editMode();
        rightClick({70, 50});
        choose({Qt::Key_P}); // "Weiteren &Pfeil hinzufügen"
        move({250, 60});
        QCOMPARE(lookOf(0).Tails.size(), std::size_t(1));
        // The centre of the box is (70, 50).
        QCOMPARE(lookOf(0).Tails[0], (TTail{180, 10, 0}));
        move({260, 30});
        QCOMPARE(lookOf(0).Tails[0], (TTail{190, -20, 0}));
        QCOMPARE(MainForm->Page().UndoCount(), std::size_t(1)); // not yet a step
        click({260, 30});
        QCOMPARE(MainForm->Page().UndoCount(), std::size_t(2));
        move({10, 190}); // placed: it no longer follows
        QCOMPARE(lookOf(0).Tails[0], (TTail{190, -20, 0}));
        // The new tail's tip handle drags it; its bend handle bends it.
        drag({260, 30}, {270, 40});
        QCOMPARE(lookOf(0).Tails[0], (TTail{200, -10, 0}));
        const std::vector<TTailHandle> handles =
            TailHandlesOf(BubbleAt(MainForm->Page().Bubbles(), 0), lookOf(0), 100);
        const QPoint bend(handles.back().Point.X, handles.back().Point.Y);
        drag(bend, bend + QPoint(-2, -20));
        QVERIFY(lookOf(0).Tails[0].Bow > 10);
        QCOMPARE(MainForm->Page().UndoCount(), std::size_t(4));
        // Straightened and removed through the menu, on the tail: first at
        // the middle of its bow, then at the middle of the straight tail.
        const TTailHandle bent =
            TailHandlesOf(BubbleAt(MainForm->Page().Bubbles(), 0), lookOf(0), 100).back();
        rightClick({bent.Point.X, bent.Point.Y});
        choose({Qt::Key_G}); // "Pfeil &gerade"
        QCOMPARE(lookOf(0).Tails[0].Bow, 0);
        rightClick({170, 45});
        choose({Qt::Key_E}); // "Pfeil &entfernen"
        QVERIFY(lookOf(0).Tails.empty());
        // Undo walks back through every step.
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(lookOf(0), TBubbleLook{});
        QCOMPARE(MainForm->Page().UndoCount(), std::size_t(1));
    }

    void escapeEndsAddingATailAndOnlyThat()
    {
        placeBubble({20, 20}, {120, 80}, {150, 140}, QStringLiteral("Eins"));
        editMode();
        rightClick({70, 50});
        choose({Qt::Key_P});
        move({250, 60});
        QCOMPARE(lookOf(0).Tails.size(), std::size_t(1));
        key(Qt::Key_Escape);
        QCOMPARE(count(), 1); // the bubble stays
        QVERIFY(lookOf(0).Tails.empty());
        QCOMPARE(MainForm->Page().UndoCount(), std::size_t(1));
        // Escape again is what it always is: the last bubble goes.
        key(Qt::Key_Escape);
        QCOMPARE(count(), 0);
    }

    void aRightPressInThePlacingModeStillBeginsABubble()
    {
        QTest::mousePress(MainForm->windowHandle(), Qt::RightButton, {}, inWindow(30, 30));
        QCOMPARE(count(), 1);
        QVERIFY(MainForm->Dragging());
        QVERIFY(openMenu() == nullptr);
        QTest::mouseRelease(MainForm->windowHandle(), Qt::RightButton, {}, inWindow(90, 80));
        QVERIFY(MainForm->AwaitingTip());
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestBubbleMenu)
#include "test_bubble_menu.moc"
