// The project file: written and read back without widgets.
#include "ProjectFile.h"

#include "Bildkern2.h"
#include "Bildkern2File.h"
#include "DibImage.h"
#include "PictureWriter.h"
#include "PngChunks.h"
#include "RecordingProgress.h"
#include "SampleStyles.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

using project_samples::fullStyle;
using project_samples::styleFont;

// Bytes that reading refuses, with the error and a part of its message.
struct RefusedCase {
    // Label passed to SCOPED_TRACE, so a failing expectation names the case it came from.
    const char* what;
    // The whole input handed to reading. expectRefused first asserts it is not empty, which
    // catches a case whose builder produced nothing.
    QByteArray bytes;
    // The error the reading must report for these bytes.
    TProjectError error;
    // UTF-8 text that must occur somewhere in the reading's message. Only containment is checked,
    // so a short part such as "beschädigt" covers every message that contains it.
    const char* messagePart;
};

using DibPtr = std::unique_ptr<TDib, void (*)(TDib*)>;
// Wraps a TDib so its pixel memory is released with deldib when the pointer goes out of scope.
// Tests can then ASSERT and leave early without leaking. The dib must own its memory, because
// deldib runs on it exactly once.
DibPtr owned(TDib dib)
{
    // The TDib header is copied by value onto the heap. The custom deleter first frees what the
    // dib points to, then the heap copy itself. The caller must not call deldib on the original
    // afterwards.
    return DibPtr(new TDib(dib), [](TDib* d) {
        deldib(*d);
        delete d;
    });
}

// A picture of the bit count with a pattern in every pixel; pictures of up
// to 8 bits get a colour table of distinct colours.
TDib patternPicture(int w, int h, int bits)
{
    // Creates a blank picture of the given size and bit count, with no source pixels.
    TDib dib = newdib(w, h, bits, nullptr, 0);
    // Only pictures of 8 bits or fewer get a palette. Its 1 << bits entries (2 for 1 bit, 16 for
    // 4, 256 for 8) get distinct colours, so a read-back that reorders the palette is caught by
    // comparing colours rather than indices.
    if (bits <= 8) {
        for (int i = 0; i < (1 << bits); ++i)
            dib.Info->bmiColors[i] = platform::RGBQUAD{std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 11), 0};
    }
    // Each pixel value is a fixed hash of x and y, so two calls with the same size and bits give
    // identical pictures. Tests can then compare a written picture with a re-created one pixel by
    // pixel.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setpixel(dib, x, y, (x * 7 + y * 13) * 2654435761u >> 8);
    return dib;
}

// Composes the picture with the bubbles, their looks and the options, as the
// view does.
QImage compose(const TDib& picture, const TProject& project)
{
    // TDynaArray is handed the address of this pointer along with the record size of TBubble. The
    // list is then filled through Add, one record per kept bubble.
    TBubble* current = nullptr;
    TDynaArray list(sizeof(TBubble), reinterpret_cast<void**>(&current));
    // Owns copies of the bubble texts. Each TBubble keeps only a raw char pointer into these
    // buffers, so the vector must outlive ComposeView below.
    std::vector<std::unique_ptr<char[]>> texts;
    // Looks are collected in the same order as the bubbles are added, so index i of looks belongs
    // to record i of the list.
    std::vector<TBubbleLook> looks;
    for (const TKeptBubble& b : project.Bubbles) {
        looks.push_back(b.Look);
        auto* bubble = static_cast<TBubble*>(list.Add());
        const TBubbleShape& s = b.Shape;
        *bubble = TBubble{s.Left, s.Top, s.Right, s.Bottom, s.TipX, s.TipY, nullptr};
        // A bubble with no text (nullopt) keeps Text as nullptr. An empty string still gets a
        // buffer holding only the terminating zero, so the two cases stay apart when drawn.
        if (b.Text) {
            texts.emplace_back(new char[b.Text->size() + 1]);
            // Copies size() + 1 bytes so the terminating zero of c_str() comes along.
            std::memcpy(texts.back().get(), b.Text->c_str(), b.Text->size() + 1);
            bubble->Text = texts.back().get();
        }
    }
    // The image is sized by SizeViewBuffer from the picture and the zoom, then drawn into by
    // ComposeView. A fresh canvas state and fresh caches each time keep two calls independent of
    // each other.
    QImage image;
    SizeViewBuffer(image, ViewSizeFor(picture, project.Options.Zoom));
    TCanvasState canvas;
    TViewCaches caches;
    // Draws the picture with all bubbles, their looks and the page options into image. This image
    // is what the round-trip tests compare before and after a save.
    ComposeView(image, picture, list, project.Options, canvas, caches, looks);
    return image;
}

// Sample page used by most tests. Every option differs from a plain value, and the three bubbles
// cover a normal text with a line break, a box given with its corners reversed and an empty text,
// and a bubble without text. With only box, tip and text, it encodes as version 1.
TProject sampleProject()
{
    TProject p;
    TViewOptions& o = p.Options;
    // Zoom in percent: a picture coordinate of 50 lands at 75 in the composed view.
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
    // With the substitution set in SetUpTestSuite, this family resolves to a font that may be
    // installed. A missing family still round-trips, because only the QFont value is compared.
    o.Font = QFont(QStringLiteral("Comic Sans MS"));
    o.Font.setPixelSize(13);
    o.Font.setWeight(QFont::Bold);
    o.Font.setItalic(true);
    o.Font.setUnderline(true);
    // The text holds non-ASCII UTF-8 letters and a CRLF break, so encoding must keep the raw bytes
    // and must not turn line ends into anything else.
    p.Bubbles.push_back({{4, 3, 40, 22, 50, 30}, std::string("Grüße\r\nzwei Zeilen")});
    p.Bubbles.push_back({{60, 28, 20, 8, 5, 29}, std::string()}); // dragged backwards, emptied text
    p.Bubbles.push_back({{30, 10, 31, 11, 30, 10}, std::nullopt}); // text never entered
    return p;
}

// A PNG file's bytes for the image.
QByteArray pngOf(const QImage& image)
{
    // Encodes the image as PNG into memory through QBuffer, giving the bytes a file would hold.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Builds a full project file in memory: the picture as PNG, with the project chunk inserted right
// after the header chunk. The encoded project records the picture's width and height, so reading
// can check them against the PNG.
QByteArray projectBytes(const TDib& picture, const TProject& project)
{
    return InsertChunkAfterHeader(pngOf(ImageFromDib(picture)), ProjectChunkType,
                                  EncodeProject(project, QSize(picture.Info->bmiHeader.biWidth, picture.Info->bmiHeader.biHeight)));
}

// Appends one PNG chunk: big-endian length, the 4-letter type (the array's fifth char, the zero,
// is left out), the data, then the CRC from ChunkCrc over type and data.
void appendChunk(QByteArray& png, const char (&type)[5], const QByteArray& data)
{
    const std::uint32_t length = std::uint32_t(data.size());
    // Length as four bytes, most significant first. For example, 13 becomes 00 00 00 0D.
    const char lengthBytes[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    png.append(lengthBytes, 4).append(type, 4).append(data);
    // The CRC is computed as ChunkCrc gives it for this type and data, so these hand-made chunks
    // pass the CRC check that reading applies.
    const std::uint32_t crc = ChunkCrc(type, reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.append(crcBytes, 4);
}

// A PNG that claims a picture of the size, with the compressed rows of a few
// pixels only.
QByteArray pngBomb(std::uint32_t width, std::uint32_t height)
{
    // The 8-byte PNG signature; every chunk follows it.
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    for (std::uint32_t v : {width, height})
        header.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    appendChunk(png, "IHDR", header);
    // The image data is only 4096 zero bytes, far less than the header's size demands. A decoder
    // that allocates from the header alone would reserve width × height × 3 bytes: 30000 × 30000 ×
    // 3 is 2.7 billion, 8000 × 8000 × 3 is 192 million.
    const QByteArray rows(4096, '\0');
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    // zlib compress writes at most compressBound bytes and sets packedSize to the length actually
    // produced. The buffer is then cut to that length so the IDAT holds exactly the stream.
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()));
    packed.truncate(qsizetype(packedSize));
    appendChunk(png, "IDAT", packed);
    // An empty IEND ends the file, so the PNG is complete in form and only its size claim is out
    // of proportion.
    appendChunk(png, "IEND", QByteArray());
    return png;
}

// Feeds in-memory bytes to the same reader that files go through, so refusal cases need no file on
// disk.
TProjectReading readBytes(const QByteArray& bytes)
{
    return ReadProjectBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

// Each case's bytes are refused with its error and message, and no picture.
void expectRefused(const std::vector<RefusedCase>& cases)
{
    // Every case is checked even after a failure, because EXPECT is used. ASSERT_FALSE only leaves
    // the current call.
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        // The reading is refused when it has the error, no picture and a message containing the
        // part. All three are checked separately so a failure names which one broke.
        const TProjectReading reading = readBytes(c.bytes);
        EXPECT_EQ(reading.Error, c.error);
        EXPECT_EQ(reading.Picture.Bits, nullptr);
        EXPECT_TRUE(reading.Message.contains(QString::fromUtf8(c.messagePart))) << qPrintable(reading.Message);
        // Frees a picture that a faulty read might still have produced, so a failing case does not
        // leak into the other cases.
        if (reading.Picture.Bits != nullptr)
            deldib(reading.Picture);
    }
}

class ProjectFileTest : public ::testing::Test {
protected:
    // Runs once before the tests of this suite. QFont and the composing code need a
    // QGuiApplication.
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps references to argc and argv, so both are static and live as long
        // as the process.
        static int argc = 1;
        static char name[] = "test_project_file";
        static char* argv[] = {name, nullptr};
        // Only one application object may exist in a process. If another suite made one already,
        // it is reused. The object is never deleted and lasts until exit.
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
        // Maps the sample font's family to a substitute, so composing gives the same result on
        // machines that lack the first family.
        QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    }

    // A fresh temporary folder for each test, removed with the fixture. Tests that list its files
    // can therefore expect only what they wrote themselves.
    QTemporaryDir dir;
};

// Round trip for each bit count and several zooms. The file is written, read back, and the
// options, bubbles and the composed view must all equal the originals.
TEST_F(ProjectFileTest, RoundTripRestoresPicturesBubblesAndOptionsPixelForPixel)
{
    struct Case {
        int bits;
        int zoom;
        bool pointSized;
    };
    // Bits 1, 4, 8, 16, 24 and 32 cover palette and direct pictures. Zoom runs from 70 to 350
    // percent. Two cases switch the font to a point size, so fonts sized in pixels and in points
    // both travel through the file.
    for (const Case c : {Case{24, 150, false}, Case{8, 200, true}, Case{4, 100, false}, Case{1, 350, false},
                         Case{16, 100, true}, Case{32, 70, false}}) {
        SCOPED_TRACE(c.bits);
        const DibPtr picture = owned(patternPicture(67, 45, c.bits));
        TProject project = sampleProject();
        project.Options.Zoom = c.zoom;
        // setPointSizeF replaces the pixel size from sampleProject, so the saved font must carry a
        // fractional point size such as 10.5.
        if (c.pointSized)
            project.Options.Font.setPointSizeF(10.5);
        // Each bit count gets its own file name, for example seite24.plauderwolke, so one case's
        // file cannot be mistaken for another's.
        const QString path = dir.filePath(QStringLiteral("seite%1.plauderwolke").arg(c.bits));
        QString reason;
        ASSERT_TRUE(WriteProjectFile(path, *picture, project, &reason)) << qPrintable(reason);

        // Reads from disk through the file path. This is a different entry point from readBytes,
        // which the refusal tests use.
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
        // QFont equality compares family, size, weight, italic and underline together, so the font
        // comes back whole.
        EXPECT_EQ(o.Font, project.Options.Font);
        ASSERT_EQ(back.Content.Bubbles.size(), project.Bubbles.size());
        for (std::size_t i = 0; i < project.Bubbles.size(); ++i) {
            const TBubbleShape& a = project.Bubbles[i].Shape;
            const TBubbleShape& b = back.Content.Bubbles[i].Shape;
            EXPECT_EQ(std::vector<int>({b.Left, b.Top, b.Right, b.Bottom, b.TipX, b.TipY}),
                      std::vector<int>({a.Left, a.Top, a.Right, a.Bottom, a.TipX, a.TipY}));
            // Checked apart from the text itself so a nullopt that came back as an empty string,
            // or the other way round, shows as its own failure.
            EXPECT_EQ(back.Content.Bubbles[i].Text.has_value(), project.Bubbles[i].Text.has_value());
            EXPECT_EQ(back.Content.Bubbles[i].Text, project.Bubbles[i].Text);
        }

        // The composed views are the same, pixel for pixel.
        const QImage before = compose(*picture, project);
        // Compose with the read picture and read content. If anything lost in the file affected
        // drawing, the two images would differ.
        const QImage after = compose(*read, back.Content);
        ASSERT_EQ(after.size(), before.size());
        // The next check looks at picture point (50, 20), scaled by zoom. At zoom 150 that is (75,
        // 30). The second bubble's box, corners 60,28 and 20,8, spans x 20 to 60 and y 8 to 28, so
        // the point lies inside it.
        EXPECT_TRUE(after == before);
        // And the bubbles are really in it: the fill colour inside the second
        // body (the first lies under the second's shadow).
        EXPECT_EQ(after.pixelColor(50 * c.zoom / 100, 20 * c.zoom / 100), project.Options.Fill);
    }
}

// Bytes damaged in many ways must each be refused with the right error kind and a German message
// part.
TEST_F(ProjectFileTest, DamagedProjectsAreRefusedWithTheirMessage)
{
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    const TProject project = sampleProject();
    const QSize size(40, 30);
    // A correct file; it must read without error, or the damaged variants below would prove
    // nothing.
    const QByteArray sound = projectBytes(*picture, project);
    {
        const TProjectReading soundReading = readBytes(sound);
        // The picture is freed before the ASSERT, so an assertion failure does not leak it.
        deldib(soundReading.Picture);
        ASSERT_EQ(soundReading.Error, TProjectError::None);
    }

    const QByteArray bare = pngOf(ImageFromDib(*picture));
    const auto withData = [&](const QByteArray& data) { return InsertChunkAfterHeader(bare, ProjectChunkType, data); };
    const QByteArray data = EncodeProject(project, size);
    // Overwrites bytes of the project data at a byte offset, then wraps the result into a PNG.
    // Offsets follow the version-1 layout: version at 0, width at 4, height at 8, zoom at 12.
    const auto patched = [&](int at, QByteArray bytes) {
        QByteArray d = data;
        d.replace(at, bytes.size(), bytes);
        return withData(d);
    };
    TProject none = project;
    none.Bubbles.clear();
    QByteArray manyBubbles = EncodeProject(none, size);
    // With no bubbles, the last four bytes of the data are the bubble count. Setting it to
    // 0x7FFFFFFF claims about two billion bubbles where no bytes follow, which reading must refuse
    // without trying to allocate them.
    manyBubbles.replace(manyBubbles.size() - 4, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    TProject badText = project;
    // The byte C3 starts a two-byte UTF-8 sequence, but '(' is no continuation byte, so the text
    // is not valid UTF-8.
    badText.Bubbles[0].Text = std::string("gr\xC3\x28n");
    TProject zeroInText = project;
    // Built with an explicit length of 3 so the zero byte stays inside the std::string instead of
    // ending it.
    zeroInText.Bubbles[1].Text = std::string("a\0b", 3);
    // Identical to project. The damage in its case is the size given to EncodeProject, 41 wide
    // against a 40-wide picture.
    TProject wrongSize = project;
    QByteArray flipped = sound;
    // Offset: 8 signature bytes, 25 for the IHDR chunk (4 length, 4 type, 13 data, 4 CRC), 8 for
    // the project chunk's length and type, then 20 bytes into its data. The flipped bit leaves the
    // chunk's CRC wrong.
    flipped[8 + 25 + 8 + 20] = char(flipped[8 + 25 + 8 + 20] ^ 0x01); // inside the project data
    // Both bombs carry project data whose size matches the PNG header, so the refusal must come
    // from the picture's claimed size and not from a size mismatch.
    QByteArray bombFar = InsertChunkAfterHeader(pngBomb(30000, 30000), ProjectChunkType, EncodeProject(project, {30000, 30000}));
    QByteArray bombNear = InsertChunkAfterHeader(pngBomb(8000, 8000), ProjectChunkType, EncodeProject(project, {8000, 8000}));

    // sound.left(63) stops 22 bytes into the project data. Cutting off the last 40 bytes leaves
    // the project chunk whole but the picture unfinished. Format 0 is refused as damaged, format 4
    // as newer. At offset 12, zoom 0x2711 is 10001, and at offset 32 (4 + 4 + 4 + 5 × 4) lies the
    // Shadow flag, set to 2.
    const std::vector<RefusedCase> cases = {
        {"truncated in the project data", sound.left(8 + 25 + 30), TProjectError::Damaged, "beschädigt"},
        {"truncated in the picture", sound.left(sound.size() - 40), TProjectError::Picture, "Bild"},
        {"only the signature", sound.left(8), TProjectError::Damaged, "beschädigt"},
        {"a newer format", patched(0, QByteArray("\0\0\0\4", 4)), TProjectError::NewerVersion, "Format 4"},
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
    expectRefused(cases);
}

// Writing over an existing file must leave either the whole new file or the old one, and no extra
// files beside it.
TEST_F(ProjectFileTest, WritingReplacesAWholeFileOrNothing)
{
    const DibPtr small = owned(patternPicture(10, 8, 24));
    const DibPtr large = owned(patternPicture(90, 60, 24));
    const QString path = dir.filePath(QStringLiteral("seite.plauderwolke"));
    // The large picture is written first, so a leftover tail of its bytes would show if the
    // smaller write did not replace the file entirely.
    ASSERT_TRUE(WriteProjectFile(path, *large, sampleProject(), nullptr));
    ASSERT_TRUE(WriteProjectFile(path, *small, sampleProject(), nullptr));
    TProjectReading back = ReadProjectFile(path);
    ASSERT_EQ(back.Error, TProjectError::None);
    EXPECT_EQ(back.Picture.Info->bmiHeader.biWidth, 10);
    deldib(back.Picture);
    // Only the one project is in the folder: nothing temporary is left from either write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("seite.plauderwolke")});

    // A folder in the way: refused with the system's reason, nothing written.
    QDir(dir.path()).mkdir(QStringLiteral("ordner.plauderwolke"));
    QString reason;
    // The target path is a directory, so writing must fail and give a reason.
    EXPECT_FALSE(WriteProjectFile(dir.filePath(QStringLiteral("ordner.plauderwolke")), *small, sampleProject(), &reason));
    EXPECT_FALSE(reason.isEmpty());
    // A missing parent folder must not be created by writing.
    EXPECT_FALSE(WriteProjectFile(dir.filePath(QStringLiteral("fehlt/seite.plauderwolke")), *small, sampleProject(), &reason));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt"))));
}

// Recognition goes by the name's extension or, for other names, by finding the project chunk in
// the content.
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
    // A project saved as .png and a plain PNG are told apart by content. A missing file with the
    // project extension counts, in any letter case. A missing .png cannot be checked and does not
    // count, and neither does a folder.
    for (const Case& c : {Case{project, true}, Case{plain, false},
                          Case{dir.filePath(QStringLiteral("fehlt.PlauderWolke")), true},
                          Case{dir.filePath(QStringLiteral("fehlt.png")), false}, Case{dir.path(), false}}) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(IsProjectFile(c.path), c.isProject);
    }
    // A project under a picture's name still opens as the bare picture too.
    const TDib bare = OpenDib(QFile::encodeName(project).constData(), 0, nullptr);
    // The project was opened here with OpenDib as an ordinary picture; the extra chunk does not
    // stop ordinary picture reading.
    ASSERT_NE(bare.Bits, nullptr);
    EXPECT_EQ(bare.Info->bmiHeader.biWidth, 12);
    deldib(bare);
}

// DibFromImage turns any image into a 24-bit picture, laying transparent and half-transparent
// pixels over white.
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
        // The picture's rows are stored bottom up, so image row y is picture row height − 1 − y.
        // For this 2-row picture, image row 0 is picture row 1.
        const int v = getpixel(*picture, x, picture->Info->bmiHeader.biHeight - 1 - y);
        return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    EXPECT_EQ(colour(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(colour(1, 0), QColor(255, 255, 255)); // transparent: white
    // Black at alpha 128 over white: 255 × (1 − 128/255) = 127, so grey of about 127 with red
    // equal to green.
    const QColor half = colour(2, 0);                // half black over white: mid grey
    EXPECT_NEAR(half.red(), 127, 1);
    EXPECT_EQ(half.red(), half.green());
    EXPECT_EQ(colour(1, 1), QColor(10, 20, 30));
    // An empty image gives no picture: Bits is null.
    EXPECT_EQ(DibFromImage(QImage()).Bits, nullptr);
}


// Whole content of a file, or empty bytes if it cannot be opened. Tests use this to compare files
// byte for byte.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Noise does not compress: its project file is far longer than the first
// part of a file that is read on its own.
TDib noisePicture(int w, int h)
{
    // Random colours in every pixel, so compression hardly shrinks the PNG. 300 × 300 × 3 is
    // 270,000 bytes of raw pixels, far more than the 3 × 64 KiB the change test requires.
    TDib dib = newdib(w, h, 24, nullptr, 0);
    // A fixed seed gives the same picture on each run.
    std::mt19937 random(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setpixel(dib, x, y, int(random() & 0xFFFFFF));
    return dib;
}

// The picture's bit depth survives saving, and the project chunk sits directly after the PNG
// header chunk.
TEST_F(ProjectFileTest, ThePictureKeepsItsKindAndTheProjectDataFollowsTheHeader)
{
    struct Case {
        int bits;
        int readBack; // a 4-bit picture comes back with 8 bits, same colours
    };
    // Bits 1, 8 and 24 come back as they were. Only 4 bits come back as 8, so palette pictures are
    // compared by colour, not by index.
    for (const Case c : {Case{1, 1}, Case{4, 8}, Case{8, 8}, Case{24, 24}}) {
        SCOPED_TRACE(c.bits);
        const DibPtr picture = owned(patternPicture(33, 21, c.bits));
        const QString path = dir.filePath(QStringLiteral("art%1.plauderwolke").arg(c.bits));
        QString reason;
        ASSERT_TRUE(WriteProjectFile(path, *picture, sampleProject(), &reason)) << qPrintable(reason);
        const QByteArray bytes = fileBytes(path);
        ASSERT_GT(bytes.size(), 41);
        // Offset 37 = 8 signature + 25 IHDR + 4 length: the type field of the chunk that directly
        // follows IHDR.
        EXPECT_EQ(bytes.mid(37, 4), QByteArray(ProjectChunkType));

        TProjectReading back = ReadProjectFile(path);
        ASSERT_EQ(back.Error, TProjectError::None) << qPrintable(back.Message);
        const DibPtr read = owned(back.Picture);
        EXPECT_EQ(read->Info->bmiHeader.biBitCount, c.readBack);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 33; ++x) {
                // A 24-bit pixel is its colour and is compared directly. Palette pixels are
                // compared through each picture's own colour table, since indices may differ while
                // colours agree.
                if (c.bits == 24) {
                    ASSERT_EQ(getpixel(*read, x, y), getpixel(*picture, x, y)) << x << "," << y;
                } else {
                    const platform::RGBQUAD want = picture->Info->bmiColors[getpixel(*picture, x, y)];
                    const platform::RGBQUAD got = read->Info->bmiColors[getpixel(*read, x, y)];
                    ASSERT_EQ(std::vector<int>({got.rgbRed, got.rgbGreen, got.rgbBlue}),
                              std::vector<int>({want.rgbRed, want.rgbGreen, want.rgbBlue}))
                        << x << "," << y;
                }
            }
    }
}

// Saving and opening report progress as (rows done, rows total), and a progress object can stop
// either.
TEST_F(ProjectFileTest, SavingAndOpeningReportTheRowsAndCanBeStopped)
{
    const DibPtr picture = owned(patternPicture(64, 300, 24));
    const QString path = dir.filePath(QStringLiteral("seite.plauderwolke"));
    RecordingProgress writing;
    ASSERT_TRUE(WriteProjectFile(path, *picture, sampleProject(), nullptr, &writing));
    // A 300-row picture is reported from (0, 300) to (300, 300), with at least a start and an end
    // call.
    ASSERT_GE(writing.Calls.size(), 2u);
    EXPECT_EQ(writing.Calls.front(), (std::pair<long long, long long>(0, 300)));
    EXPECT_EQ(writing.Calls.back(), (std::pair<long long, long long>(300, 300)));
    const QByteArray before = fileBytes(path);

    RecordingProgress reading;
    TProjectReading back = ReadProjectFile(path, &reading);
    ASSERT_EQ(back.Error, TProjectError::None) << qPrintable(back.Message);
    deldib(back.Picture);
    ASSERT_GE(reading.Calls.size(), 2u);
    // Reading ends with done equal to total, whatever total the reader uses.
    EXPECT_EQ(reading.Calls.back().first, reading.Calls.back().second);

    // Stopped halfway: the old file stays byte for byte, and nothing else is
    // left in the folder.
    const DibPtr other = owned(patternPicture(64, 300, 8));
    // RecordingProgress is given half the number of calls the full write made. The next lines
    // expect it to record that many calls and make the write fail.
    RecordingProgress stopping(int(writing.Calls.size()) / 2);
    QString reason;
    EXPECT_FALSE(WriteProjectFile(path, *other, sampleProject(), &reason, &stopping));
    EXPECT_EQ(reason, QStringLiteral("Das Speichern wurde abgebrochen."));
    // The progress was not called again after it stopped the write.
    EXPECT_EQ(int(stopping.Calls.size()), int(writing.Calls.size()) / 2);
    EXPECT_EQ(fileBytes(path), before);
    // QDir::Hidden is included so a hidden leftover from the stopped save would also show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("seite.plauderwolke")});

    // Opening stopped: no picture.
    RecordingProgress stopRead(2);
    // Reading stopped at the second report: no picture and some error.
    const TProjectReading stopped = ReadProjectFile(path, &stopRead);
    EXPECT_EQ(stopped.Picture.Bits, nullptr);
    EXPECT_NE(stopped.Error, TProjectError::None);
    EXPECT_EQ(stopRead.Calls.size(), 2u);
}

// Each way a save can fail yields the German reason for it, and the existing file is left
// unchanged.
TEST_F(ProjectFileTest, SaveFailuresGiveThePictureWritersGermanReasonsAndKeepTheOldFile)
{
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    const QString old = dir.filePath(QStringLiteral("alt.plauderwolke"));
    ASSERT_TRUE(WriteProjectFile(old, *picture, sampleProject(), nullptr));
    const QByteArray before = fileBytes(old);
    {
        QFile note(dir.filePath(QStringLiteral("notiz.txt")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    const QString noFolder = QStringLiteral("Den Ordner gibt es nicht.");
    // Each case has a label, a target path, an error number to inject or 0, and the expected
    // reason. The long name is 287 'x' plus ".plauderwolke" (13 characters), 300 in all, beyond
    // the 255-byte name limit of the usual file systems.
    struct Case {
        const char* what;
        QString path;
        // An errno value such as ENOSPC or EIO that the next picture write reports as its failure.
        int injected; // an error number for the write of the bytes, or 0
        QString reason;
    };
    // Each case fails for every user, root included.
    const Case cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("fehlt/seite.plauderwolke")), 0, noFolder},
        {"folder that is a file", dir.filePath(QStringLiteral("notiz.txt/seite.plauderwolke")), 0, noFolder},
        {"name of 300 characters", dir.filePath(QString(287, u'x') + QStringLiteral(".plauderwolke")), 0,
         QStringLiteral("Der Dateiname ist zu lang.")},
        // Read-only in most containers; where not, even root may not write there.
        {"kernel's object folder", QStringLiteral("/sys/seite.plauderwolke"), 0,
         QStorageInfo(QStringLiteral("/sys")).isReadOnly()
             ? QStringLiteral("Auf den Datenträger kann nur gelesen, nicht geschrieben werden.")
             : QStringLiteral("Sie haben keine Berechtigung, hier zu speichern.")},
        {"disk full while writing", old, ENOSPC, QStringLiteral("Auf dem Datenträger ist nicht genügend Platz.")},
        {"drive failing while writing", old, EIO, QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.")},
    };
    for (const Case& c : cases) {
        // Makes only the next picture write fail with this error, so the cases that write to the
        // old file's path fail while writing and not earlier.
        if (c.injected != 0)
            FailNextPictureWrite(c.injected);
        QString reason;
        EXPECT_FALSE(WriteProjectFile(c.path, *picture, sampleProject(), &reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        // Even when writing to the old file's own path fails halfway, its bytes stay as they were.
        EXPECT_EQ(fileBytes(old), before) << c.what;
    }
    // Only the two files made at the start are in the folder; none of the failed saves left
    // anything, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("alt.plauderwolke"), QStringLiteral("notiz.txt")}));

    // A folder where no one but its owner may write (root may anyway).
    if (geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("gesperrt"));
        ASSERT_TRUE(QDir().mkdir(locked));
        // Read and enter for the owner only: no write permission, so creating the file inside
        // fails.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString reason;
        EXPECT_FALSE(WriteProjectFile(locked + QStringLiteral("/seite.plauderwolke"), *picture, sampleProject(), &reason));
        EXPECT_EQ(reason, QStringLiteral("Sie haben keine Berechtigung, hier zu speichern."));
        // Write permission is given back so the temporary folder can be removed at the end.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// Watches the reading of files, and acts at a given report.
class ReadWatch {
public:
    // Installs a global observer of file reads for as long as this object lives. Each report calls
    // act with the count of earlier reports (0, 1, 2, …) and then increments FReports.
    explicit ReadWatch(std::function<void(int)> act)
    {
        // The lambda captures this, so the object must not move or be copied while installed;
        // copying is deleted below.
        bildkern2::setFileReadObserver([this, act = std::move(act)](std::size_t) { act(FReports++); });
    }
    // Removes the observer, so later reads in other tests are not watched.
    ~ReadWatch() { bildkern2::setFileReadObserver({}); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    // How many reads have been reported so far.
    int Reports() const { return FReports; }

private:
    // Counter shared between the installed lambda and Reports().
    int FReports = 0;
};

// A file changed on disk at different points of its reading must be refused as changed, with no
// picture.
TEST_F(ProjectFileTest, AFileChangedWhileItIsReadIsRefusedWithoutHarm)
{
    const DibPtr picture = owned(noisePicture(300, 300));
    const QString path = dir.filePath(QStringLiteral("wandel.plauderwolke"));
    const std::string name = QFile::encodeName(path).toStdString();
    struct Case {
        const char* what;
        int atReport; // 0: the file is open, 1: its first part is read, 2: all of it
        std::function<void(qint64)> change; // given the file's size
    };
    // Cuts the file on disk to the given length through POSIX truncate. The ASSERT leaves only the
    // lambda, not the test.
    const auto truncateTo = [&](qint64 length) { ASSERT_EQ(truncate(name.c_str(), length), 0); };
    const Case cases[] = {
        {"emptied when opened", 0, [&](qint64) { truncateTo(0); }},
        {"cut to ten bytes when opened", 0, [&](qint64) { truncateTo(10); }},
        {"cut in half when opened", 0, [&](qint64 n) { truncateTo(n / 2); }},
        {"cut in half after the start", 1, [&](qint64 n) { truncateTo(n / 2); }},
        {"last byte cut after the start", 1, [&](qint64 n) { truncateTo(n - 1); }},
        {"cut in half at the end", 2, [&](qint64 n) { truncateTo(n / 2); }},
        {"grown after the start", 1,
         [&](qint64) {
             // Appends 100 bytes, so the file grows while it is being read.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(QByteArray(100, 'x'));
         }},
        {"rewritten after the start", 1,
         [&](qint64 n) {
             // Overwrites 4096 bytes from the middle without changing the length, so only the
             // content differs from what was read first.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(n / 2));
             f.write(QByteArray(4096, '\x5A'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly written, whole file, since the previous case damaged it.
        ASSERT_TRUE(WriteProjectFile(path, *picture, sampleProject(), nullptr));
        const qint64 size = QFileInfo(path).size();
        // The file must be longer than 3 × 64 KiB (196,608 bytes), or reading might finish before
        // the later reports the cases act on.
        ASSERT_GT(size, 3 * (qint64(64) << 10)) << "the file must be longer than its first part";
        bool changed = false;
        TProjectReading reading;
        {
            // The watch lives only for the duration of this read, so the following iterations and
            // tests are not observed.
            const ReadWatch watch([&](int report) {
                if (report == c.atReport) {
                    c.change(size);
                    changed = true;
                }
            });
            reading = ReadProjectFile(path);
        }
        // The change really happened, so the refusal is caused by it and not by a report that
        // never came.
        EXPECT_TRUE(changed);
        EXPECT_EQ(reading.Error, TProjectError::Changed);
        EXPECT_EQ(reading.Message, QStringLiteral("Die Datei wurde verändert, während sie gelesen wurde."));
        EXPECT_EQ(reading.Picture.Bits, nullptr);
        deldib(reading.Picture);
    }
}

// A project chunk larger than 64 KiB is still found when recognising by content, and a cut one is
// not.
TEST_F(ProjectFileTest, ProjectDataLongerThanTheFirstPartIsStillFoundByContent)
{
    const DibPtr picture = owned(patternPicture(12, 9, 24));
    TProject project = sampleProject();
    // 5000 extra bubbles of text "Blase" make the project data long enough that the file exceeds
    // 64 KiB.
    for (int i = 0; i < 5000; ++i)
        project.Bubbles.push_back({{i, i, i + 10, i + 10, i, i}, std::string("Blase")});
    const QString path = dir.filePath(QStringLiteral("viele.png"));
    ASSERT_TRUE(WriteProjectFile(path, *picture, project, nullptr));
    ASSERT_GT(QFileInfo(path).size(), qint64(64) << 10);
    EXPECT_TRUE(IsProjectFile(path));
    // Cut inside the project data: the chunk is broken, no project.
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 100 * 1024), 0);
    // The file was cut to 100 KiB (102,400 bytes). The chunk sits before the image data and is
    // longer than that, so it is incomplete and the file no longer counts as a project.
    EXPECT_FALSE(IsProjectFile(path));
}

// Version-1 project data laid out by hand, field by field, as the table of
// version 1 in docs/project-file.md gives it: what earlier programs write
// and read. For a font sized in pixels.
QByteArray versionOneData(const TProject& project, QSize size)
{
    // All numbers are written big-endian: u32 12 gives 00 00 00 0C, u16 700 gives 02 BC.
    QByteArray d;
    // One byte; used for flags, which are 0 or 1.
    const auto u8 = [&](unsigned v) { d.append(char(v)); };
    const auto u16 = [&](unsigned v) { d.append(char(v >> 8)).append(char(v)); };
    const auto u32 = [&](std::uint32_t v) {
        d.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    // A string is its byte length as a u32, followed by the bytes without a terminating zero. An
    // empty string is four zero bytes.
    const auto str = [&](const QByteArray& b) {
        u32(std::uint32_t(b.size()));
        d.append(b);
    };
    const TViewOptions& o = project.Options;
    // Header: version 1, then the picture's width and height, which reading compares with the PNG.
    u32(1);
    u32(std::uint32_t(size.width()));
    u32(std::uint32_t(size.height()));
    // Zoom, pen width, Pfeil, Rand and Schatten, each as a u32. A negative value such as Schatten
    // −3 is written in two's complement, FF FF FF FD.
    for (int v : {o.Zoom, o.PenW, o.Pfeil, o.Rand, o.Schatten})
        u32(std::uint32_t(v));
    u8(o.Shadow);
    u8(o.RoundRect);
    // Each colour as its 32-bit ARGB value from QColor::rgba().
    for (const QColor& c : {o.Fill, o.Outline, o.FontColor})
        u32(c.rgba());
    // Only the first family of the font is written.
    str(o.Font.families().first().toUtf8());
    // The font size in pixels. A font sized in points has pixelSize −1, so this layout serves
    // pixel-sized fonts only, as the comment above says.
    u32(std::uint32_t(o.Font.pixelSize()));
    u32(0); // the size in points, 0.0, unused
    u32(0);
    // QFont's weight value, two bytes.
    u16(unsigned(o.Font.weight()));
    u8(o.Font.italic());
    u8(o.Font.underline());
    u8(o.Font.strikeOut());
    str(o.Font.styleName().toUtf8());
    // Bubble count, then one record per bubble: six box and tip numbers, a flag for whether a text
    // exists, and the text.
    u32(std::uint32_t(project.Bubbles.size()));
    for (const TKeptBubble& b : project.Bubbles) {
        const TBubbleShape& s = b.Shape;
        for (int v : {s.Left, s.Top, s.Right, s.Bottom, s.TipX, s.TipY})
            u32(std::uint32_t(v));
        // A flag of 0 and an empty string mark a bubble without text. A flag of 1 with an empty
        // string marks an emptied text.
        u8(b.Text.has_value());
        str(b.Text ? QByteArray::fromStdString(*b.Text) : QByteArray());
    }
    return d;
}

// The project data of a project file's bytes.
QByteArray projectData(const QByteArray& file)
{
    // Finds the project chunk before the image data and returns its data bytes. Anything other
    // than Found gives empty bytes. The crcSound result is not used here.
    std::size_t offset = 0, length = 0;
    bool crcSound = false;
    if (FindChunkBeforeImageData(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()),
                                 ProjectChunkType, offset, length, crcSound)
        != TChunkSearch::Found)
        return QByteArray();
    return file.mid(qsizetype(offset), qsizetype(length));
}

std::uint32_t versionOf(const QByteArray& data)
{
    const auto byte = [&](int i) { return std::uint32_t(std::uint8_t(data.at(i))); };
    return data.size() < 4 ? 0 : byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Bubbles without looks and without extra options must be written exactly as the hand-made
// version-1 layout.
TEST_F(ProjectFileTest, PlainProjectsAreWrittenAsVersionOneByteForByte)
{
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    const QSize size(40, 30);
    // Bubbles made as before they had looks: box, tip and text only.
    const TProject old = sampleProject();
    // expected is built independently of EncodeProject, so a change to the encoder that alters
    // version-1 bytes fails here.
    const QByteArray expected = versionOneData(old, size);
    EXPECT_EQ(versionOf(expected), 1u);
    EXPECT_EQ(EncodeProject(old, size), expected);

    // Looks given and taken back again leave nothing behind.
    TProject given = old;
    for (TKeptBubble& b : given.Bubbles) {
        // A look is given and then each part is set back to plain: kind Page, bend 0, no tails.
        // The result must be indistinguishable from never having had one.
        b.Look = {TBubbleKind::Thought, 12, {{5, -7, 3}, {1, 1, 0}}};
        b.Look.Kind = TBubbleKind::Page;
        b.Look.Bow = 0;
        b.Look.Tails.clear();
    }
    // Same bytes as the plain project: nothing of the removed look is kept.
    EXPECT_EQ(EncodeProject(given, size), expected);

    const QString oldPath = dir.filePath(QStringLiteral("alt.plauderwolke"));
    const QString givenPath = dir.filePath(QStringLiteral("zurueck.plauderwolke"));
    ASSERT_TRUE(WriteProjectFile(oldPath, *picture, old, nullptr));
    ASSERT_TRUE(WriteProjectFile(givenPath, *picture, given, nullptr));
    EXPECT_EQ(projectData(fileBytes(oldPath)), expected);
    // The two files are identical down to the PNG, not only in their project data.
    EXPECT_EQ(fileBytes(givenPath), fileBytes(oldPath));

    // An empty page too.
    TProject empty = old;
    empty.Bubbles.clear();
    // With no bubbles the data ends with a bubble count of 0.
    EXPECT_EQ(EncodeProject(empty, size), versionOneData(empty, size));
}

// Hand-made version-1 data is read, and every bubble gets a plain look.
TEST_F(ProjectFileTest, AVersionOneFileStillOpensWithPlainBubbles)
{
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    const TProject project = sampleProject();
    const QByteArray file = InsertChunkAfterHeader(pngOf(ImageFromDib(*picture)), ProjectChunkType,
                                                   versionOneData(project, QSize(40, 30)));
    TProjectReading back = readBytes(file);
    ASSERT_EQ(back.Error, TProjectError::None) << qPrintable(back.Message);
    deldib(back.Picture);
    EXPECT_EQ(back.Content.Options.Font, project.Options.Font);
    EXPECT_EQ(back.Content.Options.Fill, project.Options.Fill);
    ASSERT_EQ(back.Content.Bubbles.size(), 3u);
    // Bubbles compare equal including their looks, so the plain look read back equals the default
    // look of the sample bubbles.
    EXPECT_EQ(back.Content.Bubbles, project.Bubbles); // box, tip, text, and a plain look
    for (const TKeptBubble& b : back.Content.Bubbles)
        EXPECT_TRUE(b.Look.Plain());
}

// Every kind, with tails and bends, survives a round trip through version-2 data.
TEST_F(ProjectFileTest, LooksComeBackForEveryKindWithTheirTailsAndBends)
{
    // Tail tips at the smallest and largest 32-bit values test that coordinates are neither cut
    // nor wrapped.
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        TBubbleLook look;
    };
    // Two small cases: a page look with only its own bend of −1, and one straight tail at (0, 0).
    std::vector<Case> cases = {
        {"only a bent own tail", {TBubbleKind::Page, -1, {}}},
        {"only a straight further tail at the centre", {TBubbleKind::Page, 0, {{0, 0, 0}}}},
    };
    const char* const kinds[] = {"Page", "Speech", "Box", "Thought", "Shout", "Whisper", "Caption"};
    // For kind k, the own bend is ProjectLargestBow − k for even k and its negative plus k for odd
    // k, so the bend limits are met in both directions. There are k + 1 tails.
    for (int k = 0; k < kBubbleKindCount; ++k) {
        // One to seven further tails, bends up to the limits either way, tips
        // anywhere a 32-bit number reaches.
        TBubbleLook look{static_cast<TBubbleKind>(k),
                         k % 2 == 0 ? ProjectLargestBow - k : -ProjectLargestBow + k,
                         {}};
        // Tail t's tip and bend: tail 3 bends by the largest amount, tail 4 by its negative, tail
        // 5's y is the largest int and tail 6's x the smallest. Only the higher kinds reach these
        // tails.
        for (int t = 0; t <= k; ++t)
            look.Tails.push_back({t == 6 ? lowest : -40 * t + k, t == 5 ? highest : 25 * t - 3,
                                  t == 4   ? -ProjectLargestBow
                                  : t == 3 ? ProjectLargestBow
                                           : t * 7 - 10});
        cases.push_back({kinds[k], look});
    }
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProject project = sampleProject();
        // The look on the first and the last bubble; the middle one stays plain.
        project.Bubbles[0].Look = c.look;
        project.Bubbles[2].Look = c.look;
        // The last bubble gets a different kind, three further on modulo kBubbleKindCount, so two
        // looks in the same file are kept apart.
        project.Bubbles[2].Look.Kind = static_cast<TBubbleKind>((int(c.look.Kind) + 3) % kBubbleKindCount);
        const QString path = dir.filePath(QStringLiteral("blick.plauderwolke"));
        QString reason;
        ASSERT_TRUE(WriteProjectFile(path, *picture, project, &reason)) << qPrintable(reason);
        // Any kind or tail needs version 2.
        EXPECT_EQ(versionOf(projectData(fileBytes(path))), 2u);

        TProjectReading back = ReadProjectFile(path);
        ASSERT_EQ(back.Error, TProjectError::None) << qPrintable(back.Message);
        deldib(back.Picture);
        EXPECT_EQ(back.Content.Bubbles, project.Bubbles);
        EXPECT_EQ(back.Content.Options.Font, project.Options.Font);
        EXPECT_EQ(back.Content.Options.Zoom, project.Options.Zoom);
    }
}

// Looks that the file cannot hold are refused before anything is written.
TEST_F(ProjectFileTest, LooksBeyondWhatAFileHoldsAreNotWritten)
{
    const DibPtr picture = owned(patternPicture(20, 10, 24));
    // The one reason given for all three cases.
    const QString message = QStringLiteral(
        "Eine Blase hat mehr als 8 Pfeile oder einen Pfeil, der um mehr als 1.000.000 "
        "Pixel gebogen ist; so lässt sie sich nicht in einer Projektdatei speichern.");
    struct Case {
        const char* what;
        std::function<void(TBubbleLook&)> change;
    };
    const Case cases[] = {
        {"eight further tails", [](TBubbleLook& l) { l.Tails.resize(8); }},
        {"own tail bent too far", [](TBubbleLook& l) { l.Bow = ProjectLargestBow + 1; }},
        {"a further tail bent too far",
         [](TBubbleLook& l) {
             l.Tails.push_back({3, 4, -ProjectLargestBow - 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProject project = sampleProject();
        project.Bubbles[1].Look.Kind = TBubbleKind::Shout;
        c.change(project.Bubbles[1].Look);
        // ProjectLooksFit reports the same verdict without writing, so a caller can check before
        // saving.
        EXPECT_FALSE(ProjectLooksFit(project));
        const QString path = dir.filePath(QStringLiteral("zuviel.plauderwolke"));
        QString reason;
        EXPECT_FALSE(WriteProjectFile(path, *picture, project, &reason));
        EXPECT_EQ(reason, message);
        // No file is created at the target.
        EXPECT_FALSE(QFile::exists(path));
    }
    // The folder holds nothing at all after the three refused saves, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Damaged version-2 look data is refused with the damaged message; a newer format number gets the
// newer-version message.
TEST_F(ProjectFileTest, DamagedLooksAreRefusedWithTheirMessage)
{
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    const QSize size(40, 30);
    const QByteArray bare = pngOf(ImageFromDib(*picture));
    const auto withData = [&](const QByteArray& data) {
        return InsertChunkAfterHeader(bare, ProjectChunkType, data);
    };

    // The last bubble has the only look: its record ends the data, 4 bytes of
    // length, then kind (1), bend (4), tail count (1) and one tail (12).
    TProject project = sampleProject();
    // Only the last bubble has a look, so its look record makes up the last bytes of the data.
    project.Bubbles[2].Look = {TBubbleKind::Shout, 40, {{-30, 12, 5}}};
    const QByteArray data = EncodeProject(project, size);
    ASSERT_EQ(versionOf(data), 2u);
    const int end = int(data.size());
    // The record is 22 bytes from the end: 4 of length, 1 kind, 4 bend, 1 tail count, 12 for the
    // tail. The kind therefore lies at end − 18 and the tail count at end − 13.
    const int record = end - 22, kind = end - 18, tails = end - 13;
    TProject none = project;
    none.Bubbles.clear();
    // The data of the same project without bubbles ends with the bubble count, so that count
    // starts four bytes before its end. The bubbles come after it in the full data.
    const int bubbleCount = int(EncodeProject(none, size).size()) - 4;
    {
        // The undamaged data reads back, so each case below fails only because of its own damage.
        TProjectReading sound = readBytes(withData(data));
        deldib(sound.Picture);
        ASSERT_EQ(sound.Error, TProjectError::None) << qPrintable(sound.Message);
        ASSERT_EQ(sound.Content.Bubbles, project.Bubbles);
    }
    // Copies from, overwrites bytes at offset at, and wraps the result in the PNG.
    const auto patched = [&](const QByteArray& from, int at, QByteArray bytes) {
        QByteArray d = from;
        d.replace(at, bytes.size(), bytes);
        return withData(d);
    };
    // Changes the last bubble's look and encodes it honestly, so the encoder itself writes the
    // out-of-range value that reading must refuse.
    const auto encodedWith = [&](const std::function<void(TBubbleLook&)>& change) {
        TProject p = project;
        change(p.Bubbles[2].Look);
        return withData(EncodeProject(p, size));
    };
    // The sample project encodes as version 1; relabelled as 2 it must not read.
    const QByteArray versionOne = EncodeProject(sampleProject(), size);

    // The record's length field holds 18 (kind 1, bend 4, count 1, tail 12). 0x11 is one byte
    // short; 0x13 with one added byte is one byte longer than its fields. A tail count of 255 or 0
    // contradicts the single tail present. A count of 4 claims one bubble more than the three
    // written.
    const std::vector<RefusedCase> cases = {
        {"cut before the last record", withData(data.left(record)), TProjectError::Damaged, "beschädigt"},
        {"cut inside a record's length", withData(data.left(record + 2)), TProjectError::Damaged, "beschädigt"},
        {"cut inside the last tail", withData(data.left(end - 5)), TProjectError::Damaged, "beschädigt"},
        {"kind 7", patched(data, kind, QByteArray("\7", 1)), TProjectError::Damaged, "beschädigt"},
        {"kind 255", patched(data, kind, QByteArray("\xFF", 1)), TProjectError::Damaged, "beschädigt"},
        {"kind 7 as written", encodedWith([](TBubbleLook& l) { l.Kind = static_cast<TBubbleKind>(7); }),
         TProjectError::Damaged, "beschädigt"},
        {"eight further tails", encodedWith([](TBubbleLook& l) { l.Tails.resize(8); }), TProjectError::Damaged,
         "beschädigt"},
        {"255 tails in a record of one", patched(data, tails, QByteArray("\xFF", 1)), TProjectError::Damaged,
         "beschädigt"},
        {"no tail in a record of one", patched(data, tails, QByteArray("\0", 1)), TProjectError::Damaged,
         "beschädigt"},
        {"record length 2^32-1", patched(data, record, QByteArray("\xFF\xFF\xFF\xFF", 4)), TProjectError::Damaged,
         "beschädigt"},
        {"record one byte short", patched(data, record, QByteArray("\0\0\0\x11", 4)), TProjectError::Damaged,
         "beschädigt"},
        {"record one byte longer than its fields",
         patched(data + QByteArray("\0", 1), record, QByteArray("\0\0\0\x13", 4)), TProjectError::Damaged,
         "beschädigt"},
        {"record length 0", withData(data.left(record) + QByteArray(4, '\0')), TProjectError::Damaged,
         "beschädigt"},
        {"own bend beyond a million", encodedWith([](TBubbleLook& l) { l.Bow = ProjectLargestBow + 1; }),
         TProjectError::Damaged, "beschädigt"},
        {"tail bend below minus a million",
         encodedWith([](TBubbleLook& l) { l.Tails[0].Bow = -ProjectLargestBow - 1; }), TProjectError::Damaged,
         "beschädigt"},
        {"bend at the lowest 32-bit number",
         encodedWith([](TBubbleLook& l) { l.Bow = std::numeric_limits<std::int32_t>::min(); }),
         TProjectError::Damaged, "beschädigt"},
        {"bubble count 2^32-1", patched(data, bubbleCount, QByteArray("\xFF\xFF\xFF\xFF", 4)),
         TProjectError::Damaged, "beschädigt"},
        {"one bubble more than there are", patched(data, bubbleCount, QByteArray("\0\0\0\4", 4)),
         TProjectError::Damaged, "beschädigt"},
        {"data after the last record", withData(data + QByteArray("\0", 1)), TProjectError::Damaged, "beschädigt"},
        {"version-1 data marked 2", patched(versionOne, 0, QByteArray("\0\0\0\2", 4)), TProjectError::Damaged,
         "beschädigt"},
        {"version-2 data marked 1", patched(data, 0, QByteArray("\0\0\0\1", 4)), TProjectError::Damaged,
         "beschädigt"},
        {"format 4", patched(data, 0, QByteArray("\0\0\0\4", 4)), TProjectError::NewerVersion,
         "neueren Version von Plauderwolke (Format 4); diese Version liest Projekte bis Format 3."},
        {"format 2^32-1", patched(data, 0, QByteArray("\xFF\xFF\xFF\xFF", 4)), TProjectError::NewerVersion,
         "(Format 4294967295)"},
    };
    expectRefused(cases);

    // Cut anywhere, the data is refused.
    for (int length = 0; length < end; ++length) {
        TProject back;
        QSize backSize;
        std::uint32_t version = 0;
        // DecodeProject is called directly on every prefix of the data, from empty to one byte
        // short. Each must fail, so no cut anywhere is mistaken for a shorter valid project.
        ASSERT_NE(DecodeProject(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(length), back,
                                backSize, version),
                  TProjectError::None)
            << length;
    }
}

// Each value of a style given alone, by its name.
struct StyleValueCase {
    // Label used in the case name "only …".
    const char* what;
    // Sets one field of a style and leaves the others as they are.
    std::function<void(TBubbleStyle&)> give;
};
// One case per style field. Each lambda sets exactly one field, mostly to its value in
// fullStyle(), so the field travels through the file on its own.
std::vector<StyleValueCase> styleValueCases()
{
    // Copied into each lambda by value, so the lambdas stay valid after this function returns.
    const TBubbleStyle f = fullStyle();
    return {
        {"fill", [f](TBubbleStyle& s) { s.Fill = f.Fill; }},
        {"outline", [f](TBubbleStyle& s) { s.Outline = f.Outline; }},
        {"pen width", [f](TBubbleStyle& s) { s.PenW = f.PenW; }},
        {"tail width", [](TBubbleStyle& s) { s.Pfeil = ProjectLeastPfeil; }},
        {"margin", [f](TBubbleStyle& s) { s.Rand = f.Rand; }},
        {"shadow off", [](TBubbleStyle& s) { s.Shadow = false; }},
        {"shadow distance", [f](TBubbleStyle& s) { s.Schatten = f.Schatten; }},
        {"rounded rectangle", [](TBubbleStyle& s) { s.RoundRect = false; }},
        {"font in pixels", [](TBubbleStyle& s) { s.Font = styleFont("Mäßig Öde Schrift", 0, 30, QFont::Light); }},
        {"font in points", [f](TBubbleStyle& s) { s.Font = f.Font; }},
        {"font colour", [f](TBubbleStyle& s) { s.FontColor = f.FontColor; }},
        {"centred", [](TBubbleStyle& s) { s.Align = TTextAlign::Centre; }},
        {"left", [](TBubbleStyle& s) { s.Align = TTextAlign::Left; }},
        {"at the top", [](TBubbleStyle& s) { s.VAlign = TTextVAlign::Top; }},
        {"lines follow the shape", [](TBubbleStyle& s) { s.FollowShape = false; }},
        {"font fits", [](TBubbleStyle& s) { s.FitFont = true; }},
        {"smooth", [](TBubbleStyle& s) { s.Smooth = false; }},
        {"shadow colour", [f](TBubbleStyle& s) { s.ShadowColor = f.ShadowColor; }},
        {"shadow blur", [](TBubbleStyle& s) { s.ShadowBlur = 0; }},
    };
}

// The page's options beyond the option controls, each away from its default.
std::vector<std::pair<const char*, std::function<void(TViewOptions&)>>> pageExtraCases()
{
    // Each lambda changes one page option beyond those of version 1. The shadow colours cover both
    // a changed colour and an alpha of 254 alone.
    return {
        {"page centred", [](TViewOptions& o) { o.Align = TTextAlign::Centre; }},
        {"page right", [](TViewOptions& o) { o.Align = TTextAlign::Right; }},
        {"page middle", [](TViewOptions& o) { o.VAlign = TTextVAlign::Middle; }},
        {"page lines follow the shape", [](TViewOptions& o) { o.FollowShape = true; }},
        {"page font fits", [](TViewOptions& o) { o.FitFont = true; }},
        {"page smooth", [](TViewOptions& o) { o.Smooth = true; }},
        {"page shadow colour", [](TViewOptions& o) { o.ShadowColor = QColor(250, 0, 0, 40); }},
        {"page shadow opacity", [](TViewOptions& o) { o.ShadowColor = QColor(0, 0, 0, 254); }},
        {"page shadow blur", [](TViewOptions& o) { o.ShadowBlur = ProjectLargestBlur; }},
    };
}

// Bubble styles and the page's further options round-trip through version-3 data, alone and
// together.
TEST_F(ProjectFileTest, StylesAndThePagesFurtherOptionsComeBackInVersionThree)
{
    struct Case {
        std::string what;
        TProject project;
    };
    std::vector<Case> cases;
    {
        // Every value in one bubble, a part of them in another, with a kind
        // and tails; one bubble stays plain.
        TProject p = sampleProject();
        // The first bubble gets every style value. The last gets a kind, a tail and three style
        // values, so a full and a partial style sit in one file.
        p.Bubbles[0].Look.Style = fullStyle();
        p.Bubbles[2].Look = {TBubbleKind::Thought, -12, {{5, -7, 3}}};
        p.Bubbles[2].Look.Style.Fill = QColor(0, 0, 255);
        p.Bubbles[2].Look.Style.Font = styleFont("Fraktur Füße", 0, 17, QFont::DemiBold);
        p.Bubbles[2].Look.Style.ShadowBlur = 3;
        cases.push_back({"full and partial styles", p});
    }
    // The middle bubble gets a single style value per case.
    for (const StyleValueCase& c : styleValueCases()) {
        TProject p = sampleProject();
        c.give(p.Bubbles[1].Look.Style);
        cases.push_back({std::string("only ") + c.what, p});
    }
    // One case per page option, each set alone.
    for (const auto& [what, change] : pageExtraCases()) {
        TProject p = sampleProject();
        change(p.Options);
        cases.push_back({what, p});
    }
    {
        // All page options at once, plus a full style with left alignment on the middle bubble.
        TProject p = sampleProject();
        for (const auto& c : pageExtraCases())
            c.second(p.Options);
        p.Bubbles[1].Look.Style = fullStyle();
        p.Bubbles[1].Look.Style.Align = TTextAlign::Left;
        cases.push_back({"every page option and a style", p});
    }

    const DibPtr picture = owned(patternPicture(70, 40, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("stil.plauderwolke"));
        QString reason;
        ASSERT_TRUE(WriteProjectFile(path, *picture, c.project, &reason)) << qPrintable(reason);
        // Any style value or further page option needs version 3.
        EXPECT_EQ(versionOf(projectData(fileBytes(path))), 3u);
        TProjectReading back = ReadProjectFile(path);
        ASSERT_EQ(back.Error, TProjectError::None) << qPrintable(back.Message);
        deldib(back.Picture);
        EXPECT_EQ(back.Content.Bubbles, c.project.Bubbles);
        // Options are compared with operator== inside EXPECT_TRUE.
        EXPECT_TRUE(back.Content.Options == c.project.Options);
        // Every field compared on its own, for a message that names it.
        const TBubbleStyle& want = c.project.Bubbles[1].Look.Style;
        const TBubbleStyle& got = back.Content.Bubbles[1].Look.Style;
        EXPECT_EQ(got.Font, want.Font);
        // Font in a style is optional. Families are compared only when one was given, since
        // dereferencing an empty one is not allowed.
        if (want.Font) {
            EXPECT_EQ(got.Font->families(), want.Font->families());
        }
        EXPECT_EQ(got.Fill, want.Fill);
        EXPECT_EQ(got.ShadowColor, want.ShadowColor);
        EXPECT_EQ(got.Align, want.Align);
        EXPECT_EQ(back.Content.Options.ShadowColor, c.project.Options.ShadowColor);
        EXPECT_EQ(back.Content.Options.ShadowBlur, c.project.Options.ShadowBlur);
    }

    // The own styles are drawn after opening as before saving: the first
    // bubble's own fill shows where the page's would.
    TProject styled = sampleProject();
    // Only the middle bubble gets its own green fill and no shadow, so that green can only come
    // from the style.
    styled.Bubbles[1].Look.Style.Fill = QColor(0, 160, 0);
    styled.Bubbles[1].Look.Style.Shadow = false;
    const QString path = dir.filePath(QStringLiteral("gruen.plauderwolke"));
    ASSERT_TRUE(WriteProjectFile(path, *picture, styled, nullptr));
    TProjectReading back = ReadProjectFile(path);
    ASSERT_EQ(back.Error, TProjectError::None) << qPrintable(back.Message);
    const DibPtr read = owned(back.Picture);
    const QImage before = compose(*picture, styled);
    const QImage after = compose(*read, back.Content);
    EXPECT_TRUE(after == before);
    // Picture point (40, 18) at zoom 150 is (60, 27). It lies in the box spanning x 20 to 60 and y
    // 8 to 28.
    const QPoint inside(40 * styled.Options.Zoom / 100, 18 * styled.Options.Zoom / 100);
    EXPECT_EQ(after.pixelColor(inside), QColor(0, 160, 0));
    // Without the style the same point is not green, so the check above depends on the style being
    // drawn.
    EXPECT_NE(compose(*picture, sampleProject()).pixelColor(inside), QColor(0, 160, 0));
}

// ProjectVersionFor picks the lowest version that holds everything in the project, and
// EncodeProject writes exactly that version.
TEST_F(ProjectFileTest, AProjectIsWrittenInTheOldestVersionThatHoldsIt)
{
    const QSize size(40, 30);
    struct Case {
        const char* what;
        std::function<void(TProject&)> change;
        std::uint32_t version;
    };
    // A look or option set and then reset still counts as plain. A blur below 0 stays version 1,
    // while a blur of 1 needs version 3. A kind or tail needs 2; any style value or further page
    // option needs 3.
    const Case cases[] = {
        {"plain", [](TProject&) {}, 1},
        {"a style given and taken back",
         [](TProject& p) {
             p.Bubbles[0].Look.Style = fullStyle();
             p.Bubbles[0].Look.Style = {};
         },
         1},
        {"the page's further options set back to their defaults",
         [](TProject& p) {
             p.Options.Smooth = true;
             p.Options.ShadowColor = QColor(0, 0, 0);
             p.Options.Smooth = false;
         },
         1},
        {"a blur below 0, which draws as none", [](TProject& p) { p.Options.ShadowBlur = -4; }, 1},
        {"a kind", [](TProject& p) { p.Bubbles[2].Look.Kind = TBubbleKind::Shout; }, 2},
        {"a further tail",
         [](TProject& p) {
             p.Bubbles[2].Look.Tails.push_back({1, 2, 3});
         },
         2},
        {"one style value", [](TProject& p) { p.Bubbles[1].Look.Style.Smooth = false; }, 3},
        {"a kind and a style",
         [](TProject& p) {
             p.Bubbles[0].Look.Kind = TBubbleKind::Caption;
             p.Bubbles[2].Look.Style.Rand = 0;
         },
         3},
        {"a page option alone", [](TProject& p) { p.Options.FitFont = true; }, 3},
        {"a page blur of 1", [](TProject& p) { p.Options.ShadowBlur = 1; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProject p = sampleProject();
        c.change(p);
        EXPECT_EQ(ProjectVersionFor(p), c.version);
        const QByteArray data = EncodeProject(p, size);
        EXPECT_EQ(versionOf(data), c.version);
        // Version-1 results must also equal the hand-made bytes of the unchanged sample, so
        // nothing of the reset values is written.
        if (c.version == 1) {
            EXPECT_EQ(data, versionOneData(sampleProject(), size));
        }
    }
}

// Damaged version-3 style and page data is refused; names that are not UTF-8 give the text error.
TEST_F(ProjectFileTest, DamagedStylesAndPageOptionsAreRefusedWithTheirMessage)
{
    const DibPtr picture = owned(patternPicture(40, 30, 24));
    const QSize size(40, 30);
    const QByteArray bare = pngOf(ImageFromDib(*picture));
    const auto withData = [&](const QByteArray& data) {
        return InsertChunkAfterHeader(bare, ProjectChunkType, data);
    };
    // Bytes written as a string literal may hold zero bytes: all of them count.
    const auto patched = [&](const QByteArray& from, qsizetype at, const auto& bytes) {
        // A string literal's array size includes its terminating zero, so sizeof − 1 is its length
        // even when it holds zero bytes. "\0\0\0\x0A" gives 4 bytes, where strlen would give 0.
        QByteArray d = from;
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(bytes)>>)
            d.replace(at, qsizetype(sizeof bytes - 1), QByteArray(bytes, qsizetype(sizeof bytes - 1)));
        else
            d.replace(at, bytes.size(), bytes);
        return withData(d);
    };
    // The data of the sample project with the last bubble's style changed:
    // its values end the data.
    const auto lastStyled = [&](const std::function<void(TBubbleStyle&)>& give, TViewOptions options = {}) {
        TProject p = sampleProject();
        p.Options.Align = options.Align;
        p.Options.Smooth = options.Smooth;
        give(p.Bubbles[2].Look.Style);
        return EncodeProject(p, size);
    };
    // Each of these data sets ends with the single value that is damaged below: alignment in the
    // last byte, Pfeil or blur in the last four bytes.
    const QByteArray align = lastStyled([](TBubbleStyle& s) { s.Align = TTextAlign::Right; });
    const QByteArray pfeil = lastStyled([](TBubbleStyle& s) { s.Pfeil = 50; });
    const QByteArray blur = lastStyled([](TBubbleStyle& s) { s.ShadowBlur = 9; });
    const QByteArray follow = lastStyled([](TBubbleStyle& s) { s.FollowShape = true; });
    // The font record is 28 bytes from the end: family length 4 plus "Abc" 3, pixels 4, points 8,
    // weight 2, three flags, and an empty style name of 4. fontAt is the family length, fontAt + 4
    // the family, fontAt + 7 the pixels.
    const QByteArray font = lastStyled([](TBubbleStyle& s) { s.Font = styleFont("Abc", 0, 12, QFont::Normal); });
    // The font record: family (4 + 3), pixels (4), points (8), weight (2),
    // three flags, style name (4 + 0).
    const qsizetype fontAt = font.size() - (7 + 4 + 8 + 2 + 3 + 4);
    // The font's family made Length bytes long, the record's length along.
    const auto longFamily = [&](std::uint32_t length) {
        // The record holds 6 bytes of kind, bend and tail count, 4 of mask, and the font record
        // with a family of length bytes. For length 3 this is 6 + 4 + 4 + 3 + 4 + 8 + 2 + 3 + 4 =
        // 38.
        const std::uint32_t record = 6 + 4 + 4 + length + 4 + 8 + 2 + 3 + 4;
        const char recordBytes[4] = {char(record >> 24), char(record >> 16), char(record >> 8), char(record)};
        const char lengthBytes[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
        // Keeps the data up to the record length, writes the new length, keeps the 10 bytes of
        // kind, bend, count and mask, then writes the new family length and length 'x' bytes, and
        // keeps the rest of the font record.
        return font.left(fontAt - 14) + QByteArray(recordBytes, 4) + font.mid(fontAt - 10, 10)
               + QByteArray(lengthBytes, 4) + QByteArray(qsizetype(length), 'x') + font.mid(fontAt + 7);
    };
    const QByteArray full = lastStyled([](TBubbleStyle& s) { s = fullStyle(); });
    // The page's further options: 13 bytes before the bubble count.
    TProject pageOnly = sampleProject();
    pageOnly.Options.Smooth = true;
    pageOnly.Bubbles.clear();
    const QByteArray page = EncodeProject(pageOnly, size);
    // The further page options are 13 bytes before the final bubble count. The cases below use the
    // alignment at pageAt, vertical alignment at +1, smoothing at +4, and the blur's four bytes at
    // +9.
    const qsizetype pageAt = page.size() - 4 - 13;
    // The last bubble's record length: before the kind (1), bend (4), tail
    // count (1) and the style's mask (4) and value.
    const qsizetype alignRecord = align.size() - 1 - 4 - 6 - 4;
    TProject twoData = sampleProject();
    twoData.Bubbles[2].Look.Kind = TBubbleKind::Box;
    // The kind alone makes this version 2; relabelled as 3 it must not read.
    const QByteArray versionTwo = EncodeProject(twoData, size);
    TProject noBubbles = sampleProject();
    noBubbles.Options.FitFont = true;
    noBubbles.Bubbles.clear();
    // With the page options of version 3, this is where the bubble count starts. The cases below
    // patch it in align.
    const qsizetype bubbleCount = EncodeProject(noBubbles, size).size() - 4;
    for (const QByteArray& sound :
         {align, pfeil, blur, follow, font, longFamily(3), longFamily(1024), full, page}) {
        // All of these undamaged versions, including families of 3 and 1024 bytes, read without
        // error.
        ASSERT_EQ(versionOf(sound), 3u);
        TProjectReading reading = readBytes(withData(sound));
        deldib(reading.Picture);
        ASSERT_EQ(reading.Error, TProjectError::None) << qPrintable(reading.Message);
    }

    const char* const damaged = "beschädigt";
    // The record length of the last bubble lies 15 bytes from the end: 4 of mask, 6 of kind, bend
    // and count, and 1 alignment byte before it, the length field itself being the 4 above. It
    // holds 11: 0x0A is one short, 0x0C with an added byte one longer. The mask is the 4 bytes
    // before the last.
    const std::vector<RefusedCase> cases = {
        {"alignment 3", patched(align, align.size() - 1, "\3"), TProjectError::Damaged, damaged},
        {"alignment 255", patched(align, align.size() - 1, "\xFF"), TProjectError::Damaged, damaged},
        {"vertical alignment 2 as written",
         withData(lastStyled([](TBubbleStyle& s) { s.VAlign = static_cast<TTextVAlign>(2); })),
         TProjectError::Damaged, damaged},
        {"alignment 3 as written",
         withData(lastStyled([](TBubbleStyle& s) { s.Align = static_cast<TTextAlign>(3); })),
         TProjectError::Damaged, damaged},
        {"flag 2", patched(follow, follow.size() - 1, "\2"), TProjectError::Damaged, damaged},
        {"tail width 0", patched(pfeil, pfeil.size() - 4, QByteArray(4, '\0')), TProjectError::Damaged, damaged},
        {"tail width 101", patched(pfeil, pfeil.size() - 1, "\x65"), TProjectError::Damaged, damaged},
        {"blur -1", patched(blur, blur.size() - 4, "\xFF\xFF\xFF\xFF"), TProjectError::Damaged, damaged},
        {"blur beyond the largest", patched(blur, blur.size() - 4, "\0\0\x03\xE9"), TProjectError::Damaged,
         damaged},
        {"a value bit beyond the last", patched(align, align.size() - 5, "\0\x02\x04\0"), TProjectError::Damaged,
         damaged},
        {"every bit of the mask", patched(align, align.size() - 5, "\xFF\xFF\xFF\xFF"), TProjectError::Damaged,
         damaged},
        {"mask without the value given", patched(align, align.size() - 5, QByteArray(4, '\0')),
         TProjectError::Damaged, damaged},
        {"mask of two values, one given", patched(align, align.size() - 5, "\0\0\x0C\0"), TProjectError::Damaged,
         damaged},
        {"record one byte short", patched(align, alignRecord, "\0\0\0\x0A"), TProjectError::Damaged, damaged},
        {"record one byte longer than its fields", patched(align + QByteArray(1, '\0'), alignRecord, "\0\0\0\x0C"),
         TProjectError::Damaged, damaged},
        {"record length 2^32-1", patched(align, alignRecord, "\xFF\xFF\xFF\xFF"), TProjectError::Damaged, damaged},
        {"record without the style's mask",
         withData(align.left(alignRecord) + QByteArray("\0\0\0\6\1\0\0\0\0\0", 10)), TProjectError::Damaged,
         damaged},
        {"font family not UTF-8", patched(font, fontAt + 4, "\xC3\x28"), TProjectError::BadText, "UTF-8"},
        {"font family with a zero byte", patched(font, fontAt + 5, QByteArray(1, '\0')), TProjectError::BadText,
         "UTF-8"},
        {"font family of 2^32-1 bytes", patched(font, fontAt, "\xFF\xFF\xFF\xFF"), TProjectError::Damaged,
         damaged},
        {"font family of 1025 bytes", withData(longFamily(1025)), TProjectError::Damaged, damaged},
        {"font family longer than the record", patched(font, fontAt, "\0\0\0\x40"), TProjectError::Damaged,
         damaged},
        {"font size 0 and no points", patched(font, fontAt + 7, QByteArray(4, '\0')), TProjectError::Damaged,
         damaged},
        {"font of 100001 pixels", patched(font, fontAt + 7, "\0\x01\x86\xA1"), TProjectError::Damaged, damaged},
        {"font weight 0", patched(font, fontAt + 7 + 12, QByteArray(2, '\0')), TProjectError::Damaged, damaged},
        {"font italic 2", patched(font, fontAt + 7 + 14, "\2"), TProjectError::Damaged, damaged},
        {"page alignment 3", patched(page, pageAt, "\3"), TProjectError::Damaged, damaged},
        {"page vertical alignment 2", patched(page, pageAt + 1, "\2"), TProjectError::Damaged, damaged},
        {"page smoothing 2", patched(page, pageAt + 4, "\2"), TProjectError::Damaged, damaged},
        {"page blur -1", patched(page, pageAt + 9, "\xFF\xFF\xFF\xFF"), TProjectError::Damaged, damaged},
        {"page blur beyond the largest", patched(page, pageAt + 9, "\0\0\x03\xE9"), TProjectError::Damaged,
         damaged},
        {"page options cut", withData(page.left(pageAt + 6)), TProjectError::Damaged, damaged},
        {"bubble count 2^32-1", patched(align, bubbleCount, "\xFF\xFF\xFF\xFF"), TProjectError::Damaged, damaged},
        {"one bubble more than there are", patched(align, bubbleCount, "\0\0\0\4"), TProjectError::Damaged,
         damaged},
        {"data after the last record", withData(align + QByteArray(1, '\0')), TProjectError::Damaged, damaged},
        {"version-2 data marked 3", patched(versionTwo, 0, "\0\0\0\3"), TProjectError::Damaged, damaged},
        {"version-1 data marked 3", patched(EncodeProject(sampleProject(), size), 0, "\0\0\0\3"),
         TProjectError::Damaged, damaged},
        {"version-3 data marked 2", patched(full, 0, "\0\0\0\2"), TProjectError::Damaged, damaged},
    };
    expectRefused(cases);

    // Decodes the first length bytes of data into back, returning only the error.
    const auto decode = [](const QByteArray& data, qsizetype length, TProject& back) {
        QSize backSize;
        std::uint32_t version = 0;
        return DecodeProject(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(length), back,
                             backSize, version);
    };
    // Cut anywhere, the data is refused.
    for (const QByteArray& data : {full, page}) {
        // Every prefix of the full style and of the page data must be refused.
        for (qsizetype length = 0; length < data.size(); ++length) {
            TProject back;
            ASSERT_NE(decode(data, length, back), TProjectError::None) << length;
        }
    }
    // Any byte of the page's options or of the last style changed to any of
    // a few values: refused, or read as a project that comes back the same
    // from its own bytes (nothing read is lost in writing).
    const qsizetype styleAt = full.size() - (int(EncodeProject(sampleProject(), size).size()) - bubbleCount);
    // Counts the changed data that still decoded, so the test proves that some changes were
    // accepted.
    int read = 0;
    for (const QByteArray& data : {full, page}) {
        const qsizetype from = &data == &page ? pageAt : styleAt;
        // std::max keeps the start at 0 if the computed offset is negative.
        for (qsizetype at = std::max<qsizetype>(from, 0); at < data.size(); ++at) {
            // Each byte is set to several edge values in turn: 0, 1, 2, 0x7F, 0x80 and 0xFF.
            for (const char value : {'\0', '\1', '\2', '\x7F', '\x80', '\xFF'}) {
                QByteArray changed = data;
                changed[at] = value;
                TProject back;
                // Refused changes are expected. Only accepted ones are checked further.
                if (decode(changed, changed.size(), back) != TProjectError::None)
                    continue;
                ++read;
                // Anything accepted is written again and decoded once more. It must come back
                // equal, so no value that reading accepts is lost or altered by writing.
                const QByteArray again = EncodeProject(back, size);
                TProject twice;
                ASSERT_EQ(decode(again, again.size(), twice), TProjectError::None) << at << " " << int(value);
                ASSERT_EQ(twice.Bubbles, back.Bubbles) << at << " " << int(value);
                ASSERT_TRUE(twice.Options == back.Options) << at << " " << int(value);
            }
        }
    }
    // At least one changed byte decoded, so the re-encoding checks actually ran.
    EXPECT_GT(read, 0);
}

} // namespace
