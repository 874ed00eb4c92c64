// The project file: written and read back without widgets.
#include "ProjectFile.h"

#include "Bildkern2.h"
#include "DibImage.h"
#include "PngChunks.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using DibPtr = std::unique_ptr<TDib, void (*)(TDib*)>;
DibPtr owned(TDib dib)
{
    return DibPtr(new TDib(dib), [](TDib* d) {
        deldib(*d);
        delete d;
    });
}

// A picture of the bit count with a pattern in every pixel; pictures of up
// to 8 bits get a colour table of distinct colours.
TDib patternPicture(int w, int h, int bits)
{
    TDib dib = newdib(w, h, bits, nullptr, 0);
    if (bits <= 8) {
        for (int i = 0; i < (1 << bits); ++i)
            dib.Info->bmiColors[i] = platform::RGBQUAD{std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 11), 0};
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setpixel(dib, x, y, (x * 7 + y * 13) * 2654435761u >> 8);
    return dib;
}

// Composes the picture with the bubbles and options, as the view does.
QImage compose(const TDib& picture, const TProject& project)
{
    TBubble* current = nullptr;
    TDynaArray list(sizeof(TBubble), reinterpret_cast<void**>(&current));
    std::vector<std::unique_ptr<char[]>> texts;
    for (const TKeptBubble& b : project.Bubbles) {
        auto* bubble = static_cast<TBubble*>(list.Add());
        const TBubbleShape& s = b.Shape;
        *bubble = TBubble{s.Left, s.Top, s.Right, s.Bottom, s.TipX, s.TipY, nullptr};
        if (b.Text) {
            texts.emplace_back(new char[b.Text->size() + 1]);
            std::memcpy(texts.back().get(), b.Text->c_str(), b.Text->size() + 1);
            bubble->Text = texts.back().get();
        }
    }
    QImage image;
    SizeViewBuffer(image, ViewSizeFor(picture, project.Options.Zoom));
    TCanvasState canvas;
    TViewCaches caches;
    ComposeView(image, picture, list, project.Options, canvas, caches);
    return image;
}

TProject sampleProject()
{
    TProject p;
    TViewOptions& o = p.Options;
    o.Zoom = 150;
    o.PenW = 3;
    o.Pfeil = 25;
    o.Rand = 2;
    o.Schatten = -3;
    o.Shadow = true;
    o.RoundRect = true;
    o.Fill = QColor(250, 240, 120);
    o.Outline = QColor(20, 40, 200);
    o.FontColor = QColor(200, 0, 30);
    o.Font = QFont(QStringLiteral("Comic Sans MS"));
    o.Font.setPixelSize(13);
    o.Font.setWeight(QFont::Bold);
    o.Font.setItalic(true);
    o.Font.setUnderline(true);
    p.Bubbles.push_back({{4, 3, 40, 22, 50, 30}, std::string("Grüße\r\nzwei Zeilen")});
    p.Bubbles.push_back({{60, 28, 20, 8, 5, 29}, std::string()}); // dragged backwards, emptied text
    p.Bubbles.push_back({{30, 10, 31, 11, 30, 10}, std::nullopt}); // text never entered
    return p;
}

// A PNG file's bytes for the image.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QByteArray projectBytes(const TDib& picture, const TProject& project)
{
    return InsertChunkAfterHeader(pngOf(ImageFromDib(picture)), ProjectChunkType,
                                  EncodeProject(project, QSize(picture.Info->bmiHeader.biWidth, picture.Info->bmiHeader.biHeight)));
}

void appendChunk(QByteArray& png, const char (&type)[5], const QByteArray& data)
{
    const std::uint32_t length = std::uint32_t(data.size());
    const char lengthBytes[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    png.append(lengthBytes, 4).append(type, 4).append(data);
    const std::uint32_t crc = ChunkCrc(type, reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.append(crcBytes, 4);
}

// A PNG that claims a picture of the size, with the compressed rows of a few
// pixels only.
QByteArray pngBomb(std::uint32_t width, std::uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    for (std::uint32_t v : {width, height})
        header.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    appendChunk(png, "IHDR", header);
    const QByteArray rows(4096, '\0');
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()));
    packed.truncate(qsizetype(packedSize));
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

TProjectReading readBytes(const QByteArray& bytes)
{
    return ReadProjectBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

class ProjectFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_project_file";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
        QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    }

    QTemporaryDir dir;
};

TEST_F(ProjectFileTest, RoundTripRestoresPicturesBubblesAndOptionsPixelForPixel)
{
    struct Case {
        int bits;
        int zoom;
        bool pointSized;
    };
    for (const Case c : {Case{24, 150, false}, Case{8, 200, true}, Case{4, 100, false}, Case{1, 350, false},
                         Case{16, 100, true}, Case{32, 70, false}}) {
        SCOPED_TRACE(c.bits);
        const DibPtr picture = owned(patternPicture(67, 45, c.bits));
        TProject project = sampleProject();
        project.Options.Zoom = c.zoom;
        if (c.pointSized)
            project.Options.Font.setPointSizeF(10.5);
        const QString path = dir.filePath(QStringLiteral("seite%1.plauderwolke").arg(c.bits));
        QString reason;
        ASSERT_TRUE(WriteProjectFile(path, *picture, project, &reason)) << qPrintable(reason);

        TProjectReading back = ReadProjectFile(path);
        ASSERT_EQ(back.Error, TProjectError::None) << qPrintable(back.Message);
        const DibPtr read = owned(back.Picture);
        ASSERT_NE(read->Bits, nullptr);
        EXPECT_EQ(read->Info->bmiHeader.biWidth, 67);
        EXPECT_EQ(read->Info->bmiHeader.biHeight, 45);

        const TViewOptions& o = back.Content.Options;
        EXPECT_EQ(o.Zoom, c.zoom);
        EXPECT_EQ(o.PenW, 3);
        EXPECT_EQ(o.Pfeil, 25);
        EXPECT_EQ(o.Rand, 2);
        EXPECT_EQ(o.Schatten, -3);
        EXPECT_TRUE(o.Shadow);
        EXPECT_TRUE(o.RoundRect);
        EXPECT_EQ(o.Fill, project.Options.Fill);
        EXPECT_EQ(o.Outline, project.Options.Outline);
        EXPECT_EQ(o.FontColor, project.Options.FontColor);
        EXPECT_EQ(o.Font, project.Options.Font);
        ASSERT_EQ(back.Content.Bubbles.size(), project.Bubbles.size());
        for (std::size_t i = 0; i < project.Bubbles.size(); ++i) {
            const TBubbleShape& a = project.Bubbles[i].Shape;
            const TBubbleShape& b = back.Content.Bubbles[i].Shape;
            EXPECT_EQ(std::vector<int>({b.Left, b.Top, b.Right, b.Bottom, b.TipX, b.TipY}),
                      std::vector<int>({a.Left, a.Top, a.Right, a.Bottom, a.TipX, a.TipY}));
            EXPECT_EQ(back.Content.Bubbles[i].Text.has_value(), project.Bubbles[i].Text.has_value());
            EXPECT_EQ(back.Content.Bubbles[i].Text, project.Bubbles[i].Text);
        }

        // The composed views are the same, pixel for pixel.
        const QImage before = compose(*picture, project);
        const QImage after = compose(*read, back.Content);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before);
        // And the bubbles are really in it: the fill colour inside the second
        // body (the first lies under the second's shadow).
        EXPECT_EQ(after.pixelColor(50 * c.zoom / 100, 20 * c.zoom / 100), project.Options.Fill);
    }
}

TEST_F(ProjectFileTest, DamagedProjectsAreRefusedWithTheirMessage)
{
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    const TProject project = sampleProject();
    const QSize size(40, 30);
    const QByteArray sound = projectBytes(*picture, project);
    {
        const TProjectReading soundReading = readBytes(sound);
        deldib(soundReading.Picture);
        ASSERT_EQ(soundReading.Error, TProjectError::None);
    }

    const QByteArray bare = pngOf(ImageFromDib(*picture));
    const auto withData = [&](const QByteArray& data) { return InsertChunkAfterHeader(bare, ProjectChunkType, data); };
    const QByteArray data = EncodeProject(project, size);
    const auto patched = [&](int at, QByteArray bytes) {
        QByteArray d = data;
        d.replace(at, bytes.size(), bytes);
        return withData(d);
    };
    TProject none = project;
    none.Bubbles.clear();
    QByteArray manyBubbles = EncodeProject(none, size);
    manyBubbles.replace(manyBubbles.size() - 4, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    TProject badText = project;
    badText.Bubbles[0].Text = std::string("gr\xC3\x28n");
    TProject zeroInText = project;
    zeroInText.Bubbles[1].Text = std::string("a\0b", 3);
    TProject wrongSize = project;
    QByteArray flipped = sound;
    flipped[8 + 25 + 8 + 20] = char(flipped[8 + 25 + 8 + 20] ^ 0x01); // inside the project data
    QByteArray bombFar = InsertChunkAfterHeader(pngBomb(30000, 30000), ProjectChunkType, EncodeProject(project, {30000, 30000}));
    QByteArray bombNear = InsertChunkAfterHeader(pngBomb(8000, 8000), ProjectChunkType, EncodeProject(project, {8000, 8000}));

    struct Case {
        const char* what;
        QByteArray bytes;
        TProjectError error;
        const char* messagePart;
    };
    const std::vector<Case> cases = {
        {"truncated in the project data", sound.left(8 + 25 + 30), TProjectError::Damaged, "beschädigt"},
        {"truncated in the picture", sound.left(sound.size() - 40), TProjectError::Picture, "Bild"},
        {"only the signature", sound.left(8), TProjectError::Damaged, "beschädigt"},
        {"a newer format", patched(0, QByteArray("\0\0\0\2", 4)), TProjectError::NewerVersion, "Format 2"},
        {"format 0", patched(0, QByteArray("\0\0\0\0", 4)), TProjectError::Damaged, "beschädigt"},
        {"bubble count beyond the data", withData(manyBubbles), TProjectError::Damaged, "beschädigt"},
        {"data after the last bubble", withData(data + QByteArray("x")), TProjectError::Damaged, "beschädigt"},
        {"zoom out of range", patched(12, QByteArray("\0\0\x27\x11", 4)), TProjectError::Damaged, "beschädigt"},
        {"flag neither 0 nor 1", patched(32, QByteArray("\2", 1)), TProjectError::Damaged, "beschädigt"},
        {"picture size differs", withData(EncodeProject(wrongSize, {41, 30})), TProjectError::Damaged, "beschädigt"},
        {"a bit flipped (CRC)", flipped, TProjectError::Damaged, "beschädigt"},
        {"text not UTF-8", withData(EncodeProject(badText, size)), TProjectError::BadText, "UTF-8"},
        {"text with a zero byte", withData(EncodeProject(zeroInText, size)), TProjectError::BadText, "UTF-8"},
        {"picture bomb beyond the limit", bombFar, TProjectError::Picture, "zu groß"},
        {"picture bomb within the limit", bombNear, TProjectError::Picture, "zu groß"},
        {"a PNG without project data", bare, TProjectError::NotAProject, "keine Plauderwolke-Projektdatei"},
        {"no PNG at all", QByteArray("GIF89a not a project at all"), TProjectError::NotAProject, "keine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        const TProjectReading reading = readBytes(c.bytes);
        EXPECT_EQ(reading.Error, c.error);
        EXPECT_EQ(reading.Picture.Bits, nullptr);
        EXPECT_TRUE(reading.Message.contains(QString::fromUtf8(c.messagePart))) << qPrintable(reading.Message);
        if (reading.Picture.Bits != nullptr)
            deldib(reading.Picture);
    }
}

TEST_F(ProjectFileTest, WritingReplacesAWholeFileOrNothing)
{
    const DibPtr small = owned(patternPicture(10, 8, 24));
    const DibPtr large = owned(patternPicture(90, 60, 24));
    const QString path = dir.filePath(QStringLiteral("seite.plauderwolke"));
    ASSERT_TRUE(WriteProjectFile(path, *large, sampleProject(), nullptr));
    ASSERT_TRUE(WriteProjectFile(path, *small, sampleProject(), nullptr));
    TProjectReading back = ReadProjectFile(path);
    ASSERT_EQ(back.Error, TProjectError::None);
    EXPECT_EQ(back.Picture.Info->bmiHeader.biWidth, 10);
    deldib(back.Picture);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("seite.plauderwolke")});

    // A folder in the way: refused with the system's reason, nothing written.
    QDir(dir.path()).mkdir(QStringLiteral("ordner.plauderwolke"));
    QString reason;
    EXPECT_FALSE(WriteProjectFile(dir.filePath(QStringLiteral("ordner.plauderwolke")), *small, sampleProject(), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(WriteProjectFile(dir.filePath(QStringLiteral("fehlt/seite.plauderwolke")), *small, sampleProject(), &reason));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt"))));
}

TEST_F(ProjectFileTest, ProjectsAreKnownByNameOrContent)
{
    const DibPtr picture = owned(patternPicture(12, 9, 24));
    const QString project = dir.filePath(QStringLiteral("seite.png"));
    ASSERT_TRUE(WriteProjectFile(project, *picture, sampleProject(), nullptr));
    const QString plain = dir.filePath(QStringLiteral("foto.png"));
    ASSERT_TRUE(ImageFromDib(*picture).save(plain, "PNG"));

    struct Case {
        QString path;
        bool isProject;
    };
    for (const Case& c : {Case{project, true}, Case{plain, false},
                          Case{dir.filePath(QStringLiteral("fehlt.PlauderWolke")), true},
                          Case{dir.filePath(QStringLiteral("fehlt.png")), false}, Case{dir.path(), false}}) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(IsProjectFile(c.path), c.isProject);
    }
    // A project under a picture's name still opens as the bare picture too.
    const TDib bare = OpenDib(QFile::encodeName(project).constData(), 0, nullptr);
    ASSERT_NE(bare.Bits, nullptr);
    EXPECT_EQ(bare.Info->bmiHeader.biWidth, 12);
    deldib(bare);
}

TEST_F(ProjectFileTest, ImagesBecomeTwentyFourBitPicturesOverWhite)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 0));
    image.setPixel(2, 0, qRgba(0, 0, 0, 128));
    image.setPixel(0, 1, qRgba(10, 20, 30, 255));
    image.setPixel(1, 1, qRgba(10, 20, 30, 255));
    image.setPixel(2, 1, qRgba(10, 20, 30, 255));
    const DibPtr picture = owned(DibFromImage(image));
    ASSERT_NE(picture->Bits, nullptr);
    EXPECT_EQ(picture->Info->bmiHeader.biBitCount, 24);
    const auto colour = [&](int x, int y) {
        const int v = getpixel(*picture, x, picture->Info->bmiHeader.biHeight - 1 - y);
        return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    EXPECT_EQ(colour(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(colour(1, 0), QColor(255, 255, 255)); // transparent: white
    const QColor half = colour(2, 0);                // half black over white: mid grey
    EXPECT_NEAR(half.red(), 127, 1);
    EXPECT_EQ(half.red(), half.green());
    EXPECT_EQ(colour(1, 1), QColor(10, 20, 30));
    EXPECT_EQ(DibFromImage(QImage()).Bits, nullptr);
}

} // namespace
