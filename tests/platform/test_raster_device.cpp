// Device contexts of the raster layer: capabilities, stretch mode, palette,
// screen, device bitmaps, failure switches and the call log.
#include "RasterDevice.h"
#include "test_raster_dib.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using rastertest::Background;
using rastertest::Canvas;
using rastertest::TestDib;

namespace {

// Lets std::unique_ptr end a context with DeleteDC, so a context is released even when an ASSERT
// leaves the test early.
struct DcDeleter {
    void operator()(TDeviceContext* dc) const { DeleteDC(dc); }
};
using DcPtr = std::unique_ptr<TDeviceContext, DcDeleter>;

// Releases a palette through DeletePaletteObject when its PalettePtr goes out of scope.
struct PaletteDeleter {
    void operator()(TPaletteObject* p) const { DeletePaletteObject(p); }
};
using PalettePtr = std::unique_ptr<TPaletteObject, PaletteDeleter>;

// Only the entry count matters: RealizePalette later reports it. For example, MakePalette(5) makes
// RealizePalette return 5.
PalettePtr MakePalette(int entries)
{
    // Every entry gets the same colour, so the vector holds exactly `entries` items for
    // CreatePaletteObject to read.
    std::vector<RGBQUAD> colours(static_cast<std::size_t>(entries), RGBQUAD{1, 2, 3, 0});
    return PalettePtr(CreatePaletteObject(colours.data(), entries));
}

// Sets the screen depth back with 0 when the scope ends, even after a failed ASSERT. The depth
// chosen by one test therefore does not reach later ones, such as the test that expects 32 bits
// before any GUI application exists.
class ScreenDepthGuard {
public:
    ~ScreenDepthGuard() { SetScreenBitsPerPixel(0); }
};

// Only a Format_RGB32 image gets a context. An RGB888 image and a null pointer both give nullptr,
// so those results need no DeleteDC.
TEST(ImageDC, NeedsAnRgb32Target)
{
    QImage rgb32 = Canvas(2, 2);
    QImage rgb888(2, 2, QImage::Format_RGB888);
    DcPtr dc(CreateImageDC(&rgb32));
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(CreateImageDC(&rgb888), nullptr);
    EXPECT_EQ(CreateImageDC(nullptr), nullptr);
}

// A default TDeviceSetup gives a raster display that accepts DIB-to-device transfers at 32 bits.
// HORZRES and VERTRES come from the image, 7 x 5 here.
TEST(ImageDC, ReportsADisplayByDefaultAndWhatTheSetupAsks)
{
    QImage image = Canvas(7, 5);
    DcPtr display(CreateImageDC(&image));
    EXPECT_EQ(GetDeviceCaps(display.get(), TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_NE(GetDeviceCaps(display.get(), RASTERCAPS) & RC_DIBTODEV, 0);
    EXPECT_EQ(GetDeviceCaps(display.get(), BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(display.get(), HORZRES), 7);
    EXPECT_EQ(GetDeviceCaps(display.get(), VERTRES), 5);

    // Each field set here overrides one of the default capabilities on the same image.
    TDeviceSetup setup;
    setup.Technology = DT_RASPRINTER;
    setup.DibToDevice = false;
    setup.BitsPerPixel = 8;
    DcPtr printer(CreateImageDC(&image, setup));
    EXPECT_EQ(GetDeviceCaps(printer.get(), TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer.get(), RASTERCAPS) & RC_DIBTODEV, 0);
    EXPECT_EQ(GetDeviceCaps(printer.get(), BITSPIXEL), 8);
}

// The setter returns the mode that was in force before the call. An unknown mode returns 0 and
// leaves COLORONCOLOR in place.
TEST(ImageDC, StretchModeReturnsThePreviousOneAndRefusesUnknownModes)
{
    QImage image = Canvas(1, 1);
    DcPtr dc(CreateImageDC(&image));
    EXPECT_EQ(GetStretchBltMode(dc.get()), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc.get(), COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc.get(), 99), 0);
    EXPECT_EQ(GetStretchBltMode(dc.get()), COLORONCOLOR);
}

TEST(ImageDC, SelectPaletteReturnsThePreviousOneAndIgnoresNull)
{
    QImage image = Canvas(1, 1);
    DcPtr dc(CreateImageDC(&image));
    const PalettePtr palette = MakePalette(5);

    EXPECT_EQ(GetCurrentPalette(dc.get()), DefaultPalette());
    EXPECT_EQ(SelectPalette(dc.get(), palette.get(), false), DefaultPalette());
    // The result is the number of entries in the selected palette, five here.
    EXPECT_EQ(RealizePalette(dc.get()), 5u);
    // A null palette is refused with nullptr, and the palette selected before stays current.
    EXPECT_EQ(SelectPalette(dc.get(), nullptr, false), nullptr);
    EXPECT_EQ(GetCurrentPalette(dc.get()), palette.get());
    // Selecting the default palette again matters here. `palette` is declared after `dc`, so it is
    // destroyed first, and the context must not still hold it then.
    EXPECT_EQ(SelectPalette(dc.get(), DefaultPalette(), false), palette.get());
    EXPECT_EQ(GetCurrentPalette(dc.get()), DefaultPalette());
}

TEST(ScreenDC, HasTheScreenDepthThatATestSets)
{
    // The guard is declared before the depth is changed, so the reset runs however the test ends.
    ScreenDepthGuard guard;
    SetScreenBitsPerPixel(8);
    const HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);

    // A bitmap compatible with the screen takes the screen's depth of 8 bits, which GetObject
    // reports below.
    const HBITMAP probe = CreateCompatibleBitmap(screen, 1, 1);
    BITMAP record{};
    // GetObject returns the number of bytes it filled, which is the whole BITMAP record.
    EXPECT_EQ(GetObject(probe, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.bmBitsPixel, 8);
    EXPECT_EQ(record.bmWidth, 1);
    EXPECT_EQ(record.bmHeight, 1);
    // A buffer smaller than a BITMAP record gets nothing, and the call returns 0.
    EXPECT_EQ(GetObject(probe, 4, &record), 0);
    EXPECT_TRUE(DeleteObject(probe));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

// The screen context reports 32 bits until a QGuiApplication exists. After that it reports the
// depth of the primary screen.
TEST(ScreenDC, FollowsThePrimaryScreenOfAGuiApplication)
{
    {
        const HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32); // no GUI application yet
        ReleaseDC(nullptr, screen);
    }
    // QGuiApplication keeps references to argc and argv, so both must outlive `app`. `name` is a
    // writable array because argv is char**.
    int argc = 1;
    char name[] = "test_raster";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), QGuiApplication::primaryScreen()->depth());
    ReleaseDC(nullptr, screen);
}

TEST(DeviceBitmap, IsProtectedWhileSelected)
{
    QImage image = Canvas(2, 2);
    DcPtr dc(CreateImageDC(&image));
    TestDib dib(2, 2, 24);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 2, 2);
    const HDC memory = CreateCompatibleDC(dc.get());
    const HDC other = CreateCompatibleDC(dc.get());

    // A bitmap can be selected only into a memory context made by CreateCompatibleDC.
    EXPECT_EQ(SelectObject(dc.get(), bitmap), nullptr); // not a memory context
    // The object returned is the one the memory context held before. It is kept so it can be
    // selected back to free the bitmap.
    const HGDIOBJ stock = SelectObject(memory, bitmap);
    EXPECT_NE(stock, nullptr);
    // While one memory context holds the bitmap, it cannot be selected into another, written with
    // SetDIBits or deleted.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_EQ(SetDIBits(memory, bitmap, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    EXPECT_FALSE(DeleteObject(bitmap));

    // Selecting the stock object back frees the bitmap, so writing to it and deleting it succeed
    // again.
    SelectObject(memory, stock);
    EXPECT_EQ(SetDIBits(memory, bitmap, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 2);
    EXPECT_TRUE(DeleteObject(bitmap));
    // A zero width gives no bitmap.
    EXPECT_EQ(CreateCompatibleBitmap(dc.get(), 0, 3), nullptr);
    // These memory contexts are raw handles, not DcPtr, so they are deleted by hand.
    DeleteDC(other);
    DeleteDC(memory);
}

// `name` labels the test, and `failure` is the single switch placed in TDeviceSetup::Failures.
struct FailureCase {
    const char* name;
    unsigned failure;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// Each switch fails its own call with that call's failure value and leaves
// the others working.
TEST_P(FailureTest, FailsOnlyTheChosenCall)
{
    const unsigned failure = GetParam().failure;
    QImage image = Canvas(2, 2);
    TDeviceSetup setup;
    setup.Failures = failure;
    DcPtr dc(CreateImageDC(&image, setup));
    TestDib dib(2, 2, 24);
    dib.Set(0, 0, 0xABCDEF);

    // Success returns the number of scan lines drawn, 2. The failing switch returns GDI_ERROR
    // instead.
    const int stretched =
        StretchDIBits(dc.get(), 0, 0, 2, 2, 0, 0, 2, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(stretched, failure == FailStretchDIBits ? GDI_ERROR : 2);
    const int set = SetDIBitsToDevice(dc.get(), 0, 0, 2, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
    // This call fails with 0 rather than GDI_ERROR.
    EXPECT_EQ(set, failure == FailSetDIBitsToDevice ? 0 : 2);

    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 2, 2);
    EXPECT_EQ(bitmap == nullptr, failure == FailCreateCompatibleBitmap);
    // Without a bitmap, the rest of the sequence has nothing to work on.
    if (bitmap == nullptr)
        return;
    const HDC memory = CreateCompatibleDC(dc.get()); // takes the switches along
    EXPECT_EQ(SetDIBits(memory, bitmap, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS),
              failure == FailSetDIBits ? 0 : 2);
    const HGDIOBJ stock = SelectObject(memory, bitmap);
    // StretchBlt returns a boolean, true unless its own switch is set.
    EXPECT_EQ(StretchBlt(dc.get(), 0, 0, 2, 2, memory, 0, 0, 2, 2, SRCCOPY), failure != FailStretchBlt);
    // The bitmap is deselected before it is deleted, because a selected bitmap refuses deletion.
    SelectObject(memory, stock);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// Each instance is named after its switch, so a failure shows which call was being failed.
INSTANTIATE_TEST_SUITE_P(EachSwitch, FailureTest,
                         ::testing::Values(FailureCase{"StretchDIBits", FailStretchDIBits},
                                           FailureCase{"SetDIBitsToDevice", FailSetDIBitsToDevice},
                                           FailureCase{"CreateCompatibleBitmap", FailCreateCompatibleBitmap},
                                           FailureCase{"SetDIBits", FailSetDIBits},
                                           FailureCase{"StretchBlt", FailStretchBlt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CallLog, RecordsEachCallWithItsRectanglesAndTheSelectedPalette)
{
    QImage image = Canvas(4, 4);
    TRasterCallLog log;
    int hooked = 0;
    // The hook runs once for each recorded call. The count of 3 below shows it fires on
    // SelectPalette as well as on the transfers.
    log.AfterCall = [&hooked](const TRasterCall&) { ++hooked; };
    TDeviceSetup setup;
    setup.Log = &log;
    DcPtr dc(CreateImageDC(&image, setup));
    // The 8-bit bitmap has a full 256-entry colour table, all black, so any index it holds is
    // valid.
    TestDib dib(2, 2, 8, std::vector<std::uint32_t>(256, 0));
    const PalettePtr palette = MakePalette(3);

    // The `true` argument is recorded as Value 1 on the SelectPalette entry.
    SelectPalette(dc.get(), palette.get(), true);
    StretchDIBits(dc.get(), 1, 2, 3, 2, 0, 1, 2, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc.get(), 0, 3, 2, 1, 0, 0, 0, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS);

    ASSERT_EQ(log.Calls.size(), 3u);
    EXPECT_EQ(hooked, 3);
    const TRasterCall& select = log.Calls[0];
    EXPECT_EQ(select.Kind, TRasterCallKind::SelectPalette);
    EXPECT_EQ(select.Palette, palette.get());
    EXPECT_EQ(select.Value, 1);

    const TRasterCall& stretch = log.Calls[1];
    EXPECT_EQ(stretch.Kind, TRasterCallKind::StretchDIBits);
    // The rectangles are logged as x, y, width and height, in the order of the call's arguments.
    EXPECT_EQ(stretch.Dest, (TRasterRect{1, 2, 3, 2}));
    EXPECT_EQ(stretch.Src, (TRasterRect{0, 1, 2, 1}));
    EXPECT_EQ(stretch.Bits, dib.Bits());
    EXPECT_EQ(stretch.SourceBitCount, 8);
    EXPECT_EQ(stretch.Rop, SRCCOPY);
    EXPECT_EQ(stretch.Palette, palette.get());
    // Result is the destination height of 2 scan lines, not the source height of 1.
    EXPECT_EQ(stretch.Result, 2);

    const TRasterCall& set = log.Calls[2];
    EXPECT_EQ(set.Kind, TRasterCallKind::SetDIBitsToDevice);
    EXPECT_EQ(set.Dest, (TRasterRect{0, 3, 2, 1}));
    EXPECT_EQ(set.StartScan, 0);
    EXPECT_EQ(set.ScanLines, 1);
    EXPECT_EQ(log.Count(TRasterCallKind::SetDIBitsToDevice), 1u);

    // With the log detached, later calls are not recorded, and the call count stays at 3.
    SetCallLog(dc.get(), nullptr);
    StretchDIBits(dc.get(), 0, 0, 1, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(log.Calls.size(), 3u);
    // The default palette goes back in before `palette`, declared later than `dc`, is destroyed.
    SelectPalette(dc.get(), DefaultPalette(), false);
}

} // namespace
