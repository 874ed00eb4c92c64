// Pictures of every depth as Qt images: each pixel the colour its value
// stands for, computed here from the value, and (for now) the colours the
// view shows at 100 %.
#include "DibImage.h"

#include "Bildkern2.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3; // rows of 1, 4 and 16 bits end in padding
constexpr int kHeight = 2;

// A channel of five bits as eight: the five bits, then their top three.
int fiveToEight(int value)
{
    return value << 3 | value >> 2;
}

// The colour table of the small pictures: entry i is its own colour.
QRgb tableColour(int i)
{
    return qRgb(17 * (i % 16), 255 - 9 * i % 256, 40 + 13 * i % 200);
}

struct TDepthCase {
    int BitCount;
    // The pixel values, picture row 0 (the top) first.
    std::array<int, kWidth * kHeight> Values;
    const char* Name;
};

// The colour that a pixel value of the depth stands for.
QRgb colourOf(const TDepthCase& c, int value)
{
    switch (c.BitCount) {
    case 1:
    case 4:
    case 8:
        return tableColour(value);
    case 16: // x-5-5-5: the highest bit is not part of the colour
        return qRgb(fiveToEight(value >> 10 & 31), fiveToEight(value >> 5 & 31), fiveToEight(value & 31));
    default: // 24 and 32: blue, green, red (and an unused byte)
        return qRgb(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
    }
}

const TDepthCase kCases[] = {
    {1, {0, 1, 1, 1, 0, 0}, "1"},
    {4, {0, 15, 7, 9, 1, 14}, "4"},
    {8, {0, 255, 128, 37, 200, 1}, "8"},
    {16, {0x0000, 0x7FFF, 0x7C00, 0x03E0 | 0x8000, 0x001F, 0x4210 | 0x0842}, "16"},
    {24, {0x000000, 0xFFFFFF, 0x102030, 0xFF0000, 0x00FF00, 0x0000FF}, "24"},
    {32, {0x00000000, static_cast<int>(0xFFFFFFFF), 0x7F102030, 0x01FF0000, static_cast<int>(0x8000FF00),
          0x000000FF},
     "32"},
};

struct DibDeleter {
    void operator()(TDib* dib) const
    {
        deldib(*dib);
        delete dib;
    }
};
using DibPtr = std::unique_ptr<TDib, DibDeleter>;

DibPtr pictureOf(const TDepthCase& c)
{
    std::vector<platform::RGBQUAD> table(256);
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = platform::RGBQUAD{static_cast<std::uint8_t>(qBlue(tableColour(i))),
                                                               static_cast<std::uint8_t>(qGreen(tableColour(i))),
                                                               static_cast<std::uint8_t>(qRed(tableColour(i))), 0};
    DibPtr dib(new TDib(newdib(kWidth, kHeight, c.BitCount, nullptr, 0)));
    if (dib->Bits == nullptr)
        return dib;
    if (c.BitCount <= 8)
        std::copy_n(table.begin(), 1 << c.BitCount, dib->Info->bmiColors);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) // setpixel counts rows from the bottom
            setpixel(*dib, x, kHeight - 1 - y, c.Values[static_cast<std::size_t>(y * kWidth + x)]);
    return dib;
}

// What the view shows for the picture at 100 %, without bubbles.
QImage viewAtFullSize(const TDib& picture)
{
    TDynaArray none(sizeof(TBubble), nullptr);
    TViewOptions options;
    options.Zoom = 100;
    TCanvasState canvas;
    TViewCaches caches;
    QImage image;
    SizeViewBuffer(image, ViewSizeFor(picture, 100));
    ComposeView(image, picture, none, options, canvas, caches);
    return image;
}

class DibImageTest : public ::testing::TestWithParam<TDepthCase> {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_dib_image";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }
};

TEST_P(DibImageTest, EveryPixelIsTheColourOfItsValueTopRowFirst)
{
    const TDepthCase& c = GetParam();
    const DibPtr picture = pictureOf(c);
    ASSERT_NE(picture->Bits, nullptr);
    const QImage image = ImageFromDib(*picture);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    const QImage view = viewAtFullSize(*picture);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int value = c.Values[static_cast<std::size_t>(y * kWidth + x)];
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y << " value " << std::hex << value);
            EXPECT_EQ(image.pixel(x, y), colourOf(c, value));
            EXPECT_EQ(image.pixel(x, y), view.pixel(x, y));
            if (c.BitCount <= 8) {
                EXPECT_EQ(image.pixelIndex(x, y), value); // indices and table kept
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DibImageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TDepthCase>& info) {
                             return std::string("Bits") + info.param.Name;
                         });

TEST(DibImage, NoPictureGivesANullImage)
{
    EXPECT_TRUE(ImageFromDib(TDib{}).isNull());
}

} // namespace
