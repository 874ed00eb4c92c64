// The zoom rule in both directions: picture to view multiplies by the zoom
// and divides by 100, view to picture multiplies by 100 (a 32-bit product)
// and divides by the zoom; both truncate toward zero.
#include "ZoomRule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct ScaleCase {
    const char* Name;
    std::int64_t Value;
    std::int64_t Zoom;
    std::int64_t Expected;
};

class ZoomScaleTable : public testing::TestWithParam<ScaleCase> {};

TEST_P(ZoomScaleTable, TruncatesTowardZero)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(ZoomScale(c.Value, c.Zoom), c.Expected);
}

constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomScaleTable,
    testing::Values(ScaleCase{"seven_at_15", 7, 15, 1},
                    ScaleCase{"minus_seven_at_15_is_minus_one_not_minus_two", -7, 15, -1},
                    ScaleCase{"pen_two_at_40_is_zero", 2, 40, 0},
                    ScaleCase{"shadow_four_at_150", 4, 150, 6},
                    ScaleCase{"left_100_at_150", 100, 150, 150},
                    ScaleCase{"tip_350_at_150", 350, 150, 525},
                    ScaleCase{"width_320_at_10", 320, 10, 32},
                    ScaleCase{"half_a_pixel_at_10", 5, 10, 0},
                    ScaleCase{"width_at_1000", 4000, 1000, 40000},
                    ScaleCase{"largest_value_at_1000_does_not_overflow", Int32Max, 1000, Int32Max * 10},
                    ScaleCase{"smallest_value_at_1000_does_not_overflow", Int32Min, 1000, Int32Min * 10},
                    ScaleCase{"zoom_zero_while_typing", 320, 0, 0},
                    ScaleCase{"negative_zoom_while_typing", 100, -5, -5}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.Name); });

struct ViewCase {
    const char* Name;
    std::int32_t View;
    double Zoom;
    std::int32_t Expected;
};

class ViewToPictureTable : public testing::TestWithParam<ViewCase> {};

TEST_P(ViewToPictureTable, TruncatesTowardZero)
{
    const ViewCase& c = GetParam();
    EXPECT_EQ(ViewToPicture(c.View, c.Zoom), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewToPictureTable,
    testing::Values(ViewCase{"x_100_at_150", 100, 150, 66},
                    ViewCase{"minus_one_at_150_is_zero", -1, 150, 0},
                    ViewCase{"minus_one_at_50_is_minus_two", -1, 50, -2},
                    ViewCase{"press_10_at_200", 10, 200, 5},
                    ViewCase{"drag_50_at_200", 50, 200, 25},
                    ViewCase{"tip_80_at_200", 80, 200, 40},
                    ViewCase{"unchanged_at_100", 1234, 100, 1234},
                    ViewCase{"grows_at_10", 7, 10, 70},
                    ViewCase{"last_pixel_at_1000", 9999, 1000, 999},
                    // The product is a 32-bit integer: past its range it wraps.
                    ViewCase{"product_wraps_past_the_32_bit_range", 21474837, 100, -21474835},
                    ViewCase{"negative_product_wraps", -21474837, 100, 21474835},
                    ViewCase{"zoom_zero_gives_zero", 500, 0, 0},
                    // A quotient beyond the 32-bit range saturates.
                    ViewCase{"quotient_saturates", 21474836, 0.01, std::numeric_limits<std::int32_t>::max()},
                    ViewCase{"negative_quotient_saturates", -21474836, 0.01, std::numeric_limits<std::int32_t>::min()}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.Name); });

// A press on any view pixel hits the picture pixel whose zoomed span holds
// it, at every zoom the zoom control allows; moving right never moves back.
TEST(ZoomRule, ViewPixelFallsInTheSpanOfItsPicturePixel)
{
    for (int zoom = 10; zoom <= 1000; zoom += 10) {
        std::int32_t previous = 0;
        for (std::int32_t view = 0; view < 4000; ++view) {
            const std::int32_t picture = ViewToPicture(view, zoom);
            EXPECT_LE(ZoomScale(picture, zoom), view) << "zoom " << zoom << ", view " << view;
            EXPECT_GE(ZoomScale(picture + 1, zoom), view) << "zoom " << zoom << ", view " << view;
            EXPECT_GE(picture, previous) << "zoom " << zoom << ", view " << view;
            previous = picture;
        }
    }
}

} // namespace
