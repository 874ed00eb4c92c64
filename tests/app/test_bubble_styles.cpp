// Several bubbles at once and a style of each bubble's own in the main
// window, driven by real mouse and key events: the option controls speak for
// the selected bubbles while some are selected in the edit mode, else for
// the page; selecting by click, Shift+click, Ctrl+A and rubber band; moving,
// deleting and ordering the selection as one step.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"

#include "Bildkern2.h"
#include "BubbleClipboard.h"
#include "BubbleList.h"
#include "ModalAnswer.h"
#include "ProjectFile.h"
#include "TProject.h"
#include "TRxSpinEdit.h"
#include "TViewOptions.h"

#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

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

TPage& page()
{
    return MainForm->Page();
}

const TBubbleLook& lookOf(int i)
{
    return page().Look(page().IdAt(i));
}

TBubbleShape shapeOf(int i)
{
    return ShapeOf(BubbleAt(page().Bubbles(), i));
}

// The options bubble i is drawn with.
TViewOptions optionsOf(int i)
{
    return StyledOptions(MainForm->CurrentViewOptions(), lookOf(i).Style);
}

std::vector<TBubbleId> ids(std::initializer_list<int> places)
{
    std::vector<TBubbleId> result;
    for (const int i : places)
        result.push_back(page().IdAt(i));
    return result;
}

// White pixels of the view's row y from x0 to x1: the inside of a bubble
// there, which a wider outline narrows.
int whiteRun(int y, int x0, int x1)
{
    const QImage shown = MainForm->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int white = 0;
    for (int x = x0; x < x1; ++x)
        white += shown.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    return white;
}

void shiftClick(QPoint p, Qt::KeyboardModifiers modifiers = Qt::ShiftModifier)
{
    QTest::mousePress(MainForm->windowHandle(), Qt::LeftButton, modifiers, inWindow(p.x(), p.y()));
    QTest::mouseRelease(MainForm->windowHandle(), Qt::LeftButton, modifiers, inWindow(p.x(), p.y()));
}

// Answers the font dialog with the family at the pixel size.
ModalAnswer::Answer chooseFont(const QString& family, int pixels)
{
    return [family, pixels](QWidget* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        if (fonts == nullptr) {
            dialog->close();
            return;
        }
        QFont font(family);
        font.setPixelSize(pixels);
        fonts->setCurrentFont(font);
        fonts->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
}

QString modeLine()
{
    return MainForm->StyleModeLabel->text();
}

// Three bubbles in a row without text: A, B, C.
void placeThree()
{
    placeBubble({10, 40}, {100, 120}, {60, 170}, QString());
    placeBubble({115, 40}, {205, 120}, {160, 170}, QString());
    placeBubble({220, 40}, {310, 120}, {260, 170}, QString());
}

} // namespace

class TestBubbleStyles : public QObject {
    Q_OBJECT

private slots:
    void init() { showMainFormWithView(); }
    void cleanup() { application()->DestroyForms(); }

    // One bubble selected: "Linienbreite" widens its outline only. Nothing
    // selected: the font changes every bubble without a font of its own;
    // the one with its own width keeps it. Each own value is undone alone.
    void ownStyleAndPageOptions()
    {
        placeBubble({20, 40}, {140, 120}, {150, 170}, QString());
        placeBubble({180, 40}, {300, 120}, {310, 170}, QString());
        editMode();
        QCOMPARE(modeLine(), QStringLiteral("Einstellungen: Stil aller Blasen"));
        const int insideA = whiteRun(80, 20, 140);
        const int insideB = whiteRun(80, 180, 300);
        QVERIFY(insideA > 80);

        click({80, 80});
        QCOMPARE(page().Selection(), ids({0}));
        QCOMPARE(modeLine(), QStringLiteral("Einstellungen: Stil der ausgewählten Blase"));
        MainForm->PenW->setFocus();
        QTest::keyClick(MainForm->PenW, Qt::Key_Up); // 2 to 3
        QCOMPARE(lookOf(0).Style.PenW, std::optional<std::int32_t>(3));
        QVERIFY(!lookOf(1).Style.PenW);
        QVERIFY(lookOf(1).Style.Empty());
        QVERIFY(whiteRun(80, 20, 140) < insideA);
        QCOMPARE(whiteRun(80, 180, 300), insideB);
        QCOMPARE(page().UndoCount(), std::size_t(3));

        // Selecting the other bubble shows its values: the page's.
        click({240, 80});
        QCOMPARE(MainForm->PenW->Value(), 2);
        click({80, 80});
        QCOMPARE(MainForm->PenW->Value(), 3);

        // Nothing selected: the controls speak for the page again.
        click({160, 190});
        QVERIFY(page().Selection().empty());
        QCOMPARE(modeLine(), QStringLiteral("Einstellungen: Stil aller Blasen"));
        QCOMPARE(MainForm->PenW->Value(), 2);
        QCOMPARE(MainForm->CurrentViewOptions().PenW, 2);
        const int narrowedA = whiteRun(80, 20, 140);
        {
            ModalAnswer reply(chooseFont(QStringLiteral("DejaVu Serif"), 30));
            QTest::mouseClick(MainForm->FontBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        QCOMPARE(MainForm->Font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(optionsOf(0).Font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(optionsOf(1).Font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(optionsOf(0).PenW, 3);
        QCOMPARE(whiteRun(80, 20, 140), narrowedA);
        QCOMPARE(page().UndoCount(), std::size_t(3)); // the page's options are no step

        // B gets a font of its own; the page's next font passes it by.
        click({240, 80});
        {
            ModalAnswer reply(chooseFont(QStringLiteral("DejaVu Sans Mono"), 12));
            QTest::mouseClick(MainForm->FontBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        QCOMPARE(lookOf(1).Style.Font->family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(MainForm->CurrentViewOptions().Font.family(), QStringLiteral("DejaVu Serif"));
        click({160, 190});
        QCOMPARE(MainForm->Font.family(), QStringLiteral("DejaVu Serif"));
        {
            ModalAnswer reply(chooseFont(QStringLiteral("DejaVu Sans"), 25));
            QTest::mouseClick(MainForm->FontBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        QCOMPARE(optionsOf(0).Font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(optionsOf(1).Font.family(), QStringLiteral("DejaVu Sans Mono"));

        // Undo takes the own values back one at a time.
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!lookOf(1).Style.Font);
        QCOMPARE(lookOf(0).Style.PenW, std::optional<std::int32_t>(3));
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(lookOf(0).Style.Empty());
        QCOMPARE(whiteRun(80, 20, 140), insideA);
        // The undone step's bubble is selected, and the controls show its
        // values, those of the page.
        QCOMPARE(MainForm->PenW->Value(), 2);

        // Leaving the edit mode gives the controls back to the page.
        MainForm->EditModeCheck->click();
        QCOMPARE(modeLine(), QStringLiteral("Einstellungen: Stil aller Blasen"));
        QCOMPARE(MainForm->Font.family(), QStringLiteral("DejaVu Sans"));
    }

    // A change with several bubbles selected is one step for all of them,
    // and "Stil der Seite übernehmen" is reached through the page's values.
    void severalBubblesTakeAValueAsOneStep()
    {
        placeThree();
        editMode();
        click({55, 80});
        shiftClick({160, 80});
        QCOMPARE(page().Selection(), ids({0, 1}));
        QCOMPARE(modeLine(), QStringLiteral("Einstellungen: Stil der 2 ausgewählten Blasen"));
        const std::size_t steps = page().UndoCount();
        QTest::mouseClick(MainForm->SchattenCheck, Qt::LeftButton, {}, QPoint(8, MainForm->SchattenCheck->height() / 2));
        QCOMPARE(lookOf(0).Style.Shadow, std::optional<bool>(false));
        QCOMPARE(lookOf(1).Style.Shadow, std::optional<bool>(false));
        QVERIFY(!lookOf(2).Style.Shadow);
        QCOMPARE(page().UndoCount(), steps + 1);
        // The page's check box stayed as it was.
        click({160, 190});
        QVERIFY(MainForm->SchattenCheck->isChecked());
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(lookOf(0).Style.Empty() && lookOf(1).Style.Empty());
    }

    // Shift+click and Ctrl+click add a bubble and take it out again; Ctrl+A
    // in the view selects all; a rubber band from an empty place selects
    // the bubbles it touches.
    void selectingSeveral()
    {
        placeThree();
        editMode();
        click({55, 80});
        shiftClick({265, 80});
        QCOMPARE(page().Selection(), ids({0, 2}));
        shiftClick({55, 80}, Qt::ControlModifier);
        QCOMPARE(page().Selection(), ids({2}));
        key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(page().Selection(), ids({0, 1, 2}));
        click({160, 190});
        QVERIFY(page().Selection().empty());
        // The zoom field keeps its own Ctrl+A: its text is selected.
        MainForm->ZoomEd->setFocus();
        QTest::keyClick(MainForm->ZoomEd, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(page().Selection().empty());
        QCOMPARE(MainForm->ZoomEd->findChild<QLineEdit*>()->selectedText(), QStringLiteral("100"));

        // From below the bubbles up into the middle one and the last one.
        drag({200, 195}, {230, 100});
        QCOMPARE(page().Selection(), ids({1, 2}));
        // With Shift the band adds to what is selected.
        QTest::mousePress(MainForm->windowHandle(), Qt::LeftButton, Qt::ShiftModifier, inWindow(5, 195));
        QTest::mouseMove(MainForm->windowHandle(), inWindow(20, 150));
        QTest::mouseMove(MainForm->windowHandle(), inWindow(30, 110));
        QTest::mouseRelease(MainForm->windowHandle(), Qt::LeftButton, Qt::ShiftModifier, inWindow(30, 110));
        QCOMPARE(page().Selection(), ids({1, 2, 0}));
        QCOMPARE(page().UndoCount(), std::size_t(3)); // selecting is no step
    }

    // The selection moves with its bubble's body, with the arrow keys, is
    // deleted with Entf and goes to the top with Pos1: each one step.
    void theSelectionActsAsOne()
    {
        placeThree();
        editMode();
        click({55, 80});
        shiftClick({265, 80});
        const TBubbleShape a = shapeOf(0), c = shapeOf(2);
        drag({55, 80}, {65, 85});
        QCOMPARE(shapeOf(0), (TBubbleShape{a.Left + 10, a.Top + 5, a.Right + 10, a.Bottom + 5, a.TipX + 10, a.TipY + 5}));
        QCOMPARE(shapeOf(2), (TBubbleShape{c.Left + 10, c.Top + 5, c.Right + 10, c.Bottom + 5, c.TipX + 10, c.TipY + 5}));
        QCOMPARE(page().Selection(), ids({0, 2}));
        QCOMPARE(page().UndoCount(), std::size_t(4));
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        QCOMPARE(shapeOf(0).Left, a.Left + 8);
        QCOMPARE(shapeOf(2).Left, c.Left + 8);
        QCOMPARE(page().UndoCount(), std::size_t(5));
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shapeOf(0), a);
        QCOMPARE(shapeOf(2), c);

        // A and C to the bottom of the order, keeping theirs: A C B.
        click({55, 80});
        shiftClick({265, 80});
        const TBubbleId idA = page().IdAt(0), idB = page().IdAt(1), idC = page().IdAt(2);
        key(Qt::Key_End);
        QCOMPARE(page().IdAt(0), idA);
        QCOMPARE(page().IdAt(1), idC);
        QCOMPARE(page().IdAt(2), idB);
        QCOMPARE(page().UndoCount(), std::size_t(4));

        key(Qt::Key_Delete);
        QCOMPARE(count(), 1);
        QCOMPARE(page().IdAt(0), idB);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(count(), 3);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(page().IdAt(0), idA);
        QCOMPARE(page().IdAt(1), idB);
    }

    // Ctrl+D places the selected bubbles once more, off the originals, with
    // their texts and styles, selected, as one step; again, off the copies.
    void duplicating()
    {
        placeBubble({10, 40}, {100, 120}, {60, 170}, QStringLiteral("Eins"));
        placeBubble({115, 40}, {205, 120}, {160, 170}, QStringLiteral("Zwei"));
        editMode();
        click({55, 80});
        MainForm->PfeilEd->setFocus();
        QTest::keyClick(MainForm->PfeilEd, Qt::Key_Up);
        shiftClick({160, 80});
        const std::vector<TKeptBubble> originals{page().Keep(page().IdAt(0)), page().Keep(page().IdAt(1))};
        QCOMPARE(originals[0].Look.Style.Pfeil, std::optional<std::int32_t>(11));
        const std::size_t steps = page().UndoCount();
        key(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(count(), 4);
        QCOMPARE(page().UndoCount(), steps + 1);
        QCOMPARE(page().Selection(), ids({2, 3}));
        for (int i = 0; i < 2; ++i) {
            TKeptBubble copy = page().Keep(page().IdAt(2 + i));
            const TBubbleShape s = originals[static_cast<std::size_t>(i)].Shape;
            QCOMPARE(copy.Shape, (TBubbleShape{s.Left + 20, s.Top + 20, s.Right + 20, s.Bottom + 20, s.TipX + 20, s.TipY + 20}));
            copy.Shape = s;
            QCOMPARE(copy, originals[static_cast<std::size_t>(i)]);
        }
        key(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(count(), 6);
        QCOMPARE(shapeOf(4).Left, originals[0].Shape.Left + 40);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(count(), 2);
        // Outside the edit mode Ctrl+D does nothing.
        MainForm->EditModeCheck->click();
        key(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(count(), 2);
    }

    // Ctrl+C copies the selected bubbles with a picture of them; Ctrl+V puts
    // them onto another picture where they were, and onto the same page off
    // the bubbles they would hide; each paste one step, the copies selected.
    // Without a selection Ctrl+C copies the picture as always.
    void copyingBubblesBetweenPictures()
    {
        placeBubble({10, 40}, {100, 120}, {60, 170}, QStringLiteral("Eins"));
        placeBubble({115, 40}, {205, 120}, {160, 170}, QStringLiteral("Zwei"));
        editMode();
        click({160, 80});
        MainForm->RandEd->setFocus();
        QTest::keyClick(MainForm->RandEd, Qt::Key_Up);
        const TKeptBubble copied = page().Keep(page().IdAt(1));
        QCOMPARE(copied.Look.Style.Rand, std::optional<std::int32_t>(6));
        key(Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(BubblesMimeType()));
        QVERIFY(data->hasImage());

        MainForm->InstallPicture(newdib(300, 200, 24, nullptr, 0));
        QCOMPARE(count(), 0);
        const std::size_t steps = page().UndoCount();
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(count(), 1);
        QCOMPARE(page().Keep(page().IdAt(0)), copied);
        QCOMPARE(page().Selection(), ids({0}));
        QCOMPARE(page().UndoCount(), steps + 1);
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(count(), 2);
        QCOMPARE(shapeOf(1).Left, copied.Shape.Left + 20);
        QCOMPARE(page().Selection(), ids({1}));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(count(), 1);

        // Nothing selected: the picture itself, as always.
        click({250, 190});
        QVERIFY(page().Selection().empty());
        key(Qt::Key_C, Qt::ControlModifier);
        data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!data->hasFormat(BubblesMimeType()));
        QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(300, 200));
    }

    // A project's page options without controls (the text layout) stay the
    // page's: the window opens them and saves them again.
    void pageTextLayoutComesWithTheProject()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("seite.plauderwolke"));
        TProject project;
        project.Options = MainForm->CurrentViewOptions();
        project.Options.Align = TTextAlign::Right;
        project.Options.FollowShape = true;
        TDib picture = newdib(100, 80, 24, nullptr, 0);
        QString reason;
        QVERIFY(WriteProjectFile(file, picture, project, &reason, nullptr));
        deldib(picture);
        MainForm->OpenPictureFile(file);
        QCOMPARE(MainForm->CurrentViewOptions().Align, TTextAlign::Right);
        QVERIFY(MainForm->CurrentViewOptions().FollowShape);
        // Selecting a bubble and letting it go keeps them.
        placeBubble({10, 10}, {60, 50}, {70, 70}, QStringLiteral("x"));
        editMode();
        click({30, 30});
        QCOMPARE(page().Selection().size(), std::size_t(1));
        click({95, 75});
        QCOMPARE(MainForm->CurrentViewOptions().Align, TTextAlign::Right);
        QVERIFY(MainForm->CurrentViewOptions().FollowShape);
    }

    // A corner handle of one of several selected bubbles resizes that bubble
    // alone; the selection stays.
    void handlesActOnTheirBubble()
    {
        placeThree();
        editMode();
        click({55, 80});
        shiftClick({160, 80});
        const TBubbleShape a = shapeOf(0), b = shapeOf(1);
        drag({205, 120}, {210, 130}); // B's corner where its drag ended
        QCOMPARE(shapeOf(1), (TBubbleShape{b.Left, b.Top, b.Right + 5, b.Bottom + 10, b.TipX, b.TipY}));
        QCOMPARE(shapeOf(0), a);
        QCOMPARE(page().Selection(), ids({0, 1}));
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestBubbleStyles)
#include "test_bubble_styles.moc"
