// Saving through the PNG and WebP encoders: what comes back, progress, and
// stopping in the middle, which must leave the old file and nothing else.
#include "PictureWriter.h"
#include "RecordingProgress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

// Every pixel differs from its neighbours, in every channel.
QImage pattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * y + 19) & 0xFF,
                                       format == QImage::Format_ARGB32 ? (x * 29 + y * 7) & 0xFF : 255));
    return image.convertToFormat(format);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PictureWriterCodecs : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_picture_writer_codecs";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }
    QTemporaryDir dir;
};

// PNG keeps every pixel of every kind of image, alpha included.
TEST_F(PictureWriterCodecs, PngKeepsEveryPixel)
{
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                                  QImage::Format_ARGB32_Premultiplied, QImage::Format_Grayscale8}) {
        const QImage image = pattern(61, 37, format);
        const QString path = dir.filePath(QStringLiteral("bild.png"));
        QString error;
        ASSERT_TRUE(WritePicture(image, path, &error)) << format << ": " << error.toStdString();
        const QImage read = QImageReader(path).read();
        EXPECT_EQ(read.hasAlphaChannel(), image.hasAlphaChannel()) << format;
        const QImage back = read.convertToFormat(QImage::Format_ARGB32);
        const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(back.size(), expected.size()) << format;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                ASSERT_EQ(back.pixel(x, y), expected.pixel(x, y)) << format << " pixel " << x << "," << y;
    }
}

// WebP is lossy: colours come back near, transparency with them.
TEST_F(PictureWriterCodecs, WebpKeepsTheColoursNearly)
{
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        QImage image(64, 48, format);
        image.fill(QColor(30, 140, 220, format == QImage::Format_ARGB32 ? 128 : 255));
        for (int y = 0; y < 48; ++y)
            for (int x = 32; x < 64; ++x)
                image.setPixelColor(x, y, QColor(240, 200, 20));
        const QString path = dir.filePath(QStringLiteral("bild.webp"));
        QString error;
        ASSERT_TRUE(WritePicture(image, path, &error)) << error.toStdString();
        const QImage back = QImageReader(path).read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(back.size(), image.size());
        for (const QPoint p : {QPoint(10, 20), QPoint(50, 20)}) {
            const QColor want = image.pixelColor(p), got = back.pixelColor(p);
            EXPECT_LE(std::abs(want.red() - got.red()), 8) << format;
            EXPECT_LE(std::abs(want.green() - got.green()), 8) << format;
            EXPECT_LE(std::abs(want.blue() - got.blue()), 8) << format;
            EXPECT_LE(std::abs(want.alpha() - got.alpha()), 8) << format;
        }
    }
}

TEST_F(PictureWriterCodecs, ProgressCountsTheRowsUpToTheLast)
{
    const QImage image = pattern(800, 600, QImage::Format_RGB32);
    for (const char* suffix : {"png", "webp"}) {
        RecordingProgress progress;
        QString error;
        ASSERT_TRUE(WritePictureWithProgress(image, dir.filePath(QStringLiteral("bild.") + suffix), &error, &progress))
            << error.toStdString();
        ASSERT_GE(progress.Calls.size(), 4u) << suffix;
        for (std::size_t i = 0; i < progress.Calls.size(); ++i) {
            EXPECT_EQ(progress.Calls[i].second, 600) << suffix;
            EXPECT_GE(progress.Calls[i].first, i == 0 ? 0 : progress.Calls[i - 1].first) << suffix << " report " << i;
        }
        EXPECT_LT(progress.Calls.front().first, 600) << suffix;
        EXPECT_EQ(progress.Calls.back().first, 600) << suffix;
    }
}

// Stopped at its second report, a write leaves an old file byte for byte as
// it was, no new file where there was none, and no temporary file.
TEST_F(PictureWriterCodecs, StoppingLeavesTheOldFileAndNoOther)
{
    const QImage image = pattern(800, 600, QImage::Format_RGB32);
    for (const char* suffix : {"png", "webp", "jpg", "bmp"}) {
        QTemporaryDir folder;
        const QString old = folder.filePath(QStringLiteral("alt.") + suffix);
        {
            QFile file(old);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the old picture");
        }
        for (const QString& target : {old, folder.filePath(QStringLiteral("neu.") + suffix)}) {
            RecordingProgress stopping(2);
            QString error;
            EXPECT_FALSE(WritePictureWithProgress(image, target, &error, &stopping)) << suffix;
            EXPECT_EQ(stopping.Calls.size(), 2u) << suffix;
            EXPECT_FALSE(error.isEmpty()) << suffix;
            EXPECT_EQ(readAll(old), QByteArray("the old picture")) << suffix;
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{QStringLiteral("alt.") + suffix})
                << suffix;
        }
    }
}

} // namespace
