// The main window: making its controls and connecting them to their
// handlers, its life from creation to the close question, its keys, and the
// handlers of the option controls. The view, the placing, the edit mode and
// the files are in the other MainUnit_*.cpp files (see MainUnit.h).
#include "MainUnit.h"

#include "AboutBoxUnit.h"
#include "Bildkern2.h"
#include "BubbleList.h"
#include "DialogFilter.h"
#include "FormFont.h"
#include "PictureWriter.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TFileDialog.h"
#include "TFontDialog.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TShape.h"
#include "WindowKeys.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

TMainForm* MainForm = nullptr;

namespace {

const QString CloseQuestion = QStringLiteral(
    "Wollen Sie das Programm beenden? Wenn Sie noch nicht gespeichert haben, klicken Sie auf "
    "Abbrechen und dann Speichern unter...");

const QString HelpText = QStringLiteral(
    "Klicken Sie ins Bild, halten Sie die Maustaste gedrückt. Ziehen Sie die Plauderwolke auf. "
    "Lassen Sie die Maustaste los. Jetzt wählen Sie die Endpositon des Pfeils und klicken "
    "nochmals mit der Maus.");

template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

TRxSpinEdit* spinEdit(QWidget* parent, const char* name, int x, int y, std::int32_t value,
                      std::int32_t minValue, std::int32_t maxValue, std::int32_t increment)
{
    auto* edit = named(new TRxSpinEdit(parent), name);
    edit->setGeometry(x, y, 73, 21);
    edit->SetMinValue(minValue);
    edit->SetMaxValue(maxValue);
    edit->SetIncrement(increment);
    edit->SetValue(value);
    return edit;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* result = named(new QLabel(caption, parent), name);
    result->move(x, y);
    result->adjustSize();
    return result;
}

TBitBtnXP* button(QWidget* parent, const char* name, TBitBtnKind kind, const QString& caption,
                  const QRect& geometry)
{
    auto* result = named(new TBitBtnXP(kind, caption, parent), name);
    result->setGeometry(geometry);
    return result;
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), FPicture(FPage.Picture()), FCurrent(FPage.Current())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("NOR-VEL Foto-Plauderwolke 1.0"));
    setWindowIcon(QIcon(QStringLiteral(":/plauderwolke/plauderwolke.png")));
    setFont(FormFont());

    CreateControls();
    CreateFileWays();
    resize(870, 640);
    FormCreate(this);
    ConnectHandlers();
    ConnectFileWays();
}

TMainForm::~TMainForm()
{
    // Destroying the window still moves the focus and may repaint; no
    // handler runs once the state is released.
    for (const QMetaObject::Connection& connection : FConnections)
        disconnect(connection);
    FormDestroy(this);
}

void TMainForm::CreateControls()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    Panel1 = named(new QFrame(client), "Panel1");
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(129);
    layout->addWidget(Panel1);

    const QStyle* look = style();
    OpenBtn = button(Panel1, "OpenBtn", bkCustom, QStringLiteral("Bild öffnen..."), {8, 8, 121, 33});
    OpenBtn->SetGlyph(look->standardIcon(QStyle::SP_DialogOpenButton));
    SaveBtn = button(Panel1, "SaveBtn", bkCustom, QStringLiteral("Bild speichern unter..."),
                     {136, 8, 169, 33});
    SaveBtn->SetGlyph(look->standardIcon(QStyle::SP_DialogSaveButton));
    AboutBtn = button(Panel1, "AboutBtn", bkHelp, QStringLiteral("Über das Programm..."),
                      {312, 8, 169, 33});
    HelpBtn = button(Panel1, "HelpBtn", bkHelp, QStringLiteral("Hilfe"), {712, 8, 129, 33});

    ZoomEd = spinEdit(Panel1, "ZoomEd", 72, 48, 100, 10, 1000, 10);
    PenW = spinEdit(Panel1, "PenW", 224, 52, 2, 0, 0, 1);
    PfeilEd = spinEdit(Panel1, "PfeilEd", 408, 52, 10, 1, 100, 1);
    SchattenEd = spinEdit(Panel1, "SchattenEd", 680, 68, 4, 0, 0, 1);
    RandEd = spinEdit(Panel1, "RandEd", 224, 76, 5, 0, 0, 1);

    // The fill colour square lies under the outline colour square.
    Shape1 = named(new TShape(Panel1), "Shape1");
    Shape1->setGeometry(504, 48, 41, 41);
    Shape1->SetBrushColor(Qt::white);
    Shape1->Hint = QStringLiteral("Füllfarbe");
    Shape2 = named(new TShape(Panel1), "Shape2");
    Shape2->setGeometry(520, 56, 41, 41);
    Shape2->SetBrushColor(Qt::black);
    Shape2->Hint = QStringLiteral("Linienfarbe");
    Shape2->raise();

    SchattenCheck = named(new QCheckBox(QStringLiteral("Schatten hinzufügen"), Panel1), "SchattenCheck");
    SchattenCheck->setGeometry(576, 48, 201, 17);
    SchattenCheck->setChecked(true);
    RoundRectCheck = named(new QCheckBox(QStringLiteral("Abgerundes Rechteckt anstatt Ellipse als Form"),
                                         Panel1),
                           "RoundRectCheck");
    RoundRectCheck->setGeometry(504, 104, 273, 17);

    FontBtn = button(Panel1, "FontBtn", bkCustom, QStringLiteral("Schriftart..."), {8, 76, 113, 25});
    FontBtn->SetGlyph(QIcon(QStringLiteral(":/plauderwolke/font.png")));
    DelBtn = button(Panel1, "DelBtn", bkCancel, QStringLiteral("Letzte Blase löschen..."),
                    {304, 76, 177, 25});
    EditLastBtn = button(Panel1, "EditLastBtn", bkCustom, QStringLiteral("Letzte Blase bearbeiten..."),
                         {304, 100, 177, 25});
    EditLastBtn->SetGlyph(QIcon(QStringLiteral(":/plauderwolke/edit.png")));

    // Labels size themselves to their text. They lie above the edits, so a
    // caption that comes out wider in the installed font is still read whole.
    Label1 = label(Panel1, "Label1", QStringLiteral("Zoom in %:"), 8, 48);
    Label2 = label(Panel1, "Label2", QStringLiteral("Linienbreite:"), 152, 48);
    Label3 = label(Panel1, "Label3", QStringLiteral("Breite des Pfeils in %:"), 304, 56);
    Label4 = label(Panel1, "Label4", QStringLiteral("Schattenentfernung:"), 576, 64);
    Label5 = label(Panel1, "Label5", QStringLiteral("Rand um Text"), 152, 72);
    for (QLabel* caption : {Label1, Label2, Label3, Label4, Label5})
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    setTabOrder(ZoomEd, OpenBtn);
    setTabOrder(OpenBtn, PenW);
    setTabOrder(PenW, PfeilEd);
    setTabOrder(PfeilEd, SchattenEd);
    setTabOrder(SchattenEd, SchattenCheck);
    setTabOrder(SchattenCheck, FontBtn);
    setTabOrder(FontBtn, RandEd);
    setTabOrder(RandEd, SaveBtn);
    setTabOrder(SaveBtn, AboutBtn);
    setTabOrder(AboutBtn, HelpBtn);
    setTabOrder(HelpBtn, DelBtn);
    setTabOrder(DelBtn, EditLastBtn);
    setTabOrder(EditLastBtn, RoundRectCheck);
    ZoomEd->setFocus(Qt::OtherFocusReason);

    ScrollBox1 = named(new QScrollArea(client), "ScrollBox1");
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setBackgroundRole(QPalette::Dark); // the application workspace
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Dark);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    layout->addWidget(ScrollBox1, 1);

    PaintBox1 = named(new TPaintBox(), "PaintBox1");
    PaintBox1->resize(105, 105);
    ScrollBox1->setWidget(PaintBox1);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);

    PrepareDialogs();

    Font = QFont(QStringLiteral("Comic Sans MS"));
    Font.setPixelSize(19);
    Font.setWeight(QFont::Normal);
    Font.setStyle(QFont::StyleNormal);
    // Black, whatever colours the desktop's theme gives the window's texts.
    FontColor = Qt::black;

    CreateEditControls();
    CreateBubbleControls();
    CreateStyleControls();
    CreateDrawingControls();
}

void TMainForm::PrepareDialogs()
{
    OpenDialog1.SetMaker([this] {
        auto* dialog = named(new TFileDialog(this), "OpenDialog1");
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The image library's open filter, as its text gives it (the library
        // keeps the text it made first).
        dialog->setNameFilters(NameFiltersFromDialogFilter(QString::fromUtf8(GetDIBOpenFilter())));
        return dialog;
    });
    SaveDialog1.SetMaker([this] {
        auto* dialog = named(new TFileDialog(this), "SaveDialog1");
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const TSaveFormat& format : WritableSaveFormats())
            filters << format.Filter;
        dialog->setNameFilters(filters);
        // A name without a picture suffix gets the chosen filter's, before the
        // dialog asks whether an existing file may be replaced.
        dialog->SetNameRule(SaveFileNameFor);
        dialog->setDefaultSuffix(SaveSuffixForFilter(filters.value(0)));
        connect(dialog, &QFileDialog::filterSelected, dialog,
                [dialog](const QString& filter) { dialog->setDefaultSuffix(SaveSuffixForFilter(filter)); });
        return dialog;
    });
    ColorDialog1.SetMaker([this] {
        auto* dialog = named(new QColorDialog(this), "ColorDialog1");
        dialog->setOption(QColorDialog::DontUseNativeDialog, true);
        return dialog;
    });
    FontDialog1.SetMaker([this] { return named(new TFontDialog(this), "FontDialog1"); });
}

void TMainForm::ConnectHandlers()
{
    const auto keep = [this](QMetaObject::Connection connection) { FConnections.push_back(connection); };
    using Button = Qt::MouseButton;
    using Keys = Qt::KeyboardModifiers;

    for (TRxSpinEdit* edit : {ZoomEd, PenW, PfeilEd, SchattenEd, RandEd})
        keep(connect(edit, &TRxSpinEdit::Change, this, [this, edit] { ZoomEdChange(edit); }));
    keep(connect(SchattenCheck, &QCheckBox::clicked, this, [this] { SchattenCheckClick(SchattenCheck); }));
    keep(connect(RoundRectCheck, &QCheckBox::clicked, this, [this] { RoundRectCheckClick(RoundRectCheck); }));
    keep(connect(Shape1, &TShape::MouseDown, this,
                 [this](Button b, Keys k, int x, int y) { Shape1MouseDown(Shape1, b, k, x, y); }));
    keep(connect(Shape2, &TShape::MouseDown, this,
                 [this](Button b, Keys k, int x, int y) { Shape2MouseDown(Shape2, b, k, x, y); }));
    keep(connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(FontBtn); }));
    keep(connect(AboutBtn, &QPushButton::clicked, this, [this] { AboutBtnClick(AboutBtn); }));
    keep(connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(HelpBtn); }));
    keep(connect(OpenBtn, &QPushButton::clicked, this, [this] { OpenBtnClick(OpenBtn); }));
    keep(connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(SaveBtn); }));
    keep(connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(DelBtn); }));
    keep(connect(EditLastBtn, &QPushButton::clicked, this, [this] { EditLastBtnClick(EditLastBtn); }));
    keep(connect(PaintBox1, &TPaintBox::Paint, this, [this] { PaintBox1Paint(PaintBox1); }));
    keep(connect(PaintBox1, &TPaintBox::MouseDown, this,
                 [this](Button b, Keys k, int x, int y) { PaintBox1MouseDown(PaintBox1, b, k, x, y); }));
    keep(connect(PaintBox1, &TPaintBox::MouseMove, this,
                 [this](Keys k, int x, int y) { PaintBox1MouseMove(PaintBox1, k, x, y); }));
    keep(connect(PaintBox1, &TPaintBox::MouseUp, this,
                 [this](Button b, Keys k, int x, int y) { PaintBox1MouseUp(PaintBox1, b, k, x, y); }));

    // Escape anywhere in the window is a click on the cancel button.
    keep(connect(WindowKey(TWindowCommand::DeleteLast, DelBtn->text()), &QAction::triggered, this,
                 [this] { EscapeKey(); }));

    ConnectEditHandlers();
    ConnectCopies();
    // Zooming besides the zoom control, whichever control has the focus.
    keep(connect(PaintBox1, &TPaintBox::MouseWheel, this,
                 [this](Keys k, int steps, int x, int y) { PaintBox1MouseWheel(PaintBox1, k, steps, x, y); }));
    QAction* fit = WindowKey(TWindowCommand::ZoomFit, QStringLiteral("Ganzes Bild"));
    keep(connect(fit, &QAction::triggered, this, [this, fit] { ZoomFitKey(fit); }));
    QAction* fullSize = WindowKey(TWindowCommand::Zoom100, QStringLiteral("Zoom 100 %"));
    keep(connect(fullSize, &QAction::triggered, this, [this, fullSize] { Zoom100Key(fullSize); }));

    // A text field would keep Ctrl+Z for its own undo, Ctrl+C and Ctrl+V for
    // its text and Ctrl+E for the end of its line: the window's keys come
    // first (FilterWindowKeys).
    qApp->installEventFilter(this);
}

// --- The window's keys --------------------------------------------------------

QAction* TMainForm::WindowKey(TWindowCommand Command, const QString& Text)
{
    auto* result = new QAction(Text, this);
    result->setShortcuts(WindowKeysOf(Command));
    result->setShortcutContext(Qt::WindowShortcut);
    addAction(result);
    return result;
}

bool TMainForm::FilterWindowKeys(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || FBubbles == nullptr)
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this || !IsWindowKey(static_cast<QKeyEvent*>(event)->keyCombination()))
        return false;
    event->ignore(); // not overridden: the window's action takes the key
    return true;
}

void TMainForm::setVisible(bool visible)
{
    if (visible && !FPlaced) {
        FPlaced = true;
        FitOuterSize();
    }
    QMainWindow::setVisible(visible);
}

bool TMainForm::event(QEvent* event)
{
    // Should the frame the window manager gave turn out other than it said
    // before, the window is fitted again when it is first activated.
    if (event->type() == QEvent::WindowActivate && !FActivatedOnce) {
        FActivatedOnce = true;
        if (frameGeometry().size() != FittingOuterSize(this, QSize(870, 640)))
            FitOuterSize();
    }
    return QMainWindow::event(event);
}

void TMainForm::FitOuterSize()
{
    // 870 × 640 with the frame, centred on the screen; on a smaller screen
    // (or under a large scale factor) as large as the screen allows, the view
    // below the panel getting less room.
    PlaceCentred(this, QSize(870, 640));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (FilterWindowKeys(watched, event) || FilterFileWays(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool CanClose = true;
    FormCloseQuery(this, CanClose);
    if (CanClose)
        event->accept();
    else
        event->ignore();
}

// --- The window's life ------------------------------------------------------

void TMainForm::FormCreate(QObject*)
{
    FPage.Reset(newdib(320, 200, 24, nullptr, 0));
    // The open dialog takes GetDIBOpenFilter's filter when it is made, on its
    // first use (PrepareDialogs).
    FBubbles = &FPage.Bubbles();
    FPage.SetChangedHandler([this] { PageChanged(); });
    FBuffer = QImage(0, 0, QImage::Format_RGB32);
}

void TMainForm::FormDestroy(QObject*)
{
    FBuffer = QImage();
    FPage.SetChangedHandler({});
    // The picture, every bubble's text and the list.
    FPage.Reset(TDib());
    FBubbles = nullptr;
}

void TMainForm::FormCloseQuery(QObject*, bool& CanClose)
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("Beenden"), CloseQuestion,
                         QMessageBox::Ok | QMessageBox::Cancel, this);
    question.setEscapeButton(QMessageBox::Cancel);
    CanClose = question.exec() == QMessageBox::Ok;
}

// --- Options ---------------------------------------------------------------

void TMainForm::ZoomEdChange(QObject* Sender)
{
    // A text edited in place is kept before the view takes another zoom: the
    // field was laid out at the old one.
    if (Sender == ZoomEd)
        ConfirmTextEditor();
    // With bubbles selected the option edits give them their values.
    if (Sender != ZoomEd && ControlsShowSelection()) {
        TBubbleStyle given;
        if (Sender == PenW)
            given.PenW = PenW->Value();
        else if (Sender == PfeilEd)
            given.Pfeil = PfeilEd->Value();
        else if (Sender == SchattenEd)
            given.Schatten = SchattenEd->Value();
        else if (Sender == RandEd)
            given.Rand = RandEd->Value();
        GiveSelectionStyle(given);
        return;
    }
    PaintBox1Paint(this);
}

void TMainForm::SchattenCheckClick(QObject*)
{
    TBubbleStyle given;
    given.Shadow = SchattenCheck->isChecked();
    if (!GiveSelectionStyle(given))
        PaintBox1Paint(this);
}

void TMainForm::RoundRectCheckClick(QObject*)
{
    TBubbleStyle given;
    given.RoundRect = RoundRectCheck->isChecked();
    if (!GiveSelectionStyle(given))
        PaintBox1Paint(this);
}

void TMainForm::ChooseColour(TShape* Shape)
{
    ColorDialog1->setCurrentColor(Shape->BrushColor());
    if (ColorDialog1->exec() != QDialog::Accepted)
        return;
    Shape->SetBrushColor(ColorDialog1->selectedColor());
    TBubbleStyle given;
    (Shape == Shape1 ? given.Fill : given.Outline) = ColorDialog1->selectedColor();
    if (!GiveSelectionStyle(given))
        PaintBox1Paint(this);
}

void TMainForm::Shape1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    ChooseColour(Shape1);
}

void TMainForm::Shape2MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    ChooseColour(Shape2);
}

void TMainForm::FontBtnClick(QObject*)
{
    // The dialog lists installed families only: offer the font that stands
    // in for the chosen name.
    QFont offered = Font;
    offered.setFamilies({QFontInfo(Font).family()});
    FontDialog1->setCurrentFont(offered);
    FontDialog1->SetCurrentColor(FontColor);
    if (FontDialog1->exec() == QDialog::Accepted) {
        Font = FontDialog1->selectedFont();
        FontColor = FontDialog1->SelectedColor();
        TBubbleStyle given;
        given.Font = Font;
        given.FontColor = FontColor;
        if (GiveSelectionStyle(given))
            return;
    }
    PaintBox1Paint(this);
}

void TMainForm::AboutBtnClick(QObject*)
{
    AboutBox->exec();
}

void TMainForm::HelpBtnClick(QObject*)
{
    QMessageBox help(QMessageBox::Information, QStringLiteral("Hilfe"), HelpText, QMessageBox::Ok, this);
    help.exec();
}
