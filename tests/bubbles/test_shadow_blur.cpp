// The box blur of a shadow's coverage: three passes whose radii add up to
// the blur radius; radius 0 changes nothing; coverage spreads exactly as far
// as the radius, keeps its total within rounding and stays symmetric.
#include "ShadowBlur.h"

#include "BoxPassKernels.h"
#include "PixelTargets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TPlane {
    int Width, Height;
    std::vector<std::uint8_t> Bits;
    std::uint8_t& at(int x, int y) { return Bits[static_cast<std::size_t>(y) * Width + x]; }
    std::int64_t Total() const { return std::accumulate(Bits.begin(), Bits.end(), std::int64_t(0)); }
    void Blur(int radius) { BlurChannel(Bits.data(), Width, Height, Width, 1, radius); }
};

// A solid disc of full coverage with an uneven rim, Margin free pixels round
// it: the coverage a shadow's layer holds before it is blurred.
TPlane disc(int radius, int margin)
{
    const int side = 2 * (radius + margin) + 1;
    TPlane p{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side, 0)};
    const int c = radius + margin;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (d2 <= radius * radius)
                p.at(x, y) = d2 >= (radius - 1) * (radius - 1) ? 140 : 255;
        }
    return p;
}

TEST(ShadowBlur, PassRadiiAddUpToTheRadius)
{
    for (int radius : {-3, 0, 1, 2, 3, 4, 5, 10, 50, 500}) {
        const auto radii = BlurPassRadii(radius);
        EXPECT_EQ(radii[0] + radii[1] + radii[2], std::max(radius, 0)) << radius;
        // As equal as can be: no two differ by more than one.
        for (int a : radii)
            for (int b : radii)
                EXPECT_LE(std::abs(a - b), 1) << radius;
    }
}

TEST(ShadowBlur, RadiusZeroLeavesEveryPixel)
{
    TPlane p = disc(9, 3);
    const std::vector<std::uint8_t> before = p.Bits;
    p.Blur(0);
    EXPECT_EQ(p.Bits, before);
    p.Blur(-4);
    EXPECT_EQ(p.Bits, before);
}

struct TBlurCase {
    int DiscRadius;
    int BlurRadius;
};

class ShadowBlurCases : public ::testing::TestWithParam<TBlurCase> { };

TEST_P(ShadowBlurCases, SpreadsAsFarAsTheRadiusKeepingTotalAndSymmetry)
{
    const TBlurCase c = GetParam();
    TPlane p = disc(c.DiscRadius, c.BlurRadius + 2);
    const TPlane before = p;
    p.Blur(c.BlurRadius);

    // Something changed: the rim is soft now.
    EXPECT_NE(p.Bits, before.Bits);
    // The total coverage stays within rounding (half a level per pixel the
    // blur reaches, per pass, is the most rounding could move; far less in
    // practice).
    const std::int64_t total = before.Total();
    EXPECT_NEAR(static_cast<double>(p.Total()), static_cast<double>(total), total * 0.01);
    // Coverage reaches exactly the blur radius beyond the disc, no farther:
    // the free margin's outer two pixels stay empty.
    const int side = p.Width;
    for (int i = 0; i < side; ++i)
        for (int edge : {0, 1, side - 2, side - 1}) {
            EXPECT_EQ(p.at(i, edge), 0) << i << "," << edge;
            EXPECT_EQ(p.at(edge, i), 0) << edge << "," << i;
        }
    // Mirror symmetric both ways, as the disc is; across the diagonal within
    // one level (rows are blurred before columns, each pass rounding).
    int mirrored = 0, diagonal = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            mirrored = std::max(mirrored, std::abs(p.at(x, y) - p.at(side - 1 - x, y)));
            mirrored = std::max(mirrored, std::abs(p.at(x, y) - p.at(x, side - 1 - y)));
            diagonal = std::max(diagonal, std::abs(p.at(x, y) - p.at(y, x)));
        }
    EXPECT_EQ(mirrored, 0);
    EXPECT_LE(diagonal, 1);
    // The middle keeps full coverage when the disc is wider than the blur.
    if (c.DiscRadius > 2 * c.BlurRadius) {
        EXPECT_EQ(p.at(side / 2, side / 2), 255);
    }
    // Coverage falls outwards across the soft edge.
    const int mid = side / 2;
    EXPECT_GT(p.at(mid + c.DiscRadius - c.BlurRadius, mid), p.at(mid + c.DiscRadius + c.BlurRadius, mid));
}

INSTANTIATE_TEST_SUITE_P(Radii, ShadowBlurCases,
                         ::testing::Values(TBlurCase{12, 1}, TBlurCase{12, 2}, TBlurCase{12, 3}, TBlurCase{20, 7},
                                           TBlurCase{5, 12}, TBlurCase{30, 50}));

// The blur as written down plainly: each pass, each way, every pixel the
// rounded mean of the 2r + 1 around it, pixels beyond the image 0.
std::vector<std::uint8_t> plainBlur(std::vector<std::uint8_t> p, int w, int h, int radius)
{
    const auto pass = [&](bool across, int r) {
        std::vector<std::uint8_t> out(p.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int d = -r; d <= r; ++d) {
                    const int xx = across ? x + d : x, yy = across ? y : y + d;
                    if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                        sum += p[static_cast<std::size_t>(yy) * w + xx];
                }
                out[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>((sum + r) / (2 * r + 1));
            }
        p = out;
    };
    for (const bool across : {true, false})
        for (const int r : BlurPassRadii(radius))
            if (r > 0)
                pass(across, r);
    return p;
}

// Every kind of content: shapes with long runs inside and outside (whose
// middles the blur leaves alone), shapes touching the image's edges, thin
// lines, noise and runs just as long as the blur reaches; with each kind of
// pixel kernels, and radii whose passes' sums need more than 16 bits.
class ShadowBlurTargets : public ::testing::TestWithParam<platform::pixels::TTarget> {
protected:
    void SetUp() override { platform::pixels::SetTarget(GetParam()); }
    void TearDown() override { platform::pixels::SetTarget(-1); }
};

TEST_P(ShadowBlurTargets, GivesThePlainBlurExactly)
{
    std::uint32_t seed = 12345;
    const auto random = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (const int radius : {1, 2, 3, 5, 8, 13, 40, 381, 400}) {
        for (int kind = 0; kind < 5; ++kind) {
            const int w = 40 + kind * 7, h = 33 + kind * 5;
            std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint8_t& v = p[static_cast<std::size_t>(y) * w + x];
                    switch (kind) {
                    case 0:
                        v = (x - 20) * (x - 20) + (y - 16) * (y - 16) < 150 ? 255 : 0;
                        break;
                    case 1:
                        v = x < 25 && y > 5 ? 255 : (x == 30 ? 128 : 0);
                        break;
                    case 2:
                        v = static_cast<std::uint8_t>(random() & 0xFF);
                        break;
                    case 3:
                        v = (x / (2 * radius + 1)) % 2 == 0 ? 200 : 7;
                        break;
                    default:
                        v = y % 9 == 0 || x % 11 == 0 ? 255 : (x > 30 ? 90 : 0);
                        break;
                    }
                }
            SCOPED_TRACE("radius " + std::to_string(radius) + " kind " + std::to_string(kind));
            std::vector<std::uint8_t> blurred = p;
            BlurChannel(blurred.data(), w, h, w, 1, radius);
            EXPECT_TRUE(blurred == plainBlur(p, w, h, radius));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ShadowBlurTargets, ::testing::ValuesIn([] {
                             std::vector<platform::pixels::TTarget> targets{platform::pixels::Plain};
                             for (const auto t : platform::pixels::AvailableTargets())
                                 targets.push_back(t);
                             return targets;
                         }()),
                         [](const auto& info) { return platform::pixels::TargetName(info.param); });

// The vector passes divide a box's sum by a multiplication in 16 bits: for
// every radius it takes, every sum a box of bytes can have comes out as the
// rounded mean; it takes every radius of blurs up to 300 pixels.
TEST(ShadowBlur, BoxDivisionIsExactForEverySum)
{
    for (int r = 1; r <= 140; ++r) {
        const std::optional<TBoxDivision> division = BoxDivision(r);
        const std::uint32_t width = 2 * static_cast<std::uint32_t>(r) + 1;
        if (r <= 100) {
            ASSERT_TRUE(division.has_value()) << r;
        }
        if (!division)
            continue;
        for (std::uint32_t sum = 0; sum <= 255 * width; ++sum) {
            const std::uint32_t product = (sum + static_cast<std::uint32_t>(r)) * division->Factor;
            ASSERT_EQ((product >> 16) >> division->Shift, (sum + static_cast<std::uint32_t>(r)) / width)
                << "radius " << r << " sum " << sum;
        }
    }
    EXPECT_FALSE(BoxDivision(128).has_value()); // 255 * 257 does not fit in 16 bits
}

TEST(ShadowBlur, BlursOneChannelOfInterleavedPixelsAlone)
{
    // Four channels side by side, the blur asked for the third only.
    constexpr int w = 21, h = 15;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 2 ? 0 : 77;
    pixels[(7 * w + 10) * 4 + 2] = 255;
    BlurChannel(pixels.data() + 2, w, h, w * 4, 4, 3);
    int spread = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 4 != 2)
            EXPECT_EQ(pixels[i], 77) << i;
        else
            spread += pixels[i] != 0;
    }
    EXPECT_GT(spread, 1);
    EXPECT_LT(pixels[(7 * w + 10) * 4 + 2], 255);
}

} // namespace
