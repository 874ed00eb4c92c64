// The handles of the selected bubble, what a press takes hold of, what a
// drag makes of the bubble, the pointer shapes and the order steps.
#include "BubbleHandles.h"

#include "BubbleDrag.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <optional>
#include <utility>
#include <vector>

namespace {

class List {
public:
    explicit List(const std::vector<TBubbleShape>& shapes)
    {
        for (const TBubbleShape& s : shapes) {
            auto* bubble = static_cast<PBubble>(array.Add());
            *bubble = TBubble{};
            SetShape(*bubble, s);
        }
    }
    // Reads bubble i back from the array; the drag test uses it to show that the stored shape is
    // left as it was.
    TBubbleShape shape(int i) const { return ShapeOf(BubbleAt(array, i)); }
    PBubble current = nullptr;
    // current is declared before array, so its nullptr initializer runs before the array is
    // constructed with its address and cannot overwrite a value the array stores there.
    TDynaArray array{sizeof(TBubble), reinterpret_cast<void**>(&current)};
};

// Options left at their defaults except the zoom, given in percent (100 is one view pixel per
// picture pixel).
TViewOptions atZoom(int zoom)
{
    TViewOptions o;
    o.Zoom = zoom;
    return o;
}

// Each handle is its stored coordinate scaled by zoom/100: at 150, (10, 20) becomes (15, 30). The
// last case expects truncation toward zero: -7 at 50 gives -3, and 5 gives 2.
TEST(Handles, PointsAtTheZoom)
{
    struct Case {
        TBubbleShape shape;
        int zoom;
        TBubbleHandles expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 40, 50, 60}, 100, {{{{10, 20}, {30, 20}, {10, 40}, {30, 40}}}, {50, 60}}},
        {{10, 20, 30, 40, 50, 60}, 150, {{{{15, 30}, {45, 30}, {15, 60}, {45, 60}}}, {75, 90}}},
        // Stored the other way round: each handle keeps its fields.
        {{30, 40, 10, 20, -7, 5}, 50, {{{{15, 20}, {5, 20}, {15, 10}, {5, 10}}}, {-3, 2}}},
    };
    // Corners run LeftTop, RightTop, LeftBottom, RightBottom, built from the stored Left/Right and
    // Top/Bottom fields without sorting them.
    for (const Case& c : cases) {
        TBubble b{};
        SetShape(b, c.shape);
        const TBubbleHandles h = HandlesOf(b, c.zoom);
        EXPECT_EQ(h.Corners, c.expected.Corners) << "zoom " << c.zoom;
        EXPECT_EQ(h.Tip, c.expected.Tip) << "zoom " << c.zoom;
    }
}

// A press is tested in this order: handles of the selected bubble first, even where a later bubble
// lies over them, then the topmost body. The tip is still taken at (155, 135), five pixels off on
// each axis, but not at (156, 146), six pixels off.
TEST(Handles, WhatAPressTakes)
{
    // Bubble 0 selected; bubble 1 lies over its right part.
    List list({{20, 20, 120, 80, 150, 140}, {100, 30, 180, 90, 200, 20}});
    struct Case {
        const char* name;
        int selected;
        TViewPoint point;
        TGrab expected;
    };
    const Case cases[] = {
        {"the tip handle", 0, {150, 140}, {TGrabKind::Tip, 0}},
        {"the tip handle's edge", 0, {155, 135}, {TGrabKind::Tip, 0}},
        {"just beyond it, still on the tail", 0, {156, 146}, {TGrabKind::None, -1}},
        {"the first corner", 0, {22, 18}, {TGrabKind::Corner, 0, TCorner::LeftTop}},
        {"right-top corner", 0, {120, 20}, {TGrabKind::Corner, 0, TCorner::RightTop}},
        {"left-bottom corner", 0, {18, 83}, {TGrabKind::Corner, 0, TCorner::LeftBottom}},
        {"right-bottom corner, under bubble 1: the handle wins", 0, {120, 80}, {TGrabKind::Corner, 0, TCorner::RightBottom}},
        {"the body", 0, {60, 50}, {TGrabKind::Body, 0}},
        {"where bubble 1 covers bubble 0", 0, {110, 60}, {TGrabKind::Body, 1}},
        {"nothing selected: a corner spot is empty", -1, {22, 18}, {TGrabKind::None, -1}},
        {"nothing selected: the body", -1, {60, 50}, {TGrabKind::Body, 0}},
        {"bubble 1 selected: its tip", 1, {200, 20}, {TGrabKind::Tip, 1}},
        {"bubble 1 selected: bubble 0's tip is no handle", 1, {150, 140}, {TGrabKind::Body, 0}},
        {"a selection beyond the list has no handles", 7, {22, 18}, {TGrabKind::None, -1}},
    };
    // The 1 is passed unchanged to every call in this file; only the selection and the point vary
    // here.
    for (const Case& c : cases)
        EXPECT_EQ(GrabAt(list.array, c.selected, atZoom(100), 1, c.point), c.expected) << c.name;
}

// A press takes a bubble by the shape its look gives it: a caption has no
// tail to take, a further tail takes it, a bent tail takes it where it bends
// to and no longer on the straight line.
TEST(Handles, APressTakesABubbleByItsLook)
{
    // The tail runs from the centre (70, 50) to (150, 140).
    List list({{20, 20, 120, 80, 150, 140}});
    // Builds a one-entry look list, so only bubble 0 gets the given kind, bow and extra tails.
    const auto look = [](TBubbleKind kind, int bow, std::vector<TTail> tails) {
        TBubbleLook l;
        l.Kind = kind;
        l.Bow = bow;
        l.Tails = std::move(tails);
        return std::vector<TBubbleLook>{l};
    };
    struct Case {
        const char* name;
        std::vector<TBubbleLook> looks;
        TViewPoint point;
        TGrab expected;
    };
    // An empty look list means the plain drawing: an ellipse with a straight tail from its centre
    // to the tip.
    const TGrab body{TGrabKind::Body, 0}, none{};
    const Case cases[] = {
        {"plain: on the tail", {}, {130, 117}, body},
        {"a caption has no tail", look(TBubbleKind::Caption, 0, {}), {130, 117}, none},
        {"a caption's square corner", look(TBubbleKind::Caption, 0, {}), {21, 21}, body},
        {"plain: outside the ellipse at the corner", {}, {21, 21}, none},
        {"plain: nothing down left", {}, {20, 100}, none},
        {"a further tail down left", look(TBubbleKind::Speech, 0, {{-60, 60, 0}}), {20, 100}, body},
        {"plain: beside the tail's middle", {}, {128, 78}, none},
        {"bent: its middle there", look(TBubbleKind::Page, 25, {}), {128, 78}, body},
        {"bent: no longer on the straight line", look(TBubbleKind::Page, 25, {}), {112, 97}, none},
        {"plain: on the straight line", {}, {112, 97}, body},
    };
    // Nothing is selected, so only bodies and tails can be taken, never handles.
    for (const Case& c : cases)
        EXPECT_EQ(GrabAt(list.array, -1, atZoom(100), 1, c.point, c.looks), c.expected) << c.name;
}

// In a zero-sized bubble all four corners and the tip lie on one point, and the tip is taken. Once
// the tip moves to (90, 90), the same press takes the right-bottom corner.
TEST(Handles, TipBeforeCornersWhereTheyMeet)
{
    // A press and release without moving: body and tip at one point.
    List list({{50, 50, 50, 50, 50, 50}});
    EXPECT_EQ(GrabAt(list.array, 0, atZoom(100), 1, {51, 49}), (TGrab{TGrabKind::Tip, 0}));
    List noTip({{50, 50, 50, 50, 90, 90}});
    EXPECT_EQ(GrabAt(noTip.array, 0, atZoom(100), 1, {51, 49}), (TGrab{TGrabKind::Corner, 0, TCorner::RightBottom}));
}

// Body moves all six fields; Tip moves only TipX/TipY; a corner moves only its own two fields.
// RightBottom by (-40, -30) leaves Right=-10 and Bottom=10, left of Left and above Top, without
// swapping. None returns the shape unchanged.
TEST(Handles, DraggedShape)
{
    const TBubbleShape s{10, 20, 30, 40, 50, 60};
    struct Case {
        TGrab grab;
        int dx, dy;
        TBubbleShape expected;
    };
    const Case cases[] = {
        {{TGrabKind::Body, 0}, 5, -3, {15, 17, 35, 37, 55, 57}},
        {{TGrabKind::Tip, 0}, -60, 1, {10, 20, 30, 40, -10, 61}},
        {{TGrabKind::Corner, 0, TCorner::LeftTop}, 4, 6, {14, 26, 30, 40, 50, 60}},
        {{TGrabKind::Corner, 0, TCorner::RightTop}, 4, 6, {10, 26, 34, 40, 50, 60}},
        {{TGrabKind::Corner, 0, TCorner::LeftBottom}, 4, 6, {14, 20, 30, 46, 50, 60}},
        {{TGrabKind::Corner, 0, TCorner::RightBottom}, -40, -30, {10, 20, -10, 10, 50, 60}},
        {{TGrabKind::None, -1}, 9, 9, s},
        // The sums stay in range.
        {{TGrabKind::Tip, 0}, INT32_MAX, INT32_MIN, {10, 20, 30, 40, INT32_MAX, INT32_MIN + 60}},
        {{TGrabKind::Body, 0}, INT32_MAX, 0, {INT32_MAX, 20, INT32_MAX, 40, INT32_MAX, 60}},
    };
    // In the overflow cases the sums clamp: 50 + INT32_MAX stays INT32_MAX, while 60 + INT32_MIN
    // needs no clamping.
    for (const Case& c : cases) {
        const TBubbleShape got = DraggedShape(s, c.grab, c.dx, c.dy);
        EXPECT_EQ(got, c.expected) << int(c.grab.Kind) << " " << int(c.grab.Corner) << " by " << c.dx << "," << c.dy;
    }
}

// The pointer follows where a corner appears on screen, not its stored name, so a mirrored shape
// swaps the two diagonal cursors.
TEST(Handles, PointerShapes)
{
    const TBubbleShape normal{10, 20, 30, 40, 0, 0};
    const TBubbleShape mirrored{30, 20, 10, 40, 0, 0}; // dragged to the left
    struct Case {
        TGrab grab;
        TBubbleShape shape;
        Qt::CursorShape expected;
    };
    const Case cases[] = {
        {{TGrabKind::None, -1}, normal, Qt::ArrowCursor},
        {{TGrabKind::Body, 0}, normal, Qt::SizeAllCursor},
        {{TGrabKind::Tip, 0}, normal, Qt::CrossCursor},
        {{TGrabKind::Corner, 0, TCorner::LeftTop}, normal, Qt::SizeFDiagCursor},
        {{TGrabKind::Corner, 0, TCorner::RightBottom}, normal, Qt::SizeFDiagCursor},
        {{TGrabKind::Corner, 0, TCorner::RightTop}, normal, Qt::SizeBDiagCursor},
        {{TGrabKind::Corner, 0, TCorner::LeftBottom}, normal, Qt::SizeBDiagCursor},
        // Left lies right of Right: the stored left-top corner shows top right.
        {{TGrabKind::Corner, 0, TCorner::LeftTop}, mirrored, Qt::SizeBDiagCursor},
        {{TGrabKind::Corner, 0, TCorner::RightTop}, mirrored, Qt::SizeFDiagCursor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorFor(c.grab, c.shape), c.expected) << int(c.grab.Kind) << " " << int(c.grab.Corner);
}

// QPainter on a QImage needs a QGuiApplication. argc and argv are static because Qt requires them
// to stay valid for the application's whole lifetime. The application is created once per process
// and never deleted.
TEST(Handles, DrawnAroundTheirPoints)
{
    static int argc = 1;
    static char name[] = "test_bubble_handles";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr)
        new QGuiApplication(argc, argv);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    TBubble b{};
    SetShape(b, {20, 20, 60, 50, 80, 90});
    const TBubbleHandles handles = HandlesOf(b, 100);
    {
        QPainter painter(&image);
        DrawBubbleHandles(painter, handles);
    }
    // For each handle, the centre pixel must be painted, while the pixel one step beyond
    // kHandleRadius to the right, and the one above it, must stay black.
    for (const TViewPoint p : {handles.Corners[0], handles.Corners[1], handles.Corners[2], handles.Corners[3], handles.Tip}) {
        EXPECT_NE(image.pixel(p.X, p.Y), qRgb(0, 0, 0)) << p.X << "," << p.Y;
        // Small: nothing farther than the handle's radius.
        EXPECT_EQ(image.pixel(p.X + kHandleRadius + 1, p.Y), qRgb(0, 0, 0)) << p.X << "," << p.Y;
        EXPECT_EQ(image.pixel(p.X, p.Y - kHandleRadius - 1), qRgb(0, 0, 0)) << p.X << "," << p.Y;
    }
    // (40, 35) is the centre of the box from (20, 20) to (60, 50), far from every handle.
    EXPECT_EQ(image.pixel(40, 35), qRgb(0, 0, 0)); // the body's middle is not touched
}

// A press and moves at a zoom, in view pixels: the shape the bubble gets.
TEST(PointerDrag, DragsInPicturePixels)
{
    // Press and move points are each turned into picture pixels before they are subtracted. At
    // zoom 200, press (80, 70) becomes (40, 35) and move (101, 91) becomes (50, 45), so every
    // field moves by (10, 10).
    const TBubbleShape start{20, 20, 60, 50, 80, 90};
    struct Case {
        const char* name;
        int zoom;
        TViewPoint press;
        std::vector<TViewPoint> moves;
        TBubbleShape expected;
    };
    const Case cases[] = {
        {"body at 100", 100, {40, 35}, {{45, 35}, {50, 25}}, {30, 10, 70, 40, 90, 80}},
        {"body at 200: view pixels halve", 200, {80, 70}, {{101, 91}}, {30, 30, 70, 60, 90, 100}},
        {"body at 50: view pixels double", 50, {20, 17}, {{23, 15}}, {26, 16, 66, 46, 86, 86}},
        // At 150 % view x 60 and 61 are both picture x 40; view y 52 is 34, 54 is 36.
        {"body at 150: within one picture pixel", 150, {60, 52}, {{61, 52}}, {20, 20, 60, 50, 80, 90}},
        {"body at 150: the next picture pixel", 150, {60, 52}, {{62, 54}}, {21, 22, 61, 52, 81, 92}},
        {"corner at 200: the opposite corner stays", 200, {120, 100}, {{140, 60}}, {20, 20, 70, 30, 80, 90}},
        {"corner past the opposite one", 100, {20, 20}, {{100, 70}}, {100, 70, 60, 50, 80, 90}},
        {"tip at 300", 300, {240, 270}, {{30, 30}}, {20, 20, 60, 50, 10, 10}},
    };
    for (const Case& c : cases) {
        List list({start});
        // The bubble is selected (index 0), so a press on a corner or the tip takes that handle
        // instead of the body.
        const TGrab grab = GrabAt(list.array, 0, atZoom(c.zoom), 1, c.press);
        ASSERT_NE(grab.Kind, TGrabKind::None) << c.name;
        EXPECT_EQ(grab.Index, 0) << c.name;
        // The drag keeps the starting shape and press point, and each ShapeAt call works out the
        // shape afresh from them.
        const TPointerDrag drag(grab, list.shape(0), c.press, c.zoom);
        EXPECT_EQ(drag.ShapeAt(c.press, c.zoom), start) << c.name; // not moved yet
        TBubbleShape shape = start;
        // Moves do not add up: in the first case only the last move counts, (50, 25) minus the
        // press (40, 35), giving (10, -10).
        for (const TViewPoint p : c.moves)
            shape = drag.ShapeAt(p, c.zoom);
        EXPECT_EQ(shape, c.expected) << c.name;
        EXPECT_EQ(list.shape(0), start) << c.name; // the drag only computes
    }
}

// Index 0 is drawn first, so it lies at the bottom. Up adds one and Down subtracts one, both
// clamped to 0..count-1. Top gives count-1 and Bottom gives 0: from 2 of 3, Up stays 2.
TEST(PointerDrag, OrderTargets)
{
    struct Case {
        int from, count;
        TOrderStep step;
        int expected;
    };
    const Case cases[] = {
        {0, 3, TOrderStep::Up, 1},     {2, 3, TOrderStep::Up, 2},     {1, 3, TOrderStep::Down, 0},
        {0, 3, TOrderStep::Down, 0},   {0, 3, TOrderStep::Top, 2},    {2, 3, TOrderStep::Bottom, 0},
        {0, 1, TOrderStep::Top, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderTarget(c.from, c.count, c.step), c.expected) << c.from << " of " << c.count << " step " << int(c.step);
}

// Several selected bubbles step through the drawing order together: the
// moves, applied one after the other to the letters, give the order expected
// (capitals selected); their own order among themselves stays.
TEST(PointerDrag, OrderMovesOfASelection)
{
    // Lowercase letters are unselected. For "aBcD" Down, each selected letter steps one place
    // below its unselected neighbour, giving "BaDc".
    struct Case {
        const char* before;
        TOrderStep step;
        const char* after;
    };
    const Case cases[] = {
        {"AbC", TOrderStep::Top, "bAC"},      {"AbC", TOrderStep::Bottom, "ACb"},
        {"AbcD", TOrderStep::Up, "bAcD"},     {"aBcD", TOrderStep::Down, "BaDc"},
        {"ABc", TOrderStep::Up, "cAB"},       {"aBC", TOrderStep::Down, "BCa"},
        {"ABC", TOrderStep::Top, "ABC"},      {"abc", TOrderStep::Up, "abc"},
        {"abCD", TOrderStep::Top, "abCD"},    {"AbCdE", TOrderStep::Top, "bdACE"},
        {"", TOrderStep::Bottom, ""},         {"aBcDe", TOrderStep::Bottom, "BDace"},
    };
    for (const Case& c : cases) {
        std::string order = c.before;
        std::vector<bool> selected;
        for (const char letter : order)
            selected.push_back(std::isupper(static_cast<unsigned char>(letter)) != 0);
        // Each move erases the element at from and then inserts it at to in the shortened string,
        // so to counts positions after the removal. The moves must be applied in the order they
        // are returned.
        for (const auto& [from, to] : OrderMoves(selected, c.step)) {
            // A returned move must really move something; when nothing can move, as in "ABC" Top,
            // the order must come out unchanged.
            ASSERT_NE(from, to) << c.before;
            const char moved = order[static_cast<std::size_t>(from)];
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(moved))) << c.before << ": only selected ones move";
            order.erase(static_cast<std::size_t>(from), 1);
            order.insert(order.begin() + to, moved);
        }
        EXPECT_EQ(order, c.after) << c.before << " step " << int(c.step);
    }
}

} // namespace
