/*
 * Checks the saving functions of PictureWriter: which formats are offered and how a file name's
 * suffix picks one, that WritePicture's files read back with their colours, and that each failure
 * returns false with a German reason while an existing file keeps its bytes and no stray file is
 * left. SaveFileNameFor is checked for the suffix it adds from the chosen filter. Every test gets
 * its own empty temporary folder and shares one QGuiApplication. Write errors are injected with
 * FailNextPictureWrite, and a full or read-only disk is produced by mounting a small tmpfs when
 * the test runs as root.
 */
#include "PictureWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Left half green, right half red, so the points (5,15) and (35,15) checked below test one colour
// each.
QImage sample()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 30; ++y)
            image.setPixelColor(x, y, QColor(10, 220, 60));
    return image;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, which never equals the expected
    // non-empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PictureWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_picture_writer";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }
    // Made anew for each test, so every test starts in an empty folder that is removed with the
    // fixture.
    QTemporaryDir dir;
};

TEST_F(PictureWriterTest, FormatsOfferedPngFirstAndFollowTheSuffix)
{
    const QList<TSaveFormat> formats = WritableSaveFormats();
    ASSERT_GE(formats.size(), 3);
    EXPECT_EQ(formats[0].Filter, QStringLiteral("PNG-Bild (*.png)"));
    struct Case { const char* name; QByteArray format; };
    // Suffixes count regardless of case ("b.JPG" gives jpeg, "e.TIFF" gives tiff); an unknown
    // suffix or none gives an empty format name.
    for (const Case& c : {Case{"a.png", "png"}, Case{"b.JPG", "jpeg"}, Case{"c.jpeg", "jpeg"}, Case{"d.bmp", "bmp"},
                          Case{"e.TIFF", "tiff"}, Case{"f.tif", "tiff"}, Case{"g.txt", ""}, Case{"noSuffix", ""}})
        EXPECT_EQ(SaveFormatForFileName(QString::fromLatin1(c.name)), c.format) << c.name;
}

TEST_F(PictureWriterTest, WrittenFilesReadBackWithTheirPixels)
{
    struct Case { const char* file; int tolerance; };
    // JPEG and WebP are lossy, so they get a tolerance per channel; the others must give the exact
    // colours.
    for (const Case& c : {Case{"bild.png", 0}, Case{"bild.bmp", 0}, Case{"bild.jpg", 24}, Case{"bild.tif", 0},
                          Case{"bild.webp", 40}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // An empty format name is how SaveFormatForFileName reports that no writer exists, for
        // example for WebP without its plugin.
        if (SaveFormatForFileName(path).isEmpty())
            continue; // no writer for it on this machine
        QString error;
        ASSERT_TRUE(WritePicture(sample(), path, &error)) << c.file << ": " << error.toStdString();
        const QImage back = QImageReader(path).read();
        ASSERT_EQ(back.size(), QSize(40, 30)) << c.file;
        for (const QPoint p : {QPoint(5, 15), QPoint(35, 15)}) {
            const QColor want = sample().pixelColor(p), got = back.pixelColor(p);
            EXPECT_LE(std::abs(want.red() - got.red()), c.tolerance) << c.file;
            EXPECT_LE(std::abs(want.green() - got.green()), c.tolerance) << c.file;
            EXPECT_LE(std::abs(want.blue() - got.blue()), c.tolerance) << c.file;
        }
    }
    // Only bild.png may match, so writing it left no second PNG such as a temporary file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 1);
}

TEST_F(PictureWriterTest, FailuresReportAReasonAndLeaveExistingFilesAlone)
{
    QString error;
    // The folder "fehlt" was never created.
    EXPECT_FALSE(WritePicture(sample(), dir.filePath(QStringLiteral("fehlt/bild.png")), &error));
    EXPECT_FALSE(error.isEmpty());

    const QString text = dir.filePath(QStringLiteral("notiz.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    error.clear();
    // A .txt name has no format, so the write fails before touching the existing note.
    EXPECT_FALSE(WritePicture(sample(), text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(text), QByteArray("keep me"));
}

TEST_F(PictureWriterTest, SaveFailuresAreToldInGermanAndKeepTheOldFile)
{
    const QString old = dir.filePath(QStringLiteral("alt.png"));
    // Written first so that every failing case below can check that this file keeps its bytes.
    ASSERT_TRUE(WritePicture(sample(), old, nullptr));
    const QByteArray before = readAll(old);
    {
        QFile note(dir.filePath(QStringLiteral("notiz.txt")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    const QString noSpace = QStringLiteral("Auf dem Datenträger ist nicht genügend Platz.");
    const QString noFolder = QStringLiteral("Den Ordner gibt es nicht.");
    struct Case {
        const char* what;
        QString path;
        int injected; // an error number for the write of the bytes, or 0
        QString reason;
    };
    // Each case fails for every user, root included.
    const Case cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("fehlt/bild.png")), 0, noFolder},
        {"folder that is a file", dir.filePath(QStringLiteral("notiz.txt/bild.png")), 0, noFolder},
        {"name of 300 characters", dir.filePath(QString(296, u'x') + QStringLiteral(".png")), 0,
         QStringLiteral("Der Dateiname ist zu lang.")},
        // Mounted read-only in some containers.
        {"kernel's object folder", QStringLiteral("/sys/bild.png"), 0,
         QStorageInfo(QStringLiteral("/sys")).isReadOnly()
             ? QStringLiteral("Auf den Datenträger kann nur gelesen, nicht geschrieben werden.")
             : QStringLiteral("Sie haben keine Berechtigung, hier zu speichern.")},
        {"disk full while writing", old, ENOSPC, noSpace},
        {"quota used up while writing", old, EDQUOT, noSpace},
        {"drive failing while writing", old, EIO, QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.")},
        {"other system error", old, EXDEV, QStringLiteral("Das System meldet den Fehler %1 (%2).")
                                               .arg(EXDEV)
                                               .arg(QString::fromLocal8Bit(std::strerror(EXDEV)))},
    };
    // A nonzero error number makes the next write of picture bytes fail with it; those cases aim
    // at the old file itself, so the unchanged bytes show the failed write did not replace it.
    for (const Case& c : cases) {
        if (c.injected != 0)
            FailNextPictureWrite(c.injected);
        QString error;
        EXPECT_FALSE(WritePicture(sample(), c.path, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_EQ(readAll(old), before) << c.what;
    }
    // Nothing is left behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("alt.png"), QStringLiteral("notiz.txt")}));
}

TEST_F(PictureWriterTest, NameWithoutPictureSuffixGetsTheFiltersOne)
{
    const QString png = QStringLiteral("PNG-Bild (*.png)");
    const QString jpeg = QStringLiteral("JPEG-Bild (*.jpg *.jpeg)");
    struct Case {
        QString typed;
        QString filter;
        QString saved;
    };
    // A picture suffix is added unless the name already ends in one: "Urlaub 1.5" and "archiv.tar"
    // keep their dots and get ".png"; trailing dots are dropped ("bild.." with the JPEG filter
    // gives "bild.jpg", the filter's first pattern); a dot in a folder name does not count; a name
    // that is only "." keeps it and gives "..png".
    const Case cases[] = {
        {QStringLiteral("Urlaub 1.5"), png, QStringLiteral("Urlaub 1.5.png")},
        {QStringLiteral("bild."), png, QStringLiteral("bild.png")},
        {QStringLiteral("bild.."), jpeg, QStringLiteral("bild.jpg")},
        {QStringLiteral("bild"), jpeg, QStringLiteral("bild.jpg")},
        {QStringLiteral("archiv.tar"), png, QStringLiteral("archiv.tar.png")},
        {QStringLiteral("/tmp/ordner.v2/bild"), png, QStringLiteral("/tmp/ordner.v2/bild.png")},
        {QStringLiteral("/tmp/ordner/."), png, QStringLiteral("/tmp/ordner/..png")},
        // A picture suffix stays, whatever the filter: the format follows it.
        {QStringLiteral("foto.bmp"), png, QStringLiteral("foto.bmp")},
        {QStringLiteral("Foto.JPG"), png, QStringLiteral("Foto.JPG")},
        {QStringLiteral("foto.png"), jpeg, QStringLiteral("foto.png")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFileNameFor(c.typed, c.filter), c.saved) << c.typed.toStdString();
}

// A small file system that fills up, and one that is read-only: both need
// root to mount; elsewhere the test is skipped.
TEST_F(PictureWriterTest, FullOrReadOnlyFileSystemKeepsTheOldFileByteIdentical)
{
    // Mounting needs an effective user id of 0.
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString mountPoint = dir.filePath(QStringLiteral("klein"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // A 64 KiB tmpfs; a nonzero exit status of mount means the test is skipped rather than failed.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint})
        != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    // Its destructor runs on every way out after the mount, including a failed ASSERT, so the
    // tmpfs is unmounted before the fixture's temporary folder is removed.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};

    // BMP: Qt's PNG writer leaks its row buffer when libpng fails, which would
    // only make noise in the leak checker here.
    const QString target = mountPoint + QStringLiteral("/alt.bmp");
    ASSERT_TRUE(WritePicture(sample(), target, nullptr));
    const QByteArray before = readAll(target);

    // Its 32-bit pixels alone take 9,000,000 bytes, so the write must run out of space.
    QImage big(1500, 1500, QImage::Format_RGB32); // far more than 64 KiB
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, static_cast<QRgb>((x * 2654435761u) ^ (y * 40503u)));
    QString error;
    EXPECT_FALSE(WritePicture(big, target, &error));
    EXPECT_EQ(error, QStringLiteral("Auf dem Datenträger ist nicht genügend Platz."));
    EXPECT_EQ(readAll(target), before);
    // The aborted write leaves no temporary or hidden file on the small disk.
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("alt.bmp")});

    // Remounted read-only, the same target must now fail with the read-only reason while still
    // keeping its old bytes.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), mountPoint}), 0);
    error.clear();
    EXPECT_FALSE(WritePicture(sample(), target, &error));
    EXPECT_EQ(error, QStringLiteral("Auf den Datenträger kann nur gelesen, nicht geschrieben werden."));
    EXPECT_EQ(readAll(target), before);
}

} // namespace
