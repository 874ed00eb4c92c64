// Why an open gave no picture (OpenDibLastError), for files and for pictures
// held in memory; and that pictures in memory are judged as files are.
#include "Bildkern2Progress.h"
#include "RecordingProgress.h"
#include "test_bildkern2_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

// Builds a 40 by 30 picture of vertical stripes four pixels wide: x % 8 < 4 picks the first
// colour, so x = 1 is (200, 40, 10) and x = 5 is (10, 60, 220), which gives five stripe pairs
// across the width.
QImage stripes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x % 8 < 4 ? qRgb(200, 40, 10) : qRgb(10, 60, 220));
    return image;
}

// A PNG whose header claims Width x Height pixels, with a little image data
// and a sound chunk list.
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height)
{
    QByteArray header;
    // Width and then height are written big-endian as the first eight bytes of the IHDR data, so
    // the claimed size can be far larger than the tiny image data that follows.
    appendBe32(header, width);
    appendBe32(header, height);
    header.append(char(8)).append(char(2)).append('\0').append('\0').append('\0');
    // The fixed 8-byte signature comes first and the IHDR, IDAT and IEND chunks follow in that
    // order.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunkWithCrc("IHDR", header)
        + chunkWithCrc("IDAT", QByteArray::fromHex("789c030000000001")) + chunkWithCrc("IEND", QByteArray());
}

struct FileCause {
    const char* Name;
    // Makes the file in the folder; gives its path, or an empty text to
    // skip the case (with the reason in skip).
    std::function<std::string(PictureFolderTest&, std::string& skip)> Make;
    // The failure that OpenDibLastError must report after this file fails to open.
    TOpenDibFailure Expected;
};

class OpenFailureOfFile : public PictureFolderTest, public testing::WithParamInterface<FileCause> { };

TEST_P(OpenFailureOfFile, IsNamed)
{
    // A picture opened before: its success must not linger.
    const std::string good = write("gut.png", encode(stripes(), "png"));
    // OwnedDib frees this picture with deldib when the test ends.
    OwnedDib before(OpenDib(good.c_str(), 0, nullptr));
    ASSERT_NE(before->Bits, nullptr);
    // A successful open must leave None, so a wrong code seen later comes from the failing open
    // and not from stale state.
    EXPECT_EQ(OpenDibLastError().Failure, TOpenDibFailure::None);

    std::string skip;
    const std::string path = GetParam().Make(*this, skip);
    if (path.empty())
        GTEST_SKIP() << skip;
    // Only the returned Bits and the last error are checked; this TDib is not handed to an
    // OwnedDib.
    const TDib dib = OpenDib(path.c_str(), 0, nullptr);
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(int(OpenDibLastError().Failure), int(GetParam().Expected));

    // Another thread's open says nothing about this thread's.
    std::thread([&good] { deldib(OpenDib(good.c_str(), 0, nullptr)); }).join();
    EXPECT_EQ(int(OpenDibLastError().Failure), int(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailureOfFile,
    testing::Values(
        FileCause{"missing", [](PictureFolderTest& t, std::string&) { return t.pathOf("fehlt.png"); },
                  TOpenDibFailure::NoFile},
        FileCause{"inside_a_file",
                  [](PictureFolderTest& t, std::string&) {
                      t.write("datei.png", encode(stripes(), "png"));
                      // The path treats a regular file as a folder, so no file can exist there,
                      // and the case expects NoFile.
                      return t.pathOf("datei.png/bild.png");
                  },
                  TOpenDibFailure::NoFile},
        FileCause{"folder",
                  [](PictureFolderTest& t, std::string&) {
                      QDir(t.folder()).mkdir("ordner.png");
                      return t.pathOf("ordner.png");
                  },
                  TOpenDibFailure::Folder},
        FileCause{"no_permission",
                  [](PictureFolderTest& t, std::string& skip) {
                      const std::string path = t.write("geheim.png", encode(stripes(), "png"));
                      // Mode 0 removes every permission; access then shows whether this user can
                      // still read the file anyway.
                      chmod(path.c_str(), 0);
                      if (access(path.c_str(), R_OK) == 0) {
                          skip = "this user reads files without permission (root)";
                          return std::string();
                      }
                      return path;
                  },
                  TOpenDibFailure::NoPermission},
        FileCause{"named_pipe",
                  [](PictureFolderTest& t, std::string&) {
                      const std::string path = t.pathOf("rohr.png");
                      // A named pipe exists on disk but is not a regular file, which is what the
                      // case expects to be reported.
                      mkfifo(path.c_str(), 0600);
                      return path;
                  },
                  TOpenDibFailure::NotARegularFile},
        FileCause{"empty", [](PictureFolderTest& t, std::string&) { return t.write("leer.png", QByteArray()); },
                  TOpenDibFailure::Empty},
        FileCause{"text",
                  [](PictureFolderTest& t, std::string&) {
                      return t.write("brief.png", "Liebe Oma, vielen Dank fuer das Foto!\n");
                  },
                  TOpenDibFailure::UnknownFormat},
        FileCause{"damaged_png",
                  [](PictureFolderTest& t, std::string&) {
                      // Dropping the last 30 bytes keeps a valid signature but cuts off the end of
                      // the stream.
                      return t.write("kaputt.png", encode(stripes(), "png").chopped(30));
                  },
                  TOpenDibFailure::Damaged},
        FileCause{"damaged_jpeg",
                  [](PictureFolderTest& t, std::string&) {
                      // Keeping only the first 40 bytes leaves the JPEG start in place but no
                      // complete image.
                      return t.write("kaputt.jpg", encode(stripes(), "jpeg").left(40));
                  },
                  TOpenDibFailure::Damaged},
        FileCause{"too_many_pixels",
                  [](PictureFolderTest& t, std::string&) { return t.write("riesig.png", pngClaiming(20000, 20000)); },
                  TOpenDibFailure::TooLarge}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PictureFolderTest, AStoppedOpenIsNamedAsCancelled)
{
    const std::string path = write("gestoppt.png", encode(stripes(), "png"));
    RecordingProgress stopAtOnce(1);
    // The test expects no bits and a Cancelled failure when this progress object is passed to the
    // open.
    const TDib dib = OpenDibWithProgress(path.c_str(), 0, nullptr, &stopAtOnce);
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(OpenDibLastError().Failure, TOpenDibFailure::Cancelled);

    const QByteArray bytes = encode(stripes(), "png");
    RecordingProgress stopAgain(1);
    // The open from memory must report the same Cancelled failure as the open from a file above.
    EXPECT_EQ(OpenDibFromMemoryWithProgress(bytes.constData(), std::size_t(bytes.size()), nullptr, &stopAgain).Bits,
              nullptr);
    EXPECT_EQ(OpenDibLastError().Failure, TOpenDibFailure::Cancelled);
}

// --- pictures in memory ---------------------------------------------------------

struct MemoryCase {
    const char* Name;
    std::function<QByteArray()> Make;
};

class OpenFromMemory : public PictureFolderTest, public testing::WithParamInterface<MemoryCase> { };

TEST_P(OpenFromMemory, GivesWhatTheFileGives)
{
    const QByteArray bytes = GetParam().Make();
    // Both opens use the same bytes, so any difference between the two pictures comes from the
    // path through memory.
    OwnedDib fromFile(OpenDib(write("bild", bytes).c_str(), 0, nullptr)); // no suffix: judged by content
    OwnedDib fromMemory(OpenDibFromMemory(bytes.constData(), std::size_t(bytes.size()), nullptr));
    ASSERT_NE(fromFile->Bits, nullptr);
    ASSERT_NE(fromMemory->Bits, nullptr);
    EXPECT_EQ(OpenDibLastError().Failure, TOpenDibFailure::None);
    // Bit depth, width and height must match before the pixel loop, because colourAt reads each
    // row by the depth.
    ASSERT_EQ(fromMemory.bits(), fromFile.bits());
    ASSERT_EQ(fromMemory.width(), fromFile.width());
    ASSERT_EQ(fromMemory.height(), fromFile.height());
    // colourAt returns the same transparent black for depths it does not read, so this loop alone
    // would pass for such pictures.
    for (int y = 0; y < fromFile.height(); ++y)
        for (int x = 0; x < fromFile.width(); ++x)
            ASSERT_EQ(colourAt(fromMemory.get(), x, y), colourAt(fromFile.get(), x, y)) << x << "," << y;
    // Pixel (1, 1) lies in the first stripe, so this check fails if neither picture was read as a
    // real colour.
    EXPECT_EQ(colourAt(fromMemory.get(), 1, 1), qRgb(200, 40, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFromMemory,
    testing::Values(MemoryCase{"png", [] { return encode(stripes(), "png"); }},
                    MemoryCase{"bmp", [] { return encode(stripes(), "bmp"); }},
                    MemoryCase{"tiff", [] { return encode(stripes(), "tiff"); }},
                    MemoryCase{"webp", [] { return encode(stripes(), "webp", 100); }},
                    MemoryCase{"palette_png",
                               [] { return encode(stripes().convertToFormat(QImage::Format_Indexed8), "png"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(OpenFromMemoryFailure, IsNamed)
{
    // Each case pairs bytes held in memory with the failure expected for them, and Name is added
    // to every failure message.
    const struct {
        const char* Name;
        QByteArray Bytes;
        TOpenDibFailure Expected;
    } cases[] = {
        {"nothing", QByteArray(), TOpenDibFailure::Empty},
        {"text", QByteArray("<html><body>Kein Bild</body></html>"), TOpenDibFailure::UnknownFormat},
        {"damaged_png", encode(stripes(), "png").chopped(30), TOpenDibFailure::Damaged},
        {"too_many_pixels", pngClaiming(30000, 10000), TOpenDibFailure::TooLarge},
    };
    for (const auto& c : cases) {
        const TDib dib = OpenDibFromMemory(c.Bytes.constData(), std::size_t(c.Bytes.size()), nullptr);
        EXPECT_EQ(dib.Bits, nullptr) << c.Name;
        // OpenDibLastError is read right after each call, so every case is judged by its own open.
        EXPECT_EQ(int(OpenDibLastError().Failure), int(c.Expected)) << c.Name;
    }
}

} // namespace
