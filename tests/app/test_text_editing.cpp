// A bubble's text in the main window: edited in place over its balloon
// (double-click, Enter or F2 in the edit mode), laid out through the "Text"
// part of the bubble's menu, and the balloon fitted to its text; driven by
// real mouse and key events, each change one step of the history.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"

#include "BubbleFont.h"
#include "BubbleList.h"
#include "BubbleText.h"
#include "SmoothFigure.h"
#include "TBubble.h"
#include "TInPlaceTextField.h"
#include "TViewOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTextLayout>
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
// The overflow mark's red pixels in the image.
int redIn(const QImage& buffer)
{
    int count = 0;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            const QColor c = buffer.pixelColor(x, y);
            count += c.red() > 180 && c.green() < 60 && c.blue() < 60;
        }
    return count;
}
// The overflow mark's red pixels in the view at the zoom (up to 100 %, where
// the whole view is shown), the zoom then back at 100 %.
int redAtZoom(int zoom)
{
    MainForm->ZoomEd->SetText(QString::number(zoom));
    MainForm->PaintBox1Paint(MainForm);
    const QImage& buffer = MainForm->Buffer();
    [&] {
        QCOMPARE(QRect(MainForm->BufferOrigin(), buffer.size()), QRect(0, 0, 320 * zoom / 100, 200 * zoom / 100));
    }();
    const int count = redIn(buffer);
    MainForm->ZoomEd->SetText(QStringLiteral("100"));
    return count;
}

// The overflow mark's red pixels in the view.
int redInView()
{
    return redIn(composed());
}


// --- The editor's lines against the bubble's -----------------------------------------

struct TLayoutCase {
    TTextAlign Align;
    TTextVAlign VAlign;
    bool Follow;
    bool Fit;
    int Zoom;
};

void setLayout(const TLayoutCase& c)
{
    const TBubbleId id = page().IdAt(0);
    TBubbleLook look = page().Look(id);
    look.Style.Align = c.Align;
    look.Style.VAlign = c.VAlign;
    look.Style.FollowShape = c.Follow;
    look.Style.FitFont = c.Fit;
    QVERIFY(page().SetLook(id, look));
}

TInPlaceTextField* textField()
{
    return qobject_cast<TInPlaceTextField*>(field());
}

// A bubble in the balloon of the other tests with the layout, its field
// opened by a double-click.
void openField(const TLayoutCase& c)
{
    placeBubble({20, 20}, {220, 140}, {300, 190}, QStringLiteral("Eins"));
    editMode();
    setLayout(c);
    QTest::mouseDClick(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(120, 80));
}

// The first bubble's text (Utf8, as kept) laid out as the view draws it at
// the zoom, in view pixels.
TTextLayout drawnLayout(const QByteArray& utf8, int zoom)
{
    const TBubbleId id = page().IdAt(0);
    TViewOptions o = StyledOptions(MainForm->CurrentViewOptions(), page().Look(id).Style);
    o.Zoom = zoom;
    const TBubbleGeometry g = ComputeBubbleGeometry(bubble(0), zoom, o.PenW, o.Pfeil, o.Rand, 1);
    return LayOutPlacedText(utf8.constData(), SmoothedFont(ZoomedFont(o.Font, zoom), o.Smooth),
                            TextPlacementOf(g, o, page().Look(id).Kind));
}

// The caret at a position of the field's text, as the input method is told
// where it is, in view pixels.
QRect caretAt(int position)
{
    QTextCursor cursor = field()->textCursor();
    cursor.setPosition(position);
    field()->setTextCursor(cursor);
    return field()->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(field()->pos());
}

// Dark pixels (value below 100) inside the ellipse around Centre with the
// half-axes, outside Left out (the caret), their mean and their bounds.
struct TInkSpread {
    int Count = 0;
    QPointF Mean;
    QRect Bounds;
};
TInkSpread inkIn(const QImage& image, QPointF centre, QSizeF half, const QRect& leftOut)
{
    TInkSpread ink;
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double dx = (x + 0.5 - centre.x()) / half.width(), dy = (y + 0.5 - centre.y()) / half.height();
            if (dx * dx + dy * dy >= 1 || leftOut.contains(x, y) || image.pixelColor(x, y).value() >= 100)
                continue;
            ++ink.Count;
            sx += x + 0.5;
            sy += y + 0.5;
            ink.Bounds |= QRect(x, y, 1, 1);
        }
    if (ink.Count > 0)
        ink.Mean = QPointF(sx / ink.Count, sy / ink.Count);
    return ink;
}

// Text given as the input method gives it.
void commit(const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

// The line of the layout that shows the laid-out index (at a wrap: the next).
int lineOf(const TTextLayout& layout, int index)
{
    for (int i = 0; i < static_cast<int>(layout.Lines.size()); ++i) {
        const TTextLayoutLine& line = layout.Lines[static_cast<std::size_t>(i)];
        if (index >= line.Start && index < line.Start + line.Length)
            return i;
    }
    return static_cast<int>(layout.Lines.size()) - 1;
}

// The x of the caret before the laid-out index, in view pixels.
qreal caretX(const TTextLayout& layout, int index)
{
    const QTextLine line = layout.Layout->lineAt(lineOf(layout, index));
    return layout.Room.left() + line.cursorToX(index);
}

// The field's text, laid out while it is open, shows the lines the bubble
// draws once it is kept: the same breaks, each line at the same x and
// baseline, the caret at each line's start and end where the drawn line has
// them.
void checkFieldLinesAreDrawnLines(const QByteArray& kept, int zoom)
{
    const TTextLayout drawn = drawnLayout(kept, zoom);
    QVERIFY(drawn.Layout != nullptr);
    QVERIFY(drawn.Lines.size() >= 2);
    // The field's own layout, in view pixels.
    const TTextLayout& shown = textField()->Layout().Drawn();
    QCOMPARE(shown.Text, drawn.Text);
    QCOMPARE(shown.Layout->font().pixelSize(), drawn.Layout->font().pixelSize());
    QCOMPARE(shown.Lines.size(), drawn.Lines.size());
    const QPointF at = field()->pos();
    for (std::size_t i = 0; i < drawn.Lines.size(); ++i) {
        QCOMPARE(shown.Lines[i].Start, drawn.Lines[i].Start);
        QCOMPARE(shown.Lines[i].Length, drawn.Lines[i].Length);
        QCOMPARE(shown.Lines[i].Rect.translated(at), drawn.Lines[i].Rect);
        QCOMPARE(shown.Lines[i].Baseline + at.y(), drawn.Lines[i].Baseline);
    }
    // The caret as the field shows it: on each line's first character at the
    // line's top and the x the drawn line has there, and on the character
    // before on the line above.
    for (std::size_t i = 0; i < drawn.Lines.size(); ++i) {
        const TTextLayoutLine& line = drawn.Lines[i];
        const QRect first = caretAt(line.Start);
        QVERIFY2(qAbs(first.top() - line.Box.top()) <= 1, qPrintable(QStringLiteral("line %1").arg(i)));
        QVERIFY2(qAbs(first.left() - caretX(drawn, line.Start)) <= 1, qPrintable(QStringLiteral("line %1").arg(i)));
        if (i > 0) {
            const QRect before = caretAt(line.Start - 1);
            QVERIFY2(qAbs(before.top() - drawn.Lines[i - 1].Box.top()) <= 1,
                     qPrintable(QStringLiteral("line %1").arg(i)));
        }
    }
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

    // Typed with real keys, the field shows its text laid out as the bubble
    // draws it once kept, for every layout and at two zooms: the same lines
    // at the same places (a font that shrinks to fit at the size the text
    // then has), and the field's ink where the bubble's will be: the text in
    // the middle across when centred, down when in the middle or following
    // the shape.
    void fieldLaysOutAsDrawn_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("valign");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("zoom");
        const char* const aligns[] = {"left", "centre", "right"};
        for (int a = 0; a < 3; ++a)
            for (int v = 0; v < 2; ++v)
                for (const bool follow : {false, true})
                    QTest::addRow("%s %s%s", aligns[a], v == 0 ? "top" : "middle", follow ? " following" : "")
                        << a << v << follow << false << 100;
        QTest::newRow("centre middle at 150 %") << 1 << 1 << false << false << 150;
        QTest::newRow("right following at 150 %") << 2 << 0 << true << false << 150;
        QTest::newRow("centre following fitted") << 1 << 1 << true << true << 100;
        QTest::newRow("left top fitted at 150 %") << 0 << 0 << false << true << 150;
    }
    void fieldLaysOutAsDrawn()
    {
        QFETCH(int, align);
        QFETCH(int, valign);
        QFETCH(bool, follow);
        QFETCH(bool, fit);
        QFETCH(int, zoom);
        placeBubble({20, 10}, {220, 190}, {300, 195}, QStringLiteral("Eins")); // 200 x 180
        editMode();
        setLayout({TTextAlign(align), TTextVAlign(valign), follow, fit, zoom});
        if (zoom != 100) {
            MainForm->ZoomEd->SetText(QString::number(zoom));
            QTRY_COMPARE(MainForm->PaintBox1->width(), 320 * zoom / 100);
        }
        const auto at = [zoom](double v) { return v * zoom / 100; };
        const QPoint middle(int(at(120)), int(at(100)));
        QTest::mouseDClick(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(middle.x(), middle.y()));
        QVERIFY(editing());
        QVERIFY(textField() != nullptr);
        // Typed over the selected text; with the font fitted, enough to make
        // it shrink.
        type(QStringLiteral("Ein Text, der"));
        key(Qt::Key_Return);
        type(QStringLiteral("über Zeilen geht, wo die Blase endet"));
        if (fit)
            type(QStringLiteral(", und noch viel weiter, bis er in der Blase kleiner wird, denn sonst hätte er "
                                "keinen Platz mehr in ihr und wäre am Ende abgeschnitten"));
        const QByteArray kept = TTextEditLayout::StoredText(field()->toPlainText());
        const QImage shown = MainForm->PaintBox1->grab().toImage();
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(field()->pos());
        checkFieldLinesAreDrawnLines(kept, zoom);
        if (QTest::currentTestFailed())
            return;
        if (fit)
            QVERIFY(drawnLayout(kept, zoom).Layout->font().pixelSize() < ZoomedFont(MainForm->Font, zoom).pixelSize());

        key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!editing());
        QCOMPARE(QByteArray(bubble(0).Text), kept);
        // The pixels: the field's text (the view leaves the bubble's own to
        // it) where the bubble draws its text once kept.
        const QImage drawnImage = MainForm->PaintBox1->grab().toImage();
        const QPointF centre(at(120), at(100));
        const QSizeF half(at(92), at(82)); // inside the ellipse's outline
        const QRect leftOut = caret.adjusted(-1, -1, 1, 1);
        const TInkSpread field = inkIn(shown, centre, half, leftOut),
                         drawn = inkIn(drawnImage, centre, half, leftOut);
        QVERIFY(drawn.Count > 100);
        QVERIFY2(qAbs(field.Count - drawn.Count) < drawn.Count / 50,
                 qPrintable(QStringLiteral("%1 against %2").arg(field.Count).arg(drawn.Count)));
        QVERIFY(qAbs(field.Mean.x() - drawn.Mean.x()) < 0.5);
        QVERIFY(qAbs(field.Mean.y() - drawn.Mean.y()) < 0.5);
        QCOMPARE(field.Bounds, drawn.Bounds);
        // Pixel for pixel, but for a few (the caret aside).
        int differing = 0;
        for (int y = drawn.Bounds.top(); y <= drawn.Bounds.bottom(); ++y)
            for (int x = drawn.Bounds.left(); x <= drawn.Bounds.right(); ++x)
                differing += !leftOut.contains(x, y) && shown.pixel(x, y) != drawnImage.pixel(x, y);
        QVERIFY2(differing < drawn.Count / 50, qPrintable(QString::number(differing)));
        if (align == 1)
            QVERIFY2(qAbs(field.Bounds.center().x() - centre.x()) < at(8),
                     qPrintable(QString::number(field.Bounds.center().x())));
        if (valign == 1 || follow)
            QVERIFY2(qAbs((field.Bounds.top() + field.Bounds.bottom() + 1) / 2.0 - centre.y()) < at(6),
                     qPrintable(QString::number(field.Bounds.center().y())));
    }

    // The caret follows the drawn lines: a click on a line puts it on the
    // character the line has there; Up and Down go to the line above and
    // below, near the same x; Home and End to the line's ends; Shift keeps
    // the other end of the selection.
    void caretFollowsDrawnLines()
    {
        openField({TTextAlign::Centre, TTextVAlign::Middle, true, false, 100});
        QVERIFY(editing());
        type(QStringLiteral("Oben"));
        key(Qt::Key_Return);
        type(QStringLiteral("eine lange Zeile in der Mitte der Blase"));
        key(Qt::Key_Return);
        type(QStringLiteral("unten"));
        const QByteArray kept = TTextEditLayout::StoredText(field()->toPlainText());
        const TTextLayout drawn = drawnLayout(kept, 100);
        QVERIFY(drawn.Lines.size() >= 4);
        const int position = field()->textCursor().position();
        QCOMPARE(position, static_cast<int>(drawn.Text.size()));
        // A click a little right of the second line's middle.
        const TTextLayoutLine& second = drawn.Lines[1];
        const QPointF point(second.Rect.left() + second.Rect.width() * 0.6, second.Baseline - 3);
        QTest::mouseClick(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(int(point.x()), int(point.y())));
        QVERIFY(editing());
        const int clicked = drawn.Layout->lineAt(1).xToCursor(int(point.x()) - drawn.Room.left());
        QVERIFY(clicked > second.Start && clicked < second.Start + second.Length - 1);
        QCOMPARE(field()->textCursor().position(), clicked);
        QVERIFY(!field()->textCursor().hasSelection());
        // Up: the first line, at the character nearest the x.
        const qreal x = caretX(drawn, clicked);
        const auto nearest = [&](int line) {
            const TTextLayoutLine& l = drawn.Lines[static_cast<std::size_t>(line)];
            int best = l.Start;
            for (int i = l.Start; i < l.Start + l.Length; ++i)
                if (qAbs(caretX(drawn, i) - x) < qAbs(caretX(drawn, best) - x))
                    best = i;
            return best;
        };
        key(Qt::Key_Up);
        QCOMPARE(field()->textCursor().position(), nearest(0));
        // Down twice: the third line, at the x of the click still.
        key(Qt::Key_Down);
        QCOMPARE(field()->textCursor().position(), clicked);
        key(Qt::Key_Down);
        QCOMPARE(lineOf(drawn, field()->textCursor().position()), 2);
        QCOMPARE(field()->textCursor().position(), nearest(2));
        // Home and End: the drawn line's ends (End before its line end or the
        // space it wraps at).
        const TTextLayoutLine& third = drawn.Lines[2];
        key(Qt::Key_Home);
        QCOMPARE(field()->textCursor().position(), third.Start);
        key(Qt::Key_End, Qt::ShiftModifier);
        const int end = third.Start + third.Length - 1;
        QVERIFY(drawn.Text.at(end) == u' ' || drawn.Text.at(end) == QChar::LineSeparator);
        QCOMPARE(field()->textCursor().position(), end);
        QCOMPARE(field()->textCursor().anchor(), third.Start);
        QCOMPARE(qAbs(caretAt(end).left() - third.Rect.right()) <= 1, true);
        // Shift+Up from the end of the third line selects back to the second.
        key(Qt::Key_End);
        key(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(lineOf(drawn, field()->textCursor().position()), 1);
        QCOMPARE(field()->textCursor().anchor(), end);
        key(Qt::Key_Escape);
        QCOMPARE(text(0), QByteArray("Eins"));
    }

    // German, an emoji and Hebrew, given by the input method, are laid out
    // in the field as the bubble draws them, at every alignment; the caret
    // on the right-to-left line stands where the drawn line has its
    // characters.
    void scriptsLayOutAsDrawn_data()
    {
        QTest::addColumn<int>("align");
        QTest::newRow("left") << 0;
        QTest::newRow("centre") << 1;
        QTest::newRow("right") << 2;
    }
    void scriptsLayOutAsDrawn()
    {
        QFETCH(int, align);
        openField({TTextAlign(align), TTextVAlign::Middle, true, false, 100});
        QVERIFY(editing());
        const QString german = QStringLiteral("Grüße aus Köln, Maß für Maß \U0001F600");
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
        QTest::keyClicks(field(), QStringLiteral("Öl "));
        commit(german);
        key(Qt::Key_Return);
        commit(hebrew);
        const QString typed = QStringLiteral("Öl ") + german + u'\n' + hebrew;
        QCOMPARE(field()->toPlainText(), typed);
        const QByteArray kept = TTextEditLayout::StoredText(typed);
        checkFieldLinesAreDrawnLines(kept, 100);
        if (QTest::currentTestFailed())
            return;
        const TTextLayout drawn = drawnLayout(kept, 100);
        const int start = static_cast<int>(typed.indexOf(hebrew));
        for (int i = start; i <= typed.size(); ++i)
            QVERIFY2(qAbs(caretAt(i).left() - caretX(drawn, i)) <= 1, qPrintable(QString::number(i)));
        key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(text(0), typed.toUtf8().replace("\n", "\r\n"));
    }

    // Text the input method is composing is laid out where it goes in, with
    // the caret the input method gives, though it is not yet the field's
    // text; once given, it is.
    void composedTextIsLaidOutInPlace()
    {
        openField({TTextAlign::Centre, TTextVAlign::Middle, false, false, 100});
        QVERIFY(editing());
        type(QStringLiteral("Guten Tag"));
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Left);
        QInputMethodEvent composing(QStringLiteral("mor"), {{QInputMethodEvent::Cursor, 2, 1}});
        QApplication::sendEvent(QApplication::focusWidget(), &composing);
        QCOMPARE(field()->toPlainText(), QStringLiteral("Guten Tag"));
        QCOMPARE(textField()->Layout().Text(), QStringLiteral("Guten morTag"));
        QCOMPARE(textField()->CaretPosition(), 8);
        const TTextLayout drawn = drawnLayout("Guten morTag", 100);
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(field()->pos());
        QVERIFY(qAbs(caret.left() - caretX(drawn, 8)) <= 1);
        QVERIFY(qAbs(caret.top() - drawn.Lines[0].Box.top()) <= 1);
        commit(QStringLiteral("morgen "));
        QCOMPARE(textField()->Layout().Text(), QStringLiteral("Guten morgen Tag"));
        key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(text(0), QByteArray("Guten morgen Tag"));
    }

    // Text the balloon cannot show stays in sight while typed: on lines
    // below the room, faint on bands of the balloon's colour over the
    // picture; a press below them is a press outside the field.
    void textBeyondTheBalloonShownBelow()
    {
        openField({TTextAlign::Left, TTextVAlign::Top, false, false, 100});
        QVERIFY(editing());
        type(QStringLiteral("Ein Text, der viel zu lang ist für diese Blase und darum unter ihr weitergeht"));
        const QByteArray kept = TTextEditLayout::StoredText(field()->toPlainText());
        const TTextLayout drawn = drawnLayout(kept, 100);
        QVERIFY(drawn.Overflow);
        const QRect room = drawn.Room;
        const QRect below = textField()->Layout().Extent().toAlignedRect().translated(field()->pos());
        QVERIFY(below.bottom() > room.bottom() + 20);
        QVERIFY(below.bottom() < 190);
        // Below the balloon (the picture is black): the bands, light, with
        // grey ink on them.
        const QImage shown = MainForm->PaintBox1->grab().toImage();
        int light = 0, grey = 0;
        for (int y = 145; y <= below.bottom(); ++y)
            for (int x = room.left(); x <= room.right(); ++x) {
                const int v = shown.pixelColor(x, y).value();
                light += v > 200;
                grey += v > 60 && v < 170;
            }
        QVERIFY2(light > 300, qPrintable(QString::number(light)));
        QVERIFY2(grey > 20, qPrintable(QString::number(grey)));
        // Below the bands: outside.
        click({room.left() + 5, below.bottom() + 6});
        QVERIFY(!editing());
        QCOMPARE(QByteArray(bubble(0).Text), kept);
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
        // Fitted where it is seen, at 37 %, where the font's size and the
        // boxes are rounded on their own: no mark there, nor at 100 %.
        MainForm->ZoomEd->SetText(QStringLiteral("37"));
        MainForm->PaintBox1Paint(MainForm);
        rightClick({160 * 37 / 100, 90 * 37 / 100});
        inMenu({Qt::Key_A});
        QCOMPARE(page().UndoCount(), steps + 1);
        QCOMPARE(redAtZoom(37), 0);
        QCOMPARE(redInView(), 0);
        // Outside the edit mode the view is the picture as it is saved: no mark.
        MainForm->EditModeCheck->click();
        QCOMPARE(redInView(), 0);
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestTextEditing)
#include "test_text_editing.moc"
