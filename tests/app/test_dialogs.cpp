// The program's dialogs as a user meets them: file names typed one after the
// other, no popup outliving its dialog, the text colour in the font dialog,
// Qt's own German dialogs whatever the system's language, and no settings
// kept between runs.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "Bildkern2.h"
#include "MainFormTestSupport.h"
#include "MainUnit.h"
#include "TFileDialog.h"
#include "TFontDialog.h"
#include "TBitBtnXP.h"
#include "TPlauderwolkeApplication.h"
#include "TShape.h"
#include "TextFUnit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdlib>
#include <functional>

namespace {

// The folder that stands in for the user's home and settings folder, made
// before the application object.
QString settingsHome;

// Answers every modal dialog that appears while it lives, each once.
class AnswerEvery {
public:
    // Polls every 5 ms for the active modal widget. The timer fires inside the nested event loop
    // that a modal dialog's exec() runs, so the answer runs while the dialog is open and the click
    // that opened it has not yet returned.
    explicit AnswerEvery(std::function<void(QWidget*)> answer) : FAnswer(std::move(answer))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Each widget is answered once. A dialog still visible after its answer is left alone
            // rather than answered again, but a different modal widget, such as a message box
            // raised by the answer, gets its own turn.
            if (modal == nullptr || !modal->isVisible() || modal == FLast)
                return;
            FLast = modal;
            // Counted before the answer runs, so a dialog whose answer ends in QFAIL still counts.
            ++FCount;
            FAnswer(modal);
        });
        FTimer.start();
    }
    int Count() const { return FCount; }

private:
    std::function<void(QWidget*)> FAnswer;
    // A QPointer becomes null when its widget is destroyed, so a later widget that happens to take
    // the same address is not mistaken for the one already answered.
    QPointer<QWidget> FLast;
    // Declared last, so it is destroyed first. Polling stops before FLast and FAnswer go, and no
    // timeout can reach them half-destroyed.
    QTimer FTimer;
    int FCount = 0;
};

// Compares as QDir rather than as strings, so the same folder given with or without a trailing
// slash still matches. Argument 0 is the path that directoryLoaded reports.
bool wasListed(const QSignalSpy& listed, const QString& folder)
{
    for (const QList<QVariant>& args : listed) {
        if (QDir(args.at(0).toString()) == QDir(folder))
            return true;
    }
    return false;
}

// Waits for the file model's listing of the folder, read in the background.
bool waitUntilListed(QSignalSpy& listed, const QString& folder)
{
    // Gives up after 5 s and returns false instead of failing. Between checks, qWait processes
    // events so the model's background results can arrive.
    const QDeadlineTimer deadline(5000);
    while (!wasListed(listed, folder) && !deadline.hasExpired())
        QTest::qWait(10);
    return wasListed(listed, folder);
}

// QImage picks the file format from the suffix. The path is returned so a caller can pass it
// straight on.
QString writePicture(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    image.save(path);
    return path;
}

// The body of the bubbles the font tests place, and the part of it where
// its text lies, clear of the outline.
const QPoint BodyFrom(20, 20), BodyTo(300, 180), Tip(310, 195);
// Spans x 70..249 and y 50..149 inclusive, well inside the body from (20, 20) to (300, 180).
const QRect TextArea(70, 50, 180, 100);

struct TextInk {
    int Black = 0;
    int Red = 0;
};

// Sorts each pixel of the text area of the main form's buffer. All channels below 90 count as
// black; red above 150 with green and blue below 90 counts as red. For example (200, 30, 30) is
// red, while (120, 120, 120) and the light bubble body are neither.
TextInk inkOfText()
{
    TextInk ink;
    const QImage& view = MainForm->Buffer();
    for (int y = TextArea.top(); y <= TextArea.bottom(); ++y) {
        for (int x = TextArea.left(); x <= TextArea.right(); ++x) {
            const QColor c = view.pixelColor(x, y);
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                ++ink.Black;
            else if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++ink.Red;
        }
    }
    return ink;
}

// Recursive, and includes hidden and system files, so a settings file left anywhere below the
// folder shows up. If there is nothing, the list is empty.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << walk.next();
    return files;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after every test function, so each test builds its forms afresh.
    void cleanup() { application()->DestroyForms(); }

    void typedNamesOneAfterAnother_data();
    void typedNamesOneAfterAnother();
    void dialogsAreQtsOwn();
    void fileListInGerman();
    void saveReportsANameTooLong_data();
    void saveReportsANameTooLong();
    void folderNamedLikeAPictureKeepsTheFileTypes_data();
    void folderNamedLikeAPictureKeepsTheFileTypes();
    void fontColourStartsBlackOnADarkDesktop();
    void fontDialogChoosesTheTextColour_data();
    void fontDialogChoosesTheTextColour();
    void noSettingsAreKept();
};

void TestDialogs::typedNamesOneAfterAnother_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("listedFirst"); // the folder is listed while the name is typed
    // The four rows cover open and save, each with the whole path typed at once or the folder
    // listed before the name is typed.
    QTest::newRow("open, whole paths") << false << false;
    QTest::newRow("open, names in a listed folder") << false << true;
    QTest::newRow("save, whole paths") << true << false;
    QTest::newRow("save, names in a listed folder") << true << true;
}

void TestDialogs::typedNamesOneAfterAnother()
{
    QFETCH(bool, save);
    QFETCH(bool, listedFirst);
    showMainFormWithView();
    // QTemporaryDir replaces the X's with a unique suffix and removes the folder when the test
    // ends.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/dialoge-XXXXXX"));
    const QString folderPath = folder.path();
    struct Round {
        QString Name;
        QSize Size;
    };
    const Round rounds[] = {{QStringLiteral("erstes.png"), {40, 30}}, {QStringLiteral("zweites.bmp"), {60, 20}}};
    // For opening, the pictures themselves exist. Their sizes differ (40×30, then 60×20), so the
    // width and height of the opened picture show which file was taken.
    for (const Round& round : rounds) {
        if (save) // names that begin with the one typed: the completion lists them
            writePicture(folder.filePath(round.Name + QStringLiteral(".alt.png")), {8, 8});
        else
            writePicture(folder.filePath(round.Name), round.Size);
    }
    TFileDialog* dialog = save ? MainForm->SaveDialog1 : MainForm->OpenDialog1;
    // The spy exists before the dialog first shows, so every listing of the folder is recorded,
    // including one that arrives while typing.
    QSignalSpy listed(dialog->findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded);

    // A new AnswerEvery for each round starts with no last widget, so the same dialog object is
    // answered again in the second round.
    for (const Round& round : rounds) {
        QStringList messages;
        bool listOpenAtReturn = false, stayedOpen = false;
        AnswerEvery answers([&](QWidget* modal) {
            // Message box texts are collected so that the check below prints them if any appeared.
            if (modal != dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    messages << box->text();
                modal->close();
                return;
            }
            QWindow* window = dialog->windowHandle();
            // Typed once the dialog has the keyboard, as a user types.
            if (!waitForNameField(dialog)) {
                dialog->reject();
                QFAIL("the dialog never took the keyboard");
            }
            if (listedFirst) {
                // The folder and slash come first; waiting for its listing lets the completion
                // list fill before the name is typed.
                typeInto(window, folderPath + u'/');
                waitUntilListed(listed, folderPath);
                typeInto(window, round.Name);
            } else {
                typeInto(window, folderPath + u'/' + round.Name);
            }
            // Read before Return, because Return is expected to close the dialog and its list.
            listOpenAtReturn = dialog->CompletionList()->isVisible();
            QTest::keyClick(window, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                dialog->reject(); // fails below; the test goes on
        });
        // Returns only after the dialog's exec() has ended, so everything the answer recorded is
        // ready for the checks below.
        QTest::mouseClick(save ? MainForm->SaveBtn : MainForm->OpenBtn, Qt::LeftButton);
        // At least one: a message box, had one appeared, would add to the count.
        QVERIFY(answers.Count() >= 1);
        QVERIFY2(!stayedOpen, qPrintable(round.Name));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        if (listedFirst)
            QVERIFY2(listOpenAtReturn, "the completion list was not open when Return was pressed");
        if (save) {
            QVERIFY(QFile::exists(folder.filePath(round.Name)));
        } else {
            QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biWidth, round.Size.width());
            QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biHeight, round.Size.height());
        }
    }

    // The listing of the folder that the typed path asked for has arrived:
    // nothing of the dialog is left on the screen.
    QVERIFY(waitUntilListed(listed, folderPath));
    // Lets pending hide and close events run before the check that no popup is left.
    QCoreApplication::processEvents();
    // An active popup would take the next mouse press, so the press on the view below would start
    // no bubble.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(!dialog->CompletionList()->isVisible());
    // The first press on the view starts a bubble.
    QTest::mousePress(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(10, 10));
    QCOMPARE(count(), 1);
    QVERIFY(MainForm->Dragging());
    // Ends the drag so the bubble is finished before cleanup.
    QTest::mouseRelease(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(30, 20));
}

void TestDialogs::dialogsAreQtsOwn()
{
    // The forms are only created, not shown. The options can be read without opening any dialog.
    application()->CreateForms();
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    QVERIFY(MainForm->OpenDialog1->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(MainForm->SaveDialog1->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(MainForm->ColorDialog1->testOption(QColorDialog::DontUseNativeDialog));
    QVERIFY(MainForm->FontDialog1->testOption(QFontDialog::DontUseNativeDialog));
    QCOMPARE(MainForm->FontDialog1->objectName(), QStringLiteral("FontDialog1"));
    // German, although the system's language is not.
    QVERIFY(QLocale::system().language() != QLocale::German);
    QCOMPARE(QLocale().language(), QLocale::German);
    auto* buttons = MainForm->OpenDialog1->findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr);
    // The German text on Qt's own button shows that Qt's translations are in use.
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

void TestDialogs::fileListInGerman()
{
    showMainFormWithView();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("liste.png"));
    {
        QFile note(path);
        QVERIFY(note.open(QIODevice::WriteOnly));
        // 1234 bytes are 1234 / 1024 ≈ 1.205 KiB, shown as 1.21 or 1,21 depending on the locale.
        note.write(QByteArray(1234, 'x'));
        QVERIFY(note.flush());
        // setFileTime needs the file open. The block then closes it before the dialog lists the
        // folder.
        QVERIFY(note.setFileTime(QDateTime(QDate(2023, 3, 4), QTime(10, 30)), QFileDevice::FileModificationTime));
    }

    QString size, date, systemSize;
    AnswerEvery answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        auto* files = dialog->findChild<QFileSystemModel*>();
        // Made inside the answer, because the listing of this folder starts only with setDirectory
        // below.
        QSignalSpy listed(files, &QFileSystemModel::directoryLoaded);
        dialog->setDirectory(folder.path());
        waitUntilListed(listed, folder.path());
        // What the dialog's list shows for the file.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QAbstractItemModel* shown = view->model();
        for (int row = 0; row < shown->rowCount(view->rootIndex()); ++row) {
            const QModelIndex name = shown->index(row, 0, view->rootIndex());
            if (name.data().toString() == QLatin1String("liste.png")) {
                size = name.siblingAtColumn(1).data().toString();
                date = name.siblingAtColumn(3).data().toString();
            }
        }
        // Read from the file model directly, bypassing the view, to compare with what the view
        // shows.
        systemSize = files->index(path, 1).data().toString();
        dialog->reject();
    });
    QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
    // Exactly one: no message box or other modal widget appeared.
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(systemSize, QStringLiteral("1.21 KiB")); // the file model alone: the system's way
    QCOMPARE(size, QStringLiteral("1,21 KiB"));
    // The fixed modification time makes the short German date text predictable.
    QVERIFY2(date.startsWith(QStringLiteral("04.03.23")), qPrintable(date));
    QVERIFY2(date.contains(QStringLiteral("10:30")), qPrintable(date));
}

void TestDialogs::saveReportsANameTooLong_data()
{
    QTest::addColumn<QString>("name");
    // 300 ASCII letters plus ".png" come to 304 bytes.
    QTest::newRow("300 letters") << QString(300, u'w') + QStringLiteral(".png");
    // Encoded as UTF-8, each 'ä' takes two bytes: 130 × 2 + 4 = 264 bytes from only 134
    // characters.
    QTest::newRow("fewer letters than bytes") << QString(130, u'ä') + QStringLiteral(".png");
}

void TestDialogs::saveReportsANameTooLong()
{
    QFETCH(QString, name);
    // Makes sure each row really exceeds 255 bytes as the file system sees the name, not merely in
    // characters.
    QVERIFY(QFile::encodeName(name).size() > 255);
    showMainFormWithView();
    QTemporaryDir folder;
    TFileDialog* dialog = MainForm->SaveDialog1;
    QStringList messages;
    bool stayedOpen = false, saveEnabled = false;
    AnswerEvery answers([&](QWidget* modal) {
        if (modal != dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                messages << box->text();
            modal->close();
            return;
        }
        if (!waitForNameField(dialog)) {
            dialog->reject();
            QFAIL("the save dialog never took the keyboard");
        }
        typeInto(dialog->windowHandle(), folder.filePath(name));
        // The name can be taken with the button as well as with Return.
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Read before Return, while the dialog still shows the typed name.
        saveEnabled = buttons != nullptr && buttons->button(QDialogButtonBox::Save)->isEnabled();
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->reject(); // fails below; the test goes on
    });
    QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
    QVERIFY2(!stayedOpen, "the dialog did not take the name");
    QVERIFY(saveEnabled);
    // The save tells why it failed.
    QCOMPARE(messages, QStringList{QStringLiteral("Konnte das Bild nicht speichern.\nDer Dateiname ist zu lang.")});
    // Two: the save dialog and the one message box.
    QCOMPARE(answers.Count(), 2);
    // No file, whole or partial, is left behind by the failed save.
    QCOMPARE(filesBelow(folder.path()), QStringList());
}

void TestDialogs::folderNamedLikeAPictureKeepsTheFileTypes_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("whole"); // the whole path, or the name in the folder shown
    QTest::addColumn<QString>("end"); // typed after the folder's name
    for (const bool save : {false, true}) {
        const char* way = save ? "save" : "open";
        QTest::addRow("%s, path", way) << save << true << QString();
        QTest::addRow("%s, path with a slash", way) << save << true << QStringLiteral("/");
        QTest::addRow("%s, name", way) << save << false << QString();
        QTest::addRow("%s, name with a slash", way) << save << false << QStringLiteral("/");
    }
}

void TestDialogs::folderNamedLikeAPictureKeepsTheFileTypes()
{
    QFETCH(bool, save);
    QFETCH(bool, whole);
    QFETCH(QString, end);
    showMainFormWithView();
    QTemporaryDir folder;
    // A folder whose name ends like a picture, with a real picture inside.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("dir.png")));
    const QString inner = folder.filePath(QStringLiteral("dir.png"));
    writePicture(inner + QStringLiteral("/innen.png"), {30, 20});
    TFileDialog* dialog = save ? MainForm->SaveDialog1 : MainForm->OpenDialog1;
    // "fileTypeCombo" is the name of the file-type list inside Qt's own file dialog.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types != nullptr);
    const auto offered = [types] {
        QStringList items;
        for (int i = 0; i < types->count(); ++i)
            items << types->itemText(i);
        return items;
    };
    const QStringList before = offered();
    // With more than one type offered, an unwanted switch of the chosen type would show.
    QVERIFY(before.size() > 1);
    const QString chosen = types->currentText();
    QVERIFY(!chosen.isEmpty());
    // As after an earlier visit to the folder above.
    dialog->setDirectory(folder.path());

    QString shownFolder, typeAfterFolder, nameAfterFolder;
    QStringList offeredAfterFolder, messages;
    bool stayedOpenInFolder = false;
    AnswerEvery answers([&](QWidget* modal) {
        if (modal != dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                messages << box->text();
            modal->close();
            return;
        }
        QWindow* window = dialog->windowHandle();
        if (!waitForNameField(dialog)) {
            dialog->reject();
            QFAIL("the dialog never took the keyboard");
        }
        // The folder's path: the dialog shows the folder, with the file
        // types as they were and the name field ready for a name.
        typeInto(window, (whole ? inner : QStringLiteral("dir.png")) + end);
        QTest::keyClick(window, Qt::Key_Return);
        stayedOpenInFolder = dialog->isVisible();
        // If the dialog closed here, the folder was taken as the file, and the checks below fail.
        if (!stayedOpenInFolder)
            return;
        shownFolder = dialog->directory().absolutePath();
        typeAfterFolder = types->currentText();
        offeredAfterFolder = offered();
        nameAfterFolder = dialog->FileNameEdit()->text();
        // A name typed now is a file in that folder.
        typeInto(window, save ? QStringLiteral("neu") : QStringLiteral("innen.png"));
        QTest::keyClick(window, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject(); // fails below
    });
    QTest::mouseClick(save ? MainForm->SaveBtn : MainForm->OpenBtn, Qt::LeftButton);
    QVERIFY(stayedOpenInFolder);
    QCOMPARE(shownFolder, QDir(inner).absolutePath());
    QCOMPARE(typeAfterFolder, chosen);
    QCOMPARE(offeredAfterFolder, before);
    QCOMPARE(nameAfterFolder, QString());
    QCOMPARE(messages, QStringList());
    if (save) {
        QCOMPARE(QDir(inner).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("innen.png"), QStringLiteral("neu.png")}));
    } else {
        QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biWidth, 30);
        QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biHeight, 20);
    }
    // Only the file dialog: no message box appeared.
    QCOMPARE(answers.Count(), 1);
}

void TestDialogs::fontColourStartsBlackOnADarkDesktop()
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    // The dark palette is in force only while the form is built, then set back. The check then
    // shows that the starting font colour did not follow the desktop's light text colour.
    QApplication::setPalette(dark);
    showMainFormWithView();
    QApplication::setPalette(before);

    QCOMPARE(MainForm->FontColor, QColor(Qt::black));
    placeBubble(BodyFrom, BodyTo, Tip, QStringLiteral("WWWW WWWW"));
    const TextInk ink = inkOfText();
    // More than 100 black pixels show that the text is drawn black, not merely that FontColor says
    // so.
    QVERIFY2(ink.Black > 100, qPrintable(QString::number(ink.Black)));
}

void TestDialogs::fontDialogChoosesTheTextColour_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestDialogs::fontDialogChoosesTheTextColour()
{
    QFETCH(bool, confirm);
    showMainFormWithView();
    placeBubble(BodyFrom, BodyTo, Tip, QStringLiteral("WWWW WWWW"));
    const TextInk before = inkOfText();
    QVERIFY(before.Black > 100);
    QCOMPARE(before.Red, 0);
    // The spy counts redraws from the dialog onwards only, not the drawing of the placed bubble.
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);

    QString offered, caption;
    bool inEffects = false;
    AnswerEvery answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        auto* colours = dialog->findChild<QComboBox*>(QStringLiteral("ColorCombo"));
        if (colours == nullptr) {
            dialog->reject();
            return;
        }
        // Beside strikeout and underline, with its German caption.
        auto* effects = qobject_cast<QGroupBox*>(colours->parentWidget());
        // The effects group in Qt's font dialog holds exactly two check boxes, strikeout and
        // underline.
        inEffects = effects != nullptr && effects->findChildren<QCheckBox*>().size() == 2;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy() == colours)
                caption = label->text();
        }
        offered = colours->currentText();
        colours->setFocus();
        // Typing into a combo box selects the item that starts with the typed letters.
        QTest::keyClicks(colours, QStringLiteral("Rot"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QTest::mouseClick(MainForm->FontBtn, Qt::LeftButton);
    QCOMPARE(answer.Count(), 1);
    QVERIFY(inEffects);
    QCOMPARE(caption, QStringLiteral("&Farbe:"));
    QCOMPARE(offered, QStringLiteral("Schwarz"));
    // Redrawn either way.
    QCOMPARE(redrawn.count(), 1);
    const TextInk after = inkOfText();
    if (confirm) {
        QCOMPARE(MainForm->FontColor, QColor(Qt::red));
        QVERIFY2(after.Red > 100, qPrintable(QString::number(after.Red)));
        // The text turned fully red, with no black pixels left.
        QCOMPARE(after.Black, 0);
    } else {
        QCOMPARE(MainForm->FontColor, QColor(Qt::black));
        QCOMPARE(after.Red, 0);
        QCOMPARE(after.Black, before.Black);
    }
}

void TestDialogs::noSettingsAreKept()
{
    showMainFormWithView();
    QTemporaryDir folder;
    writePicture(folder.filePath(QStringLiteral("bild.png")), {20, 10});
    // The dialogs are used as a user uses them: a file opened from a folder,
    // a colour chosen with a custom colour set.
    AnswerEvery answer([&](QWidget* modal) {
        if (auto* files = qobject_cast<TFileDialog*>(modal)) {
            // Typed once the dialog has the keyboard: keys sent before that
            // would go nowhere, as they would for a user.
            if (!waitForNameField(files)) {
                files->reject();
                QFAIL("the open dialog never took the keyboard");
            }
            typeInto(files->windowHandle(), folder.filePath(QStringLiteral("bild.png")));
            QTest::keyClick(files->windowHandle(), Qt::Key_Return);
        } else if (auto* colours = qobject_cast<QColorDialog*>(modal)) {
            // Custom colours are shared by the whole application, so setting one here is the kind
            // of state that could be written to settings.
            QColorDialog::setCustomColor(0, QColor(10, 20, 30));
            colours->setCurrentColor(QColor(10, 20, 30));
            colours->accept();
        } else {
            modal->close();
        }
    });
    QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
    QCOMPARE(MainForm->Page().Picture().Info->bmiHeader.biWidth, 20);
    QTest::mouseClick(MainForm->Shape1, Qt::LeftButton);
    QCOMPARE(MainForm->Shape1->BrushColor(), QColor(10, 20, 30));
    // Two: the open dialog and the colour dialog.
    QCOMPARE(answer.Count(), 2);
    // The dialogs keep their state as they are destroyed, at the end of a run.
    application()->DestroyForms();
    QCOMPARE(filesBelow(settingsHome), QStringList());
}

// The environment is set before the application object exists, because the locale and the home and
// settings paths are read at startup.
int main(int argc, char** argv)
{
    // A system whose language is not German, and a home and settings folder
    // of the test's own.
    qputenv("LC_ALL", "C");
    QTemporaryDir home;
    settingsHome = home.path();
    // Settings that used these folders would land below settingsHome, where noSettingsAreKept
    // looks for them.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    TPlauderwolkeApplication application(argc, argv);
    application.Initialize();
    // Without this, closing the last window as forms are destroyed in cleanup would quit the
    // application between tests.
    application.setQuitOnLastWindowClosed(false);
    TestDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dialogs.moc"
