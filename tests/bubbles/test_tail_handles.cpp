// The tails' handles in the edit mode: where they are at a zoom, what a
// press takes, what dragging them does to the look, which tail lies under a
// point.
#include "TailHandles.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A bubble with its box (100, 100)-(200, 160), centre (150, 130), own tip
// (150, 260): its tail points straight down.
TBubble bubble()
{
    return TBubble{100, 100, 200, 160, 150, 260, nullptr};
}

TEST(TailHandles, OneBendHandlePerTailAndATipForEachFurtherOne)
{
    struct Case {
        const char* name;
        TBubbleLook look;
        int zoom;
        std::vector<TTailHandle> expected;
    };
    const Case cases[] = {
        {"own tail straight", {}, 100, {{TTailPart::Bend, 0, {150, 195}}}},
        // Looking down from the centre, the left on the screen is +x.
        {"own tail bent 20", {TBubbleKind::Page, 20, {}}, 100, {{TTailPart::Bend, 0, {170, 195}}}},
        {"further tail at 200 %",
         {TBubbleKind::Speech, 0, {{100, 0, -10}}},
         200,
         {{TTailPart::Bend, 0, {300, 390}}, {TTailPart::Tip, 1, {500, 260}}, {TTailPart::Bend, 1, {400, 280}}}},
        {"a caption shows none", {TBubbleKind::Caption, 20, {{100, 0, 0}}}, 100, {}},
    };
    for (const Case& c : cases) {
        const std::vector<TTailHandle> handles = TailHandlesOf(bubble(), c.look, c.zoom);
        ASSERT_EQ(handles.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < handles.size(); ++i) {
            EXPECT_EQ(handles[i].Part, c.expected[i].Part) << c.name << " " << i;
            EXPECT_EQ(handles[i].Tail, c.expected[i].Tail) << c.name << " " << i;
            EXPECT_EQ(handles[i].Point, c.expected[i].Point) << c.name << " " << i;
        }
    }
}

TEST(TailHandles, PressTakesTipsBeforeBends)
{
    const TBubbleLook look{TBubbleKind::Page, 0, {{100, 0, 0}, {4, 6, 0}}};
    // The second further tail is short: its bend (152, 133) lies near its tip (154, 136).
    EXPECT_EQ(TailHandleAt(bubble(), look, 100, {154, 136}), (TTailGrab{TTailPart::Tip, 2}));
    EXPECT_EQ(TailHandleAt(bubble(), look, 100, {250, 131}), (TTailGrab{TTailPart::Tip, 1}));
    EXPECT_EQ(TailHandleAt(bubble(), look, 100, {204, 126}), (TTailGrab{TTailPart::Bend, 1}));
    EXPECT_EQ(TailHandleAt(bubble(), look, 100, {150, 199}), (TTailGrab{TTailPart::Bend, 0}));
    EXPECT_EQ(TailHandleAt(bubble(), look, 100, {120, 250}).Part, TTailPart::None);
}

TEST(TailHandles, DraggingTipsAndBends)
{
    struct Case {
        const char* name;
        TBubbleLook look;
        TTailGrab grab;
        TViewPoint pointer;
        int zoom;
        TBubbleLook expected;
    };
    const TBubbleLook one{TBubbleKind::Thought, 0, {{100, 0, 0}}};
    const Case cases[] = {
        {"tip at 100", one, {TTailPart::Tip, 1}, {120, 300}, 100, {TBubbleKind::Thought, 0, {{-30, 170, 0}}}},
        {"tip at 50", one, {TTailPart::Tip, 1}, {120, 300}, 50, {TBubbleKind::Thought, 0, {{90, 470, 0}}}},
        {"own tail bent right", one, {TTailPart::Bend, 0}, {190, 195}, 100, {TBubbleKind::Thought, 40, {{100, 0, 0}}}},
        {"own tail bent left", one, {TTailPart::Bend, 0}, {110, 180}, 100, {TBubbleKind::Thought, -40, {{100, 0, 0}}}},
        // The further tail points right; its left is up on the screen.
        {"further tail bent up", one, {TTailPart::Bend, 1}, {200, 100}, 100, {TBubbleKind::Thought, 0, {{100, 0, 30}}}},
        {"back onto the line straightens", {TBubbleKind::Page, 25, {}}, {TTailPart::Bend, 0}, {153, 190}, 100, {}},
        {"3 view pixels off at 300 % is straight", {}, {TTailPart::Bend, 0}, {453, 585}, 300, {}},
        {"6 view pixels off at 300 % bends by 2", {}, {TTailPart::Bend, 0}, {456, 585}, 300, {TBubbleKind::Page, 2, {}}},
        {"a tail that is not there", one, {TTailPart::Tip, 5}, {0, 0}, 100, one},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraggedTail(bubble(), c.look, c.grab, c.pointer, c.zoom), c.expected) << c.name;
}

TEST(TailHandles, TheTailUnderAPoint)
{
    // Own tail down, a further tail to the right bent upwards by 40.
    const TBubbleLook look{TBubbleKind::Page, 0, {{150, 0, 40}}};
    struct Case {
        TViewPoint point;
        int expected;
    };
    const Case cases[] = {
        {{150, 250}, 0}, {{155, 240}, 0}, {{300, 131}, 1},
        {{225, 92}, 1},   // the bow's middle, 40 above the straight line
        {{225, 110}, -1}, // halfway between
        {{225, 131}, -1}, // where the straight tail would be: the bent one is elsewhere
        {{60, 60}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TailAt(bubble(), look, 100, 10, c.point), c.expected) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(TailAt(bubble(), TBubbleLook{TBubbleKind::Caption, 0, {}}, 100, 10, {150, 250}), -1);
}

TEST(TailHandles, NewTailTowardsThePointer)
{
    EXPECT_EQ(TailTowards(bubble(), {40, 60}, 100), (TTail{-110, -70, 0}));
    EXPECT_EQ(TailTowards(bubble(), {40, 60}, 200), (TTail{-130, -100, 0}));
}

TEST(TailHandles, DrawnWhereTheyAre)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const std::vector<TTailHandle> handles{{TTailPart::Tip, 1, {50, 50}}, {TTailPart::Bend, 0, {200, 100}}};
    DrawTailHandles(painter, handles);
    painter.end();
    for (const TTailHandle& h : handles) {
        EXPECT_NE(image.pixel(h.Point.X, h.Point.Y), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(h.Point.X + 8, h.Point.Y + 8), qRgb(0, 0, 0));
    }
}

} // namespace
