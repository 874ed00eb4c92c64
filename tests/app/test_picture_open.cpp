// Opening pictures through the window: a failed open tells which file and
// why in the message's second line; pictures pasted or dropped as encoded
// bytes are read by the program's own readers and limits, large ones too.
#include "AppTestMain.h"
#include "MainFormTestSupport.h"
#include "Bildkern2.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TDynaArray.h"
#include "TProgressDialogAdapter.h"
#include "TRxSpinEdit.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString LoadFailed = QStringLiteral("Konnte das Bild nicht laden.");

// What the message box said; closed with OK.
struct SeenMessage {
    QString text;
    QString detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
ModalAnswer::Answer readMessage(SeenMessage& seen)
{
    return [&seen](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen = {box->text(), box->informativeText(), box->icon()};
            box->accept();
        } else {
            dialog->close();
        }
    };
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        qWarning("PNG not written: %s", qPrintable(writer.errorString()));
    return png;
}

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

void fillRect(QImage& image, const QRect& rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + rect.left(), rect.width(), colour);
}

// Data as another program offers a picture on the clipboard or in a drag:
// its encoded bytes as "image/png", and an image that Qt's reader makes of
// them when asked, as Qt makes it for data from another program.
class OfferedPng : public QMimeData {
public:
    explicit OfferedPng(QByteArray png) : FPng(std::move(png)) { }
    QStringList formats() const override
    {
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type == QLatin1String("image/png"))
            return FPng;
        if (type == QLatin1String("application/x-qt-image"))
            return QImage::fromData(FPng, "png");
        return QVariant();
    }

private:
    QByteArray FPng;
};

// Notes every message box that appears while it lives, and closes it: where
// a picture is to open, none may appear (and none may then wait for an
// answer that never comes).
class MessageWatch {
public:
    MessageWatch()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                FTexts << box->text() + u'\n' + box->informativeText();
                box->accept();
            }
        });
        FTimer.start();
    }
    QStringList Texts() const { return FTexts; }

private:
    QStringList FTexts;
    QTimer FTimer;
};

// Ctrl+V where the focus is, as the keyboard delivers it.
void pasteWithTheKeyboard()
{
    activateMainWindow();
    MainForm->ZoomEd->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

QSize pictureSize()
{
    return QSize(MainForm->Page().Picture().Info->bmiHeader.biWidth, MainForm->Page().Picture().Info->bmiHeader.biHeight);
}

// Notes the label of each progress dialog as it appears, shown at once while
// this lives.
struct ProgressSeen {
    QStringList labels;
    ProgressSeen()
    {
        TProgressDialogAdapter::SetShowAfter(0);
        TProgressDialogAdapter::SetShownHook([this](QProgressDialog& dialog) { labels << dialog.labelText(); });
    }
    ~ProgressSeen()
    {
        TProgressDialogAdapter::SetShownHook({});
        TProgressDialogAdapter::SetShowAfter(500);
    }
};

} // namespace

class TestPictureOpen : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init()
    {
        QGuiApplication::clipboard()->clear();
        showMainFormWithView();
    }
    void cleanup() { application()->DestroyForms(); }

    // --- Why an open failed ---

    void failedOpenTellsWhichFileAndWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // of the file made; not made when null
        QTest::addColumn<bool>("dropped");       // dropped on the window, else opened as the dialog opens it
        QTest::addColumn<QString>("reason");
        const QByteArray none;
        const QByteArray png = pngOf(filled({30, 20}, qRgb(0, 128, 0)));
        QTest::newRow("missing") << "fehlt.png" << none << false << "Die Datei gibt es nicht.";
        QTest::newRow("folder") << "ordner.png" << QByteArray("/") << false << "Das ist ein Ordner, keine Datei.";
        QTest::newRow("no permission") << "geheim.png" << png << false
                                       << "Sie haben keine Berechtigung, die Datei zu lesen.";
        QTest::newRow("text file dropped") << "notizen.txt" << QByteArray("Einkaufen: Milch, Brot\n") << true
                                           << "Das ist kein Bild in einem Format, das sich öffnen lässt.";
        QTest::newRow("damaged picture") << "kaputt.png" << png.chopped(40) << false
                                         << "Das Bild ist beschädigt oder unvollständig.";
        QTest::newRow("empty file") << "leer.jpg" << QByteArray("") << false << "Die Datei ist leer.";
    }
    void failedOpenTellsWhichFileAndWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, dropped);
        QFETCH(QString, reason);
        const QString path = dir.filePath(name);
        if (content == "/") {
            QVERIFY(QDir(dir.path()).mkdir(name));
        } else if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        if (QTest::currentDataTag() == QLatin1String("no permission")) {
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            if (access(QFile::encodeName(path).constData(), R_OK) == 0)
                QSKIP("this user reads any file, whatever its permissions say (root)");
        }
        const TDib before = MainForm->Page().Picture();

        SeenMessage seen;
        ModalAnswer reply(readMessage(seen));
        if (dropped) {
            std::unique_ptr<QMimeData> data(fileData(path));
            dropOnWindow(data.get(), true);
        } else {
            MainForm->OpenPictureFile(path);
        }
        QTRY_VERIFY(reply.Seen());
        QCOMPARE(seen.text, LoadFailed);
        QCOMPARE(seen.detail, QStringLiteral("„%1“: %2").arg(QDir::toNativeSeparators(path), reason));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(MainForm->Page().Picture().Bits, before.Bits);
    }

    // --- Pictures pasted and dropped as encoded bytes ---

    // A picture of 48 megapixels, which Qt's reader refuses (its limit is
    // 128 MB of pixels), is pasted as it would open from its file.
    void largePastedPictureBecomesTheNewPicture()
    {
        const QSize size(8000, 6000);
        QByteArray png;
        {
            QImage image = filled(size, qRgba(0, 0, 255, 255));
            fillRect(image, QRect(0, 0, 8000, 100), qRgba(0, 0, 0, 0));         // transparent top rows
            fillRect(image, QRect(7900, 5900, 100, 100), qRgba(255, 0, 0, 255)); // red bottom-right corner
            png = pngOf(image);
        }
        QVERIFY(!png.isEmpty());
        QVERIFY2(QImage::fromData(png, "png").isNull(), "Qt's reader would read this picture");

        QGuiApplication::clipboard()->setMimeData(new OfferedPng(png));
        ProgressSeen progress;
        MessageWatch messages;
        pasteWithTheKeyboard();
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(pictureSize(), size);
        QCOMPARE(progress.labels, QStringList{QStringLiteral("Bild wird geladen...")});
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 20, 50), QColor(Qt::white));
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 4000, 3000), QColor(Qt::blue));
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 7950, 5950), QColor(Qt::red));
        QCOMPARE(count(), 0);
        QCOMPARE(MainForm->ZoomEd->Text(), QStringLiteral("100")); // the field's own paste did not run
    }

    // Where both are offered, the encoded bytes are taken, not the image.
    void pastePrefersEncodedBytesToAnImage()
    {
        auto* data = new QMimeData;
        data->setImageData(filled({20, 10}, qRgb(255, 255, 0)));
        data->setData(QStringLiteral("image/png"), pngOf(filled({30, 15}, qRgb(0, 128, 0))));
        QGuiApplication::clipboard()->setMimeData(data);
        MessageWatch messages;
        pasteWithTheKeyboard();
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(pictureSize(), QSize(30, 15));
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 3, 3), QColor(0, 128, 0));
    }

    void damagedPastedBytesAreReported()
    {
        const QByteArray whole = pngOf(filled({30, 20}, qRgb(0, 128, 0)));
        const TDib before = MainForm->Page().Picture();
        for (const QByteArray& bytes : {whole.chopped(40), QByteArray("\x89PNG\r\n\x1A\n kaputt")}) {
            QGuiApplication::clipboard()->setMimeData(new OfferedPng(bytes));
            SeenMessage seen;
            ModalAnswer reply(readMessage(seen));
            pasteWithTheKeyboard();
            QVERIFY(reply.Seen());
            QCOMPARE(seen.text, LoadFailed);
            QCOMPARE(seen.detail, QStringLiteral("Das Bild ist beschädigt oder unvollständig."));
            QCOMPARE(seen.icon, QMessageBox::Critical);
            QCOMPARE(MainForm->Page().Picture().Bits, before.Bits);
        }
    }

    // Dropped data that offers only the encoded bytes is taken too.
    void droppedEncodedBytesOpen()
    {
        QImage image = filled({40, 30}, qRgba(0, 0, 255, 255));
        fillRect(image, QRect(0, 0, 40, 5), qRgba(255, 0, 0, 0));
        QMimeData data;
        data.setData(QStringLiteral("image/png"), pngOf(image));
        MessageWatch messages;
        dropOnWindow(&data, true);
        QTRY_COMPARE(pictureSize(), QSize(40, 30));
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 10, 2), QColor(Qt::white));
        QCOMPARE(pixelOf(MainForm->Page().Picture(), 10, 20), QColor(Qt::blue));
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestPictureOpen)
#include "test_picture_open.moc"
