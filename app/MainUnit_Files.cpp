// The main window's files: opening and saving pictures with the two buttons,
// the other ways in and out (a file named at start, a file dropped on the
// window, the clipboard, the printer, the picture's menu) and the project
// file, which keeps a page of bubbles re-editable.
#include "MainUnit.h"

#include "TFileDialog.h"
#include "TPictureMimeData.h"
#include "TProgressDialogAdapter.h"

#include "Bildkern2.h"
#include "BubbleList.h"
#include "DibImage.h"
#include "OpenFailureReason.h"
#include "PictureOnPage.h"
#include "PictureWriter.h"
#include "ProjectFile.h"
#include "SavedPicture.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TShape.h"
#include "WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>


namespace {

// How long the status bar names a file just saved.
constexpr int SavedMessageMs = 5000;

const QString ProjectFilter = QStringLiteral("Plauderwolke-Projekte (*.plauderwolke)");
const QString AllFilesFilter = QStringLiteral("Alle Dateien (*)");

// The file the dialog was confirmed with, or an empty text when it was
// cancelled.
QString chosenFile(QFileDialog* dialog)
{
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

// The first local file among the URLs, or an empty text.
QString firstLocalFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

// The type of the encoded picture that the data offers, PNG first; empty
// when it offers none. A picture copied or dragged from another program
// comes so (one copied with Qt too), and its bytes go through our own
// readers and their limits, as a file's do; Qt's reader, which makes the
// data's image, refuses pictures above about 33 megapixels.
QString encodedPictureType(const QMimeData* data)
{
    if (data == nullptr)
        return QString();
    for (const char* type : {"image/png", "image/jpeg", "image/webp", "image/bmp", "image/gif", "image/tiff"}) {
        if (data->hasFormat(QLatin1String(type)))
            return QLatin1String(type);
    }
    return QString();
}

QByteArray encodedPicture(const QMimeData* data)
{
    // The program's own copy is taken as the picture it holds: its PNG is
    // for other programs.
    if (dynamic_cast<const TPictureMimeData*>(data) != nullptr)
        return QByteArray();
    const QString type = encodedPictureType(data);
    return type.isEmpty() ? QByteArray() : data->data(type);
}

bool carriesPicture(const QMimeData* data)
{
    return data != nullptr
        && (!firstLocalFile(data).isEmpty() || data->hasImage() || !encodedPictureType(data).isEmpty());
}

QFileDialog* projectDialog(QWidget* owner, const char* name, QFileDialog::AcceptMode mode, const QString& title)
{
    // Our file dialog, as for pictures: typed names replace the last one and
    // no popup outlives it.
    auto* dialog = new TFileDialog(owner);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilters({ProjectFilter, AllFilesFilter});
    dialog->setDefaultSuffix(QString::fromLatin1(ProjectSuffix));
    return dialog;
}

} // namespace

// --- Making and connecting ----------------------------------------------------

void TMainForm::CreateFileWays()
{
    // Two buttons in the free stretch of the top row, between "Über das
    // Programm..." and "Hilfe"; without pictures, so that their captions fit.
    // They come after the other controls in the tab order.
    ProjectOpenBtn = new TBitBtnXP(bkCustom, QStringLiteral("Projekt öffnen..."), Panel1);
    ProjectOpenBtn->setObjectName(QStringLiteral("ProjectOpenBtn"));
    ProjectOpenBtn->setGeometry(488, 8, 105, 33);
    ProjectSaveBtn = new TBitBtnXP(bkCustom, QStringLiteral("Projekt speichern..."), Panel1);
    ProjectSaveBtn->setObjectName(QStringLiteral("ProjectSaveBtn"));
    ProjectSaveBtn->setGeometry(600, 8, 105, 33);
    setTabOrder(RoundRectCheck, ProjectOpenBtn);
    setTabOrder(ProjectOpenBtn, ProjectSaveBtn);

    ProjectOpenDialog.SetMaker([this] {
        return projectDialog(this, "ProjectOpenDialog", QFileDialog::AcceptOpen, QStringLiteral("Projekt öffnen"));
    });
    ProjectSaveDialog.SetMaker([this] {
        return projectDialog(this, "ProjectSaveDialog", QFileDialog::AcceptSave,
                             QStringLiteral("Projekt speichern unter"));
    });

    // Keys of the window: they work whichever of its controls has the focus.
    OpenAct = WindowKey(TWindowCommand::Open, OpenBtn->text());
    SaveAct = WindowKey(TWindowCommand::Save, SaveBtn->text());
    HelpAct = WindowKey(TWindowCommand::Help, HelpBtn->text());
    CopyAct = WindowKey(TWindowCommand::Copy, QStringLiteral("Bild kopieren"));
    PasteAct = WindowKey(TWindowCommand::Paste, QStringLiteral("Bild einfügen"));
    PrintAct = WindowKey(TWindowCommand::Print, QStringLiteral("Drucken..."));
    ProjectOpenAct = WindowKey(TWindowCommand::ProjectOpen, ProjectOpenBtn->text());
    ProjectSaveAct = WindowKey(TWindowCommand::ProjectSave, ProjectSaveBtn->text());
    MenuAct = WindowKey(TWindowCommand::PictureMenu, QStringLiteral("Menü des Bildes"));

    // The picture's menu. A press of any button on the picture begins a
    // bubble, so the menu opens from the workspace around the picture and
    // from the keyboard, never from the picture itself.
    PictureMenu = new QMenu(this);
    PictureMenu->setObjectName(QStringLiteral("PictureMenu"));
    PictureMenu->addAction(OpenAct);
    PictureMenu->addAction(SaveAct);
    PictureMenu->addSeparator();
    // The picture's own copy and paste: the whole picture also while bubbles
    // are selected, which the keys would copy. The keys are shown beside
    // them and work in the open menu only.
    for (const auto& [act, key] : {std::pair{&CopyPictureAct, CopyAct}, std::pair{&PastePictureAct, PasteAct}}) {
        *act = PictureMenu->addAction(key->text());
        (*act)->setShortcuts(key->shortcuts());
        (*act)->setShortcutContext(Qt::WidgetShortcut);
    }
    PictureMenu->addSeparator();
    PictureMenu->addAction(ProjectOpenAct);
    PictureMenu->addAction(ProjectSaveAct);
    PictureMenu->addSeparator();
    PictureMenu->addAction(PrintAct);

    setAcceptDrops(true);
    ScrollBox1->viewport()->installEventFilter(this);
    for (TRxSpinEdit* edit : {ZoomEd, PenW, PfeilEd, SchattenEd, RandEd}) {
        // A dropped file goes to the window, not into the field's text. (The
        // window's keys go past the field's own copy and paste, which its
        // context menu keeps: FilterWindowKeys.)
        if (auto* text = edit->findChild<QLineEdit*>())
            text->setAcceptDrops(false);
    }
}

void TMainForm::ConnectFileWays()
{
    const auto keep = [this](QMetaObject::Connection connection) { FConnections.push_back(connection); };
    keep(connect(OpenAct, &QAction::triggered, OpenBtn, &QPushButton::click));
    keep(connect(SaveAct, &QAction::triggered, SaveBtn, &QPushButton::click));
    keep(connect(HelpAct, &QAction::triggered, HelpBtn, &QPushButton::click));
    keep(connect(CopyAct, &QAction::triggered, this, [this] {
        if (!CopyBubbles())
            CopyPicture();
    }));
    keep(connect(PasteAct, &QAction::triggered, this, [this] {
        if (!PasteBubbles())
            PastePicture();
    }));
    keep(connect(CopyPictureAct, &QAction::triggered, this, [this] { CopyPicture(); }));
    keep(connect(PastePictureAct, &QAction::triggered, this, [this] { PastePicture(); }));
    keep(connect(PrintAct, &QAction::triggered, this, [this] { PrintPicture(); }));
    keep(connect(ProjectOpenAct, &QAction::triggered, ProjectOpenBtn, &QPushButton::click));
    keep(connect(ProjectSaveAct, &QAction::triggered, ProjectSaveBtn, &QPushButton::click));
    keep(connect(MenuAct, &QAction::triggered, this, [this] { ShowMenuOfSelection(); }));
    keep(connect(ProjectOpenBtn, &QPushButton::clicked, this, [this] { ProjectOpenBtnClick(ProjectOpenBtn); }));
    keep(connect(ProjectSaveBtn, &QPushButton::clicked, this, [this] { ProjectSaveBtnClick(ProjectSaveBtn); }));
}

bool TMainForm::FilterFileWays(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && watched == ScrollBox1->viewport()) {
        // Only the workspace around the picture: a press on the picture has
        // begun a bubble.
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (!PaintBox1->geometry().contains(menuEvent->pos()) && menuEvent->reason() == QContextMenuEvent::Mouse)
            ShowPictureMenu(menuEvent->globalPos());
        return true;
    }
    return false;
}

void TMainForm::ShowPictureMenu(const QPoint& GlobalPos)
{
    PictureMenu->popup(GlobalPos);
}

// --- Opening and saving pictures: the two buttons ------------------------------

void TMainForm::OpenBtnClick(QObject*)
{
    const QString chosen = chosenFile(OpenDialog1);
    if (chosen.isEmpty())
        return;
    OpenPictureFile(chosen);
}

QImage TMainForm::ComposedPicture(const QString& NotDone)
{
    // The picture at its own size, with the bubbles as the view draws them at
    // 100 %.
    try {
        return ComposePictureForSaving(FPicture, BubblesToCompose(), CurrentViewOptions(), FCanvasState, FViewCaches,
                                       FPage.Looks());
    } catch (const TBufferSizeError& error) {
        QMessageBox failed(QMessageBox::Critical, QApplication::applicationDisplayName(),
                           QString::fromStdString(error.what()) + u' ' + NotDone, QMessageBox::Ok, this);
        failed.exec();
        return {};
    }
}

void TMainForm::SaveBtnClick(QObject*)
{
    const QString chosen = chosenFile(SaveDialog1);
    if (chosen.isEmpty())
        return;
    const QString fileName = SaveFileNameFor(chosen, SaveDialog1->selectedNameFilter());

    // A picture too large to compose is reported, and nothing is saved.
    const QImage composed = ComposedPicture(QStringLiteral("Das Bild wurde nicht gespeichert."));
    if (composed.isNull())
        return;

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

// --- Ways in ------------------------------------------------------------------

void TMainForm::InstallPicture(TDib Picture)
{
    const TOwnChange own(FOwnChanges);
    // One step: undo brings the old picture back with its bubbles. Placing
    // and dragging end with it.
    FPage.Open(Picture, {});
    ShowNewPicture();
    PaintBox1Paint(this);
}

void TMainForm::ShowLoadFailure(const QString& Detail)
{
    QMessageBox failed(QMessageBox::Critical, QApplication::applicationDisplayName(),
                       QStringLiteral("Konnte das Bild nicht laden."), QMessageBox::Ok, this);
    failed.setInformativeText(Detail);
    failed.exec();
}

void TMainForm::OpenPictureFile(const QString& FileName)
{
    if (IsProjectFile(FileName)) {
        OpenProjectFile(FileName);
        return;
    }
    const QByteArray name = QFile::encodeName(FileName);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    const TDib picture = OpenDibShowingProgress(name.constData(), 0, this, cancelled);
    QGuiApplication::restoreOverrideCursor();
    if (picture.Bits == nullptr && cancelled)
        return; // stopped by the user: nothing changes
    if (picture.Bits == nullptr) {
        ShowLoadFailure(OpenFailureDetail(FileName, OpenDibLastError()));
        return;
    }
    InstallPicture(picture);
}

void TMainForm::OpenPictureData(const QByteArray& Bytes, const QImage& Image)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    TDib picture;
    TOpenDibError error;
    if (!Bytes.isEmpty()) {
        picture = OpenDibFromMemoryShowingProgress(Bytes, this, cancelled);
        error = OpenDibLastError();
    } else {
        // An image fails only when there is none, or it is too large to keep.
        picture = DibFromImage(Image);
        error.Failure = Image.isNull() ? TOpenDibFailure::Damaged : TOpenDibFailure::TooLarge;
    }
    QGuiApplication::restoreOverrideCursor();
    if (picture.Bits == nullptr && cancelled)
        return; // stopped by the user: nothing changes
    if (picture.Bits == nullptr) {
        ShowLoadFailure(OpenFailureDetail(QString(), error));
        return;
    }
    InstallPicture(picture);
}

void TMainForm::OpenAtStart(const QString& FileName)
{
    QMetaObject::invokeMethod(this, [this, FileName] { OpenPictureFile(FileName); }, Qt::QueuedConnection);
}

void TMainForm::PastePicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Files copied in a file manager arrive as their addresses.
    const QString file = firstLocalFile(data);
    if (!file.isEmpty()) {
        OpenPictureFile(file);
        return;
    }
    if (!carriesPicture(data)) {
        QMessageBox empty(QMessageBox::Information, QApplication::applicationDisplayName(),
                          QStringLiteral("In der Zwischenablage ist kein Bild."), QMessageBox::Ok, this);
        empty.exec();
        return;
    }
    // The image only where no encoded picture is offered.
    const QByteArray bytes = encodedPicture(data);
    OpenPictureData(bytes, bytes.isEmpty() ? qvariant_cast<QImage>(data->imageData()) : QImage());
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesPicture(event->mimeData()))
        event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesPicture(event->mimeData()))
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!carriesPicture(data))
        return;
    event->acceptProposedAction();
    // Opened once the drop has ended, so that the program the drag came from
    // is not kept waiting by a message box.
    const QString file = firstLocalFile(data);
    if (!file.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, file] { OpenPictureFile(file); }, Qt::QueuedConnection);
        return;
    }
    const QByteArray bytes = encodedPicture(data);
    const QImage image = bytes.isEmpty() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    QMetaObject::invokeMethod(this, [this, bytes, image] { OpenPictureData(bytes, image); }, Qt::QueuedConnection);
}

// --- Ways out -----------------------------------------------------------------

void TMainForm::CopyPicture()
{
    const QImage composed = ComposedPicture(QStringLiteral("Das Bild wurde nicht kopiert."));
    if (!composed.isNull())
        QGuiApplication::clipboard()->setMimeData(new TPictureMimeData(composed, this));
}

QPrinter* TMainForm::Printer()
{
    if (!FPrinter)
        FPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return FPrinter.get();
}

void TMainForm::PrintPicture()
{
    QPrinter* printer = Printer();
    QPrintDialog dialog(printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QImage composed = ComposedPicture(QStringLiteral("Das Bild wurde nicht gedruckt."));
    if (composed.isNull())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    const bool started = painter.begin(printer);
    if (started) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(PictureOnPage(composed.size(), painter.viewport()), composed);
        painter.end();
    }
    QGuiApplication::restoreOverrideCursor();
    if (!started) {
        QMessageBox failed(QMessageBox::Critical, QApplication::applicationDisplayName(),
                           QStringLiteral("Konnte das Bild nicht drucken."), QMessageBox::Ok, this);
        failed.exec();
    }
}

void TMainForm::ShowSavedInStatusBar(const QString& FileName)
{
    StatusBar1->showMessage(QStringLiteral("Gespeichert: %1").arg(QDir::toNativeSeparators(FileName)), SavedMessageMs);
}

// --- Projects -------------------------------------------------------------------

TProject TMainForm::CurrentProject() const
{
    TProject project;
    project.Options = CurrentViewOptions();
    for (int i = 0; i < FPage.Count(); ++i)
        project.Bubbles.push_back(FPage.Keep(FPage.IdAt(i)));
    return project;
}

void TMainForm::ProjectSaveBtnClick(QObject*)
{
    const QString fileName = chosenFile(ProjectSaveDialog);
    if (fileName.isEmpty())
        return;
    QString reason;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    bool written = false;
    {
        // As saving a picture: a progress window with "Abbrechen"; stopped,
        // the file stays as it was.
        TProgressDialogAdapter progress(this, QStringLiteral("Projekt wird gespeichert..."));
        written = WriteProjectFile(fileName, FPicture, CurrentProject(), &reason, &progress);
        cancelled = progress.Cancelled();
    }
    QGuiApplication::restoreOverrideCursor();
    if (cancelled)
        return;
    if (!written) {
        QMessageBox failed(QMessageBox::Critical, QApplication::applicationDisplayName(),
                           QStringLiteral("Konnte das Projekt nicht speichern.\n") + reason, QMessageBox::Ok, this);
        failed.exec();
        return;
    }
    ShowSavedInStatusBar(fileName);
}

void TMainForm::ProjectOpenBtnClick(QObject*)
{
    const QString chosen = chosenFile(ProjectOpenDialog);
    if (chosen.isEmpty())
        return;
    OpenProjectFile(chosen);
}

void TMainForm::OpenProjectFile(const QString& FileName)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    TProjectReading reading;
    {
        // As opening a picture: a progress window with "Abbrechen".
        TProgressDialogAdapter progress(this, QStringLiteral("Projekt wird geladen..."));
        reading = ReadProjectFile(FileName, &progress);
        cancelled = progress.Cancelled();
    }
    QGuiApplication::restoreOverrideCursor();
    if (cancelled) {
        deldib(reading.Picture);
        return; // stopped by the user: nothing changes
    }
    if (reading.Error != TProjectError::None) {
        QMessageBox failed(QMessageBox::Critical, QApplication::applicationDisplayName(),
                           QStringLiteral("Konnte das Projekt nicht laden.\n") + reading.Message, QMessageBox::Ok,
                           this);
        failed.exec();
        return;
    }
    ApplyProject(reading);
}

void TMainForm::ApplyProject(TProjectReading& Reading)
{
    const TOwnChange own(FOwnChanges);
    // The picture and its bubbles are one step: one undo takes the whole
    // project away. A list that cannot grow has said so.
    FPage.Open(Reading.Picture, std::move(Reading.Content.Bubbles));
    Reading.Picture = TDib();
    ShowNewPicture();

    // One redraw at the end rather than one per field.
    const TViewOptions& o = Reading.Content.Options;
    {
        const QSignalBlocker quiet(ZoomEd);
        ZoomEd->SetValue(o.Zoom);
    }
    ShowOptionsInControls(o);
    PaintBox1Paint(this);
}
