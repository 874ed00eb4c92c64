// The view at 100 % without bubbles shows a picture of any depth in the
// colours that the picture's image (ImageFromDib) has: what is saved or
// copied as the picture is what the view showed of it.
#include "DibImage.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"
#include "dib_depth_cases.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace dibdepth;

namespace {

class ViewPictureColours : public ::testing::TestWithParam<TDepthCase> {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_view_picture_colours";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }
};

TEST_P(ViewPictureColours, ViewAtFullSizeShowsThePicturesImage)
{
    const DibPtr picture = pictureOf(GetParam());
    ASSERT_NE(picture->Bits, nullptr);
    TDynaArray none(sizeof(TBubble), nullptr);
    TViewOptions options;
    options.Zoom = 100;
    TCanvasState canvas;
    TViewCaches caches;
    QImage view;
    SizeViewBuffer(view, ViewSizeFor(*picture, 100));
    ComposeView(view, *picture, none, options, canvas, caches);
    const QImage image = ImageFromDib(*picture);
    ASSERT_EQ(view.size(), image.size());
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            EXPECT_EQ(view.pixel(x, y), image.pixel(x, y)) << "pixel " << x << "," << y;
            EXPECT_EQ(view.pixel(x, y), colourOf(GetParam(), GetParam().Value(x, y))) << "pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ViewPictureColours, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TDepthCase>& info) { return caseName(info.param); });

} // namespace
