// Reading the file: a file that changes while it is read, and files that are
// refused from their first bytes.
#include "Bildkern2Internal.h"
#include "test_bildkern2_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// Noise does not compress: the files are larger than the first part that
// is read on its own.
QImage noise(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    return image;
}

// --- a file that changes while it is read --------------------------------

struct Change {
    const char* Name;
    int AtRead;                                    // which report of the reader to act at: 0 = just opened
    std::function<void(const std::string&, qint64)> Apply; // path, size of the file
};

void truncateTo(const std::string& path, qint64 length)
{
    ASSERT_EQ(truncate(path.c_str(), length), 0);
}

void appendTo(const std::string& path, const QByteArray& bytes)
{
    QFile file(QFile::decodeName(path.c_str()));
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Changes pixels in the middle of the file; a bitmap stays readable.
void overwriteMiddle(const std::string& path, qint64 size)
{
    QFile file(QFile::decodeName(path.c_str()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(size / 2));
    QByteArray middle = file.read(4096);
    for (char& c : middle)
        c = char(~c);
    ASSERT_TRUE(file.seek(size / 2));
    ASSERT_EQ(file.write(middle), middle.size());
}

class ChangingFile : public PictureFolderTest, public testing::WithParamInterface<std::tuple<const char*, Change>> { };

TEST_P(ChangingFile, GivesNoPictureAndDoesNotCrash)
{
    // Named copies rather than a structured binding: the lambda below uses
    // the change, and clang 14 cannot capture a binding.
    const auto& param = GetParam();
    const auto& format = std::get<0>(param);
    const auto& change = std::get<1>(param);
    const QByteArray bytes = encode(noise(300), format, 95);
    ASSERT_GT(bytes.size(), 100 * 1024) << "the file must be longer than its first part";
    const std::string path = write(QString("changing.") + format, bytes);

    // The file as it is opens.
    OwnedDib whole(OpenDib(path.c_str(), 0, nullptr));
    ASSERT_NE(whole->Bits, nullptr);

    int reads = 0;
    bool applied = false;
    const ReadWatch watch([&](std::size_t) {
        if (reads++ == change.AtRead) {
            change.Apply(path, bytes.size());
            applied = true;
        }
    });
    const TDib dib = OpenDib(path.c_str(), 0, nullptr);
    EXPECT_TRUE(applied) << "the reader reported " << reads << " reads";
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(dib.Info, nullptr);
    EXPECT_EQ(OpenDibLastError().Failure, TOpenDibFailure::Changed);
    deldib(dib);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ChangingFile,
    testing::Combine(
        testing::Values("jpeg", "bmp"),
        testing::Values(
            Change{"emptied_when_opened", 0, [](const std::string& p, qint64) { truncateTo(p, 0); }},
            Change{"cut_to_ten_bytes_when_opened", 0, [](const std::string& p, qint64) { truncateTo(p, 10); }},
            Change{"cut_in_half_when_opened", 0, [](const std::string& p, qint64 n) { truncateTo(p, n / 2); }},
            Change{"cut_in_half_after_the_start", 1, [](const std::string& p, qint64 n) { truncateTo(p, n / 2); }},
            Change{"last_byte_cut_after_the_start", 1, [](const std::string& p, qint64 n) { truncateTo(p, n - 1); }},
            Change{"emptied_after_the_start", 1, [](const std::string& p, qint64) { truncateTo(p, 0); }},
            Change{"cut_in_half_at_the_end", 2, [](const std::string& p, qint64 n) { truncateTo(p, n / 2); }},
            Change{"grown_after_the_start", 1, [](const std::string& p, qint64) { appendTo(p, QByteArray(100, 'x')); }},
            Change{"rewritten_after_the_start", 1, [](const std::string& p, qint64 n) { overwriteMiddle(p, n); }})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Name;
    });

// --- files refused from their first bytes --------------------------------

struct Stranger {
    const char* Name;
    const char* FileName;
    QByteArray Start; // the rest of the file is zeros
};

class LargeNonPicture : public PictureFolderTest, public testing::WithParamInterface<Stranger> { };

TEST_P(LargeNonPicture, IsRefusedAfterItsFirstBytes)
{
    const Stranger& c = GetParam();
    const std::string path = write(c.FileName, c.Start);
    constexpr qint64 gigabyte = qint64(1) << 30;
    truncateTo(path, gigabyte); // sparse: takes no room on the disk
    ASSERT_EQ(QFile(QFile::decodeName(path.c_str())).size(), gigabyte);

    // The work is the reading: one small part (the time it takes is in
    // bench/bench_open.cpp).
    const ReadWatch watch;
    const TDib dib = OpenDib(path.c_str(), 0, nullptr);
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(watch.opens(), 1);
    EXPECT_GT(watch.calls(), 0);
    EXPECT_LE(watch.largest(), std::size_t(64) << 10) << "read of a 1 GiB file that is no picture";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LargeNonPicture,
    testing::Values(Stranger{"zeros", "zeros.jpg", QByteArray(16, '\0')},
                    Stranger{"text", "notes.png", "This is a long letter, not a picture.\n"},
                    Stranger{"noise", "noise.bmp", QByteArray::fromHex("5a3c9e01f7d2884b6610c3e5a7b9d2f0")},
                    Stranger{"almost_png", "almost.png", "\x89PNG\r\n\x1A"},
                    Stranger{"zeros_as_targa", "zeros.tga", QByteArray(18, '\0')}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PictureFolderTest, AFileLargerThanAnyPictureIsNotRead)
{
    // A PNG signature and header, then more bytes than the largest picture we
    // open could take at eight bytes a pixel, twice over.
    const std::string path = write("endless.png", encode(noise(4), "png"));
    truncateTo(path, qint64(bildkern2::MaxFileBytes) + 1);
    const ReadWatch watch;
    const TDib dib = OpenDib(path.c_str(), 0, nullptr);
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(watch.largest(), 0u);
}

// Formats without a signature are judged by their header's fields; those
// that pass are read whole.
TEST(PictureFormatOf, NamesFormatsWithoutSignatureByTheirHeader)
{
    // A Targa header: colour-mapped (type 1), map of 2 entries of 24 bits,
    // 4 x 2 pixels of 8 bits, bottom row first.
    const std::uint8_t tga[] = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 4, 0, 2, 0, 8, 0};
    const std::uint64_t tgaSize = sizeof tga + 2 * 3 + 4 * 2;
    EXPECT_STREQ(bildkern2::pictureFormatOf(tga, sizeof tga, tgaSize), "tga");
    EXPECT_EQ(bildkern2::pictureFormatOf(tga, sizeof tga, tgaSize - 1), nullptr) << "pixels missing";
    for (const auto& [at, value] : std::vector<std::pair<int, int>>{{1, 2}, {2, 0}, {2, 4}, {7, 12}, {12, 0}, {16, 5}, {17, 0x40}}) {
        std::uint8_t broken[sizeof tga];
        std::copy(std::begin(tga), std::end(tga), broken);
        broken[at] = std::uint8_t(value);
        EXPECT_EQ(bildkern2::pictureFormatOf(broken, sizeof broken, tgaSize), nullptr) << "byte " << at << " = " << value;
    }

    // A WAP bitmap of 9 x 2 pixels: type 0, no extension, width, height,
    // then two rows of two bytes.
    const std::uint8_t wbmp[] = {0, 0, 9, 2, 0xFF, 0x80, 0x00, 0x00};
    EXPECT_STREQ(bildkern2::pictureFormatOf(wbmp, sizeof wbmp, sizeof wbmp), "wbmp");
    EXPECT_EQ(bildkern2::pictureFormatOf(wbmp, sizeof wbmp - 1, sizeof wbmp - 1), nullptr) << "rows missing";
}

} // namespace
