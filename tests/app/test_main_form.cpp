// The main window: start-up, controls, option handlers, dialogs, closing.
#include "AboutBoxUnit.h"
#include "AppTestMain.h"
#include "Bildkern2.h"
#include "DialogFilter.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TPlauderwolkeApplication.h"
#include "TRxSpinEdit.h"
#include "TShape.h"
#include "TextFUnit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDate>
#include <QDebug>
#include <QScreen>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <utility>
#include <cstring>
#include <stdexcept>

namespace {

// Shows the main window and waits until it is the active window, since the key clicks, focus
// checks and window clicks of the tests need an active window. A failing QVERIFY here returns only
// from this helper: the failure is recorded, but the calling test goes on.
void showMainForm()
{
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

// Clicks a standard button of the message box or button box inside a dialog.
void clickButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    // A message box has no QDialogButtonBox of its own to search, so its button is fetched
    // directly. The cast works because QMessageBox and QDialogButtonBox give their standard
    // buttons the same values.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        // The box must offer the requested button, because button() answers null for a button it
        // lacks.
        box->button(static_cast<QMessageBox::StandardButton>(which))->click();
        return;
    }
    // findChild searches all descendants and returns the first button box it meets, so a dialog
    // with more than one box is answered through the first.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr);
    buttons->button(which)->click();
}

// The control of Panel1 that has the keyboard focus.
QString focusedControl()
{
    // Walks from the focus widget up through its parents until it reaches a direct child of
    // Panel1. A focus on the line edit inside a spin box therefore reports the spin box's name.
    // The result is empty when nothing has the focus or the focus is outside Panel1.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (w->parentWidget() == MainForm->Panel1)
            return w->objectName();
    }
    return QString();
}

// Fills a style option as the spin box would for its own painting, so the style answers with the
// rectangle of the requested part (up or down button) in the edit's own coordinates. Despite the
// name, it serves both buttons.
QRect upButtonRect(TRxSpinEdit* edit, QStyle::SubControl part)
{
    QStyleOptionSpinBox option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown
                         | QStyle::SC_SpinBoxEditField;
    option.buttonSymbols = edit->buttonSymbols();
    // Both steps are marked enabled whatever the value is, so the button rectangle is the same at
    // a bound: the click at 1000 still lands on the up button, and the test checks that the value
    // stays put.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = edit->hasFrame();
    return edit->style()->subControlRect(QStyle::CC_SpinBox, &option, part, edit);
}

// Sends a wheel event straight to the target, at its centre, with a vertical angle delta. In Qt's
// eighths of a degree, 120 is one notch (15°) and -120 one notch down. sendEvent skips the window
// system, so only the target sees the event.
void wheel(QWidget* target, int delta)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A bubble with a text, put into the list as the placing would leave it.
void addBubble(const char* text)
{
    // Puts a bubble with a default shape and the given text into the list, the way a finished
    // placing would. The check fails if Place answers TBubbleId::None.
    QVERIFY(MainForm->Page().Place(TKeptBubble{{}, std::string(text)}) != TBubbleId::None);
}

// An object whose events fail, as a toolkit error inside a handler would.
class Failing : public QObject {
public:
    // Counted before the throw, so the count tells how many User events reached the handler even
    // though none of them returns.
    int Handled = 0;
    // Only QEvent::User throws, and the exception leaves event() inside the event loop. All other
    // events go to QObject as usual, so the object can still be created and destroyed normally.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            ++Handled;
            throw std::runtime_error("Zugriffsverletzung bei Adresse 0");
        }
        return QObject::event(e);
    }
};

// Receives the addresses that the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The addresses in the order they were handed over.
    QList<QUrl> Urls;
public slots:
    // QDesktopServices::setUrlHandler calls this method by the name "open", so it has to stay a
    // slot that takes a const QUrl&.
    void open(const QUrl& url) { Urls << url; }
};

// What a window looks like when it is first shown, and whether it moves or
// changes its size after that.
class FirstShowing : public QObject {
public:
    // The filter is installed in the constructor, so the object has to exist before the window's
    // first Show event to see it.
    explicit FirstShowing(QWidget* window) : FWindow(window) { window->installEventFilter(this); }
    bool Shown = false;
    // The frame geometry as it was at the first Show event, frame included.
    QRect FrameAtShow;
    // Move and Resize events that came after the first showing. Any such event means the window
    // moved or changed its size once it was visible.
    int ChangesAfter = 0;

    // Returns false, so the window still gets every event; the filter only watches.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWindow) {
            // Only the first Show counts. A later showing neither resets the recorded frame nor
            // counts as a change.
            if (event->type() == QEvent::Show && !Shown) {
                Shown = true;
                FrameAtShow = FWindow->frameGeometry();
            } else if (Shown && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
                ++ChangesAfter;
            }
        }
        return false;
    }

private:
    QWidget* FWindow;
};

// Whether the rectangle is centred on the window's screen (to a pixel).
bool centredOnScreen(const QWidget* window, const QRect& frame)
{
    // Compares the frame's centre with the centre of the screen's available area. The 1-pixel
    // tolerance absorbs QRect::center rounding: a frame 870 wide at x 0 has its centre at 434, and
    // an 800-wide area at 0 has its centre at 399.
    const QPoint offset = frame.center() - window->screen()->availableGeometry().center();
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

} // namespace

// init and cleanup run around every test function, and around every row of a data-driven one. Each
// test therefore starts with freshly made forms and with dialogs not yet made.
class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void init() { application()->CreateForms(); }
    void cleanup() { application()->DestroyForms(); }

    void startUpConfiguration();
    void startState();
    void dialogsAreMadeOnFirstUse_data();
    void dialogsAreMadeOnFirstUse();
    void controlLayout_data();
    void controlLayout();
    void tabOrder();
    void viewArea();
    void spinRules_data();
    void spinRules();
    void closeQuestion_data();
    void closeQuestion();
    void closingEndsTheProgram();
    void colourChoice_data();
    void colourChoice();
    void fontDialogRedrawsEitherWay_data();
    void fontDialogRedrawsEitherWay();
    void optionChecksRedraw();
    void escapeClicksDelBtn();
    void helpMessage();
    void aboutDialog();
    void aboutWebButtonOpensAddress();
    void openDialogFilter_data();
    void openDialogFilter();
    void escapedErrorIsShownAndProgramGoesOn();
    void windowsAppearOnceAtTheirPlace();
};

void TestMainForm::startUpConfiguration()
{
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Plauderwolke"));
    QCOMPARE(QLocale().language(), QLocale::German);
    // Qt's own texts speak German.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    // Qt's own button texts come from its translations, so a German "Cancel" shows that the
    // translator is loaded.
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // The Windows font names resolve to installed fonts.
    QCOMPARE(QFontInfo(MainForm->Font).family(), QStringLiteral("Comic Neue"));
    // QFontInfo reports the family actually used, not the one requested. These comparisons
    // therefore check how the requested family names are mapped to installed fonts.
    QFont narrow(QStringLiteral("Arial Narrow"));
    QCOMPARE(QFontInfo(narrow).family(), QStringLiteral("Liberation Sans Narrow"));
    QCOMPARE(QFontInfo(MainForm->font()).family(), QStringLiteral("Liberation Sans"));
    // The main window; the two dialogs are made when first shown
    // (dialogsAreMadeOnFirstUse), and stay hidden until then.
    QVERIFY(MainForm != nullptr);
    // Both dialogs are checked before anything in this test has shown them.
    QVERIFY(!TextForm.Made());
    QVERIFY(!AboutBox.Made());
}

// One row per dialog object name. The name both picks what triggers the dialog and must match the
// objectName of the dialog that appears.
void TestMainForm::dialogsAreMadeOnFirstUse_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"OpenDialog1", "SaveDialog1", "ColorDialog1", "FontDialog1", "ProjectOpenDialog",
                             "ProjectSaveDialog", "AboutBox", "TextForm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainForm::dialogsAreMadeOnFirstUse()
{
    QFETCH(QString, name);
    showMainForm();
    // Waiting for the view to reach the picture's size makes sure the first frame has been painted
    // before the dialogs are counted.
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(320, 200));
    // The first frame shows no dialog, so none is made: the file dialogs
    // above all, which are slow to make.
    QVERIFY(MainForm->findChildren<QDialog*>().isEmpty());

    // Clicks the button that opens the named dialog. If no button matches, the dialog is TextForm,
    // and a bubble is placed with the mouse so that it asks for its text.
    const auto use = [&name](int showing) {
        // A click on the fill square Shape1 is what opens the colour dialog.
        const std::pair<const char*, QWidget*> buttons[] = {
            {"OpenDialog1", MainForm->OpenBtn},   {"SaveDialog1", MainForm->SaveBtn},
            {"ColorDialog1", MainForm->Shape1},   {"FontDialog1", MainForm->FontBtn},
            {"ProjectOpenDialog", MainForm->ProjectOpenBtn}, {"ProjectSaveDialog", MainForm->ProjectSaveBtn},
            {"AboutBox", MainForm->AboutBtn}};
        for (const auto& [dialog, button] : buttons) {
            if (name == QLatin1String(dialog)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        // Only "TextForm" gets here: each of the other row names is in the table above.
        TPaintBox* view = MainForm->PaintBox1;
        // A bubble placed with the mouse asks for its text.
        const int y = 10 + 80 * showing;
        // A press and a release at different points drag out the body; the press and release at
        // one point after that set the tip. y shifts by 80 per showing, so the second bubble does
        // not start on the first: showing 0 uses (10,10), (60,50) and (200,70), and showing 1 uses
        // (10,90), (60,130) and (200,150), all inside the 320 × 200 view.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, y));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(60, y + 40));
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, y + 60));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, y + 60));
    };
    // QPointer turns null if the dialog is deleted after closing, so a dialog that is made anew
    // would not compare equal by accident.
    QPointer<QWidget> first;
    for (int showing = 0; showing < 2; ++showing) {
        QPointer<QWidget> shown;
        // Whatever dialog appears is recorded and closed, which ends its modal run and lets use()
        // return.
        ModalAnswer reply([&shown](QWidget* dialog) {
            shown = dialog;
            dialog->close();
        });
        use(showing);
        QVERIFY(reply.Seen());
        QVERIFY(shown != nullptr);
        QCOMPARE(shown->objectName(), name);
        // Made at the first use and kept: the one dialog that exists, the
        // same at every showing.
        const QList<QDialog*> made = MainForm->findChildren<QDialog*>();
        QCOMPARE(made.size(), 1);
        QCOMPARE(static_cast<QWidget*>(made.first()), shown.data());
        if (showing == 0)
            first = shown;
        // At the second showing the object is the same as at the first: it was kept, not made
        // again.
        QCOMPARE(shown.data(), first.data());
    }
}

void TestMainForm::startState()
{
    // Before the window is first shown, the view still has its design size. startState shows
    // further down that the first paint sets it to 320 × 200.
    QCOMPARE(MainForm->PaintBox1->size(), QSize(105, 105));
    QCOMPARE(MainForm->windowTitle(), QStringLiteral("NOR-VEL Foto-Plauderwolke 1.0"));

    // Each spin edit with its starting text and the value read from it.
    const struct {
        TRxSpinEdit* edit;
        const char* text;
        int value;
    } spins[] = {{MainForm->ZoomEd, "100", 100},
                 {MainForm->PenW, "2", 2},
                 {MainForm->PfeilEd, "10", 10},
                 {MainForm->RandEd, "5", 5},
                 {MainForm->SchattenEd, "4", 4}};
    for (const auto& spin : spins) {
        QCOMPARE(spin.edit->Text(), QString::fromLatin1(spin.text));
        QCOMPARE(spin.edit->Value(), spin.value);
        // Only the horizontal bits are compared, so the vertical alignment can be anything.
        QCOMPARE(spin.edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    QVERIFY(MainForm->SchattenCheck->isChecked());
    QVERIFY(!MainForm->RoundRectCheck->isChecked());
    QCOMPARE(MainForm->Shape1->BrushColor(), QColor(Qt::white));
    QCOMPARE(MainForm->Shape2->BrushColor(), QColor(Qt::black));
    QCOMPARE(MainForm->Font.family(), QStringLiteral("Comic Sans MS"));
    QCOMPARE(MainForm->Font.pixelSize(), 19);
    QCOMPARE(MainForm->Font.weight(), QFont::Normal);
    QVERIFY(!MainForm->Font.italic());
    // The default text colour is the palette's window text colour, not a fixed colour.
    QCOMPARE(MainForm->FontColor, MainForm->palette().color(QPalette::WindowText));

    // The black 320 × 200 picture and the empty list.
    const TDib& picture = MainForm->Page().Picture();
    QVERIFY(picture.Bits != nullptr);
    QCOMPARE(picture.Info->bmiHeader.biWidth, 320);
    QCOMPARE(picture.Info->bmiHeader.biHeight, 200);
    QCOMPARE(picture.Info->bmiHeader.biBitCount, 24);
    // A 3 × 3 grid of samples (edges and middle) shows the whole picture is black, for which
    // getpixel answers 0.
    for (int y : {0, 99, 199})
        for (int x : {0, 160, 319})
            QCOMPARE(getpixel(picture, x, y), 0);
    QCOMPARE(MainForm->Page().Bubbles().Count, 0u);
    // The list's item size equals sizeof(TBubble), so each entry is a TBubble record.
    QCOMPARE(MainForm->Page().Bubbles().ItemSize(), static_cast<std::int32_t>(sizeof(TBubble)));
    QVERIFY(MainForm->Page().Current() == nullptr);
    QVERIFY(!MainForm->Dragging());
    QVERIFY(!MainForm->AwaitingTip());

    showMainForm();
    // frameGeometry includes the title bar and borders, so 870 × 640 is the outer size.
    QCOMPARE(MainForm->frameGeometry().size(), QSize(870, 640));
    // ZoomEd has the initial focus, and tabOrder starts its walk from it.
    QVERIFY(MainForm->ZoomEd->hasFocus());
    // The first paint sizes the view to the picture at 100 %.
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(320, 200));
    for (const QDialog* dialog : std::initializer_list<const QDialog*>{
             MainForm->OpenDialog1, MainForm->SaveDialog1, MainForm->ColorDialog1, MainForm->FontDialog1})
        QVERIFY(!dialog->isVisible());
}

// Rows of name, position and size, and caption, all in Panel1 coordinates. Captions are read as
// UTF-8 because they contain umlauts.
void TestMainForm::controlLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // labels: width and height 0, they size themselves
    QTest::addColumn<QString>("caption");

    const auto row = [](const char* name, QRect geometry, const char* caption) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << QString::fromUtf8(caption);
    };
    row("OpenBtn", {8, 8, 121, 33}, "Bild öffnen...");
    row("SaveBtn", {136, 8, 169, 33}, "Bild speichern unter...");
    row("AboutBtn", {312, 8, 169, 33}, "Über das Programm...");
    row("HelpBtn", {712, 8, 129, 33}, "Hilfe");
    row("Label1", {8, 48, 0, 0}, "Zoom in %:");
    row("ZoomEd", {72, 48, 73, 21}, "");
    row("Label2", {152, 48, 0, 0}, "Linienbreite:");
    row("PenW", {224, 52, 73, 21}, "");
    row("Label3", {304, 56, 0, 0}, "Breite des Pfeils in %:");
    row("PfeilEd", {408, 52, 73, 21}, "");
    row("Shape1", {504, 48, 41, 41}, "");
    row("Shape2", {520, 56, 41, 41}, "");
    row("SchattenCheck", {576, 48, 201, 17}, "Schatten hinzufügen");
    row("Label4", {576, 64, 0, 0}, "Schattenentfernung:");
    row("SchattenEd", {680, 68, 73, 21}, "");
    row("Label5", {152, 72, 0, 0}, "Rand um Text");
    row("RandEd", {224, 76, 73, 21}, "");
    row("FontBtn", {8, 76, 113, 25}, "Schriftart...");
    row("DelBtn", {304, 76, 177, 25}, "Letzte Blase löschen...");
    row("EditLastBtn", {304, 100, 177, 25}, "Letzte Blase bearbeiten...");
    row("RoundRectCheck", {504, 104, 273, 17}, "Abgerundes Rechteckt anstatt Ellipse als Form");
}

void TestMainForm::controlLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    showMainForm();

    // Panel1 spans the full width of the central widget and is 129 high, which is where viewArea
    // expects the scroll box to begin.
    QCOMPARE(MainForm->Panel1->geometry(), QRect(0, 0, MainForm->centralWidget()->width(), 129));
    // Only direct children of Panel1 are searched, the same parent relation that focusedControl
    // relies on.
    auto* control = MainForm->Panel1->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control != nullptr);
    QCOMPARE(control->pos(), geometry.topLeft());
    // Labels size themselves, so their rows give no size. Instead the label must be at least as
    // wide as its caption in its own font, and the test returns before the size check.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
        // Sized to its text: the whole caption is shown.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
        return;
    }
    QCOMPARE(control->size(), geometry.size());
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(button->text(), caption);
        // Push buttons are neither default nor auto-default, so Enter in the window does not press
        // them, and each button carries an icon.
        if (auto* push = qobject_cast<QPushButton*>(control)) {
            QVERIFY(!push->isDefault());
            QVERIFY(!push->autoDefault());
            QVERIFY(!push->icon().isNull());
        }
    }
    // The expected kind comes from the name: AboutBtn and HelpBtn are bkHelp, DelBtn is bkCancel,
    // and any other button, such as OpenBtn, is bkCustom.
    if (auto* bitBtn = qobject_cast<TBitBtnXP*>(control)) {
        const TBitBtnKind expected = name == QLatin1String("AboutBtn") || name == QLatin1String("HelpBtn")
                                         ? bkHelp
                                         : name == QLatin1String("DelBtn") ? bkCancel : bkCustom;
        QCOMPARE(bitBtn->Kind(), expected);
    }
}

void TestMainForm::tabOrder()
{
    showMainForm();
    const QStringList expected = {"ZoomEd", "OpenBtn", "PenW", "PfeilEd", "SchattenEd",
                                  "SchattenCheck", "FontBtn", "RandEd", "SaveBtn", "AboutBtn",
                                  "HelpBtn", "DelBtn", "EditLastBtn", "RoundRectCheck"};
    // The walk starts at the initial focus and presses Tab once for each of the remaining 13
    // entries, naming the Panel1 control that has the focus after each press.
    QStringList visited = {focusedControl()};
    for (int i = 1; i < expected.size(); ++i) {
        // Tab goes to the widget that has the focus, which for a spin edit can be its inner line
        // edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusedControl();
    }
    QCOMPARE(visited, expected);
}

void TestMainForm::viewArea()
{
    showMainForm();
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(320, 200));
    // The status bar is 19 high and shows no message at the start.
    QCOMPARE(MainForm->StatusBar1->height(), 19);
    QVERIFY(MainForm->StatusBar1->currentMessage().isEmpty());
    // The scroll box does not resize its widget, so the paint box keeps the size of the picture at
    // the current zoom.
    QVERIFY(!MainForm->ScrollBox1->widgetResizable());
    QCOMPARE(MainForm->ScrollBox1->widget(), static_cast<QWidget*>(MainForm->PaintBox1));
    QCOMPARE(MainForm->PaintBox1->pos(), QPoint(0, 0));
    // The scroll box fills the window between panel and status bar.
    QCOMPARE(MainForm->ScrollBox1->geometry().top(), 129);
    // The scroll box's bottom edge, mapped into window coordinates, meets the top of the status
    // bar, so no gap lies between the two.
    QCOMPARE(MainForm->ScrollBox1->mapTo(MainForm, QPoint(0, MainForm->ScrollBox1->height())).y(),
             MainForm->StatusBar1->geometry().top());

    // Sampled: the view is black, the free area has the workspace colour.
    const QImage shot = MainForm->ScrollBox1->grab().toImage();
    // Points inside the 320 × 200 view are black. Points right of it (330,10) and below it
    // (10,210) show the palette's Dark colour, the empty workspace.
    QCOMPARE(QColor(shot.pixel(10, 10)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(319, 199)), QColor(Qt::black));
    const QColor workspace = MainForm->ScrollBox1->palette().color(QPalette::Dark);
    QCOMPARE(shot.pixel(330, 10), workspace.rgb());
    QCOMPARE(shot.pixel(10, 210), workspace.rgb());

    // Bigger than the visible area: scroll bars appear.
    MainForm->ZoomEd->SetText(QStringLiteral("1000"));
    // 1000 % of 320 × 200 is 3200 × 2000. QTRY waits because the view is sized by the next paint,
    // not by SetText.
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(3200, 2000));
    QTRY_VERIFY(MainForm->ScrollBox1->horizontalScrollBar()->isVisible());
    QVERIFY(MainForm->ScrollBox1->verticalScrollBar()->isVisible());
}

// How the spin edit is touched in a row. Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry
// this custom enum.
enum SpinAction { Type, Replace, Clear, KeyUp, KeyDown, ButtonUp, ButtonDown, WheelUp, WheelDown, Leave };
Q_DECLARE_METATYPE(SpinAction)

void TestMainForm::spinRules_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("start");
    QTest::addColumn<SpinAction>("action");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("fired");

    // A row gives the spin edit's name, the text to start from, the action, the keys typed, the
    // expected text and value, and whether Change was sent at all.
    const auto row = [](const char* tag, const char* control, const char* start, SpinAction action,
                        const char* keys, const char* text, int value, bool fired) {
        QTest::newRow(tag) << QString::fromLatin1(control) << QString::fromLatin1(start) << action
                           << QString::fromLatin1(keys) << QString::fromLatin1(text) << value << fired;
    };
    // Typing: no limit applies, the value follows the text at once.
    row("lone zero in ZoomEd", "ZoomEd", "100", Replace, "0", "0", 0, true);
    // From an empty edit the typed 5 stays, and the value is 5 even though it is below ZoomEd's
    // minimum 10.
    row("half-typed 5 in ZoomEd", "ZoomEd", "", Type, "5", "5", 5, true);
    row("letter dropped", "ZoomEd", "100", Type, "a", "100", 100, false);
    row("space and comma dropped", "RandEd", "5", Type, " ,", "5", 5, false);
    // The x is dropped and the 7 is appended after the End key, so "5" becomes "57".
    row("letters among digits", "RandEd", "5", Type, "x7", "57", 57, true);
    row("plus sign", "PenW", "", Type, "+7", "+7", 7, true);
    // A lone minus has no number to read, so the value is ZoomEd's minimum, 10, while the text
    // stays "-".
    row("lone minus reads minimum", "ZoomEd", "", Type, "-", "-", 10, true);
    // 2147483648 is one more than the largest 32-bit int, so it cannot be read. The value falls
    // back to PenW's minimum 0 while the text is kept.
    row("beyond 32 bits reads minimum", "PenW", "", Type, "2147483648", "2147483648", 0, true);
    row("lowest 32-bit integer", "PenW", "", Type, "-2147483648", "-2147483648", INT32_MIN, true);
    // An emptied edit reads its minimum: 10 for ZoomEd, 1 for PfeilEd and 0 for PenW.
    row("emptied ZoomEd reads 10", "ZoomEd", "100", Clear, "", "", 10, true);
    row("emptied PfeilEd reads 1", "PfeilEd", "10", Clear, "", "", 1, true);
    row("emptied PenW reads 0", "PenW", "2", Clear, "", "", 0, true);
    // Steps: by the increment, limited where there is a range.
    row("995 up to 1000", "ZoomEd", "995", KeyUp, "", "1000", 1000, true);
    // At the maximum a step is not taken, and Change is not sent.
    row("1000 up changes nothing", "ZoomEd", "1000", KeyUp, "", "1000", 1000, false);
    row("1000 up button changes nothing", "ZoomEd", "1000", ButtonUp, "", "1000", 1000, false);
    // ZoomEd steps by 10, so 990 reaches exactly 1000. The down button from 100 gives 90, and the
    // wheel from 100 gives 110.
    row("990 up button", "ZoomEd", "990", ButtonUp, "", "1000", 1000, true);
    // 15 − 10 would be 5, which is below the minimum, so the step stops at 10.
    row("15 down to the minimum", "ZoomEd", "15", KeyDown, "", "10", 10, true);
    row("down button", "ZoomEd", "100", ButtonDown, "", "90", 90, true);
    row("wheel up", "ZoomEd", "100", WheelUp, "", "110", 110, true);
    // Empty reads the minimum 10, and one step up gives 20.
    row("empty steps from the minimum", "ZoomEd", "", KeyUp, "", "20", 20, true);
    // PenW and SchattenEd step by 1, and their minimum 0 does not stop a step down to -1.
    row("PenW 0 down to -1", "PenW", "0", KeyDown, "", "-1", -1, true);
    row("SchattenEd wheel down below 0", "SchattenEd", "0", WheelDown, "", "-1", -1, true);
    // PfeilEd's maximum is 100.
    row("PfeilEd 100 up changes nothing", "PfeilEd", "100", KeyUp, "", "100", 100, false);
    // Leaving: a value outside the range goes to the nearest bound.
    row("zero corrected to 10 on leaving", "ZoomEd", "0", Leave, "", "10", 10, true);
    // Leaving the edit brings 2000 down to the maximum 1000 and 0 up to the minimum 10.
    row("2000 corrected to 1000 on leaving", "ZoomEd", "2000", Leave, "", "1000", 1000, true);
    row("PfeilEd 0 corrected to 1", "PfeilEd", "0", Leave, "", "1", 1, true);
    // Empty and lone-minus texts are left as they are when the focus leaves. Their values read the
    // minimum, 10 for ZoomEd and 1 for PfeilEd, without sending Change.
    row("empty stays empty on leaving", "ZoomEd", "", Leave, "", "", 10, false);
    row("lone minus stays on leaving", "PfeilEd", "-", Leave, "", "-", 1, false);
    // PenW has no range to correct to, so -50 stays.
    row("no range: negative kept on leaving", "PenW", "-50", Leave, "", "-50", -50, false);
    row("in range unchanged on leaving", "ZoomEd", "150", Leave, "", "150", 150, false);
}

void TestMainForm::spinRules()
{
    QFETCH(QString, control);
    QFETCH(QString, start);
    QFETCH(SpinAction, action);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, fired);

    showMainForm();
    auto* edit = MainForm->Panel1->findChild<TRxSpinEdit*>(control);
    QVERIFY(edit != nullptr);
    // A mouse reason, unlike a Tab reason, does not make Qt select the whole text when the focus
    // arrives, so the actions below decide for themselves what is selected.
    edit->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    // The start text is set before the spies exist, so only the row's action is counted.
    edit->SetText(start);

    QSignalSpy changes(edit, &TRxSpinEdit::Change);
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    // Keys go to the widget that really has the focus, which can be the spin edit's inner line
    // edit.
    QWidget* keyTarget = QApplication::focusWidget();
    switch (action) {
    case Replace:
        // Select all first, so the typed keys replace the start text.
        QTest::keyClick(keyTarget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(keyTarget, keys);
        break;
    case Type:
        // End moves the cursor after the start text, so Type appends to it.
        QTest::keyClick(keyTarget, Qt::Key_End);
        QTest::keyClicks(keyTarget, keys);
        break;
    case Clear:
        QTest::keyClick(keyTarget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(keyTarget, Qt::Key_Backspace);
        break;
    case KeyUp:
        QTest::keyClick(keyTarget, Qt::Key_Up);
        break;
    case KeyDown:
        QTest::keyClick(keyTarget, Qt::Key_Down);
        break;
    case ButtonUp:
        // Clicks the centre of the rectangle the style gives for the up button.
        QTest::mouseClick(edit, Qt::LeftButton, {}, upButtonRect(edit, QStyle::SC_SpinBoxUp).center());
        break;
    case ButtonDown:
        QTest::mouseClick(edit, Qt::LeftButton, {}, upButtonRect(edit, QStyle::SC_SpinBoxDown).center());
        break;
    case WheelUp:
        wheel(edit, 120);
        break;
    case WheelDown:
        wheel(edit, -120);
        break;
    case Leave:
        // Tab moves the focus to the next control, which is what triggers the correction on
        // leaving. The check makes sure the focus really left.
        QTest::keyClick(keyTarget, Qt::Key_Tab);
        QVERIFY(!edit->hasFocus());
        break;
    }

    QCOMPARE(edit->Text(), text);
    QCOMPARE(edit->Value(), value);
    // Only whether Change was sent at all is compared, not how many times.
    QCOMPARE(changes.count() > 0, fired);
    // Every change redraws the view.
    QCOMPARE(redrawn.count(), changes.count());
}

void TestMainForm::closeQuestion_data()
{
    // 0 stands for pressing Escape in the box instead of clicking a button.
    QTest::addColumn<int>("answer"); // a standard button, or 0: the box's Escape
    QTest::addColumn<bool>("closes");
    QTest::newRow("OK closes") << int(QMessageBox::Ok) << true;
    QTest::newRow("Cancel keeps the window") << int(QMessageBox::Cancel) << false;
    QTest::newRow("Escape keeps the window") << 0 << false;
}

void TestMainForm::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    showMainForm();
    // A bubble with a text is in the list, so the end of the test can check that the question did
    // not release it.
    addBubble("Hallo");
    // The address of the bubble's text buffer is kept, to check afterwards that the list still
    // holds the same buffer.
    char* const text = MainForm->Page().Current()->Text;

    QString caption, message, cancelText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Records the message box's title, text, icon and buttons, then answers it. Any other dialog
    // is closed without an answer.
    ModalAnswer reply([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box == nullptr) {
            dialog->close();
            return;
        }
        caption = box->windowTitle();
        message = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        cancelText = box->button(QMessageBox::Cancel)->text();
        // With Ok and Cancel offered, QMessageBox treats Escape as Cancel.
        if (answer == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(static_cast<QMessageBox::StandardButton>(answer))->click();
    });
    // close() asks the question from inside the close handling, so the answer has been given when
    // it returns.
    MainForm->close();

    QVERIFY(reply.Seen());
    QCOMPARE(caption, QStringLiteral("Beenden"));
    QCOMPARE(message, QStringLiteral("Wollen Sie das Programm beenden? Wenn Sie noch nicht "
                                     "gespeichert haben, klicken Sie auf Abbrechen und dann "
                                     "Speichern unter..."));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(cancelText, QStringLiteral("Abbrechen"));
    QCOMPARE(MainForm->isVisible(), !closes);
    // Nothing is released by the question itself.
    QCOMPARE(MainForm->Page().Bubbles().Count, 1u);
    QCOMPARE(BubbleAt(MainForm->Page().Bubbles(), 0).Text, text);
    QCOMPARE(QByteArray(text), QByteArray("Hallo"));
}

void TestMainForm::closingEndsTheProgram()
{
    // Start-up's message loop ends when the main window closes.
    application()->setQuitOnLastWindowClosed(true);
    // Posted with a zero delay, so the close runs inside the event loop started by Run below, not
    // before it.
    QTimer::singleShot(0, MainForm, [] { MainForm->close(); });
    // Answers the close question with OK.
    ModalAnswer reply([](QWidget* dialog) { clickButton(dialog, QDialogButtonBox::Ok); });
    // If the program does not end within 20 seconds, the loop is left with 99, so a hang turns
    // into a failed comparison instead of a stuck test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);
    const int result = application()->Run();
    // Restored at once, so windows closed by later tests do not end the program.
    application()->setQuitOnLastWindowClosed(false);
    QVERIFY(reply.Seen());
    QCOMPARE(result, 0);
    QVERIFY(!MainForm->isVisible());
}

// Points are in Panel1 coordinates. Shape1 covers x 504–544, y 48–88 and Shape2 covers x 520–560,
// y 56–96. So (510,52), (540,50) and (506,85) hit only Shape1, (555,92) hits only Shape2, and
// (530,70) and (540,80) fall in both.
void TestMainForm::colourChoice_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QPoint>("panelPoint");

    QTest::newRow("fill, left, cancel") << "Shape1" << int(Qt::LeftButton) << false << QPoint(510, 52);
    QTest::newRow("fill, left, confirm") << "Shape1" << int(Qt::LeftButton) << true << QPoint(510, 52);
    QTest::newRow("fill, right, confirm") << "Shape1" << int(Qt::RightButton) << true << QPoint(540, 50);
    QTest::newRow("fill, middle, cancel") << "Shape1" << int(Qt::MiddleButton) << false << QPoint(506, 85);
    QTest::newRow("outline, middle, confirm") << "Shape2" << int(Qt::MiddleButton) << true << QPoint(555, 92);
    QTest::newRow("outline, right, cancel") << "Shape2" << int(Qt::RightButton) << false << QPoint(555, 92);
    // Where the squares overlap, the press belongs to the outline square.
    QTest::newRow("overlap, left, confirm") << "Shape2" << int(Qt::LeftButton) << true << QPoint(530, 70);
    QTest::newRow("overlap, right, cancel") << "Shape2" << int(Qt::RightButton) << false << QPoint(540, 80);
}

void TestMainForm::colourChoice()
{
    QFETCH(QString, shape);
    QFETCH(int, button);
    QFETCH(bool, confirm);
    QFETCH(QPoint, panelPoint);
    showMainForm();
    TShape* target = shape == QLatin1String("Shape1") ? MainForm->Shape1 : MainForm->Shape2;
    TShape* other = target == MainForm->Shape1 ? MainForm->Shape2 : MainForm->Shape1;
    const QColor before = target->BrushColor();
    const QColor otherBefore = other->BrushColor();
    // A colour that differs from both starting colours, white and black, so a change is visible.
    const QColor chosen(12, 200, 99);
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);

    QColor offered;
    // Records the colour the dialog offers, sets the new one, and confirms or cancels. Any other
    // dialog is closed.
    ModalAnswer reply([&](QWidget* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        if (colours == nullptr) {
            dialog->close();
            return;
        }
        offered = colours->currentColor();
        colours->setCurrentColor(chosen);
        clickButton(colours, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    // A real click at a point of the window, so that the window finds the square.
    const QPoint at = MainForm->Panel1->mapTo(MainForm, panelPoint);
    // Clicking the window at a point lets Qt route the press to whichever widget lies there, which
    // is how the overlap rows reach Shape2.
    QTest::mouseClick(MainForm->windowHandle(), static_cast<Qt::MouseButton>(button), {}, at);

    QVERIFY(reply.Seen());
    // Both squares use the one ColorDialog1.
    QCOMPARE(reply.Dialog(), static_cast<QWidget*>(MainForm->ColorDialog1));
    QCOMPARE(offered, before);
    QCOMPARE(target->BrushColor(), confirm ? chosen : before);
    QCOMPARE(other->BrushColor(), otherBefore);
    // Only a confirmed choice redraws.
    QCOMPARE(redrawn.count(), confirm ? 1 : 0);
    // The square shows its colour (sampled inside, away from the other square).
    const QImage square = target->grab().toImage();
    // (5,5) in Shape1 is (509,53) in the panel, left of Shape2. (35,35) in Shape2 is (555,91),
    // right of Shape1. The corner pixel is black in both.
    const QPoint inside = target == MainForm->Shape1 ? QPoint(5, 5) : QPoint(35, 35);
    QCOMPARE(QColor(square.pixel(inside)), target->BrushColor());
    QCOMPARE(QColor(square.pixel(0, 0)), QColor(Qt::black));
}

void TestMainForm::fontDialogRedrawsEitherWay_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

void TestMainForm::fontDialogRedrawsEitherWay()
{
    QFETCH(bool, confirm);
    showMainForm();
    const QFont before = MainForm->Font;
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
    QFont offered;
    ModalAnswer reply([&](QWidget* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        if (fonts == nullptr) {
            dialog->close();
            return;
        }
        offered = fonts->currentFont();
        // The chosen font is set by point size, which is why the confirmed case compares
        // pointSize.
        fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 20));
        clickButton(fonts, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    QTest::mouseClick(MainForm->FontBtn, Qt::LeftButton);

    QVERIFY(reply.Seen());
    QCOMPARE(reply.Dialog(), static_cast<QWidget*>(MainForm->FontDialog1));
    // Families are compared through QFontInfo, because the requested family name can differ from
    // the installed font that is used.
    QCOMPARE(QFontInfo(offered).family(), QFontInfo(before).family());
    // Cancelling redraws as well: one redraw in either case.
    QCOMPARE(redrawn.count(), 1);
    if (confirm) {
        QCOMPARE(MainForm->Font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(MainForm->Font.pointSize(), 20);
    } else {
        QCOMPARE(MainForm->Font, before);
    }
}

void TestMainForm::optionChecksRedraw()
{
    showMainForm();
    // Each box is clicked once, at x 8, which is on its indicator. A fresh spy per box expects
    // exactly one redraw from each toggle.
    for (QCheckBox* check : {MainForm->SchattenCheck, MainForm->RoundRectCheck}) {
        const bool before = check->isChecked();
        QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        QCOMPARE(check->isChecked(), !before);
        QCOMPARE(redrawn.count(), 1);
    }
}

void TestMainForm::escapeClicksDelBtn()
{
    showMainForm();
    QSignalSpy clicks(MainForm->DelBtn, &QPushButton::clicked);
    // From an edit, a check box and a button: no control keeps the key.
    for (QWidget* focus : std::initializer_list<QWidget*>{MainForm->ZoomEd, MainForm->SchattenCheck, MainForm->OpenBtn}) {
        focus->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focus->hasFocus());
        const int before = clicks.count();
        // The key goes to the focus widget, and the count must rise by one for each starting
        // focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(clicks.count(), before + 1);
    }
    // Escape does not close the main window.
    QVERIFY(MainForm->isVisible());
}

void TestMainForm::helpMessage()
{
    showMainForm();
    QString caption, message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Records the message box's title, text, icon and buttons, then closes whatever appeared with
    // OK.
    ModalAnswer reply([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            caption = box->windowTitle();
            message = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
        }
        clickButton(dialog, QDialogButtonBox::Ok);
    });
    QTest::mouseClick(MainForm->HelpBtn, Qt::LeftButton);
    QVERIFY(reply.Seen());
    QCOMPARE(caption, QStringLiteral("Hilfe"));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(message, QStringLiteral("Klicken Sie ins Bild, halten Sie die Maustaste gedrückt. "
                                     "Ziehen Sie die Plauderwolke auf. Lassen Sie die Maustaste los. "
                                     "Jetzt wählen Sie die Endpositon des Pfeils und klicken nochmals "
                                     "mit der Maus."));
}

void TestMainForm::aboutDialog()
{
    showMainForm();
    // The year of the day the program started stands where "XXXX" was.
    const QString year = QString::number(QDate::currentDate().year());
    QVERIFY2(AboutBox->Copyright->text().contains(year), qPrintable(AboutBox->Copyright->text()));
    QVERIFY(!AboutBox->Copyright->text().contains(QLatin1String("XXXX")));

    bool shownModal = false;
    QSize clientSize;
    QString caption;
    QColor panelColour;
    ModalAnswer reply([&](QWidget* dialog) {
        // True only if the dialog shown modally is AboutBox itself.
        shownModal = dialog == AboutBox;
        clientSize = dialog->size();
        caption = dialog->windowTitle();
        // Sampled at (600,360) of the panel, which is 649 × 385, right of the program icon, which
        // ends at x 322.
        panelColour = QColor(AboutBox->Panel1->grab().toImage().pixel(600, 360));
        // BitBtn1, of kind bkOK, closes the dialog and ends its modal run.
        QTest::mouseClick(AboutBox->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(MainForm->AboutBtn, Qt::LeftButton);
    QVERIFY(reply.Seen());
    QVERIFY(shownModal);
    QVERIFY(!AboutBox->isVisible());
    QCOMPARE(caption, QStringLiteral("Info"));
    // size() leaves out the frame, so 664 × 453 is the client area. Equal minimum and maximum
    // sizes make the dialog fixed in size.
    QCOMPARE(clientSize, QSize(664, 453));
    QCOMPARE(AboutBox->minimumSize(), AboutBox->maximumSize());
    QCOMPARE(panelColour, QColor(240, 202, 166));
    QCOMPARE(AboutBox->Panel1->geometry(), QRect(8, 8, 649, 385));
    QCOMPARE(AboutBox->ProgramIcon->geometry(), QRect(16, 40, 306, 322));
    QVERIFY(!AboutBox->ProgramIcon->pixmap().isNull());
    QCOMPARE(AboutBox->ProductName->pos(), QPoint(8, 8));
    QVERIFY(AboutBox->ProductName->font().bold());
    QCOMPARE(AboutBox->ProductName->font().pixelSize(), 24);
    QCOMPARE(QFontInfo(AboutBox->ProductName->font()).family(), QStringLiteral("Liberation Sans Narrow"));
    QCOMPARE(AboutBox->BitBtnXP1->geometry(), QRect(336, 240, 169, 25));
    QCOMPARE(AboutBox->BitBtn1->geometry(), QRect(241, 404, 181, 37));
    QCOMPARE(AboutBox->BitBtn1->Kind(), bkOK);
    // The texts right of the picture.
    for (QLabel* text : {AboutBox->Copyright, AboutBox->Comments, AboutBox->Label1, AboutBox->Label2,
                         AboutBox->Label3}) {
        QVERIFY(!text->text().isEmpty());
        // Each text starts right of the icon, at x 16 + 306 = 322 or more, and not above the
        // icon's top at 40.
        QVERIFY(text->x() >= 16 + 306);
        QVERIFY(text->y() >= 40);
    }
    QVERIFY(AboutBox->Label1->font().bold());
}

void TestMainForm::aboutWebButtonOpensAddress()
{
    // The button's caption is the address it opens.
    const QUrl address(AboutBox->BitBtnXP1->text());
    QVERIFY(address.isValid());
    QVERIFY(!address.scheme().isEmpty());
    UrlCatcher catcher;
    // While the handler is registered, QDesktopServices::openUrl hands addresses of this scheme to
    // catcher.open, so nothing is opened on the desktop.
    QDesktopServices::setUrlHandler(address.scheme(), &catcher, "open");
    QTest::mouseClick(AboutBox->BitBtnXP1, Qt::LeftButton);
    // The handler is removed before the comparison, which can return early, so it never outlives
    // the local catcher.
    QDesktopServices::unsetUrlHandler(address.scheme());
    QCOMPARE(catcher.Urls, QList<QUrl>{address});
}

// A filter is a list of description|patterns pairs with ';' between patterns. They become Qt name
// filters such as "Bitmaps (*.bmp)". *.* becomes *, a description that already names its patterns
// is not given them twice, and a trailing bar or an empty filter adds nothing.
void TestMainForm::openDialogFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("all files") << "Alle Dateien|*.*" << QStringList{"Alle Dateien (*)"};
    QTest::newRow("several patterns")
        << "JPEG-Bilder|*.jpg;*.jpeg|Bitmaps|*.bmp"
        << QStringList{"JPEG-Bilder (*.jpg *.jpeg)", "Bitmaps (*.bmp)"};
    QTest::newRow("patterns already named")
        << "Bilder (*.jpg;*.png)|*.jpg;*.png" << QStringList{"Bilder (*.jpg *.png)"};
    QTest::newRow("trailing bar") << "Bitmaps|*.bmp|" << QStringList{"Bitmaps (*.bmp)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestMainForm::openDialogFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(NameFiltersFromDialogFilter(filter), nameFilters);
    // The open dialog offers the library's filter, the first one chosen.
    const QStringList offered = NameFiltersFromDialogFilter(QString::fromUtf8(GetDIBOpenFilter()));
    QVERIFY(!offered.isEmpty());
    QCOMPARE(MainForm->OpenDialog1->nameFilters(), offered);
    QCOMPARE(MainForm->OpenDialog1->selectedNameFilter(), offered.first());
}

void TestMainForm::escapedErrorIsShownAndProgramGoesOn()
{
    showMainForm();
    Failing failing;
    QString caption, message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ModalAnswer reply([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            caption = box->windowTitle();
            message = box->text();
            icon = box->icon();
        }
        clickButton(dialog, QDialogButtonBox::Ok);
    });
    // postEvent takes ownership of the event. It is delivered once the event loop runs, which
    // QTRY_VERIFY lets happen.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_VERIFY(reply.Seen());
    QCOMPARE(caption, QStringLiteral("Plauderwolke"));
    // The message box shows the exception's own text, titled with the program's name.
    QCOMPARE(message, QStringLiteral("Zugriffsverletzung bei Adresse 0"));
    QCOMPARE(icon, QMessageBox::Critical);
    // The program goes on: the next events are handled as before.
    QCOMPARE(failing.Handled, 1);
    // A second event of the same kind is handled and shown again, so the first exception left
    // event handling working.
    ModalAnswer second([](QWidget* dialog) { clickButton(dialog, QDialogButtonBox::Ok); });
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_VERIFY(second.Seen());
    QCOMPARE(failing.Handled, 2);
    QVERIFY(MainForm->isVisible());
}

void TestMainForm::windowsAppearOnceAtTheirPlace()
{
    // The main window: 870 × 640 with its frame, centred, from its first
    // showing on.
    FirstShowing main(MainForm);
    showMainForm();
    QVERIFY(main.Shown);
    QCOMPARE(main.FrameAtShow.size(), QSize(870, 640));
    QVERIFY2(centredOnScreen(MainForm, main.FrameAtShow), qPrintable(QDebug::toString(main.FrameAtShow)));
    // A window larger than the screen (the test's is 800 × 600) is moved by
    // the platform to keep its title reachable; one that fits stays.
    if (MainForm->screen()->availableGeometry().contains(main.FrameAtShow))
        QCOMPARE(main.ChangesAfter, 0);

    // The dialogs: centred on the screen when they appear, wherever the
    // main window is.
    MainForm->move(0, 0);
    // Each dialog is run directly with exec while the main window sits at (0,0). The answer
    // records the frame while the dialog is open and then closes it.
    for (QDialog* dialog : std::initializer_list<QDialog*>{AboutBox, TextForm}) {
        FirstShowing showing(dialog);
        QRect frameWhileOpen;
        ModalAnswer reply([&](QWidget* modal) {
            frameWhileOpen = modal->frameGeometry();
            modal->close();
        });
        dialog->exec();
        QVERIFY(reply.Seen());
        QVERIFY(showing.Shown);
        QVERIFY2(centredOnScreen(dialog, showing.FrameAtShow), qPrintable(dialog->objectName()));
        // The frame while open equals the frame at the first showing, and no Move or Resize event
        // came after it.
        QCOMPARE(frameWhileOpen, showing.FrameAtShow);
        QCOMPARE(showing.ChangesAfter, 0);
    }
    // Placing a dialog made no platform windows of the main window's widgets.
    for (const QWidget* part : std::initializer_list<const QWidget*>{MainForm->centralWidget(), MainForm->StatusBar1})
        QCOMPARE(part->internalWinId(), WId(0));
}

// The moc file included below is needed because UrlCatcher and TestMainForm are Q_OBJECT classes
// declared in this source file.
PLAUDERWOLKE_APP_TEST_MAIN(TestMainForm)
#include "test_main_form.moc"
