// Pictures in and out besides the two buttons: the file named at start, a
// dropped file, the clipboard both ways, printing, the window's keys, the
// picture's menu, and projects kept and opened again.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"
#include "Bildkern2.h"
#include "CommandLine.h"
#include "DibImage.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "ShownWindows.h"
#include "PictureOnPage.h"
#include "PictureWriter.h"
#include "PngChunks.h"
#include "ProjectFile.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TShape.h"
#include "TextFUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <functional>

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

// The zoom field has the focus at start and after every dialog.
void focusZoom()
{
    // Activating the window first matters because setFocus on a widget in an inactive window does
    // not make it the focus widget, and QTRY_VERIFY then waits until the focus has really arrived
    // before the test presses keys.
    MainForm->activateWindow();
    MainForm->ZoomEd->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(MainForm->ZoomEd->hasFocus());
}

// A key pressed where the focus is, as the keyboard delivers it.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sending the key to QApplication::focusWidget rather than to a chosen widget lets the focused
    // control and the window's shortcuts compete for it, as they do when a real keyboard delivers
    // it.
    QTest::keyClick(focused(), key, modifiers);
}

// Closes whatever modal dialog appears, noting its name and, for a message
// box, its text.
struct SeenDialog {
    QString name;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
// The returned answer writes into seen by reference, so seen must live at least as long as the
// ModalAnswer that holds the answer; every caller declares both side by side in one scope.
ModalAnswer::Answer dismiss(SeenDialog& seen)
{
    return [&seen](QWidget* dialog) {
        seen.name = dialog->objectName();
        seen.title = dialog->windowTitle();
        // Only a QMessageBox has text and an icon to note; any other dialog leaves text empty and
        // icon at NoIcon.
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen.text = box->text();
            seen.icon = box->icon();
        }
        // Rejecting acts like Cancel. The cast assumes every modal window that shows up here is a
        // QDialog.
        static_cast<QDialog*>(dialog)->reject();
    };
}

// Answers the next popup menu by clicking the entry whose text (without its
// accelerator mark) is given; notes every entry's text.
class PopupAnswer {
public:
    // A 5 ms timer polls for the popup instead of waiting on a signal, because the menu's exec
    // loop starts inside the click or key press that opens it, and the test gets no control back
    // until the menu closes.
    explicit PopupAnswer(const QString& entry) : FEntry(entry)
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The timer keeps running until a visible menu is the active popup, so the answer can
            // be set up before the click or key that opens the menu.
            if (menu == nullptr || !menu->isVisible())
                return;
            // The timer stops before any click so that one answer handles only one menu.
            FTimer.stop();
            for (QAction* act : menu->actions()) {
                // Strips the accelerator marks and cuts the text at the tab where a shortcut
                // follows. "&Kopieren\tCtrl+C" becomes "Kopieren". Separators give empty strings.
                const QString text = act->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
                FEntries << text;
                // Only the first matching entry is clicked, but the loop goes on so Entries lists
                // the whole menu.
                if (text == FEntry && !FClicked) {
                    FClicked = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
                }
            }
            // Without a match the menu is closed, so its exec loop returns and the test goes on to
            // fail on Clicked() instead of hanging.
            if (!FClicked)
                menu->close();
        });
        FTimer.start();
    }
    bool Clicked() const { return FClicked; }
    QStringList Entries() const { return FEntries; }

private:
    QString FEntry;
    QStringList FEntries;
    bool FClicked = false;
    QTimer FTimer;
};

// Replaces the field's whole text: Ctrl+A selects it and Delete clears it before the digits are
// typed. Focus stays in this field afterwards, which is why later steps call focusZoom again.
void typeInto(TRxSpinEdit* edit, int value)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::number(value));
}

QSize pictureSize()
{
    // The size is read from the header of the page's current picture. A blank page gives 320 × 200
    // in these tests, and that is the figure the tests use for "nothing changed".
    return QSize(MainForm->Page().Picture().Info->bmiHeader.biWidth, MainForm->Page().Picture().Info->bmiHeader.biHeight);
}

const QColor kGrey(128, 128, 128);

} // namespace

class TestFileWays : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // The clipboard is cleared before each test so an image left by an earlier copy cannot stand
    // in for a paste.
    void init()
    {
        QGuiApplication::clipboard()->clear();
        showMainFormWithView();
    }
    // The forms are destroyed after every test, so each test starts with a new main window at zoom
    // 100 and with no bubbles.
    void cleanup()
    {
        application()->DestroyForms();
    }

    // The project buttons lie in free space: over no other control of the
    // panel, and wide enough for their captions.
    void projectButtonsOverlapNoOtherControl()
    {
        // The 8 pixels beyond the caption's advance leave room for the button's margins.
        for (TBitBtnXP* added : {MainForm->ProjectOpenBtn, MainForm->ProjectSaveBtn}) {
            QVERIFY(added->isVisible());
            QVERIFY(added->width() >= added->fontMetrics().horizontalAdvance(added->text()) + 8);
            // Only direct, visible children of the panel are compared, so the button's own parts
            // and hidden controls do not count as overlaps.
            for (QWidget* other : MainForm->Panel1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (other == added || !other->isVisible())
                    continue;
                QVERIFY2(!added->geometry().intersects(other->geometry()),
                         qPrintable(added->objectName() + QStringLiteral(" over ") + other->objectName()));
            }
        }
    }

    // --- The command line ---

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        // Each row stores the expected kind as an int, because QTest columns need a registered
        // type and int comparison is enough here.
        const auto row = [](const char* name, QStringList args, TCommandLine::Kind kind, const char* file,
                            const char* error) {
            QTest::newRow(name) << args << int(kind) << QString::fromUtf8(file) << QString::fromUtf8(error);
        };
        row("nothing", {}, TCommandLine::Start, "", "");
        row("a picture", {"foto.jpg"}, TCommandLine::Start, "foto.jpg", "");
        // A file: URL becomes a local path with its percent escapes decoded, so %20 turns into a
        // space.
        row("a file address", {"file:///tmp/a%20b.png"}, TCommandLine::Start, "/tmp/a b.png", "");
        // Help wins even when a file comes before it, and then no file is reported.
        row("help", {"foto.jpg", "--help"}, TCommandLine::Help, "", "");
        row("short help", {"-h"}, TCommandLine::Help, "", "");
        row("version", {"--version"}, TCommandLine::Version, "", "");
        row("unknown option", {"--farbe=rot", "foto.jpg"}, TCommandLine::Error, "", "Unbekannte Option „--farbe=rot“.");
        row("two files", {"a.png", "b.png"}, TCommandLine::Error, "", "Es kann nur eine Datei angegeben werden.");
        // Qt's own options, including "-platform" with its separate value, are skipped, so a.png
        // is still the one file.
        row("Qt's own options", {"-platform", "offscreen", "--style=Fusion", "-reverse", "a.png"}, TCommandLine::Start,
            "a.png", "");
        row("Qt option without its value", {"-style"}, TCommandLine::Error, "", "Der Option „-style“ fehlt ihr Wert.");
        // After "--" a leading dash no longer marks an option, so "-bild.png" is taken as a file.
        row("a file after --", {"--", "-bild.png"}, TCommandLine::Start, "-bild.png", "");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const TCommandLine line = ParseCommandLine(arguments);
        QCOMPARE(int(line.What), kind);
        QCOMPARE(line.File, file);
        QCOMPARE(line.ErrorText, error);
    }

    // The program itself, without a display: help and version on standard
    // output, an unknown option on standard error with exit code 2.
    void programAnswersOptionsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QStringLiteral("Aufruf: plauderwolke [OPTION] [DATEI]")
                              << QString();
        QTest::newRow("version") << QStringList{"--version"} << 0 << QStringLiteral("Plauderwolke 1.0") << QString();
        QTest::newRow("unknown") << QStringList{"--gibt-es-nicht"} << 2 << QString()
                                 << QStringLiteral("Unbekannte Option „--gibt-es-nicht“.");
    }
    void programAnswersOptionsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both display variables removed and xcb forced, any attempt to open the GUI would
        // fail. Help, version and errors therefore have to be answered before any window is
        // created.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // would fail without a display
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PLAUDERWOLKE_PROGRAM), arguments);
        // The 20 s limit is only a ceiling. A program stuck on the platform plugin would make
        // waitForFinished return false and the test fail instead of hanging.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        // Checking emptiness both ways keeps output off the stream where none is expected.
        // contains then checks the expected line, and an empty expectation matches any text.
        QCOMPARE(stdOut.isEmpty(), out.isEmpty());
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QCOMPARE(stdErr.isEmpty(), err.isEmpty());
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        // An unknown option also prints the usage line to standard error.
        if (exitCode == 2)
            QVERIFY(stdErr.contains(QStringLiteral("Aufruf: plauderwolke")));
    }

    // A file named at start opens once the window is shown: a picture, a
    // project with its bubbles, or the usual message for a missing file.
    void fileNamedAtStartOpensAfterTheWindowIsShown()
    {
        // init has already shown a form, so it is destroyed and created again to test opening
        // before the first show.
        application()->DestroyForms();
        const QString picture = writePicture(dir.filePath(QStringLiteral("start.png")), {50, 40}, kGrey);
        application()->CreateForms();
        // The file is only noted at this point; the check below proves the blank 320 × 200 picture
        // is still in place until show().
        MainForm->OpenAtStart(picture);
        QCOMPARE(pictureSize(), QSize(320, 200)); // not before the window is there
        MainForm->show();
        QTRY_COMPARE(pictureSize(), QSize(50, 40));
        QVERIFY(MainForm->isVisible());
        // The paint box follows the picture at zoom 100, so it becomes 50 × 40. The grey pixel at
        // (30, 30) shows that the composed buffer was painted after that resize.
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(50, 40));
        QTRY_COMPARE(MainForm->Buffer().pixelColor(30, 30), kGrey); // composed by the paint after the resize
        application()->DestroyForms();

        // A project given at start.
        const TDib pictureOfProject = newdib(60, 30, 24, nullptr, 0);
        TProject project;
        project.Options.Font = QFont(QStringLiteral("Comic Sans MS"));
        project.Options.Font.setPixelSize(19);
        // A bubble spanning 5..40 horizontally and 5..25 vertically, with its tip at (55, 28). The
        // pixel (22, 15) checked later lies inside the body, which is white.
        project.Bubbles.push_back({{5, 5, 40, 25, 55, 28}, std::string("Hallo")});
        const QString projectPath = dir.filePath(QStringLiteral("start.plauderwolke"));
        // The project is written straight through WriteProjectFile, without the GUI. The picture
        // can be freed afterwards because the file already holds it.
        QVERIFY(WriteProjectFile(projectPath, pictureOfProject, project, nullptr));
        deldib(pictureOfProject);
        application()->CreateForms();
        MainForm->OpenAtStart(projectPath);
        MainForm->show();
        QTRY_COMPARE(count(), 1);
        QCOMPARE(pictureSize(), QSize(60, 30));
        QTRY_COMPARE(MainForm->Buffer().pixelColor(22, 15), QColor(Qt::white)); // inside the body
        application()->DestroyForms();

        // A missing file: the message of a failed open, and the blank picture.
        application()->CreateForms();
        SeenDialog seen;
        // The answer must exist before show(), because the failed open and its message box happen
        // only once the window is shown.
        ModalAnswer reply(dismiss(seen));
        MainForm->OpenAtStart(dir.filePath(QStringLiteral("fehlt.png")));
        MainForm->show();
        QTRY_VERIFY(reply.Seen());
        QCOMPARE(seen.text, QStringLiteral("Konnte das Bild nicht laden."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(pictureSize(), QSize(320, 200));
    }

    // --- Dropping a file on the window ---

    void droppedFileOpensLikeTheOpenButton()
    {
        const QString picture = writePicture(dir.filePath(QStringLiteral("drop.png")), {70, 50}, kGrey);
        // The first bubble is placed. The press and release that follow start a second one whose
        // tip is still missing, which gives two bubbles.
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("weg"));
        QWindow* window = MainForm->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(100, 100));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(150, 120)); // awaiting its tip
        QCOMPARE(count(), 2);

        std::unique_ptr<QMimeData> data(fileData(picture));
        // A file drop clears both the placed bubble and the one awaiting its tip, just as opening
        // with the button does.
        dropOnWindow(data.get(), true);
        QTRY_COMPARE(pictureSize(), QSize(70, 50));
        QCOMPARE(count(), 0);
        QVERIFY(!MainForm->AwaitingTip());
        QTRY_COMPARE(MainForm->Buffer().pixelColor(5, 5), QColor(Qt::red));

        // Plain text is no picture: the window does not take it.
        QMimeData text;
        text.setText(QStringLiteral("kein Bild"));
        // Plain text carries no file, and the second argument false marks that this drop differs
        // from the file drops.
        dropOnWindow(&text, false);

        // A file that cannot be read: the message, and nothing changes.
        placeBubble(10, 10, 30, 30, 40, 40, QStringLiteral("bleibt"));
        QFile broken(dir.filePath(QStringLiteral("kaputt.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The file starts with the PNG signature but holds no chunks after it, so decoding fails.
        broken.write("\x89PNG\r\n\x1A\n kaputt");
        broken.close();
        SeenDialog seen;
        ModalAnswer reply(dismiss(seen));
        std::unique_ptr<QMimeData> brokenData(fileData(broken.fileName()));
        dropOnWindow(brokenData.get(), true);
        QTRY_VERIFY(reply.Seen());
        QCOMPARE(seen.text, QStringLiteral("Konnte das Bild nicht laden."));
        QCOMPARE(pictureSize(), QSize(70, 50));
        // One bubble, the "bleibt" one placed after the first drop cleared everything, survives
        // the failed drop.
        QCOMPARE(count(), 1);
    }

    // --- The clipboard ---

    void pasteTakesTheClipboardPictureAsATwentyFourBitPicture()
    {
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("weg"));
        // ARGB with a fully transparent top row checks how alpha is treated when the picture is
        // turned into 24 bits. The next checks expect white on row 0 and blue on row 10.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(qRgba(0, 0, 255, 255));
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, 0, qRgba(0, 0, 0, 0)); // a transparent top row
        QGuiApplication::clipboard()->setImage(image);

        focusZoom();
        pressKey(Qt::Key_V, Qt::ControlModifier);
        // The zoom field still reads 100, so Ctrl+V reached the window's paste and not the field's
        // own paste.
        QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("100")); // the field's own paste did not run
        QCOMPARE(pictureSize(), QSize(40, 30));
        QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biBitCount, 24);
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 5, 0), QColor(Qt::white));
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 5, 10), QColor(Qt::blue));
        QCOMPARE(count(), 0);
        QCOMPARE(MainForm->PaintBox1->size(), QSize(40, 30));

        // Text on the clipboard: a message, and the picture stays.
        QGuiApplication::clipboard()->setText(QStringLiteral("250"));
        SeenDialog seen;
        ModalAnswer reply(dismiss(seen));
        pressKey(Qt::Key_V, Qt::ControlModifier);
        // QVERIFY and not QTRY_VERIFY: the message box opens inside the key press, so it has been
        // seen by the time pressKey returns.
        QVERIFY(reply.Seen());
        QCOMPARE(seen.text, QStringLiteral("In der Zwischenablage ist kein Bild."));
        QCOMPARE(pictureSize(), QSize(40, 30));
        QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("100"));

        // In the text dialog, Ctrl+V pastes text as ever.
        QString pasted;
        QWindow* window = MainForm->windowHandle();
        // Press and release draw a bubble body from (5, 5) to (20, 15). The next press at (30, 25)
        // sets its tip, and the text dialog opens on the matching release.
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(5, 5));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(20, 15));
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(30, 25));
        // The answer is set up before the release that opens the text dialog. Inside the dialog,
        // Ctrl+V goes to the memo and pastes the clipboard text "250".
        ModalAnswer typing([&pasted](QWidget* dialog) {
            TextForm->Memo1->setFocus();
            QTest::keyClick(TextForm->Memo1, Qt::Key_V, Qt::ControlModifier);
            pasted = TextForm->Memo1->toPlainText();
            dialog->close();
        });
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(30, 25));
        QVERIFY(typing.Seen());
        QCOMPARE(pasted, QStringLiteral("250"));
        QCOMPARE(pictureSize(), QSize(40, 30));
        // The bubble from this step is the only one, because the paste at the start of the test
        // removed the earlier "weg" bubble.
        QCOMPARE(count(), 1);
    }

    void copyGivesTheComposedPictureAtItsOwnSize()
    {
        const QString path = writePicture(dir.filePath(QStringLiteral("kopie.png")), {120, 90}, kGrey);
        {
            ModalAnswer reply(chooseFile(path));
            QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        MainForm->Shape1->SetBrushColor(Qt::yellow);
        placeBubble(20, 20, 90, 60, 110, 85, QStringLiteral("Moin"));
        // At 100 % the view shows the whole composed picture.
        QTRY_COMPARE(MainForm->Buffer().size(), QSize(120, 90));
        // At zoom 100 the view buffer is the composed picture at its own size, so a copy of it is
        // the reference for the clipboard.
        const QImage atFullSize = MainForm->Buffer().copy();
        QCOMPARE(atFullSize.pixelColor(55, 28), QColor(Qt::yellow));

        typeInto(MainForm->ZoomEd, 250);
        // At 250 % the 120 × 90 picture is shown at 300 × 225. The copy below must still be 120 ×
        // 90.
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(300, 225));
        focusZoom();
        // Text is selected in the field so that its own copy would have something to copy; the
        // empty clipboard text proves the window's copy ran instead.
        MainForm->ZoomEd->selectAll();
        pressKey(Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(copied.size(), QSize(120, 90));
        QVERIFY(copied == atFullSize.convertToFormat(QImage::Format_RGB32));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty()); // not the field's text

        // Other programs ask for a PNG file: it is the one the program's own
        // encoder makes (Qt's writer makes other bytes), and it holds the
        // composed picture.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->formats().contains(QStringLiteral("image/png")));
        const QByteArray png = data->data(QStringLiteral("image/png"));
        // The bytes are compared with PngBytes of the same composed image.
        // "application/x-qt-image" must carry those same PNG bytes too.
        QVERIFY(png == PngBytes(atFullSize.convertToFormat(QImage::Format_RGB32)));
        QVERIFY(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32)
                == atFullSize.convertToFormat(QImage::Format_RGB32));
        QVERIFY(data->data(QStringLiteral("application/x-qt-image")) == png);
    }

    // A picture too large to compose is not copied, and the message says
    // what did not happen; the clipboard keeps what it had.
    void pictureTooLargeToComposeIsNotCopiedAndSaysSo()
    {
        // 20000 × 14000 pixels: more than a gigabyte once composed at 32 bits.
        MainForm->Page().Open(newdib(20000, 14000, 1, nullptr, 0), {});
        typeInto(MainForm->ZoomEd, 10);
        // 10 % of 20000 × 14000 gives a 2000 × 1400 view, so the window itself stays workable.
        QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(2000, 1400));
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        SeenDialog seen;
        ModalAnswer reply(dismiss(seen));
        focusZoom();
        pressKey(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(reply.Seen());
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QVERIFY2(seen.text.contains(QStringLiteral("20000 × 14000")), qPrintable(seen.text));
        QVERIFY2(seen.text.endsWith(QStringLiteral("Das Bild wurde nicht kopiert.")), qPrintable(seen.text));
        // The message speaks of copying and must not mention saving.
        QVERIFY2(!seen.text.contains(QStringLiteral("gespeichert")), qPrintable(seen.text));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    }

    // The fields keep copy and paste of their text in their context menu.
    void spinEditsKeepTheirOwnCopyInTheirMenu()
    {
        focusZoom();
        MainForm->ZoomEd->selectAll();
        PopupAnswer answer(QStringLiteral("Kopieren"));
        // The position is mapped into the main window because the click is sent through the window
        // handle, as a real mouse would send it.
        const QPoint inField = MainForm->ZoomEd->mapTo(MainForm, QPoint(20, 10));
        QTest::mouseClick(MainForm->windowHandle(), Qt::RightButton, {}, inField);
        QTRY_VERIFY(answer.Clicked());
        QVERIFY2(answer.Entries().contains(QStringLiteral("Einfügen")), qPrintable(answer.Entries().join(u',')));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("100"));
        // The field's copy puts only text on the clipboard, "100", and no image.
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
    }

    // --- Printing ---

    void pictureOnPage_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<QRect>("placed");
        // Scale is min(800/400, 1000/200) = 2, giving 800 × 400. It is centred vertically: 20 +
        // (1000 − 400)/2 = 320.
        QTest::newRow("wide picture, tall page") << QSize(400, 200) << QRect(10, 20, 800, 1000) << QRect(10, 320, 800, 400);
        // Scale is min(900/100, 600/300) = 2, giving 200 × 600. It is centred horizontally: (900 −
        // 200)/2 = 350.
        QTest::newRow("tall picture, wide page") << QSize(100, 300) << QRect(0, 0, 900, 600) << QRect(350, 0, 200, 600);
        // Small pictures are enlarged too: 32 × 20 scaled by 20 fills 640 × 400 exactly.
        QTest::newRow("small picture grows") << QSize(32, 20) << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
        // The 1 × 1 picture becomes 200 × 200, limited by the page height, and x = 5 + (300 −
        // 200)/2 = 55.
        QTest::newRow("one pixel") << QSize(1, 1) << QRect(5, 5, 300, 200) << QRect(55, 5, 200, 200);
        // A zero width gives an empty rectangle rather than a division by zero.
        QTest::newRow("no picture") << QSize(0, 10) << QRect(0, 0, 100, 100) << QRect();
    }
    void pictureOnPage()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, page);
        QFETCH(QRect, placed);
        QCOMPARE(PictureOnPage(picture, page), placed);
    }

    void printWritesTheComposedPictureFittedToThePage()
    {
        const QString path = writePicture(dir.filePath(QStringLiteral("druck.png")), {160, 100}, kGrey);
        {
            ModalAnswer reply(chooseFile(path));
            QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        // Zoom 300 makes the view differ from the picture's 160 × 100, so the PDF can show which
        // of the two is printed.
        typeInto(MainForm->ZoomEd, 300);
        const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
        // Output goes to a PDF file in the temporary directory, so no printer device is needed and
        // the result can be read back.
        MainForm->Printer()->setOutputFormat(QPrinter::PdfFormat);
        MainForm->Printer()->setOutputFileName(pdf);

        // Cancelled: nothing printed.
        focusZoom();
        {
            SeenDialog seen;
            ModalAnswer reply(dismiss(seen));
            pressKey(Qt::Key_P, Qt::ControlModifier);
            QVERIFY(reply.Seen());
            QCOMPARE(seen.name, QStringLiteral("PrintDialog"));
            // The file does not exist after the cancel, which shows that nothing was printed.
            QVERIFY(!QFile::exists(pdf));
        }
        // Confirmed with the dialog's print button.
        focusZoom();
        QString title;
        ModalAnswer reply([&title](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            // The print dialog's Ok button is clicked and the dialog is not simply accepted, so
            // the test follows the path a user's click would take.
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        pressKey(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(reply.Seen());
        QCOMPARE(title, QStringLiteral("Drucken"));
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The picture goes in at its own size, not the view's.
        QVERIFY2(bytes.contains("/Width 160") && bytes.contains("/Height 100"), bytes.left(2000).constData());
    }

    // --- The window's keys, from the zoom field ---

    void keysWorkFromTheZoomField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << QStringLiteral("OpenDialog1");
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << QStringLiteral("SaveDialog1");
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << QStringLiteral("Hilfe");
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << QStringLiteral("ProjectSaveDialog");
        QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << QStringLiteral("ProjectOpenDialog");
    }
    void keysWorkFromTheZoomField()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, dialog);
        focusZoom();
        SeenDialog seen;
        ModalAnswer reply(dismiss(seen));
        pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(reply.Seen());
        // Dialogs are matched by object name. The help window has none, so its title "Hilfe" is
        // compared instead.
        QCOMPARE(seen.name.isEmpty() ? seen.title : seen.name, dialog);
        // Neither the field nor the picture changed, so the key went to the shortcut and the
        // dismissed dialog had no effect.
        QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("100"));
        QCOMPARE(pictureSize(), QSize(320, 200));
    }

    // --- The picture's menu ---

    void pictureMenuOpensAroundThePictureAndFromTheKeyboard()
    {
        QWindow* window = MainForm->windowHandle();
        // A right press on the picture begins a bubble, and no menu opens,
        // neither with the press (where the menu opens beside the picture)
        // nor with the release.
        {
            ShownWindows shown;
            QTest::mousePress(window, Qt::RightButton, {}, inWindow(40, 40));
            // Settle reports the windows shown meanwhile, and an empty list means no menu and no
            // dialog. The press alone already starts a bubble and a drag.
            QCOMPARE(shown.Settle(), QStringList());
            QCOMPARE(count(), 1);
            QVERIFY(MainForm->Dragging());
            QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(80, 60));
            QCOMPARE(shown.Settle(), QStringList());
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
            QVERIFY(MainForm->AwaitingTip());
        }
        // Escape drops the bubble that is still waiting for its tip, leaving none.
        QTest::keyClick(focused(), Qt::Key_Escape);
        QCOMPARE(count(), 0);

        // A right click on the workspace beside the picture opens the menu.
        {
            PopupAnswer answer(QStringLiteral("Bild kopieren"));
            // (500, 100) lies right of the 320-pixel-wide picture, on the workspace.
            const QPoint beside = inWindow(500, 100);
            QTest::mousePress(window, Qt::RightButton, {}, beside);
            QTest::mouseRelease(window, Qt::RightButton, {}, beside);
            QTRY_VERIFY(answer.Clicked());
            // Filtering by "." keeps non-empty texts, so separators drop out of the list of
            // entries.
            QCOMPARE(answer.Entries().filter(QRegularExpression(QStringLiteral("."))),
                     (QStringList{"Bild öffnen...", "Bild speichern unter...", "Bild kopieren", "Bild einfügen",
                                  "Projekt öffnen...", "Projekt speichern...", "Drucken..."}));
            // "Bild kopieren" puts the blank 320 × 200 picture on the clipboard, and opening the
            // menu there made no bubble.
            QTRY_COMPARE(QGuiApplication::clipboard()->image().size(), QSize(320, 200));
            QCOMPARE(count(), 0);
        }
        // The menu key, from the zoom field.
        focusZoom();
        {
            // The answer is created before the green image goes on the clipboard, and the menu key
            // then opens the menu from the zoom field.
            PopupAnswer answer(QStringLiteral("Bild einfügen"));
            QImage green(16, 12, QImage::Format_RGB32);
            green.fill(Qt::green);
            QGuiApplication::clipboard()->setImage(green);
            pressKey(Qt::Key_Menu);
            QTRY_VERIFY(answer.Clicked());
            QTRY_COMPARE(pictureSize(), QSize(16, 12));
        }
    }

    // --- Projects ---

    void projectKeepsPictureBubblesAndOptions()
    {
        const QString path = writePicture(dir.filePath(QStringLiteral("seite.png")), {150, 110}, kGrey);
        {
            ModalAnswer reply(chooseFile(path));
            QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        typeInto(MainForm->ZoomEd, 150);
        typeInto(MainForm->PenW, 4);
        typeInto(MainForm->PfeilEd, 30);
        typeInto(MainForm->RandEd, 9);
        typeInto(MainForm->SchattenEd, 6);
        // Clicking at (8, 8) hits the checkbox's indicator and toggles it.
        QTest::mouseClick(MainForm->RoundRectCheck, Qt::LeftButton, {}, QPoint(8, 8));
        MainForm->Shape1->SetBrushColor(QColor(255, 230, 150));
        MainForm->Shape2->SetBrushColor(QColor(0, 90, 40));
        MainForm->Font.setPixelSize(23);
        MainForm->Font.setItalic(true);
        MainForm->FontColor = QColor(150, 0, 150);
        placeBubble(15, 15, 135, 90, 200, 150, QStringLiteral("Erste Blase"));
        placeBubble(60, 100, 210, 150, 20, 160, QStringLiteral("Zweite\nBlase"));
        // 150 × 110 at 150 % gives 225 × 165. This composed view, with every option and both
        // bubbles, is the reference for the reopened project.
        QTRY_COMPARE(MainForm->Buffer().size(), QSize(225, 165));
        const QImage before = MainForm->Buffer().copy();

        // The path is given without a suffix. The file expected below is this path plus
        // ".plauderwolke".
        const QString project = dir.filePath(QStringLiteral("arbeit")); // the dialog adds the suffix
        {
            ModalAnswer reply(chooseFile(project));
            QTest::mouseClick(MainForm->ProjectSaveBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        const QString written = project + QStringLiteral(".plauderwolke");
        QVERIFY(QFile::exists(written));
        // The status bar names the file in the platform's native path form.
        QVERIFY2(MainForm->StatusBar1->currentMessage().contains(QDir::toNativeSeparators(written)),
                 qPrintable(MainForm->StatusBar1->currentMessage()));

        // Everything changed, then the project opened again.
        writePicture(dir.filePath(QStringLiteral("andere.png")), {30, 30}, Qt::blue);
        {
            ModalAnswer reply(chooseFile(dir.filePath(QStringLiteral("andere.png"))));
            QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
            QVERIFY(reply.Seen());
        }
        typeInto(MainForm->ZoomEd, 100);
        // The shadow checkbox is clicked, so it must be checked again after reopening to prove the
        // project sets it back.
        QTest::mouseClick(MainForm->SchattenCheck, Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(MainForm->RoundRectCheck, Qt::LeftButton, {}, QPoint(8, 8));
        MainForm->Shape1->SetBrushColor(Qt::white);
        MainForm->Font = QFont(QStringLiteral("Comic Sans MS"));
        MainForm->FontColor = Qt::black;
        // Opening another picture removed both bubbles.
        QCOMPARE(count(), 0);

        focusZoom();
        {
            ModalAnswer reply(chooseFile(written));
            pressKey(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(reply.Seen());
        }
        // Reopening the project brings back both bubbles, the picture, every field value and the
        // colours. The buffer must equal the saved view pixel for pixel.
        QCOMPARE(count(), 2);
        QCOMPARE(pictureSize(), QSize(150, 110));
        QCOMPARE(MainForm->ZoomEd->Value(), 150);
        QCOMPARE(MainForm->PenW->Value(), 4);
        QCOMPARE(MainForm->PfeilEd->Value(), 30);
        QCOMPARE(MainForm->RandEd->Value(), 9);
        QCOMPARE(MainForm->SchattenEd->Value(), 6);
        QVERIFY(MainForm->SchattenCheck->isChecked());
        QVERIFY(MainForm->RoundRectCheck->isChecked());
        QCOMPARE(MainForm->FontColor, QColor(150, 0, 150));
        QTRY_COMPARE(MainForm->Buffer().size(), QSize(225, 165));
        QVERIFY(MainForm->Buffer() == before);

        // The bubbles can be worked on as before: the last one is edited.
        ModalAnswer edit(enterText(QStringLiteral("geändert")));
        QTest::mouseClick(MainForm->EditLastBtn, Qt::LeftButton);
        QVERIFY(edit.Seen());
        // The bubble array is read raw: index 1 is the second bubble placed, the last one, and its
        // text is stored as UTF-8.
        QCOMPARE(QString::fromUtf8(static_cast<const TBubble*>(MainForm->Page().Bubbles().Data())[1].Text),
                 QStringLiteral("geändert"));

        // The file name leaves the status bar after a few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->StatusBar1->currentMessage().isEmpty(), 8000);
    }

    void savedPictureNamesItsFileInTheStatusBar()
    {
        // The status bar is empty at the start, so the message checked later comes from this save.
        QVERIFY(MainForm->StatusBar1->currentMessage().isEmpty());
        const QString target = dir.filePath(QStringLiteral("gespeichert.png"));
        focusZoom();
        ModalAnswer reply(chooseFile(target));
        pressKey(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(reply.Seen());
        QVERIFY(QFile::exists(target));
        // The message is exactly "Gespeichert: " followed by the native path, with nothing else.
        QCOMPARE(MainForm->StatusBar1->currentMessage(),
                 QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(target));
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->StatusBar1->currentMessage().isEmpty(), 8000);
    }

    // Damaged project files change nothing, whichever way they come in.
    void damagedProjectsAreRefusedAndNothingIsLost()
    {
        const TDib picture = newdib(40, 30, 24, nullptr, 0);
        TProject project;
        project.Options.Font = QFont(QStringLiteral("Comic Sans MS"));
        project.Options.Font.setPixelSize(19);
        project.Bubbles.push_back({{1, 1, 20, 20, 30, 25}, std::string("gut")});
        const QString soundPath = dir.filePath(QStringLiteral("gut.plauderwolke"));
        QVERIFY(WriteProjectFile(soundPath, picture, project, nullptr));
        deldib(picture);
        QFile soundFile(soundPath);
        QVERIFY(soundFile.open(QIODevice::ReadOnly));
        // The bytes of the sound file are the base for every damaged case. Each case changes a
        // copy of them.
        const QByteArray sound = soundFile.readAll();

        // The project data begins after the signature, the header chunk and
        // the project chunk's length and type.
        const int dataAt = 8 + 25 + 8;
        // The project chunk's length is read big-endian from bytes 33–36, right after the 8 + 25 =
        // 33 bytes before that chunk. The CRC is recomputed over its data and written at dataAt +
        // length, so only the content is broken and the chunk check still passes.
        const auto withCrc = [&](QByteArray bytes) {
            const std::uint32_t length = (std::uint8_t(bytes[33]) << 24) | (std::uint8_t(bytes[34]) << 16)
                                         | (std::uint8_t(bytes[35]) << 8) | std::uint8_t(bytes[36]);
            const std::uint32_t crc = ChunkCrc(ProjectChunkType, reinterpret_cast<const std::uint8_t*>(bytes.constData()) + dataAt, length);
            const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
            bytes.replace(dataAt + int(length), 4, QByteArray(crcBytes, 4));
            return bytes;
        };
        // at is counted from the start of the project data, not from the start of the file.
        const auto patched = [&](int at, const QByteArray& with) {
            QByteArray bytes = sound;
            bytes.replace(dataAt + at, with.size(), with);
            return withCrc(bytes);
        };
        // textAt is where the bubble text "gut" lies within the project data. countAt lies 4 + 1 +
        // 24 + 4 = 33 bytes before it.
        const qsizetype textAt = sound.indexOf("gut") - dataAt;
        const qsizetype countAt = textAt - 4 - 1 - 24 - 4;

        struct Case {
            const char* name;
            QByteArray bytes;
            const char* reason;
        };
        // Cutting 20 bytes off damages the picture part. The other cases keep a valid CRC and
        // break one field each: the format number, a bubble count, the text's UTF-8, and the size
        // at data offsets 4–11.
        const Case cases[] = {
            {"gekuerzt", sound.left(sound.size() - 20), "Das Bild in der Projektdatei ist beschädigt oder zu groß."},
            {"neuer", patched(0, QByteArray("\0\0\0\7", 4)), "neueren Version von Plauderwolke (Format 7)"},
            {"zu-viele-blasen", patched(int(countAt), QByteArray("\0\0\1\0", 4)), "beschädigt oder unvollständig"},
            {"kein-utf8", patched(int(textAt), QByteArray("\xFF\xFE\xFD", 3)), "kein gültiger UTF-8-Text"},
            {"andere-groesse", patched(4, QByteArray("\0\0\x4E\x20\0\0\x4E\x20", 8)), "beschädigt oder unvollständig"},
        };
        placeBubble(10, 10, 50, 50, 70, 70, QStringLiteral("bleibt"));
        QWindow* window = MainForm->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(100, 100));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(150, 120)); // awaiting its tip
        // Only the pixel pointer is kept. Comparing Bits afterwards shows the page still holds the
        // same picture object and did not load a new one.
        const TDib before = MainForm->Page().Picture();
        typeInto(MainForm->ZoomEd, 200);
        for (const Case& c : cases) {
            const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".plauderwolke"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
            file.close();
            SeenDialog seen;
            ModalAnswer reply(dismiss(seen));
            std::unique_ptr<QMimeData> data(fileData(path));
            dropOnWindow(data.get(), true);
            QTRY_VERIFY2(reply.Seen(), c.name);
            QVERIFY2(seen.text.startsWith(QStringLiteral("Konnte das Projekt nicht laden.\n")), qPrintable(seen.text));
            QVERIFY2(seen.text.contains(QString::fromUtf8(c.reason)), qPrintable(seen.text));
            QCOMPARE(seen.icon, QMessageBox::Critical);
            // Each refused drop keeps the picture, both bubbles, the bubble still awaiting its
            // tip, and zoom 200.
            QCOMPARE(MainForm->Page().Picture().Bits, before.Bits);
            QCOMPARE(count(), 2);
            QVERIFY(MainForm->AwaitingTip());
            QCOMPARE(MainForm->ZoomEd->Value(), 200);
        }
        // A picture bomb whose size the project data agrees with is refused
        // by the picture's own checks.
        {
            QByteArray bomb = sound;
            // IHDR: 20000 x 20000; its CRC made right.
            bomb.replace(16, 8, QByteArray("\0\0\x4E\x20\0\0\x4E\x20", 8));
            static const char header[5] = "IHDR";
            // The IHDR CRC covers the type and its 13 data bytes starting at offset 16, and is
            // stored right after them at 16 + 13 = 29.
            const std::uint32_t crc = ChunkCrc(header, reinterpret_cast<const std::uint8_t*>(bomb.constData()) + 16, 13);
            const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
            bomb.replace(29, 4, QByteArray(crcBytes, 4));
            // The project data's own size at offsets 4–11 is set to the same 20000 × 20000, so the
            // size comparison passes and only the picture's checks can refuse the file.
            bomb.replace(dataAt + 4, 8, QByteArray("\0\0\x4E\x20\0\0\x4E\x20", 8));
            bomb = withCrc(bomb);
            const QString path = dir.filePath(QStringLiteral("bombe.plauderwolke"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bomb);
            file.close();
            SeenDialog seen;
            ModalAnswer reply(dismiss(seen));
            std::unique_ptr<QMimeData> data(fileData(path));
            dropOnWindow(data.get(), true);
            QTRY_VERIFY(reply.Seen());
            QVERIFY2(seen.text.contains(QStringLiteral("Das Bild in der Projektdatei ist beschädigt oder zu groß.")),
                     qPrintable(seen.text));
            QCOMPARE(MainForm->Page().Picture().Bits, before.Bits);
            QCOMPARE(count(), 2);
        }
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestFileWays)
#include "test_file_ways.moc"
