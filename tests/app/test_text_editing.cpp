// A bubble's text in the main window: edited in place over its balloon
// (double-click, Enter or F2 in the edit mode), laid out through the "Text"
// part of the bubble's menu, and the balloon fitted to its text; driven by
// real mouse and key events, each change one step of the history.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"

#include "BubbleList.h"
#include "TBubble.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QTextEdit>

namespace {

TPage& page()
{
    return MainForm->Page();
}
const TBubble& bubble(int i)
{
    return BubbleAt(page().Bubbles(), i);
}
QByteArray text(int i)
{
    return QByteArray(bubble(i).Text);
}
const TBubbleStyle& styleOf(int i)
{
    return page().Look(page().IdAt(i)).Style;
}

QTextEdit* field()
{
    return MainForm->PaintBox1->findChild<QTextEdit*>(QStringLiteral("InPlaceTextEdit"));
}
bool editing()
{
    return field() != nullptr && field()->isVisible();
}

void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    activateMainWindow();
    QTest::keyClick(MainForm->windowHandle(), k, modifiers);
}
// Text typed as keys into the control that has the focus.
void type(const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(c.toUpper().unicode()), QString(c),
                            {});
}

void rightClick(QPoint p)
{
    QTest::mousePress(MainForm->windowHandle(), Qt::RightButton, {}, inWindow(p.x(), p.y()));
    QTest::mouseRelease(MainForm->windowHandle(), Qt::RightButton, {}, inWindow(p.x(), p.y()));
}
QMenu* openMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}
// Keys pressed in the open menu, one after the other (a submenu opened by
// one takes the next).
void inMenu(std::initializer_list<Qt::Key> keys)
{
    for (const Qt::Key k : keys) {
        QMenu* menu = openMenu();
        QVERIFY2(menu != nullptr, "no menu open");
        QTest::keyClick(menu, k);
    }
    QVERIFY(openMenu() == nullptr);
}

void editMode()
{
    if (!MainForm->EditModeCheck->isChecked())
        MainForm->EditModeCheck->click();
    activateMainWindow(); // as the desktop leaves it after the text dialog
}

// The view as the window composes it now (the visible part: here all of it),
// without the controls over it.
const QImage& composed()
{
    MainForm->PaintBox1Paint(MainForm);
    const QImage& buffer = MainForm->Buffer();
    [&] { QCOMPARE(QRect(MainForm->BufferOrigin(), buffer.size()), QRect(0, 0, 320, 200)); }();
    return buffer;
}
// Dark pixels (the text's) in the rectangle of the view, and their mean x.
struct TInk {
    int Count = 0;
    double X = 0;
};
TInk darkIn(const QRect& area)
{
    TInk ink;
    double sum = 0;
    const QImage& view = composed();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (view.pixelColor(x, y).value() < 100) {
                ++ink.Count;
                sum += x;
            }
    ink.X = ink.Count > 0 ? sum / ink.Count : 0;
    return ink;
}
// The overflow mark's red pixels in the view.
int redInView()
{
    int count = 0;
    const QImage& buffer = composed();
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            const QColor c = buffer.pixelColor(x, y);
            count += c.red() > 180 && c.green() < 60 && c.blue() < 60;
        }
    return count;
}

} // namespace

class TestTextEditing : public QObject {
    Q_OBJECT

private slots:
    void init() { showMainFormWithView(); }
    void cleanup() { application()->DestroyForms(); }

    // Each way of opening the field, confirmed with Ctrl+Enter: Enter in the
    // field begins a new line, the text is kept with CR LF, one step; undo
    // brings the old text back.
    void editInPlaceConfirmedWithCtrlEnter_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("double-click") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("F2") << 2;
    }
    void editInPlaceConfirmedWithCtrlEnter()
    {
        QFETCH(int, how);
        placeBubble({20, 20}, {220, 140}, {300, 190}, QStringLiteral("Eins"));
        editMode();
        const std::size_t steps = page().UndoCount();
        if (how == 0) {
            QTest::mouseDClick(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(120, 80));
        } else {
            click({120, 80});
            QCOMPARE(selectedIndex(), 0);
            key(how == 1 ? Qt::Key_Return : Qt::Key_F2);
        }
        QVERIFY(editing());
        QVERIFY(field()->hasFocus());
        QCOMPARE(field()->toPlainText(), QStringLiteral("Eins"));
        // Over the balloon, in the bubble's font and colour.
        QVERIFY(QRect(20, 20, 200, 120).contains(field()->geometry()));
        QCOMPARE(field()->font().pixelSize(), MainForm->Font.pixelSize());
        QCOMPARE(field()->palette().color(QPalette::Text), MainForm->FontColor);
        QCOMPARE(page().UndoCount(), steps); // opening is no step
        type(QStringLiteral("Grüße"));
        key(Qt::Key_Return);
        type(QStringLiteral("Welt"));
        QVERIFY(editing());
        key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!editing());
        QCOMPARE(text(0), QByteArray("Grüße\r\nWelt"));
        QCOMPARE(page().UndoCount(), steps + 1);
        QCOMPARE(count(), 1);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(0), QByteArray("Eins"));
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(text(0), QByteArray("Grüße\r\nWelt"));
    }

    // A click outside the field confirms, and is then a click as ever.
    void clickOutsideConfirms()
    {
        placeBubble({20, 20}, {220, 140}, {300, 190}, QStringLiteral("Eins"));
        editMode();
        const std::size_t steps = page().UndoCount();
        QTest::mouseDClick(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(120, 80));
        QVERIFY(editing());
        type(QStringLiteral("Zwei"));
        click({290, 30});
        QVERIFY(!editing());
        QCOMPARE(text(0), QByteArray("Zwei"));
        QCOMPARE(page().UndoCount(), steps + 1);
        QCOMPARE(selectedIndex(), -1); // the click on the picture took the selection away
        // Confirmed unchanged: no step.
        QTest::mouseDClick(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(120, 80));
        QVERIFY(editing());
        click({290, 30});
        QVERIFY(!editing());
        QCOMPARE(page().UndoCount(), steps + 1);
    }

    // A new zoom keeps the text being edited (the field was laid out at the
    // old zoom), as one step, whether from Ctrl+wheel or the zoom field.
    void zoomChangeConfirms()
    {
        placeBubble({20, 20}, {220, 140}, {300, 190}, QStringLiteral("Eins"));
        editMode();
        const std::size_t steps = page().UndoCount();
        click({120, 80});
        key(Qt::Key_F2);
        QVERIFY(editing());
        type(QStringLiteral("Neu"));
        const QPointF at(250, 170); // on the view, away from the field
        QWheelEvent wheel(at, MainForm->PaintBox1->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(MainForm->PaintBox1, &wheel);
        QCOMPARE(MainForm->ZoomEd->Value(), 110);
        QVERIFY(!editing());
        QCOMPARE(text(0), QByteArray("Neu")); // the field opens with its text selected
        QCOMPARE(page().UndoCount(), steps + 1);
    }

    // Escape cancels: the text stays, no step, and it is not the window's
    // Escape (which deletes the last bubble). While the field is open the
    // view leaves the bubble's own text to it.
    void escapeCancels()
    {
        placeBubble({20, 20}, {220, 140}, {300, 190}, QStringLiteral("Eins zwei drei"));
        editMode();
        const std::size_t steps = page().UndoCount();
        const QRect textBox(60, 40, 120, 30);
        QVERIFY(darkIn(textBox).Count > 20);
        click({120, 80});
        key(Qt::Key_F2);
        QVERIFY(editing());
        QCOMPARE(darkIn(textBox).Count, 0); // the field alone shows the text
        type(QStringLiteral("Verworfen"));
        key(Qt::Key_Z, Qt::ControlModifier); // the field's own undo, not the page's
        QCOMPARE(page().UndoCount(), steps);
        key(Qt::Key_Escape);
        QVERIFY(!editing());
        QCOMPARE(count(), 1);
        QCOMPARE(text(0), QByteArray("Eins zwei drei"));
        QCOMPARE(page().UndoCount(), steps);
        QVERIFY(darkIn(textBox).Count > 20);
    }

    // The "Text" entries set the value in the bubble's own style, each one
    // step that undo takes back; the menu shows the bubble's values.
    void textMenuSetsTheBubblesStyle()
    {
        placeBubble({20, 20}, {220, 140}, {300, 190}, QStringLiteral("Hallo"));
        editMode();
        const QRect body(55, 43, 130, 74); // the text box, inside the ellipse
        const TInk left = darkIn(body);
        std::size_t steps = page().UndoCount();
        const auto step = [&steps] {
            QCOMPARE(page().UndoCount(), steps + 1);
            steps = page().UndoCount();
        };
        rightClick({120, 80});
        inMenu({Qt::Key_T, Qt::Key_M}); // "&Text" > "&Mitte"
        QCOMPARE(styleOf(0).Align, std::optional(TTextAlign::Centre));
        step();
        const TInk centred = darkIn(body);
        QVERIFY(centred.X > left.X + 30);
        QVERIFY(qAbs(centred.X - 120) < 8);
        rightClick({120, 80});
        inMenu({Qt::Key_T, Qt::Key_R}); // "&Rechts"
        QCOMPARE(styleOf(0).Align, std::optional(TTextAlign::Right));
        step();
        QVERIFY(darkIn(body).X > centred.X + 20);
        rightClick({120, 80});
        inMenu({Qt::Key_T, Qt::Key_T}); // "Senkrecht mi&ttig"
        QCOMPARE(styleOf(0).VAlign, std::optional(TTextVAlign::Middle));
        step();
        rightClick({120, 80});
        inMenu({Qt::Key_T, Qt::Key_Z}); // "&Zeilen folgen der Form"
        QCOMPARE(styleOf(0).FollowShape, std::optional(true));
        step();
        // "Schrift an Blase anpassen", the last entry.
        rightClick({120, 80});
        inMenu({Qt::Key_T, Qt::Key_Up, Qt::Key_Return});
        QCOMPARE(styleOf(0).FitFont, std::optional(true));
        step();

        // The menu shows them checked.
        rightClick({120, 80});
        QMenu* text = openMenu()->findChild<QMenu*>(QStringLiteral("TextMenu"));
        QStringList checked;
        for (QAction* act : text->actions())
            if (act->isChecked())
                checked << act->text();
        QCOMPARE(checked, (QStringList{QStringLiteral("&Rechts"), QStringLiteral("Senkrecht mi&ttig"),
                                       QStringLiteral("&Zeilen folgen der Form"),
                                       QStringLiteral("Schrift an Blase anpassen")}));
        // A switch turns over: the lines no longer follow the shape.
        inMenu({Qt::Key_T, Qt::Key_Z});
        QCOMPARE(styleOf(0).FollowShape, std::optional(false));
        step();
        rightClick({120, 80});
        inMenu({Qt::Key_T, Qt::Key_O}); // "&Oben"
        QCOMPARE(styleOf(0).VAlign, std::optional(TTextVAlign::Top));
        step();

        for (int i = 0; i < 7; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(styleOf(0).Empty());
        QCOMPARE(darkIn(body).X, left.X);
    }

    // With several bubbles selected, a menu opened on one of them acts on all
    // of them, each entry one step.
    void menuActsOnEverySelectedBubble()
    {
        placeBubble({10, 10}, {150, 90}, {160, 190}, QStringLiteral("Eins"));
        placeBubble({170, 10}, {310, 90}, {300, 190},
                    QStringLiteral("Zwei, ein Text, der hier keinen Platz hat."));
        editMode();
        page().Select({page().IdAt(0), page().IdAt(1)});
        const std::size_t steps = page().UndoCount();
        rightClick({80, 50});
        inMenu({Qt::Key_T, Qt::Key_M});
        QCOMPARE(styleOf(0).Align, std::optional(TTextAlign::Centre));
        QCOMPARE(styleOf(1).Align, std::optional(TTextAlign::Centre));
        QCOMPARE(page().UndoCount(), steps + 1);
        const TBubbleShape first = ShapeOf(bubble(0)), second = ShapeOf(bubble(1));
        rightClick({80, 50});
        inMenu({Qt::Key_A});
        QVERIFY(ShapeOf(bubble(0)) != first);
        QVERIFY(ShapeOf(bubble(1)) != second);
        QCOMPARE(page().UndoCount(), steps + 2);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShapeOf(bubble(0)), first);
        QCOMPARE(ShapeOf(bubble(1)), second);
    }

    // "Blase an Text anpassen": a balloon too small for its text grows around
    // its centre until the text fits (its mark goes), no larger than needed;
    // the tip stays; one step.
    void balloonFitsItsText()
    {
        placeBubble({120, 70}, {200, 110}, {300, 190}, QStringLiteral("Ein Text, der hier keinen Platz hat."));
        editMode();
        QVERIFY(redInView() > 10);
        const std::size_t steps = page().UndoCount();
        rightClick({160, 90});
        inMenu({Qt::Key_A}); // "Blase an Text &anpassen"
        QCOMPARE(page().UndoCount(), steps + 1);
        const TBubbleShape fitted = ShapeOf(bubble(0));
        QCOMPARE(fitted.TipX, 300);
        QCOMPARE(fitted.TipY, 190);
        QVERIFY(qAbs((fitted.Left + fitted.Right) / 2 - 160) <= 1);
        QVERIFY(qAbs((fitted.Top + fitted.Bottom) / 2 - 90) <= 1);
        QVERIFY(fitted.Right - fitted.Left > 80);
        QVERIFY(QRect(0, 0, 320, 200)
                    .contains(QRect(QPoint(fitted.Left, fitted.Top), QPoint(fitted.Right, fitted.Bottom))));
        QCOMPARE(redInView(), 0);
        // A few pixels smaller, at the same proportions, the text is cut.
        const int h = fitted.Bottom - fitted.Top, w = fitted.Right - fitted.Left;
        const int dy = 3, dx = (3 * w + h / 2) / h;
        page().SetShape(page().IdAt(0),
                        {fitted.Left + dx, fitted.Top + dy, fitted.Right - dx, fitted.Bottom - dy, 300, 190});
        QVERIFY(redInView() > 10);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(redInView(), 0);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShapeOf(bubble(0)), (TBubbleShape{120, 70, 200, 110, 300, 190}));
        QVERIFY(redInView() > 10);
        // Outside the edit mode the view is the picture as it is saved: no mark.
        MainForm->EditModeCheck->click();
        QCOMPARE(redInView(), 0);
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestTextEditing)
#include "test_text_editing.moc"
