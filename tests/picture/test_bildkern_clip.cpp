// Clipping the source rectangle to the picture, and arguments that leave
// nothing to draw.
#include "test_bildkern_fixtures.h"

#include <climits>

using namespace bildkerntest;

namespace {

// One case: the picture's size, the rectangles passed to StretchDrawDib and the rectangles the
// single StretchDIBits call must receive.
struct ClipCase {
    const char* name;
    int width, height;                  // of the picture
    TRasterRect dest, src;              // as given
    TRasterRect clippedDest, clippedSrc; // what reaches StretchDIBits
};

// Makes gtest print a case by its name.
void PrintTo(const ClipCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClipTest : public BildkernTest, public ::testing::WithParamInterface<ClipCase> {};

// A 16-bit picture goes straight to StretchDIBits, which shows the clipped
// rectangles as they are.
TEST_P(ClipTest, ShrinksTheDestinationInProportion)
{
    const ClipCase& c = GetParam();
    // A 16-bit picture of the case's size without pixel data; only the rectangles are checked.
    const Picture picture(newdib(c.width, c.height, 16, nullptr, 0));
    QImage image = Canvas(4, 4);
    HDC dc = Device(image);

    StretchDrawDib(dc, c.dest.X, c.dest.Y, c.dest.Width, c.dest.Height, picture, c.src.X, c.src.Y, c.src.Width,
                   c.src.Height, false, SRCCOPY, false, nullptr);

    // Exactly one StretchDIBits call must be logged.
    const auto calls = log.Of(TRasterCallKind::StretchDIBits);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Dest, c.clippedDest);
    EXPECT_EQ(calls[0].Src, c.clippedSrc);
}

// Source Y counts from the bottom row. In Top, source y 4 and height 8 keep 4 rows, so the
// destination shrinks from 16 to 8 and moves down 8, to 14; in Bottom, the destination keeps its
// Y. In Right, x 6 and width 8 keep 4 columns, and 16 × 4/8 = 8. In Left, 6 columns remain, 16 ×
// 6/8 = 12, and X moves 4, to 9. In AllFour, width goes 24 × 11/12 = 22, then 22 × 10/11 = 20;
// height goes 20 × 9/10 = 18, then 18 × 8/9 = 16.
INSTANTIATE_TEST_SUITE_P(
    Edges, ClipTest,
    ::testing::Values(
        ClipCase{"Inside", 10, 8, {5, 6, 20, 16}, {0, 0, 10, 8}, {5, 6, 20, 16}, {0, 0, 10, 8}},
        ClipCase{"Right", 10, 8, {5, 6, 16, 16}, {6, 0, 8, 8}, {5, 6, 8, 16}, {6, 0, 4, 8}},
        ClipCase{"Bottom", 10, 8, {5, 6, 10, 16}, {0, -2, 10, 8}, {5, 6, 10, 12}, {0, 0, 10, 6}},
        ClipCase{"Top", 10, 8, {5, 6, 10, 16}, {0, 4, 10, 8}, {5, 14, 10, 8}, {0, 4, 10, 4}},
        ClipCase{"Left", 10, 8, {5, 6, 16, 8}, {-2, 0, 8, 8}, {9, 6, 12, 8}, {0, 0, 6, 8}},
        // Round(2.5) is 2 and Round(3.5) is 4: halves go to the even neighbour.
        ClipCase{"HalfDown", 1, 4, {0, 0, 5, 4}, {0, 0, 2, 4}, {0, 0, 2, 4}, {0, 0, 1, 4}},
        ClipCase{"HalfUp", 1, 4, {0, 0, 7, 4}, {0, 0, 2, 4}, {0, 0, 4, 4}, {0, 0, 1, 4}},
        // Each cut sees what the ones before it left.
        ClipCase{"AllFour", 10, 8, {100, 50, 24, 20}, {-1, -1, 12, 10}, {102, 52, 20, 16}, {0, 0, 10, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BildkernTest, LeftCutMovesThePictureRight)
{
    // A 2 × 1 picture read from x -2 with width 4 keeps 4 × 2/4 = 2 destination pixels, shifted
    // right by 2.
    const Picture picture(CodedPicture(2, 1));
    QImage image = Canvas(4, 1);
    HDC dc = Device(image);

    StretchDrawDib(dc, 0, 0, 4, 1, picture, -2, 0, 4, 1, false, SRCCOPY, false, nullptr);

    EXPECT_EQ(image.pixel(0, 0), Background);
    EXPECT_EQ(image.pixel(1, 0), Background);
    EXPECT_EQ(image.pixel(2, 0), Shown(Code(0, 0)));
    EXPECT_EQ(image.pixel(3, 0), Shown(Code(1, 0)));
}

TEST_F(BildkernTest, TopCutMovesThePictureDownAndBottomCutKeepsItsTop)
{
    // A 1 × 2 picture drawn into four rows, at twice its height.
    const Picture picture(CodedPicture(1, 2));
    QImage image = Canvas(1, 4);
    HDC dc = Device(image);

    // Reaching two rows above the picture: the upper half of the destination stays.
    StretchDrawDib(dc, 0, 0, 1, 4, picture, 0, 0, 1, 4, false, SRCCOPY, false, nullptr);
    EXPECT_EQ(image.pixel(0, 0), Background);
    EXPECT_EQ(image.pixel(0, 1), Background);
    EXPECT_EQ(image.pixel(0, 2), Shown(Code(0, 0)));
    EXPECT_EQ(image.pixel(0, 3), Shown(Code(0, 1)));

    // Reaching two rows below the picture: the lower half stays.
    image.fill(Background);
    // Source Y -2 reaches below the picture; the cut keeps the destination's top rows.
    StretchDrawDib(dc, 0, 0, 1, 4, picture, 0, -2, 1, 4, false, SRCCOPY, false, nullptr);
    EXPECT_EQ(image.pixel(0, 0), Shown(Code(0, 0)));
    EXPECT_EQ(image.pixel(0, 1), Shown(Code(0, 1)));
    EXPECT_EQ(image.pixel(0, 2), Background);
    EXPECT_EQ(image.pixel(0, 3), Background);
}

// Nothing drawn, nothing selected, no fallback and no message, whatever the
// depth, even on a context where every transfer would fail.
TEST_F(BildkernTest, NothingToDrawDrawsNothing)
{
    // In the last two cases, source x 3 with width 10 keeps 1 column, and 4 × 1/10 rounds to 0. A
    // left cut of 1 would move destination X past INT_MAX.
    const struct {
        const char* name;
        TRasterRect dest, src;
    } cases[] = {
        {"dest width 0", {0, 0, 0, 4}, {0, 0, 4, 4}},
        {"dest height -1", {0, 0, 4, -1}, {0, 0, 4, 4}},
        {"src width 0", {0, 0, 4, 4}, {0, 0, 0, 4}},
        {"src height -3", {0, 0, 4, 4}, {0, 0, 4, -3}},
        {"right of the picture", {0, 0, 4, 4}, {4, 0, 2, 4}},
        {"left of the picture", {0, 0, 4, 4}, {-2, 0, 2, 4}},
        {"above the picture", {0, 0, 4, 4}, {0, 4, 4, 3}},
        {"below the picture", {0, 0, 4, 4}, {0, -3, 4, 3}},
        {"cut to a width of 0", {0, 0, 4, 4}, {3, 0, 10, 4}}, // Round(4 * 1 / 10) = 0
        {"far outside the coordinates", {INT_MAX, 0, 4, 4}, {-1, 0, 4, 4}},
    };
    // All five kinds of call fail on this device.
    const unsigned everything = FailStretchDIBits | FailSetDIBitsToDevice | FailCreateCompatibleBitmap
                                | FailSetDIBits | FailStretchBlt;
    // Each depth is tried with UsesPalette set, and palette selections are counted.
    for (const int bits : {8, 16, 24}) {
        Picture picture(newdib(4, 4, bits, nullptr, 0));
        picture.Dib.UsesPalette = 1;
        for (const auto& c : cases) {
            // Each case gets a cleared log, a fresh canvas and a new device, so the counts belong
            // to that case alone.
            log.Calls.clear();
            QImage image = Canvas(4, 4);
            TDeviceSetup setup;
            setup.Failures = everything;
            HDC dc = Device(image, setup);

            StretchDrawDib(dc, c.dest.X, c.dest.Y, c.dest.Width, c.dest.Height, picture, c.src.X, c.src.Y,
                           c.src.Width, c.src.Height, false, SRCCOPY, false, nullptr);

            EXPECT_EQ(Transfers(), 0u) << bits << " bits, " << c.name;
            EXPECT_EQ(log.Count(TRasterCallKind::SelectPalette), 0u) << bits << " bits, " << c.name;
            EXPECT_EQ(log.Count(TRasterCallKind::CreateCompatibleBitmap), 0u) << bits << " bits, " << c.name;
            EXPECT_TRUE(messages.empty()) << bits << " bits, " << c.name;
            EXPECT_EQ(image.pixel(0, 0), Background) << bits << " bits, " << c.name;
        }
    }
}

TEST_F(BildkernTest, APictureWithoutPixelsDrawsNothing)
{
    QImage image = Canvas(2, 2);
    HDC dc = Device(image);
    // A default TDib has no pixels.
    StretchDrawDib(dc, 0, 0, 2, 2, TDib{}, 0, 0, 2, 2, false, SRCCOPY, false, nullptr);
    EXPECT_EQ(Transfers(), 0u);
    EXPECT_EQ(image.pixel(0, 0), Background);
}

} // namespace
