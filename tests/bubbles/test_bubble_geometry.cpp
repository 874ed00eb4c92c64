/*
 * Checks that ComputeBubbleGeometry turns a stored bubble, zoom, pen and margins into the expected
 * view values. Each table row gives one set of inputs and every expected member, and the test
 * compares them member by member. A separate test feeds extreme coordinates to check that results
 * saturate rather than wrap. The last test checks ComputeLookGeometry on top of a computed
 * geometry: further tails and their bends scaled by the zoom, none for a caption, a cap on the
 * tail count, and lobe counts that do not depend on the zoom.
 */
#include "BubbleGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a bubble whose last member is always nullptr, so table rows only need the four box edges
// and the tip.
TBubble bubble(int l, int t, int r, int b, int tx, int ty)
{
    return TBubble{l, t, r, b, tx, ty, nullptr};
}

// Inputs come first and then the expected members; `name` becomes the test's name through the
// instantiation's name generator.
struct GeometryCase {
    const char* name;
    TBubble bubble;
    // Passed to ComputeBubbleGeometry in this order: zoom in percent, PenW, pfeil, rand, previous
    // pen.
    int zoom, penW, pfeil, rand, previousPen;
    int pen, half;
    TViewBox box;
    TViewPoint tip, centre, base1, base2;
    TViewBox inset, textRaw, text;
};

class BubbleGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(BubbleGeometryTable, DerivesEveryValue)
{
    const GeometryCase& c = GetParam();
    const TBubbleGeometry g = ComputeBubbleGeometry(c.bubble, c.zoom, c.penW, c.pfeil, c.rand, c.previousPen);
    // From the table: pen 2 becomes 3 at 150 % and 0 at 40 %; pen −1 keeps the previous 7 at 100 %
    // but gives 0 at 50 %.
    EXPECT_EQ(g.PenWidth, c.pen);
    EXPECT_EQ(g.HalfPen, c.half);
    // Box keeps the stored corner order (the reversed rows expect reversed edges), while Inset and
    // both text boxes come out ordered.
    EXPECT_EQ(g.Box, c.box);
    EXPECT_EQ(g.Tip, c.tip);
    EXPECT_EQ(g.Centre, c.centre);
    // In worked_example_150 the tip vector from centre (300, 150) is (225, 225), and pfeil 10
    // gives a tenth of it turned: (300 + 22.5, 150 − 22.5) truncated to (322, 127); Base2 is the
    // mirror, (277, 172).
    EXPECT_EQ(g.Base1, c.base1);
    EXPECT_EQ(g.Base2, c.base2);
    // Inset is Box moved in by HalfPen on each side without clamping: pen 10 on a 4-pixel body
    // gives (5, 5, −1, −1).
    EXPECT_EQ(g.Inset, c.inset);
    EXPECT_EQ(g.TextBoxRaw, c.textRaw);
    // When the margin exceeds half the box, TextBox is expected to cross over itself, (10, 10, 9,
    // 9), not to collapse to a point.
    EXPECT_EQ(g.TextBox, c.text);
}

// Expected values worked out by hand from the drawing rules.
INSTANTIATE_TEST_SUITE_P(
    Cases, BubbleGeometryTable,
    ::testing::Values(
        GeometryCase{"worked_example_150", bubble(100, 50, 300, 150, 350, 250), 150, 2, 10, 5, 1,
                     3, 1, {150, 75, 450, 225}, {525, 375}, {300, 150}, {322, 127}, {277, 172},
                     {151, 76, 449, 224}, {193, 96, 406, 203}, {200, 103, 398, 195}},
        GeometryCase{"same_bubble_stored_reversed", bubble(300, 150, 100, 50, 350, 250), 150, 2, 10, 5, 1,
                     3, 1, {450, 225, 150, 75}, {525, 375}, {300, 150}, {322, 127}, {277, 172},
                     {151, 76, 449, 224}, {193, 96, 406, 203}, {200, 103, 398, 195}},
        GeometryCase{"odd_size", bubble(0, 0, 5, 5, 2, 2), 100, 0, 10, 0, 1,
                     0, 0, {0, 0, 5, 5}, {2, 2}, {2, 2}, {2, 2}, {2, 2},
                     {0, 0, 5, 5}, {0, 0, 3, 3}, {0, 0, 3, 3}},
        GeometryCase{"odd_size_reversed", bubble(5, 5, 0, 0, 3, 3), 100, 0, 10, 0, 1,
                     0, 0, {5, 5, 0, 0}, {3, 3}, {3, 3}, {3, 3}, {3, 3},
                     {0, 0, 5, 5}, {1, 1, 4, 4}, {1, 1, 4, 4}},
        // 110 %: margin 5.5; a box of width 220 and height 110 around (219, 109)
        // has the raw text box (142, 71)-(297, 148).
        GeometryCase{"margin_5_5_at_110", bubble(100, 50, 300, 150, 200, 100), 110, 2, 10, 5, 1,
                     2, 1, {110, 55, 330, 165}, {220, 110}, {220, 110}, {220, 110}, {220, 110},
                     {111, 56, 329, 164}, {142, 71, 297, 148}, {147, 76, 291, 142}},
        GeometryCase{"negative_truncation_toward_zero", bubble(-20, -20, -200, -200, -20, -20), 110, 2, 10, 5, 1,
                     2, 1, {-22, -22, -220, -220}, {-22, -22}, {-121, -121}, {-111, -130}, {-130, -111},
                     {-219, -219, -23, -23}, {-191, -191, -50, -50}, {-185, -185, -55, -55}},
        GeometryCase{"pen_2_at_40_is_hairline", bubble(10, 10, 60, 40, 10, 10), 40, 2, 10, 0, 5,
                     0, 0, {4, 4, 24, 16}, {4, 4}, {14, 10}, {13, 11}, {14, 9},
                     {4, 4, 24, 16}, {6, 5, 21, 14}, {6, 5, 21, 14}},
        GeometryCase{"pen_minus_1_at_100_keeps_previous", bubble(0, 0, 10, 10, 5, 5), 100, -1, 10, 0, 7,
                     7, 3, {0, 0, 10, 10}, {5, 5}, {5, 5}, {5, 5}, {5, 5},
                     {3, 3, 7, 7}, {1, 1, 8, 8}, {1, 1, 8, 8}},
        GeometryCase{"pen_minus_1_at_50_is_zero", bubble(0, 0, 10, 10, 5, 5), 50, -1, 10, 0, 7,
                     0, 0, {0, 0, 5, 5}, {2, 2}, {2, 2}, {2, 2}, {2, 2},
                     {0, 0, 5, 5}, {0, 0, 3, 3}, {0, 0, 3, 3}},
        GeometryCase{"tip_at_centre_collapses_tail", bubble(0, 0, 100, 60, 50, 30), 100, 2, 30, 0, 1,
                     2, 1, {0, 0, 100, 60}, {50, 30}, {50, 30}, {50, 30}, {50, 30},
                     {1, 1, 99, 59}, {14, 8, 85, 51}, {14, 8, 85, 51}},
        GeometryCase{"margin_larger_than_half_box_crosses_edges", bubble(0, 0, 20, 20, 10, 10), 100, 2, 10, 8, 1,
                     2, 1, {0, 0, 20, 20}, {10, 10}, {10, 10}, {10, 10}, {10, 10},
                     {1, 1, 19, 19}, {2, 2, 17, 17}, {10, 10, 9, 9}},
        GeometryCase{"pen_wider_than_body_crosses_inset", bubble(0, 0, 4, 4, 2, 2), 100, 10, 10, 0, 1,
                     10, 5, {0, 0, 4, 4}, {2, 2}, {2, 2}, {2, 2}, {2, 2},
                     {5, 5, -1, -1}, {0, 0, 3, 3}, {0, 0, 3, 3}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

TEST(BubbleGeometry, HugeCoordinatesDoNotOverflow)
{
    const TBubble b = bubble(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN);
    // PenW and rand are at INT32_MAX too, and zoom 1000 multiplies coordinates tenfold.
    const TBubbleGeometry g = ComputeBubbleGeometry(b, 1000, INT32_MAX, 100, INT32_MAX, 1);
    EXPECT_EQ(g.Box.Left, INT32_MAX);   // saturated, not wrapped
    EXPECT_EQ(g.Box.Right, INT32_MIN);
    // Only the box edges and a non-negative pen are asserted here.
    EXPECT_GE(g.PenWidth, 0);
}

// A look's tails at the zoom: a further tip is the box's picture centre
// moved by (TipX, TipY), zoomed as the stored tip is; its base points follow
// the width rule as the own tail's do (so a further tail to the stored tip
// is the own tail); bends are zoomed; a caption has none; an eighth further
// tail is left out.
TEST(BubbleGeometry, LookTailsAtTheZoom)
{
    // Picture centre (55, 35) (the box 10..101 halves to 45, 10..61 to 25).
    const TBubble b = bubble(10, 10, 101, 61, 150, 90);
    // Every expectation below scales a picture value as value * zoom / 100, truncated, so it holds
    // at each zoom.
    for (const int zoom : {10, 37, 100, 300}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const TBubbleGeometry g = ComputeBubbleGeometry(b, zoom, 2, 20, 5, 1);
        TBubbleLook look;
        look.Bow = 40;
        // The first tail moves the picture centre (55, 35) by (95, 55) to (150, 90), which is the
        // stored tip, so it must match the own tail.
        look.Tails = {{95, 55, -30}, {-60, 20, 0}};
        const TLookGeometry l = ComputeLookGeometry(b, g, look, zoom, 20);
        EXPECT_EQ(l.OwnBow, 40 * zoom / 100);
        ASSERT_EQ(l.FurtherCount, 2);
        // The first further tip is the stored one: the same tail.
        EXPECT_EQ(l.Further[0].Tip, g.Tip);
        EXPECT_EQ(l.Further[0].Base1, g.Base1);
        EXPECT_EQ(l.Further[0].Base2, g.Base2);
        EXPECT_EQ(l.Further[0].Bow, -30 * zoom / 100);
        // The second tip is (55 − 60, 35 + 20) = (−5, 55) in picture pixels, zoomed.
        EXPECT_EQ(l.Further[1].Tip, (TViewPoint{-5 * zoom / 100, 55 * zoom / 100}));
        // Base points: 20 % of the centre-to-tip vector, turned.
        const double dx = l.Further[1].Tip.X - g.Centre.X, dy = l.Further[1].Tip.Y - g.Centre.Y;
        // The pfeil of 20 passed to ComputeLookGeometry sets the 20 % share of the centre-to-tip
        // vector.
        EXPECT_EQ(l.Further[1].Base1, (TViewPoint{static_cast<int>(g.Centre.X + 20 * dy / 100.0),
                                                  static_cast<int>(g.Centre.Y - 20 * dx / 100.0)}));
        EXPECT_EQ(l.Further[1].Bow, 0);
    }
    TBubbleLook caption;
    caption.Kind = TBubbleKind::Caption;
    caption.Tails = {{1, 2, 3}};
    const TBubbleGeometry g = ComputeBubbleGeometry(b, 100, 2, 20, 5, 1);
    // A caption drops its given tail, so FurtherCount is 0.
    EXPECT_EQ(ComputeLookGeometry(b, g, caption, 100, 20).FurtherCount, 0);
    TBubbleLook many;
    // One tail more than kMaxFurtherTails is given; the count stops at the cap.
    many.Tails.assign(kMaxFurtherTails + 1, TTail{10, 10, 0});
    EXPECT_EQ(ComputeLookGeometry(b, g, many, 100, 20).FurtherCount, kMaxFurtherTails);
    // Arcs and spikes by the box's size in picture pixels: the same at every zoom.
    TBubbleLook thought;
    thought.Kind = TBubbleKind::Thought;
    const int lobes = ComputeLookGeometry(b, g, thought, 100, 20).Lobes;
    EXPECT_GE(lobes, 8);
    EXPECT_LE(lobes, 16);
    // Lobes depend on the box in picture pixels, so zoom 37 must give the same count as zoom 100.
    EXPECT_EQ(ComputeLookGeometry(b, ComputeBubbleGeometry(b, 37, 2, 20, 5, 1), thought, 37, 20).Lobes, lobes);
}

} // namespace
