// Pixel transfers of the raster layer: which pixel of a bitmap record lands
// where, for every depth, and clipping to target and source.
#include "PixelTargets.h"
#include "RasterDevice.h"
#include "test_raster_dib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform;
using rastertest::Background;
using rastertest::Canvas;
using rastertest::TestDib;

namespace {

// Ends each context with DeleteDC. Every test declares its image before its context, so the image
// outlives the context that draws into it.
struct DcDeleter {
    void operator()(TDeviceContext* dc) const { DeleteDC(dc); }
};
using DcPtr = std::unique_ptr<TDeviceContext, DcDeleter>;

// With a default TDeviceSetup, the context is the 32-bit display described by the device tests.
DcPtr ImageDC(QImage& image, const TDeviceSetup& setup = {})
{
    return DcPtr(CreateImageDC(&image, setup));
}

// Builds n colour-table entries as 0xRRGGBB values, one per index, in the layout that Rgb packs.
std::vector<std::uint32_t> Table(int n, std::uint32_t (*colour)(int))
{
    std::vector<std::uint32_t> t;
    for (int k = 0; k < n; ++k)
        t.push_back(colour(k));
    return t;
}

// A 3 x 2 picture of one depth: raw values per memory row (row 0 = bottom)
// and the colour each must show.
struct DepthCase {
    // Used as the instance name and in PrintTo.
    std::string name;
    int bitCount;
    std::vector<std::uint32_t> table;
    // Row 0 is the bottom row stored in memory, so raw[1] is the picture's top row.
    std::uint32_t raw[2][3];
    std::uint32_t colour[2][3]; // 0xRRGGBB
};

// The tables give every index its own colour, so a wrong index shows as a wrong colour. For
// example, t4[3] is 0x300830, and t8[200] is 0xC83778 (0xC8, then 255-200=0x37, then
// 1400&0xFF=0x78).
std::vector<DepthCase> DepthCases()
{
    const auto t4 = Table(16, [](int k) { return static_cast<std::uint32_t>((k << 20) | 0x0800 | (k << 4)); });
    const auto t8 = Table(256, [](int k) { return static_cast<std::uint32_t>((k << 16) | ((255 - k) << 8) | ((k * 7) & 0xFF)); });
    // In the 16-bit case, 0x4210 has 10000 in each field, which widens to 0x84, so the expected
    // colour is 0x848484. 0x801F sets the unused top bit, yet shows pure blue.
    return {
        {"bits1", 1, {0xFF0000, 0x00FF00}, {{1, 0, 1}, {0, 0, 1}},
         {{0x00FF00, 0xFF0000, 0x00FF00}, {0xFF0000, 0xFF0000, 0x00FF00}}},
        {"bits4", 4, t4, {{3, 10, 15}, {0, 7, 12}}, {{t4[3], t4[10], t4[15]}, {t4[0], t4[7], t4[12]}}},
        {"bits8", 8, t8, {{0, 200, 255}, {17, 128, 1}}, {{t8[0], t8[200], t8[255]}, {t8[17], t8[128], t8[1]}}},
        // x1555: the top bit is unused; five bits widen to eight as abcde -> abcdeabc.
        {"bits16", 16, {}, {{0x7C00, 0x03E0, 0x801F}, {0x4210, 0x0000, 0x7FFF}},
         {{0xFF0000, 0x00FF00, 0x0000FF}, {0x848484, 0x000000, 0xFFFFFF}}},
        {"bits24", 24, {}, {{0x102030, 0xA0B0C0, 0xFFFFFF}, {0x000001, 0x7F8081, 0x010000}},
         {{0x102030, 0xA0B0C0, 0xFFFFFF}, {0x000001, 0x7F8081, 0x010000}}},
        // The fourth byte is unused: the target pixel is opaque whatever it holds.
        {"bits32", 32, {}, {{0x00102030, 0x7FA0B0C0, 0xFFFFFFFF}, {0x12000001, 0x007F8081, 0x80010000}},
         {{0x102030, 0xA0B0C0, 0xFFFFFF}, {0x000001, 0x7F8081, 0x010000}}},
    };
}

void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.name;
}

// Writes each raw value at column x of memory row `row`, through TestDib::Set, in the packing of
// the case's depth.
TestDib MakeDepthDib(const DepthCase& c)
{
    TestDib dib(3, 2, c.bitCount, c.table);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x)
            dib.Set(x, row, c.raw[row][x]);
    return dib;
}

class DepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthTest, SetDIBitsToDeviceCopiesOneToOneWithTheBottomRowLowest)
{
    const DepthCase& c = GetParam();
    const TestDib dib = MakeDepthDib(c);
    QImage image = Canvas(5, 4);
    auto dc = ImageDC(image);

    EXPECT_EQ(SetDIBitsToDevice(dc.get(), 1, 1, 3, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 2);

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            // Image row 1 is the picture's top row, which is memory row 1. So colour[2 - y] gives,
            // for example, colour[1] at y=1 and colour[0] at y=2.
            const std::uint32_t expected = inside ? 0xFF000000u | c.colour[2 - y][x - 1] : Background;
            EXPECT_EQ(image.pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

TEST_P(DepthTest, StretchDIBitsDoublesEachPixel)
{
    const DepthCase& c = GetParam();
    const TestDib dib = MakeDepthDib(c);
    QImage image = Canvas(6, 4);
    auto dc = ImageDC(image);

    // The result is the destination height of 4, twice the source height.
    EXPECT_EQ(StretchDIBits(dc.get(), 0, 0, 6, 4, 0, 0, 3, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 4);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixel(x, y), 0xFF000000u | c.colour[1 - y / 2][x / 2]) << "at " << x << "," << y;
}

// With the viewport origin moved, a transfer onto a small target puts there
// the pixels that the same transfer puts at that place of a large one; the
// clip box names that place in logical coordinates.
TEST_P(DepthTest, ViewportOriginShowsThePartOfTheLargerTransfer)
{
    const DepthCase& c = GetParam();
    const TestDib dib = MakeDepthDib(c);
    QImage whole = Canvas(13, 9);
    auto wholeDc = ImageDC(whole);
    // 3 x 2 into 11 x 7 scales by a factor that is not a whole number, so a region that starts
    // inside it must pick the same source pixels as the whole transfer.
    ASSERT_EQ(StretchDIBits(wholeDc.get(), 1, 1, 11, 7, 0, 0, 3, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY),
              7);
    // This second transfer overlaps the stretched one, so later calls must keep their order on the
    // part images too.
    ASSERT_EQ(SetDIBitsToDevice(wholeDc.get(), 9, 6, 3, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 2);

    // The corner (-2,-1) lies partly outside the large image, where the part must keep the
    // background.
    for (const QPoint corner : {QPoint(0, 0), QPoint(4, 3), QPoint(8, 5), QPoint(-2, -1)}) {
        QImage part = Canvas(5, 4);
        auto dc = ImageDC(part);
        // `previous` starts at 7,7, so the check below proves the call wrote the old origin of
        // 0,0.
        POINT previous{7, 7};
        // Moving the origin to -corner maps the logical point `corner` to the part's device pixel
        // (0,0).
        ASSERT_TRUE(SetViewportOrgEx(dc.get(), -corner.x(), -corner.y(), &previous));
        EXPECT_EQ(previous.x, 0);
        EXPECT_EQ(previous.y, 0);
        RECT clip{};
        EXPECT_EQ(GetClipBox(dc.get(), &clip), SIMPLEREGION);
        // The clip box's right and bottom edges are exclusive, so one is taken off each to build
        // the inclusive QRect.
        EXPECT_EQ(QRect(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1)),
                  QRect(corner, part.size()));
        StretchDIBits(dc.get(), 1, 1, 11, 7, 0, 0, 3, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
        SetDIBitsToDevice(dc.get(), 9, 6, 3, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QPoint at = corner + QPoint(x, y);
                const std::uint32_t expected = whole.rect().contains(at) ? whole.pixel(at) : Background;
                EXPECT_EQ(part.pixel(x, y), expected) << "at " << at.x() << "," << at.y();
            }
    }
    RECT none{};
    // Without a context there is no clip box, and REGION_ERROR comes back.
    EXPECT_EQ(GetClipBox(nullptr, &none), REGION_ERROR);
}

// Instances are named after the depth case, such as
// AllDepths/DepthTest.SetDIBitsToDeviceCopiesOneToOneWithTheBottomRowLowest/bits8.
INSTANTIATE_TEST_SUITE_P(AllDepths, DepthTest, ::testing::ValuesIn(DepthCases()),
                         [](const auto& info) { return info.param.name; });

// A one-column 8-bit picture whose rows (from the bottom) show colours 0..3.
struct Column {
    // Memory row r holds index r, and index r's colour is 0x10 * (r + 1).
    TestDib dib{1, 4, 8, {0x000010, 0x000020, 0x000030, 0x000040}};
    Column()
    {
        for (int row = 0; row < 4; ++row)
            dib.Set(0, row, static_cast<std::uint32_t>(row));
    }
    // The opaque colour of memory row `row`. For example, Shown(2) is 0xFF000030.
    static std::uint32_t Shown(int row) { return 0xFF000000u | static_cast<std::uint32_t>(0x10 * (row + 1)); }
};

TEST(SetDIBitsToDevice, ABandOfScanLinesDrawsOnlyItsRows)
{
    Column column;
    QImage image = Canvas(1, 4);
    auto dc = ImageDC(image);

    // Bits holds scan lines 2 and 3 only: the upper half of the picture.
    const std::uint8_t* band = column.dib.Bits() + 2 * column.dib.Stride();
    EXPECT_EQ(SetDIBitsToDevice(dc.get(), 0, 0, 1, 4, 0, 0, 2, 2, band, column.dib.Info(), DIB_RGB_COLORS), 2);

    EXPECT_EQ(image.pixel(0, 0), Column::Shown(3));
    EXPECT_EQ(image.pixel(0, 1), Column::Shown(2));
    EXPECT_EQ(image.pixel(0, 2), Background);
    EXPECT_EQ(image.pixel(0, 3), Background);
}

TEST(SetDIBitsToDevice, YSrcCountsFromTheBottom)
{
    Column column;
    QImage image = Canvas(1, 2);
    auto dc = ImageDC(image);

    // ySrc 1 counts from the bottom, so the 2-row destination takes memory rows 1 and 2, with row
    // 2 on top.
    SetDIBitsToDevice(dc.get(), 0, 0, 1, 2, 0, 1, 0, 4, column.dib.Bits(), column.dib.Info(), DIB_RGB_COLORS);

    EXPECT_EQ(image.pixel(0, 0), Column::Shown(2));
    EXPECT_EQ(image.pixel(0, 1), Column::Shown(1));
}

// A 3 x 3 24-bit picture whose pixel (x, row from the top t) is 0x0000xt.
TestDib Grid()
{
    // Memory row 2 - t stores picture row t, because rows are stored bottom-up.
    TestDib dib(3, 3, 24);
    for (int t = 0; t < 3; ++t)
        for (int x = 0; x < 3; ++x)
            dib.Set(x, 2 - t, static_cast<std::uint32_t>(0x100 * (x + 1) + (t + 1)));
    return dib;
}

// The opaque value of grid pixel (x, t). For example, GridPixel(2,1) is 0xFF000302.
std::uint32_t GridPixel(int x, int t)
{
    return 0xFF000000u | static_cast<std::uint32_t>(0x100 * (x + 1) + (t + 1));
}

TEST(SetDIBitsToDevice, ClipsToTheTargetOnEverySide)
{
    const TestDib dib = Grid();
    QImage image = Canvas(2, 2);
    auto dc = ImageDC(image);

    // The origin at (-1,-1) pushes the grid's first row and column off the target. Image (0,0)
    // then shows grid (1,1).
    SetDIBitsToDevice(dc.get(), -1, -1, 3, 3, 0, 0, 0, 3, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(image.pixel(0, 0), GridPixel(1, 1));
    EXPECT_EQ(image.pixel(1, 1), GridPixel(2, 2));

    image.fill(Background);
    // Starting at (1,1), only grid (0,0) fits on the 2 x 2 target. The other three pixels keep the
    // background.
    SetDIBitsToDevice(dc.get(), 1, 1, 3, 3, 0, 0, 0, 3, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(image.pixel(1, 1), GridPixel(0, 0));
    EXPECT_EQ(image.pixel(0, 0), Background);
    EXPECT_EQ(image.pixel(1, 0), Background);
    EXPECT_EQ(image.pixel(0, 1), Background);
}

TEST(SetDIBitsToDevice, LeavesPixelsWhoseSourceIsOutsideTheBitmap)
{
    const TestDib dib = Grid();
    QImage image = Canvas(3, 1);
    auto dc = ImageDC(image);

    // Columns 2, 3, 4 of the top row: only column 2 exists.
    SetDIBitsToDevice(dc.get(), 0, 0, 3, 1, 2, 2, 0, 3, dib.Bits(), dib.Info(), DIB_RGB_COLORS);

    EXPECT_EQ(image.pixel(0, 0), GridPixel(2, 0));
    EXPECT_EQ(image.pixel(1, 0), Background);
    EXPECT_EQ(image.pixel(2, 0), Background);
}

TEST(StretchDIBits, ShrinksBySkippingAndTakesTheRectangleFromTheLowerLeft)
{
    const TestDib dib = Grid();
    QImage image = Canvas(2, 1);
    auto dc = ImageDC(image);

    // Lower-left pixel (1, 1) from the bottom: the middle row, columns 1 and 2.
    StretchDIBits(dc.get(), 0, 0, 2, 1, 1, 1, 2, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(image.pixel(0, 0), GridPixel(1, 1));
    EXPECT_EQ(image.pixel(1, 0), GridPixel(2, 1));

    // Three columns into one keeps the first; three rows into one the top one.
    QImage one = Canvas(1, 1);
    auto dcOne = ImageDC(one);
    // A 3-to-1 shrink picks column 0 and the top row, t = 0.
    StretchDIBits(dcOne.get(), 0, 0, 1, 1, 0, 0, 3, 3, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(one.pixel(0, 0), GridPixel(0, 0));
}

TEST(StretchDIBits, ClipsToTargetAndSource)
{
    const TestDib dib = Grid();
    QImage image = Canvas(3, 1);
    auto dc = ImageDC(image);

    // Destination starts two pixels left of the target; source one left of the bitmap.
    StretchDIBits(dc.get(), -2, 0, 4, 1, 0, 2, 2, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(image.pixel(0, 0), GridPixel(1, 0));
    EXPECT_EQ(image.pixel(1, 0), GridPixel(1, 0));
    EXPECT_EQ(image.pixel(2, 0), Background);

    image.fill(Background);
    // Destination column 0 maps to source column -1, outside the bitmap, so it is left alone.
    // Columns 1 and 2 take source columns 0 and 1.
    StretchDIBits(dc.get(), 0, 0, 3, 1, -1, 2, 3, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(image.pixel(0, 0), Background);
    EXPECT_EQ(image.pixel(1, 0), GridPixel(0, 0));
    EXPECT_EQ(image.pixel(2, 0), GridPixel(1, 0));
}

TEST(StretchDIBits, ReadsATopDownBitmapFromTheTop)
{
    // A negative height marks a top-down bitmap: stored row 0 is the picture's top.
    TestDib dib(1, -2, 24);
    dib.Set(0, 0, 0x0000AA); // first row stored: the top
    dib.Set(0, 1, 0x0000BB);
    QImage image = Canvas(1, 2);
    auto dc = ImageDC(image);

    StretchDIBits(dc.get(), 0, 0, 1, 2, 0, 0, 1, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);

    EXPECT_EQ(image.pixel(0, 0), 0xFF0000AAu);
    EXPECT_EQ(image.pixel(0, 1), 0xFF0000BBu);
}

TEST(StretchDIBits, CombinesWithTheRasterOperation)
{
    TestDib dib(1, 1, 24);
    dib.Set(0, 0, 0x00FF0F);
    QImage image = Canvas(1, 1);
    auto dc = ImageDC(image);

    StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCINVERT);
    // SRCINVERT XORs source and destination colours, and the pixel stays opaque.
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u | ((Background ^ 0x00FF0Fu) & 0xFFFFFFu));

    image.fill(Background);
    StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, NOTSRCCOPY);
    // NOTSRCCOPY inverts the source, and ~0x00FF0F in 24 bits is 0xFF00F0.
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF00F0u);
}

TEST(StretchDIBits, RefusesWhatItCannotDraw)
{
    TestDib dib(1, 1, 24);
    TestDib badDepth(1, 1, 2);
    QImage image = Canvas(1, 1);
    auto dc = ImageDC(image);

    // Each call returns 0 and draws nothing. The refused inputs are an unknown raster operation,
    // null bits, a depth of 2 bits, a zero destination width, and a colour usage other than
    // DIB_RGB_COLORS.
    EXPECT_EQ(StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, 0x12345678u), 0);
    EXPECT_EQ(StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 1, 1, nullptr, dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 1, 1, badDepth.Bits(), badDepth.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc.get(), 0, 0, 0, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), 1, SRCCOPY), 0);
    EXPECT_EQ(image.pixel(0, 0), Background);
}

TEST(DeviceBitmap, SetDIBitsThenStretchBltCountRowsFromTheTop)
{
    const TestDib dib = Grid();
    QImage image = Canvas(6, 6);
    auto dc = ImageDC(image);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 3, 3);
    ASSERT_NE(bitmap, nullptr);
    const HDC memory = CreateCompatibleDC(dc.get());

    // A bitmap that is not selected can be written, and the call returns the 3 scan lines it set.
    EXPECT_EQ(SetDIBits(memory, bitmap, 0, 3, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 3);
    const HGDIOBJ stock = SelectObject(memory, bitmap);
    ASSERT_NE(stock, nullptr);

    // Unlike DIB coordinates, the source rows of a device bitmap count from the top. Image (x,y)
    // therefore shows grid (x/2, y/2).
    EXPECT_TRUE(StretchBlt(dc.get(), 0, 0, 6, 6, memory, 0, 0, 3, 3, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixel(x, y), GridPixel(x / 2, y / 2)) << "at " << x << "," << y;

    // Source (2, 0) one pixel: the top-right pixel of the picture.
    image.fill(Background);
    EXPECT_TRUE(StretchBlt(dc.get(), 4, 5, 1, 1, memory, 2, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(image.pixel(4, 5), GridPixel(2, 0));
    EXPECT_EQ(image.pixel(0, 0), Background);

    // Deselecting returns the bitmap, which is compared as a generic object through AsObject.
    EXPECT_EQ(SelectObject(memory, stock), AsObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
}

} // namespace

namespace {

// Rows long enough for the vector loops, with the kernels of every target
// this build has (each test named after its target, skipped where the
// processor lacks it) and the plain loops, into a small target and into one
// big enough for streaming stores, at every alignment of the destination.
class LongRowTest : public ::testing::TestWithParam<pixels::TTarget> {
protected:
    // Skips where the processor lacks the target. Otherwise it forces that target's kernels, for
    // both the 8-bit and 24-bit paths.
    void SetUp() override
    {
        if (!pixels::Available(GetParam()))
            GTEST_SKIP() << "the processor lacks " << pixels::TargetName(GetParam());
        pixels::SetTarget(GetParam());
    }
    // Brings back the best target (-1) and the 0 streaming setting, so later tests run as they
    // would without this suite.
    void TearDown() override
    {
        pixels::SetTarget(-1);
        pixels::SetStreamingTargetBytes(0);
    }
};

// Adds Plain, so the plain loops face the same expectations as the vector kernels.
std::vector<pixels::TTarget> TargetsAndPlain()
{
    std::vector<pixels::TTarget> targets = pixels::BuiltTargets();
    targets.push_back(pixels::Plain);
    return targets;
}

// Gives each (x, row) its own 24-bit colour. The mask drops any carry above bit 23.
std::uint32_t Colour24(int x, int row)
{
    return static_cast<std::uint32_t>(x * 0x010307 + row * 0x50A0F0 + 0x0F) & 0xFFFFFFu;
}

TEST_P(LongRowTest, ConvertsEveryPixelOfALongRow)
{
    // At 77 pixels the row is longer than a 64-pixel vector and not a multiple of it, so the
    // kernels run full vectors and a tail.
    constexpr int width = 77;
    std::vector<std::uint32_t> table(256);
    for (int k = 0; k < 256; ++k)
        table[k] = static_cast<std::uint32_t>(k * 0x010101 ^ 0x00A05A);
    TestDib dib24(width, 2, 24);
    TestDib dib8(width, 2, 8, table);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < width; ++x) {
            dib24.Set(x, row, Colour24(x, row));
            dib8.Set(x, row, static_cast<std::uint32_t>((x * 7 + row * 3) & 0xFF));
        }
    }
    const auto expected = [&](int bits, int x, int row) {
        return 0xFF000000u | (bits == 24 ? Colour24(x, row) : table[(x * 7 + row * 3) & 0xFF]);
    };

    for (const int targetWidth : {90, 1600}) { // the wide target is written with streaming stores
        QImage image = Canvas(targetWidth, targetWidth == 90 ? 3 : 1500);
        // Sets the streaming threshold to the wide image's size, so that image is written with
        // streaming stores. The small one keeps 0.
        pixels::SetStreamingTargetBytes(targetWidth == 90 ? 0 : image.sizeInBytes());
        auto dc = ImageDC(image);
        for (const int bits : {8, 24}) {
            const TestDib& dib = bits == 8 ? dib8 : dib24;
            // xDest 0..7 puts the first written pixel at every 4-byte offset within 32 bytes.
            for (int xDest = 0; xDest < 8; ++xDest) {
                // One to one: the top row from column 2 on, then both rows scaled 1:1.
                SetDIBitsToDevice(dc.get(), xDest, 0, width - 2, 1, 2, 1, 0, 2, dib.Bits(), dib.Info(),
                                  DIB_RGB_COLORS);
                // A 1:1 stretch of both rows. Image row 1 gets memory row 1 and row 2 gets memory
                // row 0, because rows are stored bottom-up.
                StretchDIBits(dc.get(), xDest, 1, width, 2, 0, 0, width, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS,
                              SRCCOPY);
                for (int x = 0; x < width - 2; ++x)
                    ASSERT_EQ(image.pixel(xDest + x, 0), expected(bits, x + 2, 1))
                        << bits << " bits, target " << targetWidth << ", xDest " << xDest << ", x " << x;
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(image.pixel(xDest + x, 1), expected(bits, x, 1)) << bits << " bits, x " << x;
                    ASSERT_EQ(image.pixel(xDest + x, 2), expected(bits, x, 0)) << bits << " bits, x " << x;
                }
                // The pixel just past the row must be untouched, which catches a vector tail that
                // writes too far.
                ASSERT_EQ(image.pixel(xDest + width, 1), Background);
                // Refilled so the next alignment cannot pass on pixels left by this one.
                image.fill(Background);
            }
        }
    }
}

TEST_P(LongRowTest, WritesAWideRowPieceByPiece)
{
    // Wider than the pieces in which a row is written while the row below is
    // prefetched; started at an odd column of the source.
    constexpr int width = 1031;
    std::vector<std::uint32_t> table(256);
    for (int k = 0; k < 256; ++k)
        table[k] = static_cast<std::uint32_t>(k * 0x030507 ^ 0x5A00A5) & 0xFFFFFFu;
    TestDib dib24(width, 1, 24);
    TestDib dib8(width, 1, 8, table);
    for (int x = 0; x < width; ++x) {
        dib24.Set(x, 0, Colour24(x, 0));
        dib8.Set(x, 0, static_cast<std::uint32_t>((x * 13) & 0xFF));
    }
    for (const int bits : {8, 24}) {
        const TestDib& dib = bits == 8 ? dib8 : dib24;
        // Row 2 is the image's last row, so nothing lies below it.
        for (const int row : {0, 2}) { // with a row below and on the last row
            QImage image = Canvas(width + 4, 3);
            auto dc = ImageDC(image);
            // Copies width - 3 = 1028 pixels from source column 3 to destination column 2 of image
            // row `row`.
            SetDIBitsToDevice(dc.get(), 2, row, width - 3, 1, 3, 0, 0, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
            for (int x = 0; x < width - 3; ++x) {
                const std::uint32_t expected =
                    0xFF000000u | (bits == 24 ? Colour24(x + 3, 0) : table[((x + 3) * 13) & 0xFF]);
                ASSERT_EQ(image.pixel(2 + x, row), expected) << bits << " bits, row " << row << ", x " << x;
            }
            // The pixel before the span and one past its end must keep the background.
            EXPECT_EQ(image.pixel(1, row), Background);
            EXPECT_EQ(image.pixel(width - 1 + 2, row), Background);
            // Column 500 of every other row must stay background. Prefetching the next row must
            // not write to it.
            for (int other = 0; other < 3; ++other) {
                if (other != row) {
                    ASSERT_EQ(image.pixel(500, other), Background) << "row " << other;
                }
            }
        }
    }
}

// Instances are named after the target, with the plain loops under Plain's own name.
INSTANTIATE_TEST_SUITE_P(Kernels, LongRowTest, ::testing::ValuesIn(TargetsAndPlain()),
                         [](const auto& info) { return pixels::TargetName(info.param); });

} // namespace
