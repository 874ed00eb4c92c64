// Pictures of every depth as Qt images and back: each pixel the colour its
// value stands for, computed here from the value.
#include "DibImage.h"

#include "Bildkern2.h"
#include "dib_depth_cases.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace dibdepth;

namespace {

// Each depth case runs against one QGuiApplication made on first use and kept for the process;
// argc and argv are static because Qt requires them to outlive the application object.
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

// Rows are compared top row first, so image row y must hold the values c.Value gives for row y
// whatever order the picture stores its rows in.
TEST_P(DibImageTest, EveryPixelIsTheColourOfItsValueTopRowFirst)
{
    const TDepthCase& c = GetParam();
    const DibPtr picture = pictureOf(c);
    ASSERT_NE(picture->Bits, nullptr);
    const QImage image = ImageFromDib(*picture);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(Width, Height));
    EXPECT_EQ(image.hasAlphaChannel(), false);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y << " value " << std::hex << c.Value(x, y));
            EXPECT_EQ(image.pixel(x, y), colourOf(c, c.Value(x, y)));
            // At 8 bits or fewer the image must stay indexed: the index equals the stored value,
            // so the colour table came across too.
            if (c.BitCount <= 8) {
                EXPECT_EQ(image.pixelIndex(x, y), c.Value(x, y)); // indices and table kept
            }
        }
    }
}

TEST_P(DibImageTest, ImageBackAsPictureIsTwentyFourBitsOfTheSameColours)
{
    const TDepthCase& c = GetParam();
    const DibPtr picture = pictureOf(c);
    ASSERT_NE(picture->Bits, nullptr);
    // DibFromImage's picture is wrapped in a DibPtr so that it is released like the one pictureOf
    // returns.
    const DibPtr back(new TDib(DibFromImage(ImageFromDib(*picture))));
    ASSERT_NE(back->Bits, nullptr);
    ASSERT_EQ(back->Info->bmiHeader.biBitCount, 24);
    ASSERT_EQ(back->Info->bmiHeader.biWidth, Width);
    ASSERT_EQ(back->Info->bmiHeader.biHeight, Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
            // getpixel counts rows from the bottom, hence Height - 1 - y for image row y; its
            // 24-bit value carries no alpha byte, so opaque alpha is added before comparing with
            // the QRgb from colourOf.
            EXPECT_EQ(static_cast<QRgb>(getpixel(*back, x, Height - 1 - y)) | 0xFF000000u,
                      colourOf(c, c.Value(x, y)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DibImageTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TDepthCase>& info) { return caseName(info.param); });

TEST(DibImage, NoPictureOrRowsThatCannotBeAddressedGiveANullImage)
{
    EXPECT_TRUE(ImageFromDib(TDib{}).isNull());
    // For 16 and 32 bits a row length 4 bytes short of what the header's width needs must give a
    // null image and not a read past the rows.
    for (const int bits : {16, 32}) {
        TDib picture = newdib(Width, Height, bits, nullptr, 0);
        ASSERT_NE(picture.Bits, nullptr);
        const std::int32_t rowBytes = picture.RowBytes;
        picture.RowBytes = rowBytes - 4; // shorter than the header's rows
        EXPECT_TRUE(ImageFromDib(picture).isNull()) << bits;
        // RowBytes is restored before deldib, which then gets the picture as newdib made it.
        picture.RowBytes = rowBytes;
        deldib(picture);
    }
    EXPECT_TRUE(DibFromImage(QImage()).Bits == nullptr);
}

} // namespace
