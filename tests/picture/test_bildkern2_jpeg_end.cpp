// JPEG files that end early: one that lacks only its end marker holds every
// row and opens as the complete file does; one that lacks data does not.
#include "test_bildkern2_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

constexpr int Width = 64;
constexpr int Height = 48;

// Smooth colours with some texture, so that every block has data.
void fillRow(int y, std::uint8_t* row)
{
    for (int x = 0; x < Width; ++x) {
        row[3 * x] = std::uint8_t(4 * x + (x * y) % 7);
        row[3 * x + 1] = std::uint8_t(5 * y + (x ^ y) % 5);
        row[3 * x + 2] = std::uint8_t(255 - 2 * x - 3 * y);
    }
}

// One scan per component, in sequence: the file is read whole before its
// first row comes out, like a progressive one.
jpeg_scan_info OneScanEach[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};

struct Kind {
    const char* Name;
    std::function<void(jpeg_compress_struct&)> Tune;
};

const Kind Kinds[] = {
    {"baseline", {}},
    {"progressive", [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); }},
    {"restart_every_row", [](jpeg_compress_struct& info) { info.restart_in_rows = 1; }},
    {"one_scan_each",
     [](jpeg_compress_struct& info) {
         info.scan_info = OneScanEach;
         info.num_scans = 3;
     }},
};

QByteArray jpegOf(const Kind& kind)
{
    return libjpegEncode(Width, Height, 3, JCS_RGB, fillRow, kind.Tune);
}

bool samePixels(const TDib& a, const TDib& b)
{
    const auto& ha = a.Info->bmiHeader;
    const auto& hb = b.Info->bmiHeader;
    return ha.biWidth == hb.biWidth && ha.biHeight == hb.biHeight && ha.biBitCount == hb.biBitCount
        && a.RowBytes == b.RowBytes && std::memcmp(a.Bits, b.Bits, std::size_t(a.RowBytes) * ha.biHeight) == 0;
}

class JpegWithoutEndMarker : public PictureFolderTest, public testing::WithParamInterface<Kind> { };

TEST_P(JpegWithoutEndMarker, OpensAsTheCompleteFile)
{
    const QByteArray complete = jpegOf(GetParam());
    ASSERT_TRUE(complete.endsWith("\xFF\xD9"));
    OwnedDib reference(openReadOnce(write("complete.jpg", complete)));
    ASSERT_NE(reference->Bits, nullptr);

    OwnedDib endless(openReadOnce(write("endless.jpg", complete.chopped(2))));
    ASSERT_NE(endless->Bits, nullptr) << "a file that lacks only its end marker is refused";
    EXPECT_TRUE(samePixels(endless.get(), reference.get()));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, JpegWithoutEndMarker, testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- files that lack data ---------------------------------------------------

struct Cut {
    const char* Name;
    int KindIndex;
    std::function<qsizetype(const QByteArray&)> Length; // how much of the file is kept
};

qsizetype beforeLastScan(const QByteArray& jpeg)
{
    const qsizetype at = jpeg.lastIndexOf("\xFF\xDA");
    EXPECT_GT(at, 0);
    return at;
}

// Right before a restart marker in the middle of the data.
qsizetype beforeMiddleRestart(const QByteArray& jpeg)
{
    for (qsizetype at = jpeg.size() / 2; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == '\xFF' && (std::uint8_t(jpeg[at + 1]) & 0xF8) == 0xD0)
            return at;
    }
    ADD_FAILURE() << "no restart marker";
    return 0;
}

class JpegLackingData : public PictureFolderTest, public testing::WithParamInterface<Cut> { };

TEST_P(JpegLackingData, GivesNoPicture)
{
    const Cut& cut = GetParam();
    const QByteArray complete = jpegOf(Kinds[cut.KindIndex]);
    OwnedDib reference(openReadOnce(write("complete.jpg", complete)));
    ASSERT_NE(reference->Bits, nullptr);

    const qsizetype length = cut.Length(complete);
    ASSERT_GT(length, 0);
    ASSERT_LT(length, complete.size() - 2);
    const TDib dib = openReadOnce(write("short.jpg", complete.left(length)));
    EXPECT_EQ(dib.Bits, nullptr);
    deldib(dib);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JpegLackingData,
    testing::Values(Cut{"baseline_without_its_last_rows", 0, [](const QByteArray& j) { return j.size() * 9 / 10; }},
                    Cut{"progressive_without_its_last_scan", 1, beforeLastScan},
                    Cut{"progressive_cut_inside_its_first_scan", 1,
                        [](const QByteArray& j) { return j.indexOf("\xFF\xDA") + 40; }},
                    Cut{"restart_cut_before_a_marker", 2, beforeMiddleRestart},
                    Cut{"one_scan_each_without_the_last", 3, beforeLastScan}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
