// The view at device pixels: its zoom is the zoom times the device pixel
// ratio, and rectangles map between logical and device pixels outwards, so
// that every pixel partly covered counts; at ratio 1 nothing changes.
#include "DeviceView.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(DeviceView, ZoomTimesTheRatioRoundedToAWholePercent)
{
    struct Case {
        std::int32_t Zoom;
        double Ratio;
        std::int32_t Expected;
    };
    for (const Case& c :
         {Case{100, 1.0, 100}, Case{37, 1.0, 37}, Case{100, 2.0, 200}, Case{50, 2.0, 100}, Case{1000, 3.0, 3000},
          Case{100, 1.5, 150}, Case{33, 1.5, 50}, Case{37, 1.25, 46}, Case{10, 1.75, 18}}) {
        EXPECT_EQ(DeviceZoom(c.Zoom, c.Ratio), c.Expected) << c.Zoom << " at " << c.Ratio;
    }
}

struct RectCase {
    const char* Name;
    QRect Logical;
    double Ratio;
    QRect Device; // the device pixels that Logical covers
    QRect Back;   // the logical pixels that cover Device
};

class DeviceRectTable : public testing::TestWithParam<RectCase> { };

TEST_P(DeviceRectTable, MapsOutwards)
{
    const RectCase& c = GetParam();
    EXPECT_EQ(DeviceRect(c.Logical, c.Ratio), c.Device);
    EXPECT_EQ(LogicalRect(c.Device, c.Ratio), c.Back);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceRectTable,
    testing::Values(
        RectCase{"Ratio1Unchanged", QRect(3, -7, 11, 5), 1.0, QRect(3, -7, 11, 5), QRect(3, -7, 11, 5)},
        RectCase{"Ratio2Doubles", QRect(3, 7, 11, 5), 2.0, QRect(6, 14, 22, 10), QRect(3, 7, 11, 5)},
        RectCase{"Ratio2Negative", QRect(-3, -1, 2, 1), 2.0, QRect(-6, -2, 4, 2), QRect(-3, -1, 2, 1)},
        // 1 × 1.5 = 1.5 and (1 + 3) × 1.5 = 6: device pixels 1 to 5.
        RectCase{"Ratio1Point5WidensToWholePixels", QRect(1, 2, 3, 1), 1.5, QRect(1, 3, 5, 2), QRect(0, 2, 4, 2)},
        // 10 × 1.1 is 11.000000000000002 in floating point: still pixel 11.
        RectCase{"InexactProductsTakenAsExact", QRect(10, 10, 10, 10), 1.1, QRect(11, 11, 11, 11),
                 QRect(10, 10, 10, 10)},
        RectCase{"EmptyStaysEmpty", QRect(5, 5, 0, 3), 2.0, QRect(), QRect()}),
    [](const testing::TestParamInfo<RectCase>& info) { return info.param.Name; });

TEST(DeviceView, OddDeviceRectCoversTheLogicalPixelsItTouches)
{
    // Device pixels 3 to 6 at ratio 2 lie in logical pixels 1 to 3.
    EXPECT_EQ(LogicalRect(QRect(3, 5, 4, 1), 2.0), QRect(1, 2, 3, 1));
}

} // namespace
