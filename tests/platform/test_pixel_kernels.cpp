// Every vector row conversion against the plain C++ one, byte for byte: each
// test is named after the target whose kernel it runs and is skipped where
// the processor lacks that target, so a run on another machine shows which
// kernels it did not check. Rows are allocated to their exact length, so
// that a read past a row shows under the address sanitizer.
#include "PixelTargets.h"
#include "RasterKernels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform;

struct TKernelCase {
    pixels::TTarget Target;
    int BitCount;
};

void PrintTo(const TKernelCase& c, std::ostream* os)
{
    *os << pixels::TargetName(c.Target) << ", " << c.BitCount << " bits";
}

// The conversions that have a vector kernel: 24 bits on every target this
// build has, 8 bits where AVX-512 VBMI is (AVX3_DL).
std::vector<TKernelCase> KernelCases()
{
    std::vector<TKernelCase> cases;
    for (pixels::TTarget target : pixels::BuiltTargets()) {
        cases.push_back({target, 24});
#if HWY_ARCH_X86
        if (target == HWY_AVX3_DL)
            cases.push_back({target, 8});
#endif
    }
    return cases;
}

class SpanKernelTest : public ::testing::TestWithParam<TKernelCase> {
protected:
    void SetUp() override
    {
        if (!pixels::Available(GetParam().Target))
            GTEST_SKIP() << "the processor lacks " << pixels::TargetName(GetParam().Target);
        pixels::SetTarget(GetParam().Target);
    }
    void TearDown() override { pixels::SetTarget(-1); }
};

// Widths around every vector size (4, 8, 16 and 64 pixels) and odd ones.
const int Widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 15, 16, 17, 21, 23, 24, 25, 31, 32, 33,
                      47, 48, 49, 63, 64, 65, 66, 95, 127, 128, 129, 130, 191, 255, 256, 257, 1001};

TEST_P(SpanKernelTest, ConvertsEveryRowAsThePlainLoopDoes)
{
    const int bits = GetParam().BitCount;
    const raster::SpanFn plain = raster::PlainSpan(bits);
    for (const bool stream : {false, true}) {
        const raster::SpanFn kernel = raster::SpanFor(bits, stream);
        // The target's own kernel runs, not the plain loop under its name.
        ASSERT_NE(kernel, plain) << (stream ? "streaming" : "cached");
        std::uint32_t lut[256];
        for (int k = 0; k < 256; ++k)
            lut[k] = 0xFF000000u | static_cast<std::uint32_t>(k * 0x030507 ^ 0x5A11A5);
        for (const int width : Widths) {
            for (const int x0 : {0, 1, 5}) {
                const int rowPixels = x0 + width;
                const std::size_t rowBytes = static_cast<std::size_t>(rowPixels) * bits / 8;
                std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[rowBytes]);
                for (std::size_t k = 0; k < rowBytes; ++k)
                    row[k] = static_cast<std::uint8_t>(k * 131 + width);
                // Every alignment of the target's first pixel, with a guard
                // word on either side.
                for (int shift = 0; shift < 16; ++shift) {
                    std::vector<std::uint32_t> expected(static_cast<std::size_t>(width) + 2, 0xDEADBEEFu);
                    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) + shift + 2, 0xDEADBEEFu);
                    plain(row.get(), x0, width, expected.data() + 1, lut);
                    kernel(row.get(), x0, width, out.data() + shift + 1, lut);
                    raster::StoreFence();
                    ASSERT_EQ(out[shift], 0xDEADBEEFu) << "width " << width << ", shift " << shift;
                    ASSERT_EQ(out[shift + width + 1], 0xDEADBEEFu) << "width " << width << ", shift " << shift;
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(out[shift + 1 + x], expected[1 + x])
                            << (stream ? "streaming" : "cached") << ", width " << width << ", x0 " << x0
                            << ", shift " << shift << ", pixel " << x;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SpanKernelTest, ::testing::ValuesIn(KernelCases()), [](const auto& info) {
    return pixels::TargetName(info.param.Target) + "_" + std::to_string(info.param.BitCount) + "bit";
});

// A build without a vector target would leave only the plain loops to test.
TEST(PixelTargets, TheBuildHasVectorKernels)
{
    EXPECT_FALSE(pixels::BuiltTargets().empty());
}

TEST(PixelTargets, NamesEveryTargetBackToItself)
{
    for (pixels::TTarget target : pixels::BuiltTargets()) {
        pixels::TTarget named = 0;
        ASSERT_TRUE(pixels::TargetNamed(pixels::TargetName(target), named)) << pixels::TargetName(target);
        EXPECT_EQ(named, target);
    }
    pixels::TTarget named = 0;
    EXPECT_TRUE(pixels::TargetNamed("best", named));
    EXPECT_EQ(named, -1);
    EXPECT_TRUE(pixels::TargetNamed("plain", named));
    EXPECT_EQ(named, pixels::Plain);
    EXPECT_FALSE(pixels::TargetNamed("AVX9", named));
}

TEST(PixelTargets, TheBestAvailableTargetIsInForceUntilATestChoosesAnother)
{
    const std::vector<pixels::TTarget> available = pixels::AvailableTargets();
    const pixels::TTarget best = available.empty() ? pixels::Plain : available.front();
    EXPECT_EQ(pixels::Target(), best);
    pixels::SetTarget(pixels::Plain);
    EXPECT_EQ(pixels::Target(), pixels::Plain);
    EXPECT_EQ(raster::SpanFor(24), raster::PlainSpan(24));
    pixels::SetTarget(-1);
    EXPECT_EQ(pixels::Target(), best);
}

} // namespace
