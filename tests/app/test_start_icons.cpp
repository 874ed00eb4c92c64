// The icons of the first window: made without loading Qt's image format
// plugins, with the same pixels as Qt's PNG reading through its plugins, and
// pictures read later still reach the plugins.
//
// The test functions run in the order written: the first one looks at what
// start-up loaded before any other reading here loads plugins.
#include "AppTestMain.h"
#include "MainUnit.h"
#include "TPlauderwolkeApplication.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shared libraries mapped into this process that are image format plugins.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList found;
    const QStringList lines = QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int path = line.indexOf(QLatin1Char('/'));
        if (path >= 0 && line.contains(QStringLiteral("/imageformats/")) && !found.contains(line.mid(path)))
            found << line.mid(path);
    }
    return found;
}

// A picture decoded the way Qt decodes a PNG that no plugin claims: from
// memory, after asking every image format plugin.
QImage readThroughPlugins(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

QImage smallPicture()
{
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
    return picture;
}

} // namespace

class TestStartIcons : public QObject {
    Q_OBJECT

private slots:
    void startLoadsNoImagePlugin()
    {
        application()->CreateForms();
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        // Paints every button with its icon.
        QVERIFY(!MainForm->grab().isNull());
        QCOMPARE(loadedImagePlugins(), QStringList());
        application()->DestroyForms();
    }

    void builtInPngsKeepTheirPixels_data()
    {
        // Every PNG built into the program: its own pictures and the
        // style's, among them the buttons' icons.
        QTest::addColumn<QString>("path");
        for (const QString& root : {QStringLiteral(":/plauderwolke"), QStringLiteral(":/qt-project.org")}) {
            QDirIterator files(root, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QTest::newRow(qPrintable(path)) << path;
            }
        }
    }

    void builtInPngsKeepTheirPixels()
    {
        QFETCH(QString, path);
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QSize size = reader.size();
        const QImage::Format format = reader.imageFormat();
        const QImage fresh = reader.read();
        QVERIFY2(!fresh.isNull(), qPrintable(reader.errorString()));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QImage before = readThroughPlugins(file.readAll());
        QVERIFY(!before.isNull());
        // The reader takes the pixel ratio from a file's name (name@2x.png),
        // which the picture in memory has not.
        before.setDevicePixelRatio(fresh.devicePixelRatio());
        QCOMPARE(size, before.size());
        QCOMPARE(format, before.format());
        QCOMPARE(fresh.format(), before.format());
        QCOMPARE(fresh.colorSpace(), before.colorSpace());
        QCOMPARE(fresh, before);
    }

    void iconsOfTheFirstWindowKeepTheirPixels()
    {
        // The program's own icons as the first window makes them.
        for (const char* name : {"plauderwolke", "font", "edit"}) {
            const QString path = QStringLiteral(":/plauderwolke/%1.png").arg(QLatin1String(name));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QImage before = readThroughPlugins(file.readAll());
            QVERIFY(!before.isNull());
            const QImage fresh = QIcon(path).pixmap(before.size()).toImage();
            QCOMPARE(fresh.convertToFormat(QImage::Format_ARGB32),
                     QPixmap::fromImage(before).toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }

    void picturesStillReachThePlugins()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QImage picture = smallPicture();
        // A picture in a format only a plugin reads, and a PNG file outside
        // the program.
        for (const char* format : {"tiff", "png"}) {
            const QString path = folder.filePath(QStringLiteral("picture.") + QLatin1String(format));
            QImageWriter writer(path, format);
            QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
            QImageReader reader(path);
            const QImage read = reader.read();
            QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(read.convertToFormat(QImage::Format_RGB32), picture);
        }
        QVERIFY(!loadedImagePlugins().isEmpty());
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestStartIcons)
#include "test_start_icons.moc"
