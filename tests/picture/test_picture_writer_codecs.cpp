// Saving through the encoders (PNG, WebP, JPEG, BMP) and Qt's writer (TIFF):
// what comes back, progress in steps, and stopping in the middle, which must
// leave the old file and nothing else.
#include "PictureWriter.h"
#include "RecordingProgress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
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

// A file "alt.<suffix>" in the folder that stands for an old picture: the
// bytes "the old picture". Its path, or an empty text when it could not be
// written.
QString oldPicture(const QTemporaryDir& folder, const char* suffix)
{
    const QString path = folder.filePath(QStringLiteral("alt.") + suffix);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("the old picture") != 15)
        return QString();
    return path;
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

// BMP and TIFF keep every colour, also of rows that BMP must fill up to
// four bytes (61 pixels are 183 bytes), and the rows in their order; JPEG
// keeps them near.
TEST_F(PictureWriterCodecs, BmpTiffAndJpegKeepTheColours)
{
    struct Case {
        const char* suffix;
        int tolerance;
    };
    // Smooth, as photos are, so that JPEG's error stays small.
    QImage image(61, 37, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 6, 200 - x - y));
    for (const Case& c : {Case{"bmp", 0}, Case{"tif", 0}, Case{"jpg", 12}}) {
        const QString path = dir.filePath(QStringLiteral("bild.") + c.suffix);
        QString error;
        ASSERT_TRUE(WritePicture(image, path, &error)) << c.suffix << ": " << error.toStdString();
        const QImage back = QImageReader(path).read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), image.size()) << c.suffix;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb want = image.pixel(x, y), got = back.pixel(x, y);
                ASSERT_LE(std::abs(qRed(want) - qRed(got)), c.tolerance) << c.suffix << " " << x << "," << y;
                ASSERT_LE(std::abs(qGreen(want) - qGreen(got)), c.tolerance) << c.suffix << " " << x << "," << y;
                ASSERT_LE(std::abs(qBlue(want) - qBlue(got)), c.tolerance) << c.suffix << " " << x << "," << y;
            }
    }
}

// Flat artwork, as a drawing program or a screenshot has it: areas of one
// colour, smooth edges, thin lines.
QImage flatDrawing(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(246, 245, 244));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, width, height / 12), QColor(53, 132, 228));
    for (int i = 0; i < 12; ++i) {
        painter.setPen(QPen(QColor(40, 40, 40), 1 + i % 4));
        painter.setBrush(QColor((i * 70) % 256, (i * 130) % 256, (i * 40 + 90) % 256));
        const QRect box((i * 97) % (width - 200), (i * 61) % (height - 150) + height / 12, 80 + i * 11, 60 + i * 7);
        if (i % 2 == 0)
            painter.drawEllipse(box);
        else
            painter.drawRoundedRect(box, 12, 12);
    }
    return image;
}

// A photo: smooth light with noise in every pixel.
QImage noisyPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t noise = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            image.setPixel(x, y, qRgb(qBound(0, x * 255 / width + n, 255), qBound(0, y * 255 / height - n, 255),
                                      qBound(0, 128 + n, 255)));
        }
    return image;
}

// Saved PNGs of photos and of flat artwork are at most 1.05 times the size
// of Qt's PNG writer's files of the same pictures.
TEST_F(PictureWriterCodecs, PngIsAtMostSlightlyLargerThanQtsForPhotosAndArtwork)
{
    struct Case {
        const char* name;
        QImage image;
    };
    for (const Case& c : {Case{"photo", noisyPhoto(800, 600)}, Case{"flat", flatDrawing(800, 600)}}) {
        const QString ours = dir.filePath(QStringLiteral("ours.png"));
        const QString qts = dir.filePath(QStringLiteral("qt.png"));
        QString error;
        ASSERT_TRUE(WritePicture(c.image, ours, &error)) << c.name << ": " << error.toStdString();
        ASSERT_TRUE(QImageWriter(qts, "png").write(c.image)) << c.name;
        const QImage back = QImageReader(ours).read().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(back == c.image) << c.name;
        const qint64 size = QFileInfo(ours).size(), qtSize = QFileInfo(qts).size();
        EXPECT_LE(double(size), 1.05 * double(qtSize)) << c.name << ": " << size << " bytes against Qt's " << qtSize;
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
    for (const char* suffix : {"png", "webp", "jpg", "bmp", "tif"}) {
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
        // Reports come while the rows are written, not only before and after.
        const auto between = std::count_if(progress.Calls.begin(), progress.Calls.end(),
                                           [](const auto& call) { return call.first > 0 && call.first < 600; });
        EXPECT_GE(between, 2) << suffix;
    }
}

// Stopped at its first report past the middle, a write of every format ends
// there: no report follows, the result is false with a reason, an old file
// keeps its bytes and no other file is left.
TEST_F(PictureWriterCodecs, StoppingHalfWayEndsTheWriteThere)
{
    const QImage image = pattern(800, 600, QImage::Format_RGB32);
    class HalfWay : public TProgress {
    public:
        bool Advance(long long done, long long total) override
        {
            Calls.push_back({done, total});
            return done * 2 < total;
        }
        std::vector<std::pair<long long, long long>> Calls;
    };
    for (const char* suffix : {"png", "webp", "jpg", "bmp", "tif"}) {
        QTemporaryDir folder;
        const QString old = oldPicture(folder, suffix);
        ASSERT_FALSE(old.isEmpty()) << suffix;
        HalfWay stopping;
        QString error;
        EXPECT_FALSE(WritePictureWithProgress(image, old, &error, &stopping)) << suffix;
        EXPECT_EQ(error, QStringLiteral("Das Speichern wurde abgebrochen.")) << suffix;
        ASSERT_FALSE(stopping.Calls.empty()) << suffix;
        const long long last = stopping.Calls.back().first;
        EXPECT_GE(last * 2, 600) << suffix;
        EXPECT_LT(last, 600) << suffix << ": stopped only once all rows were written";
        EXPECT_EQ(std::count_if(stopping.Calls.begin(), stopping.Calls.end(),
                                [](const auto& call) { return call.first * 2 >= 600; }),
                  1)
            << suffix << ": reports after the stop";
        EXPECT_EQ(readAll(old), QByteArray("the old picture")) << suffix;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("alt.") + suffix})
            << suffix;
    }
}

// Stopped at its second report, a write leaves an old file byte for byte as
// it was, no new file where there was none, and no temporary file.
TEST_F(PictureWriterCodecs, StoppingLeavesTheOldFileAndNoOther)
{
    const QImage image = pattern(800, 600, QImage::Format_RGB32);
    for (const char* suffix : {"png", "webp", "jpg", "bmp", "tif"}) {
        QTemporaryDir folder;
        const QString old = oldPicture(folder, suffix);
        ASSERT_FALSE(old.isEmpty()) << suffix;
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
