// Measures, the choice of transfer, palettes and the halftone path.
#include "test_bildkern_fixtures.h"

using namespace bildkerntest;

namespace {

// ------------------------------------------------------------------ measures

TEST_F(BildkernTest, MeasuresComeFromTheHeader)
{
    // Width, height and bit count are read from the header that newdib fills. A default TDib has
    // no header, and its measures then read as zero.
    const Picture picture(newdib(7, 3, 4, nullptr, 0));
    EXPECT_EQ(DibWidth(picture), 7);
    EXPECT_EQ(DibHeight(picture), 3);
    EXPECT_EQ(DibBitCount(picture), 4);
    EXPECT_EQ(DibWidth(TDib{}), 0);
    EXPECT_EQ(DibBitCount(TDib{}), 0);
}

TEST_F(BildkernTest, DibColorsDoublesOncePerBit)
{
    // Only biBitCount of this header is set, so DibColors reads just that field. Each case expects
    // two to the power of the bit count, so 0 bits gives 1 and 24 gives 16777216, while 32 bits
    // expects 0.
    BITMAPINFO info{};
    TDib dib;
    dib.Info = &info;
    const struct {
        int bits;
        int colours;
    } cases[] = {{0, 1}, {1, 2}, {4, 16}, {8, 256}, {16, 65536}, {24, 16777216}, {32, 0}};
    for (const auto& c : cases) {
        info.bmiHeader.biBitCount = static_cast<std::uint16_t>(c.bits);
        EXPECT_EQ(DibColors(dib), c.colours) << c.bits << " bits";
    }
}

TEST_F(BildkernTest, ScreenBitsPerPixelProbesOnEveryCall)
{
    // Two depths in turn show that the probe is not cached. TearDown sets the depth back to 0 for
    // the next test.
    SetScreenBitsPerPixel(8);
    EXPECT_EQ(ScreenBitsPerPixel(), 8);
    SetScreenBitsPerPixel(16);
    EXPECT_EQ(ScreenBitsPerPixel(), 16);
}

// ------------------------------------------------------- choice of transfer

TEST_F(BildkernTest, LeavesTheContextInColorOnColor)
{
    const Picture picture(CodedPicture(2, 2));
    QImage image = Canvas(2, 2);
    HDC dc = Device(image);
    DrawWhole(dc, picture, 2, 2);
    // A plain 24-bit picture is drawn at its own size on a screen context, and the stretch mode
    // set while drawing is still COLORONCOLOR afterwards.
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
}

TEST_F(BildkernTest, PrinterTakesStretchDIBitsForEightAndTwentyFourBits)
{
    for (const int bits : {8, 24}) {
        log.Calls.clear();
        const Picture picture(newdib(3, 2, bits, nullptr, 0));
        // Two marked pixels per depth: an 8-bit picture made without a table draws them black, and
        // a 24-bit one draws them in its own colours.
        setpixel(picture, 2, 1, bits == 8 ? 0 : 0xABCDEF); // index 0 of an all-black table
        setpixel(picture, 0, 0, bits == 8 ? 0 : 0x123456);
        QImage image = Canvas(8, 6);
        HDC dc = Device(image, Printer());

        // A 3 x 2 picture is stretched to 6 x 4 at (1, 1) on a printer. One StretchDIBits carries
        // the picture's own bits with both rectangles unchanged, and no row transfers follow.
        StretchDrawDib(dc, 1, 1, 6, 4, picture, 0, 0, 3, 2, false, SRCCOPY, false, nullptr);

        const auto calls = log.Of(TRasterCallKind::StretchDIBits);
        ASSERT_EQ(calls.size(), 1u) << bits;
        EXPECT_EQ(calls[0].Dest, (TRasterRect{1, 1, 6, 4}));
        EXPECT_EQ(calls[0].Src, (TRasterRect{0, 0, 3, 2}));
        EXPECT_EQ(calls[0].Bits, picture.Dib.Bits);
        EXPECT_EQ(log.Count(TRasterCallKind::SetDIBitsToDevice), 0u);
        // Each source pixel covers 2 x 2 target pixels. Target (5, 1) lies in column (5 - 1) / 2 =
        // 2 of the top row, which is memory row 1. Target (1, 4) lies in column 0 of the bottom
        // row, memory row 0. Target (0, 0) lies outside the rectangle.
        EXPECT_EQ(image.pixel(5, 1), bits == 8 ? 0xFF000000u : Shown(0xABCDEF));
        EXPECT_EQ(image.pixel(1, 4), bits == 8 ? 0xFF000000u : Shown(0x123456));
        EXPECT_EQ(image.pixel(0, 0), Background);
    }
}

struct DepthCase {
    int bits;
    int raw[2][2];             // by memory row (0 = bottom)
    std::uint32_t shown[2][2]; // 0xRRGGBB
};

void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.bits << " bits";
}

class OtherDepthTest : public BildkernTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(OtherDepthTest, GoesThroughStretchDIBitsAndShowsItsPixels)
{
    const DepthCase& c = GetParam();
    // Colour k of the table is 0x11 * k in red and 0xFF - k in blue.
    std::vector<std::uint32_t> colours;
    for (int k = 0; k < 16; ++k)
        colours.push_back(static_cast<std::uint32_t>(0x110000 * k + (0xFF - k)));
    const ColourTable table(colours);
    // A table goes with the picture only at 8 bits or fewer, with 1 << bits entries: 2 at 1 bit
    // and 16 at 4 bits. 16- and 32-bit pictures get none.
    const Picture picture(newdib(2, 2, c.bits, c.bits <= 8 ? table.Info() : nullptr, c.bits <= 8 ? (1 << c.bits) : 0));
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x)
            setpixel(picture, x, row, c.raw[row][x]);
    QImage image = Canvas(6, 6);
    HDC dc = Device(image);

    // These depths, drawn 2 x 2 to 4 x 4 on a screen context without halftoning, also take a
    // single StretchDIBits rather than row transfers.
    StretchDrawDib(dc, 1, 1, 4, 4, picture, 0, 0, 2, 2, false, SRCCOPY, false, nullptr);

    ASSERT_EQ(log.Count(TRasterCallKind::StretchDIBits), 1u);
    EXPECT_EQ(log.Count(TRasterCallKind::SetDIBitsToDevice), 0u);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
            // Target rows 1 to 4 are counted from the top, memory rows from the bottom. So y = 1
            // gives (1 - 1) / 2 = 0 and memory row 1, and y = 4 gives memory row 0. Columns map
            // the same way without the flip.
            const std::uint32_t expected = inside ? Shown(c.shown[1 - (y - 1) / 2][(x - 1) / 2]) : Background;
            EXPECT_EQ(image.pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

// With the table above, index 1 shows 0x1100FE and index 15 shows 0xFF00F0. At 16 bits each 5-bit
// field widens to 8 bits, 0x1F to 0xFF and 0x10 to 0x84. At 32 bits the top byte is dropped, so
// 0x7F000001 shows 0x000001.
INSTANTIATE_TEST_SUITE_P(
    Depths, OtherDepthTest,
    ::testing::Values(DepthCase{1, {{1, 0}, {0, 1}}, {{0x1100FE, 0x0000FF}, {0x0000FF, 0x1100FE}}},
                      DepthCase{4, {{15, 2}, {9, 0}}, {{0xFF00F0, 0x2200FD}, {0x9900F6, 0x0000FF}}},
                      DepthCase{16, {{0x7C00, 0x001F}, {0x03E0, 0x4210}}, {{0xFF0000, 0x0000FF}, {0x00FF00, 0x848484}}},
                      DepthCase{32, {{0x00ABCDEF, 0x01020304}, {0x7F000001, 0x00FFFFFF}},
                                {{0xABCDEF, 0x020304}, {0x000001, 0xFFFFFF}}}),
    [](const auto& info) { return "bits" + std::to_string(info.param.bits); });

// ------------------------------------------------------------------ palettes

// The caller's palette; a picture's own palette goes with the picture (deldib).
struct Palettes {
    // An empty palette standing for the caller's. It is created on construction and deleted when
    // the test's Palettes goes out of scope.
    HPALETTE caller = CreatePaletteObject(nullptr, 0);
    ~Palettes() { DeletePaletteObject(caller); }
};

// A coded picture that asks for its own palette.
TDib PictureWithPalette(int width, int height, HPALETTE& own)
{
    TDib dib = CodedPicture(width, height);
    own = CreatePaletteObject(nullptr, 0);
    // Setting UsesPalette makes the picture ask for a palette. Palette names the one
    // StretchDrawDib selects when told to use the picture's own.
    dib.UsesPalette = 1;
    dib.Palette = own;
    return dib;
}

// The palettes of the SelectPalette calls, in order.
std::vector<HPALETTE> Selected(const TRasterCallLog& log)
{
    std::vector<HPALETTE> result;
    for (const TRasterCall& call : log.Of(TRasterCallKind::SelectPalette)) {
        // Each SelectPalette must have Value 0; any other value fails the test with this message.
        EXPECT_EQ(call.Value, 0) << "selected as a background palette";
        result.push_back(call.Palette);
    }
    return result;
}

TEST_F(BildkernTest, SelectsThePicturesPaletteWhileDrawingAndRestoresTheOneBefore)
{
    Palettes palettes;
    HPALETTE own = nullptr;
    const Picture picture(PictureWithPalette(2, 2, own));
    QImage image = Canvas(2, 2);
    HDC dc = Device(image);

    // A caller palette is passed as well, yet with useDibPalette set only the picture's own
    // palette is selected and realized, and then the default is put back.
    StretchDrawDib(dc, 0, 0, 2, 2, picture, 0, 0, 2, 2, false, SRCCOPY, true, palettes.caller);

    EXPECT_EQ(Selected(log), (std::vector<HPALETTE>{own, DefaultPalette()}));
    EXPECT_EQ(log.Calls.front().Kind, TRasterCallKind::SetStretchBltMode);
    const auto realized = log.Of(TRasterCallKind::RealizePalette);
    ASSERT_EQ(realized.size(), 1u);
    EXPECT_EQ(realized[0].Palette, own);
    for (const TRasterCall& row : log.Of(TRasterCallKind::SetDIBitsToDevice))
        EXPECT_EQ(row.Palette, own);
    EXPECT_EQ(GetCurrentPalette(dc), DefaultPalette());
}

TEST_F(BildkernTest, PaletteChoiceFollowsTheFlags)
{
    Palettes palettes;
    struct Case {
        std::uint8_t usesPalette;
        bool useDibPalette;
        bool withCaller;
        std::vector<HPALETTE> selected;
        HPALETTE whileDrawing;
    };
    // Selection hangs on the picture's UsesPalette. With it set and useDibPalette off, the
    // caller's palette is chosen. Without it nothing is selected, even with useDibPalette on and a
    // caller palette at hand.
    const Case cases[] = {
        {1, false, true, {palettes.caller, DefaultPalette()}, palettes.caller},
        {0, true, true, {}, DefaultPalette()},
        // No palette: the selection fails without effect, and so does the restoring one.
        {1, false, false, {nullptr, nullptr}, DefaultPalette()},
    };
    for (const Case& c : cases) {
        log.Calls.clear();
        TDib dib = CodedPicture(2, 2);
        dib.UsesPalette = c.usesPalette;
        QImage image = Canvas(2, 2);
        HDC dc = Device(image);

        StretchDrawDib(dc, 0, 0, 2, 2, dib, 0, 0, 2, 2, false, SRCCOPY, c.useDibPalette,
                       c.withCaller ? palettes.caller : nullptr);

        EXPECT_EQ(Selected(log), c.selected);
        const auto rows = log.Of(TRasterCallKind::SetDIBitsToDevice);
        // At its own size on the screen, a 2 x 2 picture takes one row transfer per row, whichever
        // palette is current.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].Palette, c.whileDrawing);
        EXPECT_EQ(GetCurrentPalette(dc), DefaultPalette());
        EXPECT_EQ(image.pixel(1, 0), Shown(Code(1, 0)));
        deldib(dib);
    }
}

// -------------------------------------------------------------- halftoning

TEST_F(BildkernTest, HalftonesAtTheTargetSizeWhenShrinking)
{
    SetScreenBitsPerPixel(8);
    const Picture picture(CodedPicture(8, 6));
    QImage image = Canvas(8, 6);
    HDC dc = Device(image);

    // Shrinking 8 x 6 to 4 x 3 on an 8-bit screen with halftoning allowed: the picture is first
    // scaled to the target size in a separate buffer, which one StretchDIBits then copies one to
    // one.
    StretchDrawDib(dc, 0, 0, 4, 3, picture, 0, 0, 8, 6, true, SRCCOPY, false, nullptr);

    const auto calls = log.Of(TRasterCallKind::StretchDIBits);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].SourceWidth, 4);
    EXPECT_EQ(calls[0].SourceHeight, 3);
    EXPECT_NE(calls[0].Bits, picture.Dib.Bits);
    EXPECT_EQ(calls[0].Dest, (TRasterRect{0, 0, 4, 3}));
    EXPECT_EQ(calls[0].Src, (TRasterRect{0, 0, 4, 3}));
    EXPECT_EQ(log.Count(TRasterCallKind::SetDIBitsToDevice), 0u);
    EXPECT_NE(image.pixel(0, 0), Background);
}

TEST_F(BildkernTest, HalftonedRectangleIsTakenOneToOneFromThePrescaledPicture)
{
    SetScreenBitsPerPixel(4);
    const Picture picture(CodedPicture(8, 6));
    QImage image = Canvas(8, 6);
    HDC dc = Device(image);

    StretchDrawDib(dc, 3, 2, 2, 2, picture, 2, 2, 4, 4, true, SRCCOPY, false, nullptr);

    // Scaled by 2/4 and 2/4: an 4 x 3 picture; the rectangle's lower-left
    // pixel Round(2 * 4 / 8), Round(2 * 3 / 6).
    const auto calls = log.Of(TRasterCallKind::StretchDIBits);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].SourceWidth, 4);
    EXPECT_EQ(calls[0].SourceHeight, 3);
    EXPECT_EQ(calls[0].Dest, (TRasterRect{3, 2, 2, 2}));
    // The rectangle keeps the target's 2 x 2, since the prescaled picture already has the target's
    // scale.
    EXPECT_EQ(calls[0].Src, (TRasterRect{1, 1, 2, 2}));
}

TEST_F(BildkernTest, HalftonesAtFullSizeWhenEnlarging)
{
    SetScreenBitsPerPixel(8);
    const Picture picture(CodedPicture(4, 3));
    QImage image = Canvas(8, 6);
    HDC dc = Device(image, Printer()); // the printer plays no part

    // Enlarging 3 x 3 to 8 x 6 scales nothing first. The halftoned copy keeps the picture's 4 x 3
    // and the source rectangle, but at 8 bits where the picture has 24.
    StretchDrawDib(dc, 0, 0, 8, 6, picture, 1, 0, 3, 3, true, SRCCOPY, false, nullptr);

    const auto calls = log.Of(TRasterCallKind::StretchDIBits);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].SourceWidth, 4);
    EXPECT_EQ(calls[0].SourceHeight, 3);
    EXPECT_EQ(calls[0].SourceBitCount, 8);
    EXPECT_EQ(calls[0].Src, (TRasterRect{1, 0, 3, 3}));
}

TEST_F(BildkernTest, HalftoneNeedsPermissionAndAScreenOfAtMostEightBits)
{
    const Picture picture(CodedPicture(4, 4));
    const struct {
        int screenBits;
        bool allow;
        bool halftoned;
    } cases[] = {{8, true, true}, {8, false, false}, {16, true, false}, {1, true, true}};
    for (const auto& c : cases) {
        log.Calls.clear();
        SetScreenBitsPerPixel(c.screenBits);
        QImage image = Canvas(2, 2);
        HDC dc = Device(image);
        StretchDrawDib(dc, 0, 0, 2, 2, picture, 0, 0, 4, 4, c.allow, SRCCOPY, false, nullptr);
        EXPECT_EQ(log.Count(TRasterCallKind::StretchDIBits), c.halftoned ? 1u : 0u) << c.screenBits << c.allow;
        EXPECT_EQ(log.Count(TRasterCallKind::SetDIBitsToDevice), c.halftoned ? 0u : 2u) << c.screenBits << c.allow;
    }
}

TEST_F(BildkernTest, HalftonePathSelectsThePaletteEvenWithoutThePicturesAsking)
{
    SetScreenBitsPerPixel(8);
    Palettes palettes;
    const Picture picture(CodedPicture(4, 4));
    QImage image = Canvas(2, 2);
    HDC dc = Device(image);

    // The coded picture does not set UsesPalette, yet on the halftone path the caller's palette is
    // selected, used for the transfer and then replaced by the default.
    StretchDrawDib(dc, 0, 0, 2, 2, picture, 0, 0, 4, 4, true, SRCCOPY, false, palettes.caller);

    EXPECT_EQ(Selected(log), (std::vector<HPALETTE>{palettes.caller, DefaultPalette()}));
    const auto calls = log.Of(TRasterCallKind::StretchDIBits);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Palette, palettes.caller);
    EXPECT_EQ(GetCurrentPalette(dc), DefaultPalette());
}

TEST_F(BildkernTest, HalftonePathWithThePicturesPaletteSelectsItTwiceAndRestoresBoth)
{
    SetScreenBitsPerPixel(8);
    HPALETTE own = nullptr;
    const Picture picture(PictureWithPalette(4, 4, own));
    QImage image = Canvas(2, 2);
    HDC dc = Device(image);

    StretchDrawDib(dc, 0, 0, 2, 2, picture, 0, 0, 4, 4, true, SRCCOPY, true, nullptr);

    // The picture's palette is selected and realized twice, then the two restores follow in
    // reverse order. The inner restore puts back own, which is current at that point, and the
    // outer one puts back the default.
    EXPECT_EQ(Selected(log),
              (std::vector<HPALETTE>{own, own, own, DefaultPalette()}));
    EXPECT_EQ(log.Count(TRasterCallKind::RealizePalette), 2u);
    const auto calls = log.Of(TRasterCallKind::StretchDIBits);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Palette, own);
    EXPECT_EQ(GetCurrentPalette(dc), DefaultPalette());
}

} // namespace
