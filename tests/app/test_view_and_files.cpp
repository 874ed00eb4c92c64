// The view as the window composes it, and opening and saving pictures.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"
#include "Allocation.h"
#include "Bildkern2.h"
#include "DibImage.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TPlauderwolkeApplication.h"
#include "TRxSpinEdit.h"
#include "TShape.h"
#include "TextFUnit.h"
#include "PictureWriter.h"
#include "ProjectFile.h"
#include "TProgressDialogAdapter.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QFile>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QPointer>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Answers the modal dialogs that appear one after the other, in order.
class DialogScript {
public:
    explicit DialogScript(std::vector<ModalAnswer::Answer> answers) : FAnswers(std::move(answers))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal == FLast || FNext >= FAnswers.size())
                return;
            if (qobject_cast<QProgressDialog*>(modal) != nullptr)
                return; // answered as it appears (ProgressAnswer)
            FLast = modal;
            FAnswers[FNext++](modal);
        });
        FTimer.start();
    }
    std::size_t Answered() const { return FNext; }

private:
    std::vector<ModalAnswer::Answer> FAnswers;
    std::size_t FNext = 0;
    QPointer<QWidget> FLast;
    QTimer FTimer;
};

// The text and icon of the message box that appears, then closed with OK.
struct SeenMessage {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
ModalAnswer::Answer readMessage(SeenMessage& seen)
{
    return [&seen](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen = {box->text(), box->windowTitle(), box->icon()};
            box->accept();
        } else {
            dialog->close();
        }
    };
}

// What the progress dialog showed.
struct SeenProgress {
    QString label;
    QString button;
};

// Notes the progress dialog's texts and, when Cancel is set, clicks its
// button; otherwise leaves it to close itself when the work is done.
// Reads each progress dialog as it appears and, when asked, clicks its
// "Abbrechen", while it lives.
struct ProgressAnswer {
    ProgressAnswer(SeenProgress& seen, bool cancel)
    {
        TProgressDialogAdapter::SetShownHook([&seen, cancel](QProgressDialog& progress) {
            seen.label = progress.labelText();
            auto* button = progress.findChild<QPushButton*>();
            seen.button = button != nullptr ? button->text() : QString();
            if (cancel && button != nullptr)
                QTest::mouseClick(button, Qt::LeftButton);
        });
    }
    ~ProgressAnswer() { TProgressDialogAdapter::SetShownHook({}); }
};

// Makes the progress dialog appear at once while it lives.
struct ProgressAtOnce {
    ProgressAtOnce() { TProgressDialogAdapter::SetShowAfter(0); }
    ~ProgressAtOnce() { TProgressDialogAdapter::SetShowAfter(500); }
};

// While it lives, a save or opening shows no progress dialog, as one that
// ends before the dialog's time: no event is handled while it runs.
struct ProgressNever {
    ProgressNever() { TProgressDialogAdapter::SetShowAfter(std::numeric_limits<int>::max()); }
    ~ProgressNever() { TProgressDialogAdapter::SetShowAfter(500); }
};

// Once the work is half done, does what a user does meanwhile: Ctrl+Z in the
// main window, delivered at once, and a click on "Rückgängig", which waits in
// the queue until events are next handled; with Cancel set, then a click on
// the progress dialog's "Abbrechen".
struct InputDuringWork {
    explicit InputDuringWork(bool cancel = false)
    {
        TProgressDialogAdapter::SetWorkHook([this, cancel](long long done, long long total) {
            if (posted || done * 2 < total)
                return;
            posted = true;
            QWindow* window = MainForm->windowHandle();
            if (QApplication::activeModalWidget() == nullptr) {
                // The desktop gives the window the keyboard back once the file
                // dialog has closed (there is no window manager here to do it).
                activateMainWindow();
                QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
            }
            const QPoint at = MainForm->UndoBtn->mapTo(MainForm, MainForm->UndoBtn->rect().center());
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
                QCoreApplication::postEvent(window, new QMouseEvent(type, QPointF(at), window->mapToGlobal(QPointF(at)),
                                                                    Qt::LeftButton, held, Qt::NoModifier));
            }
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (cancel && progress != nullptr)
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
    }
    ~InputDuringWork() { TProgressDialogAdapter::SetWorkHook({}); }
    bool posted = false;
};

// Clicks Button, chooses Path in its file dialog and stops the work at the
// progress dialog with its button: the dialog showed Label and "Abbrechen",
// and no message followed the stop.
void stopAtProgress(QAbstractButton* Button, const QString& Path, const QString& Label)
{
    SeenProgress progress;
    SeenMessage message;
    ProgressAnswer answer(progress, true);
    DialogScript script({chooseFile(Path), readMessage(message)});
    QTest::mouseClick(Button, Qt::LeftButton);
    QCOMPARE(script.Answered(), std::size_t(1)); // no message after stopping
    QCOMPARE(progress.label, Label);
    QCOMPARE(progress.button, QStringLiteral("Abbrechen"));
}

const QColor kGrey(128, 128, 128);
const QColor kBlue(0, 0, 255);

} // namespace

class TestViewAndFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init() { showMainFormWithView(); }
    void cleanup() { application()->DestroyForms(); }

    void firstPaintOnlySizesTheView()
    {
        application()->DestroyForms();
        application()->CreateForms(); // not shown: no paint event comes between
        QCOMPARE(MainForm->PaintBox1->size(), QSize(105, 105));
        MainForm->PaintBox1Paint(MainForm);
        QCOMPARE(MainForm->PaintBox1->size(), QSize(320, 200));
        QVERIFY(MainForm->Buffer().isNull());
        MainForm->PaintBox1Paint(MainForm);
        QCOMPARE(MainForm->Buffer().size(), QSize(320, 200));
        QCOMPARE(MainForm->Buffer().pixelColor(160, 100), QColor(Qt::black));
    }

    void heightAloneDifferingAlsoReturnsEarly()
    {
        MainForm->PaintBox1Paint(MainForm);
        MainForm->PaintBox1->resize(320, 50);
        // A white bubble over the black picture: a change of the page redraws
        // at once, which here only sizes the view again.
        MainForm->Page().Place({{0, 0, 60, 40, 30, 60}, std::string("A")});
        QCOMPARE(MainForm->PaintBox1->size(), QSize(320, 200));
        QCOMPARE(MainForm->Buffer().pixelColor(30, 20), QColor(Qt::black));
        MainForm->PaintBox1Paint(MainForm);
        QCOMPARE(MainForm->Buffer().pixelColor(30, 20), QColor(Qt::white));
    }

    void viewShowsBubblesAtTheZoomAndFollowsTheOptions()
    {
        typeZoom(200);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(640, 400));
        placeBubble(40, 40, 240, 160, 300, 300, QStringLiteral("Hallo"));
        // Body (20, 20)-(120, 80) in picture pixels, (40, 40)-(240, 160) in the view.
        const QImage shown = MainForm->PaintBox1->grab().toImage();
        QCOMPARE(shown.pixelColor(140, 62), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(245, 100), QColor(Qt::black)); // the shadow, 8 view pixels off
        QCOMPARE(MainForm->Buffer().pixelColor(140, 62), QColor(Qt::white));

        MainForm->Shape1->SetBrushColor(Qt::yellow);
        QTest::mouseClick(MainForm->SchattenCheck, Qt::LeftButton); // shadow off, and a redraw
        QCOMPARE(MainForm->Buffer().pixelColor(140, 62), QColor(Qt::yellow));
        QCOMPARE(MainForm->Buffer().pixelColor(245, 100), QColor(Qt::black)); // the picture: black
        QCOMPARE(MainForm->SchattenCheck->isChecked(), false);
    }

    void pictureTooLargeToComposeIsNotSavedAndSaysSo()
    {
        // 20000 × 14000 pixels: more than a gigabyte once composed at 32 bits.
        MainForm->Page().Open(newdib(20000, 14000, 1, nullptr, 0), {});
        typeZoom(10);
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(2000, 1400));
        const QPoint seenCorner = MainForm->VisibleViewRect().topLeft();
        placeBubble(seenCorner.x() + 10, seenCorner.y() + 10, seenCorner.x() + 60, seenCorner.y() + 60,
                    seenCorner.x() + 80, seenCorner.y() + 80, QStringLiteral("bleibt"));
        SeenMessage seen;
        const QString target = dir.filePath(QStringLiteral("riesig.png"));
        DialogScript script({chooseFile(target), readMessage(seen)});
        QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
        QTRY_COMPARE(script.Answered(), std::size_t(2));
        QCOMPARE(seen.title, QStringLiteral("Plauderwolke"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QVERIFY2(seen.text.contains(QStringLiteral("20000 × 14000")), qPrintable(seen.text));
        QVERIFY2(seen.text.contains(QStringLiteral("Das Bild wurde nicht gespeichert.")), qPrintable(seen.text));
        QVERIFY(!seen.text.contains(QStringLiteral("Zoom")));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(count(), 1);
    }

    void zeroZoomWhileTypingGivesAnEmptyView()
    {
        typeZoom(0);
        QCOMPARE(MainForm->ZoomEd->Value(), 0);
        QCOMPARE(MainForm->PaintBox1->size(), QSize(0, 0));
        QVERIFY(MainForm->Buffer().isNull());
    }

    void cancelledOpenChangesNothingAndDoesNotRedraw()
    {
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("a"));
        QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);
        ModalAnswer reply([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
        QVERIFY(reply.Seen());
        QCOMPARE(redrawn.count(), 0);
        QCOMPARE(count(), 1);
    }

    void missingFileIsReportedAndTheBubbleStillAwaitsItsTip()
    {
        QWindow* window = MainForm->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(10, 10));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(60, 40));
        QVERIFY(MainForm->AwaitingTip());
        const TDib before = MainForm->Page().Picture();

        SeenMessage seen;
        DialogScript script({chooseFile(dir.filePath(QStringLiteral("gibt-es-nicht.png"))), readMessage(seen)});
        QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
        QCOMPARE(script.Answered(), std::size_t(2));
        QCOMPARE(seen.text, QStringLiteral("Konnte das Bild nicht laden."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(MainForm->Page().Picture().Bits, before.Bits);
        QCOMPARE(count(), 1);
        QVERIFY(MainForm->AwaitingTip());

        // The next click still places the tip.
        ModalAnswer text(enterText(QStringLiteral("x")));
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(90, 90));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(90, 90));
        QVERIFY(text.Seen());
        QCOMPARE(static_cast<const TBubble*>(MainForm->Page().Bubbles().Data())[0].TipX, 90);
    }

    void openedPictureReplacesTheOldAndDiscardsEveryBubble()
    {
        const QString path = writePicture(dir.filePath(QStringLiteral("foto.png")), {50, 40}, kGrey);
        typeZoom(200);
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("eins"));
        QWindow* window = MainForm->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(100, 100));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(150, 120)); // awaiting its tip
        QCOMPARE(count(), 2);

        for (int round = 0; round < 2; ++round) { // the same file again reads it anew
            ModalAnswer reply(chooseFile(path));
            QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
            QCOMPARE(count(), 0);
            QVERIFY(!MainForm->Dragging());
            QVERIFY(!MainForm->AwaitingTip());
            QCOMPARE(MainForm->ZoomEd->Value(), 200);
            QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(100, 80));
            QTRY_COMPARE(MainForm->Buffer().size(), QSize(100, 80));
            QCOMPARE(MainForm->Buffer().pixelColor(19, 19), QColor(Qt::red));
            QCOMPARE(MainForm->Buffer().pixelColor(60, 60), kGrey);
        }
        // Moves over the view no longer drag anything, and a press starts anew.
        QTest::mouseMove(window, inWindow(30, 30));
        QCOMPARE(count(), 0);
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(20, 20));
        QCOMPARE(count(), 1);
        QVERIFY(MainForm->Dragging());
    }

    // A picture opened after the last one was scrolled to its far corner is
    // shown from its own top-left corner (with the red square there).
    void openedPictureStartsAtItsTopLeftCorner()
    {
        const QString first = writePicture(dir.filePath(QStringLiteral("erstes.png")), {2000, 1500}, kGrey);
        const QString second = writePicture(dir.filePath(QStringLiteral("zweites.png")), {1800, 1600}, kGrey);
        QScrollBar* across = MainForm->ScrollBox1->horizontalScrollBar();
        QScrollBar* down = MainForm->ScrollBox1->verticalScrollBar();
        for (const QString& path : {first, second}) {
            ModalAnswer reply(chooseFile(path));
            QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
            QTRY_VERIFY(MainForm->PaintBox1->width() >= 1800);
            QCoreApplication::processEvents();
            QCOMPARE(across->value(), 0);
            QCOMPARE(down->value(), 0);
            QCOMPARE(MainForm->VisibleViewRect().topLeft(), QPoint(0, 0));
            QTRY_COMPARE(MainForm->Buffer().pixelColor(5, 5), QColor(Qt::red));
            // Scrolled as far as it goes before the next picture comes.
            across->setValue(across->maximum());
            down->setValue(down->maximum());
            QVERIFY(across->value() > 0 && down->value() > 0);
        }
    }

    void savedPictureHasItsOwnSizeWithTheBubblesAsDrawnAtFullSize()
    {
        const QString source = writePicture(dir.filePath(QStringLiteral("grau.png")), {200, 120}, kGrey);
        {
            ModalAnswer reply(chooseFile(source));
            QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        MainForm->Shape2->SetBrushColor(kBlue);
        typeZoom(200);
        // Body (10, 10)-(60, 40), tip (90, 70) in picture pixels.
        placeBubble(20, 20, 120, 80, 180, 140, QStringLiteral("Hallo"));

        const QString target = dir.filePath(QStringLiteral("ergebnis")); // the filter adds ".png"
        ModalAnswer reply(chooseFile(target));
        QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
        QVERIFY(reply.Seen());
        const QString written = target + QStringLiteral(".png");
        QVERIFY(QFile::exists(written));

        const TDib saved = OpenDib(QFile::encodeName(written).constData(), 0, nullptr);
        QVERIFY(saved.Bits != nullptr);
        const std::unique_ptr<const TDib, void (*)(const TDib*)> release(&saved, [](const TDib* d) { deldib(*d); });
        QCOMPARE(saved.Info->bmiHeader.biWidth, 200);
        QCOMPARE(saved.Info->bmiHeader.biHeight, 120);
        const QColor fill = pixelOf(saved, 35, 25), outline = pixelOf(saved, 10, 25);
        const QColor shadow = pixelOf(saved, 62, 25), picture = pixelOf(saved, 67, 25);
        const QColor corner = pixelOf(saved, 5, 5);
        QCOMPARE(fill, QColor(Qt::white));
        QCOMPARE(outline, kBlue);
        QCOMPARE(shadow, QColor(Qt::black)); // 4 picture pixels right of the body
        QCOMPARE(picture, kGrey);
        QCOMPARE(corner, QColor(Qt::red));
        QCOMPARE(MainForm->ZoomEd->Value(), 200); // the view is as it was
        QCOMPARE(MainForm->PaintBox1->size(), QSize(400, 240));
    }

    void jpegAndBmpAreWrittenAndReadable()
    {
        struct Case { int filterIndex; QString name; QString written; };
        for (const Case& c : {Case{1, QStringLiteral("bild"), QStringLiteral("bild.jpg")},
                              Case{2, QStringLiteral("bild"), QStringLiteral("bild.bmp")},
                              Case{0, QStringLiteral("andere.bmp"), QStringLiteral("andere.bmp")}}) {
            ModalAnswer reply(chooseFile(dir.filePath(c.name), c.filterIndex));
            QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
            const TDib back = OpenDib(QFile::encodeName(dir.filePath(c.written)).constData(), 0, nullptr);
            QVERIFY2(back.Bits != nullptr, qPrintable(c.written));
            const int width = back.Info->bmiHeader.biWidth, height = back.Info->bmiHeader.biHeight;
            deldib(back);
            QCOMPARE(width, 320);
            QCOMPARE(height, 200);
        }
    }

    void nameWithoutPictureSuffixIsSavedWithTheFiltersOne_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::newRow("dot in the name") << "Urlaub 1.5" << 0 << "Urlaub 1.5.png";
        QTest::newRow("trailing dot") << "bild." << 1 << "bild.jpg";
        QTest::newRow("no picture suffix") << "bild.xyz" << 0 << "bild.xyz.png";
        QTest::newRow("picture suffix kept") << "foto.bmp" << 1 << "foto.bmp";
    }

    void nameWithoutPictureSuffixIsSavedWithTheFiltersOne()
    {
        QFETCH(QString, typed);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        QTemporaryDir folder;
        SeenMessage seen;
        DialogScript script({chooseFile(folder.filePath(typed), filterIndex), readMessage(seen)});
        QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
        QVERIFY2(seen.text.isEmpty(), qPrintable(seen.text));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        const TDib back = OpenDib(QFile::encodeName(folder.filePath(written)).constData(), 0, nullptr);
        QVERIFY(back.Bits != nullptr);
        const int width = back.Info->bmiHeader.biWidth;
        deldib(back);
        QCOMPARE(width, 320);
    }

    void failedSaveIsReportedAndChangesNothing()
    {
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("a"));
        SeenMessage seen;
        // The kernel's object folder takes no files, not even from root.
        DialogScript script({chooseFile(QStringLiteral("/sys/bild.png")), readMessage(seen)});
        QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
        QCOMPARE(script.Answered(), std::size_t(2));
        QVERIFY(!QFile::exists(QStringLiteral("/sys/bild.png")));
        QCOMPARE(count(), 1);
        const QString reason = QStorageInfo(QStringLiteral("/sys")).isReadOnly()
                                   ? QStringLiteral("Auf den Datenträger kann nur gelesen, nicht geschrieben werden.")
                                   : QStringLiteral("Sie haben keine Berechtigung, hier zu speichern.");
        QCOMPARE(seen.text, QStringLiteral("Konnte das Bild nicht speichern.\n") + reason);
        QCOMPARE(seen.icon, QMessageBox::Critical);
    }
    void cancellingTheOpenKeepsThePictureAndItsBubbles()
    {
        const QString path = writeLargePicture(dir.filePath(QStringLiteral("gross.png")));
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("bleibt"));
        const TDib before = MainForm->Page().Picture();

        ProgressAtOnce atOnce;
        stopAtProgress(MainForm->OpenBtn, path, QStringLiteral("Bild wird geladen..."));
        QCOMPARE(MainForm->Page().Picture().Bits, before.Bits);
        QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biWidth, 320);
        QCOMPARE(count(), 1);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void openLeftToRunShowsTheProgressAndTakesThePicture()
    {
        const QString path = writeLargePicture(dir.filePath(QStringLiteral("gross.png")));
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("geht"));
        ProgressAtOnce atOnce;
        openShowingProgress(path);
        QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biWidth, 3000);
        QCOMPARE(count(), 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void cancellingTheSaveLeavesNoFile()
    {
        ProgressAtOnce atOnce;
        openShowingProgress(writeLargePicture(dir.filePath(QStringLiteral("gross.png"))));
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("a"));
        QTemporaryDir folder;
        for (const char* name : {"bild.png", "bild.webp", "bild.jpg", "bild.bmp", "bild.tif"}) {
            stopAtProgress(MainForm->SaveBtn, folder.filePath(QString::fromLatin1(name)),
                           QStringLiteral("Bild wird gespeichert..."));
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
            QCOMPARE(count(), 1);
        }
    }

    // A click on "Rückgängig" and Ctrl+Z made while a save runs wait in the
    // queue; they are dropped, and do not undo the opening once the save has
    // ended. Afterwards the window takes input again.
    void inputMadeWhileSavingIsDropped()
    {
        {
            ProgressAtOnce atOnce;
            openShowingProgress(writeLargePicture(dir.filePath(QStringLiteral("gross.png"))));
        }
        const TDib opened = MainForm->Page().Picture();
        QTemporaryDir folder;
        for (const char* name : {"bild.jpg", "bild.bmp", "bild.png"}) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            {
                ProgressNever never;
                InputDuringWork input;
                DialogScript script({chooseFile(path)});
                QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
                QCOMPARE(script.Answered(), std::size_t(1));
                QVERIFY2(input.posted, name);
            }
            QCoreApplication::processEvents(); // whatever still waits is delivered now
            QVERIFY2(QFile::exists(path), name);
            QVERIFY2(MainForm->Page().Picture().Bits == opened.Bits, name);
        }
        // With the progress dialog up, its "Abbrechen" still works: nothing
        // is written, and no message follows.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        {
            ProgressAtOnce atOnce;
            InputDuringWork input(true);
            SeenProgress progress;
            ProgressAnswer answer(progress, false);
            SeenMessage message;
            DialogScript script({chooseFile(folder.filePath(QStringLiteral("abgebrochen.jpg"))), readMessage(message)});
            QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
            QVERIFY(input.posted);
            QCOMPARE(progress.button, QStringLiteral("Abbrechen"));
            QCOMPARE(script.Answered(), std::size_t(1));
        }
        QCoreApplication::processEvents();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        QVERIFY(MainForm->Page().Picture().Bits == opened.Bits);

        QTest::mouseClick(MainForm->UndoBtn, Qt::LeftButton);
        QVERIFY(MainForm->Page().Picture().Bits != opened.Bits);
    }

    // Saving a project shows the progress as saving a picture does; stopped,
    // the old file stays byte for byte and nothing else is left.
    void projectSaveShowsTheProgressAndCancelKeepsTheOldFile()
    {
        ProgressAtOnce atOnce;
        openShowingProgress(writeLargePicture(dir.filePath(QStringLiteral("gross.png"))));
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("a"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("seite.plauderwolke"));
        {
            SeenProgress progress;
            SeenMessage message;
            ProgressAnswer answer(progress, false);
            DialogScript script({chooseFile(path), readMessage(message)});
            QTest::mouseClick(MainForm->ProjectSaveBtn, Qt::LeftButton);
            QCOMPARE(script.Answered(), std::size_t(1));
            QCOMPARE(progress.label, QStringLiteral("Projekt wird gespeichert..."));
            QCOMPARE(progress.button, QStringLiteral("Abbrechen"));
        }
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();

        placeBubble(60, 60, 90, 90, 100, 100, QStringLiteral("b"));
        {
            SeenProgress progress;
            SeenMessage message;
            ProgressAnswer answer(progress, true);
            // The file dialog asks whether to replace the file, while the
            // script is still answering the dialog itself.
            QTimer replace;
            replace.setInterval(5);
            QObject::connect(&replace, &QTimer::timeout, [] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box != nullptr && box->isVisible() && box->button(QMessageBox::Yes) != nullptr)
                    box->button(QMessageBox::Yes)->click();
            });
            replace.start();
            DialogScript script({chooseFile(path), readMessage(message)});
            QTest::mouseClick(MainForm->ProjectSaveBtn, Qt::LeftButton);
            QCOMPARE(script.Answered(), std::size_t(1)); // no message after stopping
            QCOMPARE(progress.label, QStringLiteral("Projekt wird gespeichert..."));
        }
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("seite.plauderwolke")});
        QCOMPARE(count(), 2);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Opening a project shows the progress as opening a picture does;
    // stopped, the picture and its bubbles stay.
    void projectOpenShowsTheProgressAndCancelChangesNothing()
    {
        TProject project;
        project.Bubbles.push_back({{5, 5, 40, 30, 60, 50}, std::string("drin")});
        QImage photo(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * y) & 0xFF));
        const TDib picture = DibFromImage(photo);
        const QString path = dir.filePath(QStringLiteral("gross.plauderwolke"));
        QVERIFY(WriteProjectFile(path, picture, project, nullptr));
        deldib(picture);

        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("bleibt"));
        placeBubble(60, 60, 90, 90, 100, 100, QStringLiteral("auch"));
        const TDib before = MainForm->Page().Picture();
        ProgressAtOnce atOnce;
        stopAtProgress(MainForm->ProjectOpenBtn, path, QStringLiteral("Projekt wird geladen..."));
        QCOMPARE(MainForm->Page().Picture().Bits, before.Bits);
        QCOMPARE(count(), 2);
        {
            SeenProgress progress;
            ProgressAnswer answer(progress, false);
            DialogScript script({chooseFile(path)});
            QTest::mouseClick(MainForm->ProjectOpenBtn, Qt::LeftButton);
            QCOMPARE(progress.label, QStringLiteral("Projekt wird geladen..."));
        }
        QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biWidth, 3000);
        QCOMPARE(count(), 1);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The bubbles of a project go into the list with one block, not one
    // more every hundred bubbles.
    void openingAProjectOfManyBubblesGrowsTheListOnce()
    {
        constexpr int bubbles = 20000;
        TProject project;
        for (int i = 0; i < bubbles; ++i)
            project.Bubbles.push_back({{i % 300, i % 200, i % 300 + 20, i % 200 + 10, 0, 0}, std::nullopt});
        const TDib picture = newdib(320, 200, 24, nullptr, 0);
        const QString path = dir.filePath(QStringLiteral("viele.plauderwolke"));
        QVERIFY(WriteProjectFile(path, picture, project, nullptr));
        deldib(picture);

        int listSizedBlocks = 0; // blocks of at least a hundred bubbles
        platform::SetAllocationFailure([&listSizedBlocks](std::size_t bytes) {
            if (bytes >= 100 * sizeof(TBubble))
                ++listSizedBlocks;
            return false;
        });
        MainForm->OpenPictureFile(path);
        platform::SetAllocationFailure({});
        QCOMPARE(count(), bubbles);
        QVERIFY2(listSizedBlocks <= 5, qPrintable(QString::number(listSizedBlocks)));
    }

private:
    // A photo large enough that reading and writing it take many rows.
    static QString writeLargePicture(const QString& path)
    {
        QImage photo(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * y) & 0xFF));
        if (!WritePicture(photo, path, nullptr))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

    // Opens the file through the button, the progress dialog left to close
    // by itself.
    static void openShowingProgress(const QString& path)
    {
        SeenProgress shown;
        ProgressAnswer answer(shown, false);
        DialogScript script({chooseFile(path)});
        QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
        QCOMPARE(script.Answered(), std::size_t(1));
        QCOMPARE(shown.label, QStringLiteral("Bild wird geladen..."));
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestViewAndFiles)
#include "test_view_and_files.moc"
