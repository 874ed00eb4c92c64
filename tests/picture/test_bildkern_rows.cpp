// The row stretchers: column map, one copy per source row, one one-row
// transfer per destination row, colour tables, rows and columns outside.
#include "test_bildkern_fixtures.h"

#include <climits>

using namespace bildkerntest;

namespace {

constexpr std::uint32_t Scribble = 0x7F7F7Fu;

// After each row transfer, scribble over the row buffer: a row that the
// stretcher does not copy again shows the scribble.
void ScribbleAfterEachRow(TRasterCallLog& log, int rowBytes)
{
    log.AfterCall = [rowBytes](const TRasterCall& call) {
        if (call.Kind == TRasterCallKind::SetDIBitsToDevice)
            std::memset(const_cast<void*>(call.Bits), 0x7F, static_cast<std::size_t>(rowBytes));
    };
}

TEST_F(BildkernTest, DoubleSizeRepeatsEachColumnAndRow)
{
    const Picture picture(CodedPicture(4, 3));
    QImage image = Canvas(8, 6);
    HDC dc = Device(image);

    DrawWhole(dc, picture, 8, 6);

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(image.pixel(x, y), Shown(Code(x / 2, y / 2))) << "at " << x << "," << y;

    // One one-row transfer per destination row, all from the same row buffer.
    const auto rows = log.Of(TRasterCallKind::SetDIBitsToDevice);
    ASSERT_EQ(rows.size(), 6u);
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(rows[y].Dest, (TRasterRect{0, y, 8, 1}));
        EXPECT_EQ(rows[y].Src, (TRasterRect{0, 0, 8, 1}));
        EXPECT_EQ(rows[y].StartScan, 0);
        EXPECT_EQ(rows[y].ScanLines, 1);
        EXPECT_EQ(rows[y].SourceWidth, 8);
        EXPECT_EQ(rows[y].SourceHeight, 1);
        EXPECT_EQ(rows[y].SourceBitCount, 24);
        EXPECT_EQ(rows[y].Bits, rows[0].Bits);
    }
    EXPECT_NE(rows[0].Bits, picture.Dib.Bits);
    EXPECT_EQ(log.Count(TRasterCallKind::StretchDIBits), 0u);
}

TEST_F(BildkernTest, DoubleSizeCopiesEachSourceRowOnce)
{
    const Picture picture(CodedPicture(4, 3));
    QImage image = Canvas(8, 6);
    HDC dc = Device(image);
    ScribbleAfterEachRow(log, 24);

    DrawWhole(dc, picture, 8, 6);

    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Even rows copy a new source row; odd rows repeat it without copying.
            const std::uint32_t expected = y % 2 == 0 ? Shown(Code(x / 2, y / 2)) : Shown(Scribble);
            ASSERT_EQ(image.pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

TEST_F(BildkernTest, OneTenthTakesEveryTenthColumnAndRow)
{
    const Picture picture(CodedPicture(50, 30));
    QImage image = Canvas(5, 3);
    HDC dc = Device(image);
    ScribbleAfterEachRow(log, 15); // every row is a new source row: no scribble shows

    DrawWhole(dc, picture, 5, 3);

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixel(x, y), Shown(Code(10 * x, 10 * y))) << "at " << x << "," << y;
    EXPECT_EQ(log.Count(TRasterCallKind::SetDIBitsToDevice), 3u);
}

TEST_F(BildkernTest, EightBitPictureShowsItsColourTable)
{
    std::vector<std::uint32_t> colours(256);
    for (int k = 0; k < 256; ++k)
        colours[k] = static_cast<std::uint32_t>(0x010000 * k + 0x000100 * (255 - k) + 0x5A);
    const ColourTable table(colours);
    const Picture picture(newdib(3, 2, 8, table.Info(), 256));
    const int index[2][3] = {{7, 200, 0}, {255, 1, 99}}; // by row from the top
    for (int top = 0; top < 2; ++top)
        for (int x = 0; x < 3; ++x)
            setpixel(picture, x, 1 - top, index[top][x]);
    QImage image = Canvas(6, 4);
    HDC dc = Device(image);

    DrawWhole(dc, picture, 6, 4);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixel(x, y), Shown(colours[index[y / 2][x / 2]])) << "at " << x << "," << y;
    const auto rows = log.Of(TRasterCallKind::SetDIBitsToDevice);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].SourceBitCount, 8);
}

TEST_F(BildkernTest, RowStretcherLeavesBlackWhereTheSourceIsOutside)
{
    const Picture picture(CodedPicture(2, 2));
    QImage image = Canvas(4, 4);
    HDC dc = Device(image);

    // One column left of and one right of the picture, one row above and below.
    StretchRows24(dc, 0, 0, 4, 4, picture, -1, -1, 4, 4);

    const std::uint32_t black = 0xFF000000u;
    const std::uint32_t expected[4][4] = {
        {black, black, black, black},
        {black, Shown(Code(0, 0)), Shown(Code(1, 0)), black},
        {black, Shown(Code(0, 1)), Shown(Code(1, 1)), black},
        {black, black, black, black},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, y), expected[y][x]) << "at " << x << "," << y;
}

TEST_F(BildkernTest, EightBitRowStretcherGivesIndexZeroOutside)
{
    const ColourTable table({0x00AA00, 0x0000BB});
    const Picture picture(newdib(1, 1, 8, table.Info(), 2));
    setpixel(picture, 0, 0, 1);
    QImage image = Canvas(3, 2);
    HDC dc = Device(image);

    StretchRows8(dc, 0, 0, 3, 2, picture, -1, 0, 3, 2); // row 1 lies below the picture

    EXPECT_EQ(image.pixel(0, 0), Shown(0x00AA00));
    EXPECT_EQ(image.pixel(1, 0), Shown(0x0000BB));
    EXPECT_EQ(image.pixel(2, 0), Shown(0x00AA00));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(image.pixel(x, 1), Shown(0x00AA00));
}

// Whatever the arguments, only the picture's pixels (or black) reach the
// target; the sanitizer build checks that nothing outside is read.
TEST_F(BildkernTest, ExtremeArgumentsStayInsideThePicture)
{
    const Picture picture(CodedPicture(3, 2));
    QImage image = Canvas(4, 4);
    HDC dc = Device(image);
    struct Args {
        int destX, destY, destWidth, destHeight, srcX, srcTop, srcWidth, srcHeight;
    };
    const Args cases[] = {
        {0, 0, 4, 4, INT_MAX, 0, 3, 2},     {0, 0, 4, 4, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {0, 0, 4, 4, 0, 0, -3, -2},         {0, 0, 4, 4, 2, 1, INT_MAX, INT_MAX},
        {-2, INT_MAX - 1, 4, 4, 0, 0, 3, 2}, {0, 0, 4, 4, -INT_MAX, INT_MAX, 3, 2},
    };
    for (const Args& a : cases) {
        image.fill(Background);
        StretchRows24(dc, a.destX, a.destY, a.destWidth, a.destHeight, picture, a.srcX, a.srcTop, a.srcWidth,
                      a.srcHeight);
        StretchDrawDib(dc, a.destX, a.destY, a.destWidth, a.destHeight, picture, a.srcX, a.srcTop, a.srcWidth,
                       a.srcHeight, true, SRCCOPY, true, nullptr);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t p = image.pixel(x, y);
                const bool known = p == Background || p == 0xFF000000u || ((p & 0xFFFF0000u) == 0xFF400000u
                                                                           && (p & 0xFF) < 3 && ((p >> 8) & 0xFF) < 2);
                EXPECT_TRUE(known) << std::hex << p;
            }
        }
    }
}

} // namespace
