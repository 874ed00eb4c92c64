#include "MainUnit.h"

#include "FormFont.h"
#include "AboutBoxUnit.h"
#include "Bildkern2.h"
#include "DialogFilter.h"
#include "TBitBtnXP.h"
#include "TFileDialog.h"
#include "TFontDialog.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TShape.h"
#include "WindowPlacement.h"
#include "TextFUnit.h"
#include "PictureWriter.h"
#include "SavedPicture.h"
#include "ViewZoom.h"
#include "Bildkern.h"
#include "TProgressDialogAdapter.h"
#include "ZoomRule.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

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

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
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

    OpenDialog1 = named(new TFileDialog(this), "OpenDialog1");
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1 = named(new TFileDialog(this), "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    {
        QStringList filters;
        for (const TSaveFormat& format : WritableSaveFormats())
            filters << format.Filter;
        SaveDialog1->setNameFilters(filters);
        // A name without a picture suffix gets the chosen filter's, before the
        // dialog asks whether an existing file may be replaced.
        SaveDialog1->SetNameRule(SaveFileNameFor);
        SaveDialog1->setDefaultSuffix(SaveSuffixForFilter(filters.value(0)));
        connect(SaveDialog1, &QFileDialog::filterSelected, SaveDialog1,
                [this](const QString& filter) { SaveDialog1->setDefaultSuffix(SaveSuffixForFilter(filter)); });
    }
    ColorDialog1 = named(new QColorDialog(this), "ColorDialog1");
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog, true);
    FontDialog1 = named(new TFontDialog(this), "FontDialog1");

    Font = QFont(QStringLiteral("Comic Sans MS"));
    Font.setPixelSize(19);
    Font.setWeight(QFont::Normal);
    Font.setStyle(QFont::StyleNormal);
    // Black, whatever colours the desktop's theme gives the window's texts.
    FontColor = Qt::black;

    CreateEditControls();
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
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    keep(connect(escape, &QShortcut::activated, DelBtn, &QPushButton::click));

    ConnectEditHandlers();
    // Zooming besides the zoom control, whichever control has the focus.
    keep(connect(PaintBox1, &TPaintBox::MouseWheel, this,
                 [this](Keys k, int steps, int x, int y) { PaintBox1MouseWheel(PaintBox1, k, steps, x, y); }));
    auto* fit = named(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this), "ZoomFitShortcut");
    fit->setContext(Qt::WindowShortcut);
    keep(connect(fit, &QShortcut::activated, this, [this, fit] { ZoomFitKey(fit); }));
    auto* fullSize = named(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), this), "Zoom100Shortcut");
    fullSize->setContext(Qt::WindowShortcut);
    keep(connect(fullSize, &QShortcut::activated, this, [this, fullSize] { Zoom100Key(fullSize); }));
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
        if (frameGeometry().size() != QSize(870, 640))
            FitOuterSize();
    }
    return QMainWindow::event(event);
}

void TMainForm::FitOuterSize()
{
    // 870 × 640 with the frame, centred on the screen.
    PlaceCentred(this, QSize(870, 640));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (FilterEditKeys(watched, event) || FilterFileWays(watched, event))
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
    FPicture = newdib(320, 200, 24, nullptr, 0);
    OpenDialog1->setNameFilters(NameFiltersFromDialogFilter(QString::fromUtf8(GetDIBOpenFilter())));
    FBubbles = new TDynaArray(sizeof(TBubble), reinterpret_cast<void**>(&FCurrent));
    FBuffer = QImage(0, 0, QImage::Format_RGB32);
}

void TMainForm::FormDestroy(QObject*)
{
    FBuffer = QImage();
    deldib(FPicture);
    FPicture = TDib();
    if (FBubbles != nullptr) {
        FBubbles->First();
        while (FBubbles->Next()) {
            std::free(FCurrent->Text);
            FCurrent->Text = nullptr;
        }
        delete FBubbles;
        FBubbles = nullptr;
    }
    FCurrent = nullptr;
}

void TMainForm::FormCloseQuery(QObject*, bool& CanClose)
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("Beenden"), CloseQuestion,
                         QMessageBox::Ok | QMessageBox::Cancel, this);
    question.setEscapeButton(QMessageBox::Cancel);
    CanClose = question.exec() == QMessageBox::Ok;
}

// --- Options ---------------------------------------------------------------

void TMainForm::ZoomEdChange(QObject*)
{
    PaintBox1Paint(this);
}

void TMainForm::SchattenCheckClick(QObject*)
{
    PaintBox1Paint(this);
}

void TMainForm::RoundRectCheckClick(QObject*)
{
    PaintBox1Paint(this);
}

void TMainForm::ChooseColour(TShape* Shape)
{
    ColorDialog1->setCurrentColor(Shape->BrushColor());
    if (ColorDialog1->exec() != QDialog::Accepted)
        return;
    Shape->SetBrushColor(ColorDialog1->selectedColor());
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

// --- Opening and saving --------------------------------------------------------

void TMainForm::OpenBtnClick(QObject*)
{
    if (OpenDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = OpenDialog1->selectedFiles();
    if (chosen.isEmpty())
        return;
    OpenPictureFile(chosen.first());
}

QImage TMainForm::ComposedPicture()
{
    // The picture at its own size, with the bubbles as the view draws them at
    // 100 %; throws TBufferSizeError when it cannot be composed.
    return ComposePictureForSaving(FPicture, *FBubbles, CurrentViewOptions(), FCanvasState, FViewCaches);
}

void TMainForm::SaveBtnClick(QObject*)
{
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = SaveDialog1->selectedFiles();
    if (chosen.isEmpty())
        return;
    const QString fileName = SaveFileNameFor(chosen.first(), SaveDialog1->selectedNameFilter());

    // The picture at its own size, with the bubbles as the view draws them at
    // 100 %. A picture too large to compose is reported, and nothing is saved.
    QImage composed;
    try {
        composed = ComposedPicture();
    } catch (const TBufferSizeError& error) {
        QMessageBox failed(QMessageBox::Critical, QApplication::applicationDisplayName(),
                           QString::fromStdString(error.what()), QMessageBox::Ok, this);
        failed.exec();
        return;
    }

    QString reason;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    const bool written = WritePictureShowingProgress(this, composed, fileName, &reason, cancelled);
    QGuiApplication::restoreOverrideCursor();
    if (!written && !cancelled) {
        QMessageBox failed(QMessageBox::Critical, QApplication::applicationDisplayName(),
                           QStringLiteral("Konnte das Bild nicht speichern.\n") + reason, QMessageBox::Ok, this);
        failed.exec();
    }
    if (written)
        ShowSavedInStatusBar(fileName);
}

// --- The view ----------------------------------------------------------------

TViewOptions TMainForm::CurrentViewOptions() const
{
    TViewOptions options;
    options.Zoom = ZoomEd->Value();
    options.PenW = PenW->Value();
    options.Pfeil = PfeilEd->Value();
    options.Schatten = SchattenEd->Value();
    options.Rand = RandEd->Value();
    options.Shadow = SchattenCheck->isChecked();
    options.RoundRect = RoundRectCheck->isChecked();
    options.Fill = Shape1->BrushColor();
    options.Outline = Shape2->BrushColor();
    options.Font = Font;
    options.FontColor = FontColor;
    return options;
}

QRect TMainForm::VisibleViewRect() const
{
    const QWidget* viewport = ScrollBox1->viewport();
    QSize seen = viewport->size();
    if (!viewport->isVisible()) {
        // Not laid out yet: as much as a window on the screen could show.
        if (const QScreen* where = screen())
            seen = where->availableGeometry().size();
    }
    // The view lies in the viewport at its position, moved by the scrolling.
    return QRect(-PaintBox1->pos(), seen) & PaintBox1->rect();
}

void TMainForm::PaintBox1Paint(QObject*)
{
    QPainter* canvas = PaintBox1->Canvas();
    if (canvas == nullptr)
        ++RedrawCount;

    const TViewOptions options = CurrentViewOptions();
    const TViewSize view = ViewSizeFor(FPicture, options.Zoom);
    const auto widgetSide = [](std::int64_t side) {
        return static_cast<int>(std::clamp<std::int64_t>(side, 0, QWIDGETSIZE_MAX));
    };
    // A view of the wrong size is resized; the paint that follows composes.
    const QRect visibleBefore = VisibleViewRect();
    bool resized = false;
    if (PaintBox1->width() != widgetSide(view.Width)) {
        PaintBox1->resize(widgetSide(view.Width), PaintBox1->height());
        resized = true;
    }
    if (PaintBox1->height() != widgetSide(view.Height)) {
        PaintBox1->resize(PaintBox1->width(), widgetSide(view.Height));
        resized = true;
    }
    if (resized && FViewPicture == FPicture.Bits && FViewZoom > 0 && options.Zoom > 0 && FViewZoom != options.Zoom) {
        // A new zoom: the picture point at the centre of what was visible
        // comes to the centre of the viewport, or the one asked for stays
        // where it is.
        if (FZoomKeepSet)
            KeepPictureInPlace(FViewZoom, options.Zoom, FZoomKeepBefore, FZoomKeepAt);
        else if (!visibleBefore.isEmpty())
            KeepPictureInPlace(FViewZoom, options.Zoom, QRectF(visibleBefore).center(),
                               QPointF(ScrollBox1->horizontalScrollBar()->pageStep() / 2.0,
                                       ScrollBox1->verticalScrollBar()->pageStep() / 2.0));
    }
    FZoomKeepSet = false;
    FViewZoom = options.Zoom;
    FViewPicture = FPicture.Bits;
    if (resized)
        return;

    // The buffer onto the part of the view that the paint event asks for.
    const auto show = [this, canvas] {
        const QRect asked = PaintBox1->PaintRect() & QRect(FBufferOrigin, FBuffer.size());
        canvas->drawImage(asked.topLeft(), FBuffer, asked.translated(-FBufferOrigin));
    };
    // A direct call has just composed this state: its repaint only shows it.
    if (canvas != nullptr && FBufferShown) {
        show();
        PaintEditHandles(*canvas);
        return;
    }

    // Only the part of the view that the viewport shows is composed, or as
    // much of it as the paint event asks for; every pixel as composing the
    // whole view would give it. Of a frame like the last one, only the part
    // that has changed (a bubble following the pointer) is composed again.
    QRect region = VisibleViewRect();
    if (canvas != nullptr)
        region &= PaintBox1->PaintRect();
    FBufferOrigin = region.topLeft();
    const QRect changed = FViewFrame.Compose(FBuffer, region, FPicture, *FBubbles, options, FCanvasState, FViewCaches);

    if (canvas != nullptr) {
        show();
        PaintEditHandles(*canvas);
    } else if (!changed.isEmpty() || EditModeOn() || FHandlesShown) {
        // The handles lie over the view, also beyond what changed in it.
        const bool handles = EditModeOn() || FHandlesShown;
        FHandlesShown = EditModeOn();
        FBufferShown = true;
        PaintBox1->repaint(handles ? VisibleViewRect() : changed);
        FBufferShown = false;
    }
}

// --- Zooming besides the zoom control ---------------------------------------

void TMainForm::KeepPictureInPlace(std::int32_t From, std::int32_t To, QPointF Before, QPointF At)
{
    const QPoint scroll = ScrollKeeping(Before, From, To, At);
    ScrollBox1->horizontalScrollBar()->setValue(scroll.x());
    ScrollBox1->verticalScrollBar()->setValue(scroll.y());
}

void TMainForm::SetZoomKeeping(std::int32_t Zoom, QPointF Before, QPointF At)
{
    if (Zoom == ZoomEd->Value())
        return;
    FZoomKeepSet = true;
    FZoomKeepBefore = Before;
    FZoomKeepAt = At;
    ZoomEd->SetValue(Zoom); // its change handler redraws
    FZoomKeepSet = false;
}

void TMainForm::PaintBox1MouseWheel(QObject*, Qt::KeyboardModifiers, int Steps, int X, int Y)
{
    // The middle of the pixel under the pointer, and where it lies in the viewport.
    const QPointF before(X + 0.5, Y + 0.5);
    SetZoomKeeping(WheelZoom(ZoomEd->Value(), Steps), before, before + QPointF(PaintBox1->pos()));
}

void TMainForm::ZoomFitKey(QObject*)
{
    const QSize picture(DibWidth(FPicture), DibHeight(FPicture));
    const std::int32_t zoom = FitZoom(picture, ScrollBox1->maximumViewportSize());
    if (zoom != ZoomEd->Value())
        ZoomEd->SetValue(zoom);
}

void TMainForm::Zoom100Key(QObject*)
{
    if (ZoomEd->Value() != 100)
        ZoomEd->SetValue(100);
}

// --- Placing and editing bubbles ----------------------------------------------

std::int32_t TMainForm::ToPicture(std::int32_t v) const
{
    return ViewToPicture(v, ZoomEd->Value());
}

void TMainForm::SetRectFromAnchorTo(std::int32_t X, std::int32_t Y)
{
    FCurrent->Left = ToPicture(FAnchorX);
    FCurrent->Top = ToPicture(FAnchorY);
    FCurrent->Right = ToPicture(X);
    FCurrent->Bottom = ToPicture(Y);
}

void TMainForm::SetTipTo(std::int32_t X, std::int32_t Y)
{
    FCurrent->TipX = ToPicture(X);
    FCurrent->TipY = ToPicture(Y);
}

void TMainForm::SelectLast()
{
    FBubbles->Select(static_cast<std::int32_t>(FBubbles->Count) - 1);
}

void TMainForm::PaintBox1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    if (EditModeOn()) {
        EditMouseDown(X, Y);
        return;
    }
    if (FDragging || FAwaitingTip)
        return;
    FDragging = true;
    FAnchorX = X;
    FAnchorY = Y;
    if (FBubbles->Add() == nullptr) {
        // The list could not grow and has said so; the press begins nothing.
        FDragging = false;
        return;
    }
    SetRectFromAnchorTo(X, Y);
    SetTipTo(X, Y);
    UpdateUndoButtons();
}

void TMainForm::PaintBox1MouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    if (EditModeOn()) {
        EditMouseMove(X, Y);
        return;
    }
    if (FDragging) {
        SelectLast();
        SetRectFromAnchorTo(X, Y);
        SetTipTo(X, Y);
        PaintBox1Paint(this);
    } else if (FAwaitingTip) {
        SelectLast();
        SetTipTo(X, Y);
        PaintBox1Paint(this);
    }
}

void TMainForm::PaintBox1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    if (EditModeOn()) {
        EditMouseUp(X, Y);
        return;
    }
    if (FDragging) {
        FDragging = false;
        SelectLast();
        SetRectFromAnchorTo(X, Y);
        SetTipTo(X, Y);
        FAwaitingTip = true;
        PaintBox1Paint(this);
    } else if (FAwaitingTip) {
        FAwaitingTip = false;
        SelectLast();
        SetTipTo(X, Y);
        PaintBox1Paint(this);
        TextForm->Memo1->clear();
        TextForm->exec();
        // The walk of every redraw ends on the last bubble, the one in hand.
        FCurrent->Text = TextForm->NewMemoText();
        NoteBubblePlaced();
        PaintBox1Paint(this);
    }
}

void TMainForm::DelBtnClick(QObject*)
{
    if (FBubbles->Count == 0)
        return;
    const bool wasPlacing = FDragging || FAwaitingTip;
    FDragging = false;
    FAwaitingTip = false;
    SelectLast();
    NoteLastBubbleRemoving(wasPlacing);
    std::free(FCurrent->Text);
    FCurrent->Text = nullptr;
    FBubbles->Delete(static_cast<std::int32_t>(FBubbles->Count) - 1);
    PaintBox1Paint(this);
}

void TMainForm::EditLastBtnClick(QObject*)
{
    if (FBubbles->Count == 0)
        return;
    const bool wasPlacing = FDragging || FAwaitingTip;
    FDragging = false;
    FAwaitingTip = false;
    SelectLast();
    const TKeptText before = KeepText(FCurrent->Text);
    TextForm->SetMemoText(FCurrent->Text);
    TextForm->exec();
    std::free(FCurrent->Text);
    FCurrent->Text = TextForm->NewMemoText();
    NoteLastBubbleText(wasPlacing, before);
    PaintBox1Paint(this);
}
