// The fallbacks when StretchDIBits fails: resampling, then a device bitmap,
// and their messages.
#include "test_bildkern_fixtures.h"

using namespace bildkerntest;

namespace {

// The kinds of all logged calls in order, so that a whole call sequence can be compared at once.
std::vector<TRasterCallKind> Kinds(const TRasterCallLog& log)
{
    std::vector<TRasterCallKind> kinds;
    for (const TRasterCall& call : log.Calls)
        kinds.push_back(call.Kind);
    return kinds;
}

// A 3 x 2 picture of the given depth whose pixel at column x, memory row r
// has colour-table index (or 24-bit value) Value(x, r).
int Value(int bits, int x, int row)
{
    const int index = 1 + x + 3 * row; // 1 .. 6
    // At 1 bit the indices alternate as a checkerboard. At 24 bits the value is Code with the row
    // counted from the top, which is 1 - row for a 2-row picture. At 4 and 8 bits the index 1 to 6
    // runs along the memory rows.
    return bits == 1 ? (x + row) % 2 : bits == 24 ? static_cast<int>(Code(x, 1 - row)) : index;
}

std::uint32_t TableColour(int index)
{
    // Index k gives red 0x0A * k, green 0x0B * k and blue 0x0C, so index 6 is 0x3C420C.
    return static_cast<std::uint32_t>(0x0A0000 * index + 0x000B00 * index + 0x0C);
}

class ResampleTest : public BildkernTest, public ::testing::WithParamInterface<int> {};

// Corner to corner: columns 0 0 1 1 2, memory rows 0 0 1 (0 = bottom).
TEST_P(ResampleTest, ResamplesCornerToCornerWhenStretchDIBitsFails)
{
    const int bits = GetParam();
    std::vector<std::uint32_t> colours;
    for (int k = 0; k < 16; ++k)
        colours.push_back(TableColour(k));
    const ColourTable table(colours);
    const Picture picture(newdib(3, 2, bits, bits <= 8 ? table.Info() : nullptr, bits <= 8 ? 16 : 0));
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x)
            setpixel(picture, x, row, Value(bits, x, row));
    QImage image = Canvas(7, 5);
    HDC dc = Device(image, Printer(FailStretchDIBits));

    // With StretchDIBits failing on this printer, the 3 x 2 picture is resampled to 5 x 3 and sent
    // as one SetDIBitsToDevice at the picture's own depth. Table indices therefore pass through
    // and are drawn through the table.
    StretchDrawDib(dc, 1, 1, 5, 3, picture, 0, 0, 3, 2, false, SRCCOPY, false, nullptr);

    const int column[5] = {0, 0, 1, 1, 2};
    const int memoryRowOfDestRow[3] = {1, 0, 0}; // destination rows from the top
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int v = Value(bits, column[x], memoryRowOfDestRow[y]);
            const std::uint32_t expected = bits == 24 ? Shown(static_cast<std::uint32_t>(v)) : Shown(TableColour(v));
            EXPECT_EQ(image.pixel(1 + x, 1 + y), expected) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(image.pixel(0, 0), Background);
    EXPECT_EQ(image.pixel(6, 4), Background);

    const auto set = log.Of(TRasterCallKind::SetDIBitsToDevice);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].Dest, (TRasterRect{1, 1, 5, 3}));
    EXPECT_EQ(set[0].StartScan, 0);
    EXPECT_EQ(set[0].ScanLines, 3);
    EXPECT_EQ(set[0].SourceWidth, 5);
    EXPECT_EQ(set[0].SourceHeight, 3);
    EXPECT_EQ(set[0].SourceBitCount, bits);
    // A working resampled transfer needs no device bitmap and reports nothing.
    EXPECT_EQ(log.Count(TRasterCallKind::CreateCompatibleBitmap), 0u);
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Depths, ResampleTest, ::testing::Values(1, 4, 8, 24),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

TEST_F(BildkernTest, ResamplingALineOnePixelLongTakesTheFirstSourcePixel)
{
    const Picture picture(CodedPicture(3, 3));
    QImage image = Canvas(4, 3);
    HDC dc = Device(image, Printer(FailStretchDIBits));

    // Source: columns 1 and 2, memory rows 1 and 2 (the upper two rows).
    StretchDrawDib(dc, 0, 0, 1, 3, picture, 1, 1, 2, 2, false, SRCCOPY, false, nullptr);
    // Two source rows spread over three target rows. The top target row takes memory row 2 (row 0
    // from the top), and the two below take memory row 1. The single column is source column 1,
    // the first.
    EXPECT_EQ(image.pixel(0, 0), Shown(Code(1, 0)));
    EXPECT_EQ(image.pixel(0, 1), Shown(Code(1, 1)));
    EXPECT_EQ(image.pixel(0, 2), Shown(Code(1, 1)));

    image.fill(Background);
    // For one row four wide, the row is memory row 1, the first source row, and the columns come
    // out as 1, 1, 1, 2.
    StretchDrawDib(dc, 0, 0, 4, 1, picture, 1, 1, 2, 2, false, SRCCOPY, false, nullptr);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(image.pixel(x, 0), Shown(Code(x < 3 ? 1 : 2, 1))) << x;

    image.fill(Background);
    // A single pixel taken from a column of three rows shows memory row 0, the first source row,
    // which is row 2 from the top.
    StretchDrawDib(dc, 3, 2, 1, 1, picture, 2, 0, 1, 3, false, SRCCOPY, false, nullptr);
    EXPECT_EQ(image.pixel(3, 2), Shown(Code(2, 2)));
    EXPECT_TRUE(messages.empty());
}

TEST_F(BildkernTest, WithoutDibToDeviceGoesThroughADeviceBitmap)
{
    const Picture picture(CodedPicture(3, 3));
    QImage image = Canvas(6, 2);
    TDeviceSetup setup = Printer(FailStretchDIBits);
    setup.DibToDevice = false;
    HDC dc = Device(image, setup);

    // The bottom row of the picture, doubled.
    StretchDrawDib(dc, 0, 0, 6, 2, picture, 0, 0, 3, 1, false, SRCCOPY, false, nullptr);

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixel(x, y), Shown(Code(x / 2, 2))) << "at " << x << "," << y;
    using K = TRasterCallKind;
    // StretchDIBits fails first. The picture then goes into a compatible bitmap, which is selected
    // into a memory context for StretchBlt, selected out again, and released in the reverse order
    // of making.
    EXPECT_EQ(Kinds(log), (std::vector<K>{K::SetStretchBltMode, K::StretchDIBits, K::CreateCompatibleBitmap,
                                          K::CreateCompatibleDC, K::SetDIBits, K::SelectObject, K::StretchBlt,
                                          K::SelectObject, K::DeleteDC, K::DeleteObject}));
    // The bitmap holds the whole 3 x 3 picture, filled by one SetDIBits from the picture's own
    // bits. Source row 0 from the bottom is thus y = 3 - 0 - 1 = 2 from the top.
    EXPECT_EQ(log.Of(K::CreateCompatibleBitmap)[0].Dest, (TRasterRect{0, 0, 3, 3}));
    const TRasterCall setBits = log.Of(K::SetDIBits)[0];
    EXPECT_EQ(setBits.StartScan, 0);
    EXPECT_EQ(setBits.ScanLines, 3);
    EXPECT_EQ(setBits.Bits, picture.Dib.Bits);
    const TRasterCall blt = log.Of(K::StretchBlt)[0];
    EXPECT_EQ(blt.Dest, (TRasterRect{0, 0, 6, 2}));
    EXPECT_EQ(blt.Src, (TRasterRect{0, 2, 3, 1})); // counted from the top
    EXPECT_EQ(blt.Rop, SRCCOPY);
    // The bitmap is deleted with success after it has been selected out of the memory context.
    EXPECT_EQ(log.Of(K::DeleteObject)[0].Result, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(BildkernTest, AFailedResampledTransferFallsThroughToTheDeviceBitmap)
{
    const Picture picture(CodedPicture(2, 2));
    QImage image = Canvas(2, 2);
    HDC dc = Device(image, Printer(FailStretchDIBits | FailSetDIBitsToDevice));

    StretchDrawDib(dc, 0, 0, 2, 2, picture, 0, 0, 2, 2, false, SRCCOPY, false, nullptr);

    // With both DIB transfers failing, the resampled transfer is tried once and the device bitmap
    // still draws the picture.
    EXPECT_EQ(log.Count(TRasterCallKind::SetDIBitsToDevice), 1u);
    EXPECT_EQ(log.Count(TRasterCallKind::StretchBlt), 1u);
    EXPECT_EQ(image.pixel(1, 0), Shown(Code(1, 0)));
    EXPECT_EQ(image.pixel(0, 1), Shown(Code(0, 1)));
}

struct MessageCase {
    const char* name;
    unsigned failures;
    const char* message;
    std::size_t contextsMade; // memory contexts made and deleted
};

void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class FallbackMessageTest : public BildkernTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(FallbackMessageTest, ReportsTheFailureAndDrawsNothing)
{
    const MessageCase& c = GetParam();
    // The picture's own palette is released with the picture by deldib. UsesPalette and
    // useDibPalette make the drawing select it, so its restoring can be checked after each failing
    // step.
    HPALETTE own = CreatePaletteObject(nullptr, 0);
    Picture picture(CodedPicture(2, 2));
    picture.Dib.UsesPalette = 1;
    picture.Dib.Palette = own;
    QImage image = Canvas(2, 2);
    TDeviceSetup setup = Printer(FailStretchDIBits | c.failures);
    setup.DibToDevice = false;
    HDC dc = Device(image, setup);

    StretchDrawDib(dc, 0, 0, 2, 2, picture, 0, 0, 2, 2, false, SRCCOPY, true, nullptr);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message);
    EXPECT_EQ(messages[0].icon, MessageIcon::None);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(image.pixel(x, y), Background);
    // No memory context is made when the bitmap cannot be created. After a later failure, the one
    // that was made is still deleted.
    EXPECT_EQ(log.Count(TRasterCallKind::CreateCompatibleDC), c.contextsMade);
    EXPECT_EQ(log.Count(TRasterCallKind::DeleteDC), c.contextsMade);
    // The palette comes back after the fallbacks, too.
    EXPECT_EQ(GetCurrentPalette(dc), DefaultPalette());
    // The last logged call is the palette restore, so it comes after the failed fallback.
    EXPECT_EQ(log.Calls.back().Kind, TRasterCallKind::SelectPalette);
}

// Each case adds one failing step of the device-bitmap path after the failing StretchDIBits, along
// with its message and the count of memory contexts.
INSTANTIATE_TEST_SUITE_P(
    EachStep, FallbackMessageTest,
    ::testing::Values(MessageCase{"Bitmap", FailCreateCompatibleBitmap, "Could not create bitmap.", 0},
                      MessageCase{"SetDIBits", FailSetDIBits, "The device does not support the Funtkion setdibits!", 1},
                      MessageCase{"StretchBlt", FailStretchBlt, "The device does not support the function StretchBlt!", 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
