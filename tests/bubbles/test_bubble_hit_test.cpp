// Which bubble a view pixel belongs to: a table of points, and agreement with
// the pixels the composition draws.
#include "BubbleHitTest.h"

#include "Bildkern2.h"
#include "BubbleList.h"
#include "KindCases.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

struct Shape {
    int l, t, r, b, tx, ty;
};

// A list of bubbles without texts; frees nothing because it holds none.
class List {
public:
    explicit List(const std::vector<Shape>& shapes)
    {
        for (const Shape& s : shapes) {
            auto* bubble = static_cast<PBubble>(array.Add());
            *bubble = TBubble{s.l, s.t, s.r, s.b, s.tx, s.ty, nullptr};
        }
    }
    PBubble current = nullptr;
    TDynaArray array{sizeof(TBubble), reinterpret_cast<void**>(&current)};
};

TViewOptions options(int zoom, int penW, bool roundRect)
{
    TViewOptions o;
    o.Zoom = zoom;
    o.PenW = penW;
    o.RoundRect = roundRect;
    return o;
}

const Shape A{10, 10, 60, 40, 80, 70};
const Shape AReversed{60, 40, 10, 10, 80, 70};
const Shape B{40, 20, 100, 60, 120, 10};
const Shape Far{150, 150, 190, 180, 200, 190};

struct HitCase {
    const char* name;
    std::vector<Shape> bubbles;
    int zoom, penW;
    bool roundRect;
    TViewPoint point;
    int expected;
};

const HitCase kHitCases[] = {
    {"inside the only body", {A}, 100, 2, false, {35, 25}, 0},
    {"nowhere", {A}, 100, 2, false, {3, 3}, -1},
    {"where two overlap: the later one", {A, B}, 100, 2, false, {50, 30}, 1},
    {"the same place, order swapped", {B, A}, 100, 2, false, {50, 30}, 1},
    {"the lower one where the upper is not", {A, B}, 100, 2, false, {20, 25}, 0},
    {"on the tail near its tip", {A}, 100, 2, false, {78, 68}, 0},
    {"beside the tail", {A}, 100, 2, false, {70, 45}, -1},
    {"in the shadow only", {A}, 100, 2, false, {63, 29}, -1},
    {"box corner: outside the ellipse", {A}, 100, 2, false, {12, 12}, -1},
    {"box corner: inside the rounded rectangle", {A}, 100, 2, true, {12, 12}, 0},
    {"the corner's very tip stays outside the rounding", {A}, 100, 2, true, {8, 8}, -1},
    {"corners stored the other way round", {AReversed}, 100, 2, false, {35, 25}, 0},
    {"reversed: its corner still outside", {AReversed}, 100, 2, false, {12, 12}, -1},
    {"on the outline of a wide pen", {A}, 100, 10, false, {64, 25}, 0},
    {"the same point, thin pen", {A}, 100, 2, false, {64, 25}, -1},
    {"zoom 200: the body twice as large", {A}, 200, 2, false, {110, 50}, 0},
    {"zoom 100: the same view point misses", {A}, 100, 2, false, {110, 50}, -1},
    {"zoom 50", {Far}, 50, 2, false, {85, 82}, 0},
    {"zoom 50: the picture point misses", {Far}, 50, 2, false, {170, 165}, -1},
};

class HitTable : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTable, TopmostBubbleAt)
{
    const HitCase& c = GetParam();
    List list(c.bubbles);
    EXPECT_EQ(TopmostBubbleAt(list.array, options(c.zoom, c.penW, c.roundRect), 1, c.point), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Points, HitTable, ::testing::ValuesIn(kHitCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(HitTest, EmptyListHasNoBubble)
{
    List list({});
    EXPECT_EQ(TopmostBubbleAt(list.array, options(100, 2, false), 1, {0, 0}), -1);
}

// The options with the bubbles white, edged in red, without shadow.
TViewOptions onBlack(TViewOptions o)
{
    o.Shadow = false;
    o.Fill = Qt::white;
    o.Outline = Qt::red;
    return o;
}

// The view of a black picture of this size with the bubbles on it.
QImage composedOnBlack(int width, int height, const TDynaArray& bubbles, const TViewOptions& o,
                       std::span<const TBubbleLook> looks)
{
    TDib picture = newdib(width, height, 24, nullptr, 0); // black
    TCanvasState canvas;
    TViewCaches caches;
    QImage view;
    SizeViewBuffer(view, ViewSizeFor(picture, o.Zoom));
    ComposeView(view, picture, bubbles, o, canvas, caches, looks);
    deldib(picture);
    return view;
}

// How the hits agree with the pixels drawn on black: every drawn pixel
// should be a hit (the missed ones), every hit should lie within `near`
// pixels of a drawn one (the stray ones). Every `step`th pixel both ways.
struct TAgreement {
    int Drawn = 0, Missed = 0, Stray = 0;
    std::string FirstProblem;
};
TAgreement agreement(const QImage& view, int near, int step, const std::function<bool(int, int)>& hit)
{
    const auto drawn = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < view.width() && y < view.height() && view.pixel(x, y) != qRgb(0, 0, 0);
    };
    TAgreement a;
    for (int y = 0; y < view.height(); y += step) {
        for (int x = 0; x < view.width(); x += step) {
            const bool isHit = hit(x, y);
            if (drawn(x, y)) {
                ++a.Drawn;
                if (!isHit && a.Missed++ == 0)
                    a.FirstProblem = "drawn but missed at " + std::to_string(x) + "," + std::to_string(y);
                continue;
            }
            if (!isHit)
                continue;
            bool close = false;
            for (int dy = -near; dy <= near && !close; ++dy)
                for (int dx = -near; dx <= near && !close; ++dx)
                    close = drawn(x + dx, y + dy);
            if (!close && a.Stray++ == 0)
                a.FirstProblem = "hit far from the drawing at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return a;
}

// The hit test agrees with the drawing: every pixel the composition draws
// for a bubble is a hit, and every hit lies within two pixels of a drawn one.
struct DrawnCase {
    const char* name;
    Shape shape;
    int zoom, penW;
    bool roundRect;
};

const DrawnCase kDrawnCases[] = {
    {"ellipse", {20, 20, 90, 60, 110, 95}, 100, 2, false},
    {"rounded rectangle", {20, 20, 90, 60, 110, 95}, 100, 2, true},
    {"wide pen", {20, 20, 90, 60, 30, 100}, 100, 9, false},
    {"reversed corners, tip inside", {90, 60, 20, 20, 50, 45}, 100, 3, true},
    {"zoom 150", {10, 10, 60, 40, 70, 65}, 150, 2, false},
    {"zoom 40, hairline", {30, 30, 200, 150, 280, 40}, 40, 2, true},
    {"a point-sized body", {60, 60, 60, 60, 100, 20}, 100, 2, false},
};

class DrawnTable : public ::testing::TestWithParam<DrawnCase> {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_bubble_hit_test";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }
};

TEST_P(DrawnTable, AgreesWithThePixels)
{
    const DrawnCase& c = GetParam();
    List list({c.shape});
    const TViewOptions o = onBlack(options(c.zoom, c.penW, c.roundRect));
    const QImage view = composedOnBlack(130, 110, list.array, o, {});

    const TAgreement a = agreement(view, 2, 1, [&](int x, int y) {
        return TopmostBubbleAt(list.array, o, 1, {x, y}) == 0;
    });
    EXPECT_GT(a.Drawn, 0);
    EXPECT_EQ(a.Missed, 0) << a.FirstProblem;
    EXPECT_EQ(a.Stray, 0) << a.FirstProblem;
}

INSTANTIATE_TEST_SUITE_P(Shapes, DrawnTable, ::testing::ValuesIn(kDrawnCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// Every kind, drawn alone on black at zooms from 10 to 300: each pixel the
// figure sets is a hit, and each hit lies within two pixels of one it sets
// (for a dashed outline: within its pen's reach, for a press in a gap of the
// outline takes the bubble too).
class KindHitTable : public ::testing::TestWithParam<kinds::TKindCase> { };

TEST_P(KindHitTable, AgreesWithThePixels)
{
    const kinds::TKindCase& c = GetParam();
    for (const int zoom : {10, 37, 100, 300}) {
        for (const int penW : {0, 3}) {
            const auto figureAt = [&](TViewPoint offset) {
                return kinds::kindFigure(c, kinds::kKindBubble, zoom, penW, qRgb(255, 0, 0), qRgb(255, 255, 255),
                                         offset);
            };
            // The figure and four pixels round its bounds, from (0, 0) on.
            const TFigureBounds unmoved = BubbleFigureBounds(figureAt({}));
            const TBubbleFigure figure = figureAt(
                {4 - static_cast<int>(unmoved.Left), 4 - static_cast<int>(unmoved.Top)});
            SCOPED_TRACE("zoom " + std::to_string(zoom) + " pen " + std::to_string(figure.PenWidth));
            const TFigureBounds bounds = BubbleFigureBounds(figure);
            ASSERT_EQ(bounds.Left, 4);
            const TFigureHitShape shape(figure);
            QImage view(static_cast<int>(bounds.Right) + 4, static_cast<int>(bounds.Bottom) + 4,
                        QImage::Format_RGB32);
            view.fill(Qt::black);
            {
                QPainter painter(&view);
                DrawBubbleFigure(painter, figure);
            }
            const TAgreement a = agreement(view, figure.Dashed != 0 ? figure.PenWidth / 2 + 2 : 2, 1,
                                           [&](int x, int y) { return shape.Covers(x, y); });
            EXPECT_GT(a.Drawn, 0);
            EXPECT_EQ(a.Missed, 0) << a.FirstProblem;
            EXPECT_EQ(a.Stray, 0) << a.FirstProblem;
        }
    }
}

// The same through composing and TopmostBubbleAt: each bubble's look goes
// into what is drawn and into what is hit alike (every pixel at 37 %, every
// third at 100 %).
TEST_P(KindHitTable, TopmostBubbleAtFollowsTheLooks)
{
    const kinds::TKindCase& c = GetParam();
    const TBubble b = kinds::movedKindBubble();
    List list({{b.Left, b.Top, b.Right, b.Bottom, b.TipX, b.TipY}});
    const std::vector<TBubbleLook> looks{kinds::lookOf(c)};
    for (const auto& [zoom, step] : {std::pair{37, 1}, std::pair{100, 3}}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        TViewOptions o = onBlack(options(zoom, 3, false));
        o.Pfeil = c.Pfeil;
        const QImage view = composedOnBlack(360, 300, list.array, o, looks);
        const int pen = ComputeBubbleGeometry(b, zoom, o.PenW, o.Pfeil, o.Rand, 1).PenWidth;
        const TAgreement a = agreement(view, c.Kind == TBubbleKind::Whisper ? pen / 2 + 2 : 2, step,
                                       [&](int x, int y) {
                                           return TopmostBubbleAt(list.array, o, 1, {x, y}, looks) == 0;
                                       });
        EXPECT_GT(a.Drawn, 0);
        EXPECT_EQ(a.Missed, 0) << a.FirstProblem;
        EXPECT_EQ(a.Stray, 0) << a.FirstProblem;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindHitTable, ::testing::ValuesIn(kinds::kKindCases),
                         [](const ::testing::TestParamInfo<kinds::TKindCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
