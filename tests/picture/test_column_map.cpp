// The column map against a plain per-column reference: every ratio, both
// pixel sizes, with the AVX-512 byte permutes (AVX3_DL, skipped where the
// processor lacks them) and with the plain loops, on rows allocated exactly
// (so that a read past the row shows under the address sanitizer).
#include "Allocation.h"
#include "PixelTargets.h"
#include "TColumnMap.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::pixels::TTarget;

struct TMapCase {
    const char* Name;
    int DestWidth, SrcX, SrcWidth, PictureWidth;
};

const TMapCase Cases[] = {
    {"same_size", 37, 0, 37, 37},
    {"half", 50, 0, 100, 100},
    {"two_thirds", 64, 3, 96, 101},
    {"double", 90, 0, 45, 45},
    {"triple_odd", 101, 1, 34, 35},
    {"two_fifths", 90, 1, 225, 230},
    {"tenth", 30, 0, 300, 300},
    {"fifteenth", 20, 0, 300, 300},
    {"just_over_window", 40, 0, 108, 108},
    {"starts_left_of_picture", 60, -7, 60, 60},
    {"ends_right_of_picture", 60, 20, 80, 70},
    {"wholly_outside", 20, 200, 40, 100},
    {"last_column_of_picture", 17, 99, 1, 100},
    {"one_pixel_picture", 5, 0, 2, 1},
    {"long_row", 4000, 0, 8000, 8000},
    {"long_row_same_size", 3000, 7, 3000, 3100},
    {"long_row_upscaled", 3001, 5, 1000, 1200},
};

// Bytes per row as a bottom-up device-independent bitmap stores them.
std::int64_t rowBytes(std::int64_t width, int pixelBytes)
{
    return (width * pixelBytes + 3) / 4 * 4;
}

class ColumnMapTest : public ::testing::TestWithParam<std::tuple<TMapCase, int, TTarget, bool>> {
protected:
    void SetUp() override
    {
        const TTarget target = std::get<2>(GetParam());
        if (!platform::pixels::Available(target))
            GTEST_SKIP() << "the processor lacks " << platform::pixels::TargetName(target);
        platform::pixels::SetTarget(target);
    }
    void TearDown() override { platform::pixels::SetTarget(-1); }
};

TEST_P(ColumnMapTest, CopiesTheMappedPixelsAndNothingElse)
{
    const auto& [c, pixelBytes, target, withUpcoming] = GetParam();
    const std::int64_t stride = rowBytes(c.PictureWidth, pixelBytes);

    // A row of distinct bytes, allocated to its exact length.
    std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[static_cast<std::size_t>(stride)]);
    for (std::int64_t k = 0; k < stride; ++k)
        source[k] = static_cast<std::uint8_t>(k * 7 + 1);
    const std::int64_t bufferBytes = rowBytes(c.DestWidth, pixelBytes);
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[static_cast<std::size_t>(bufferBytes)]);
    std::fill_n(buffer.get(), bufferBytes, std::uint8_t(0xEE));

    TColumnMap map;
    ASSERT_TRUE(map.Build(c.DestWidth, c.SrcX, c.SrcWidth, c.PictureWidth, pixelBytes, stride));
    // The row after it, prefetched along the way: it must change nothing.
    std::unique_ptr<std::uint8_t[]> upcoming(new std::uint8_t[static_cast<std::size_t>(stride)]());
    map.CopyRow(source.get(), buffer.get(), withUpcoming ? upcoming.get() : nullptr);

    int first = -1, last = -1;
    for (int i = 0; i < c.DestWidth; ++i) {
        const std::int64_t column = static_cast<std::int64_t>(c.SrcWidth) * i / c.DestWidth + c.SrcX;
        const bool shown = column >= 0 && column < c.PictureWidth;
        if (shown) {
            if (first < 0)
                first = i;
            last = i;
        }
        for (int k = 0; k < pixelBytes; ++k) {
            const std::uint8_t expected = shown ? source[column * pixelBytes + k] : std::uint8_t(0xEE);
            ASSERT_EQ(buffer[i * pixelBytes + k], expected) << "column " << i << " byte " << k;
        }
    }
    // The padding after the last pixel is never written.
    for (std::int64_t k = static_cast<std::int64_t>(c.DestWidth) * pixelBytes; k < bufferBytes; ++k)
        EXPECT_EQ(buffer[k], 0xEE) << "padding byte " << k;
    EXPECT_EQ(map.Empty(), first < 0);
    if (first >= 0) {
        EXPECT_EQ(map.First(), first);
        EXPECT_EQ(map.Last(), last);
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<TMapCase, int, TTarget, bool>>& info)
{
    const auto& [c, pixelBytes, target, withUpcoming] = info.param;
    return std::string(c.Name) + (pixelBytes == 3 ? "_24_" : "_8_") + platform::pixels::TargetName(target)
           + (withUpcoming ? "_prefetching" : "");
}

INSTANTIATE_TEST_SUITE_P(Ratios, ColumnMapTest,
                         ::testing::Combine(::testing::ValuesIn(Cases), ::testing::Values(3, 1),
                                            ::testing::Values(TTarget(HWY_AVX3_DL), platform::pixels::Plain),
                                            ::testing::Bool()),
                         caseName);

TEST(ColumnMap, ReportsWhenItsMemoryCannotBeHad)
{
    platform::SetAllocationFailure([](std::size_t) { return true; });
    TColumnMap map;
    const bool built = map.Build(100, 0, 50, 50, 3, 152);
    platform::SetAllocationFailure({});
    EXPECT_FALSE(built);
    EXPECT_TRUE(map.Empty());
}

TEST(ColumnMap, SourceBytesSpanTheShownColumns)
{
    TColumnMap map;
    ASSERT_TRUE(map.Build(10, -2, 20, 12, 3, 36));
    // Columns 1 to 6 show picture columns 0 to 10, every second one.
    EXPECT_EQ(map.First(), 1);
    EXPECT_EQ(map.Last(), 6);
    EXPECT_EQ(map.SourceBegin(), 0);
    EXPECT_EQ(map.SourceBytes(), 3 * 10 + 3);
}

} // namespace
