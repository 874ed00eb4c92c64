// Figures drawn through the cache against the same figures drawn by the
// painter: every pixel of the buffer must agree, wherever the figure lies
// (also partly outside the buffer), for both body shapes, thin and wide pens,
// the shadow and the coloured figure, on the first drawing and when the
// cached runs are reused. And the figure's description as the cache's key:
// figures that differ in any one member never share cached pixels.
#include "BubbleFigure.h"
#include "BubbleGeometry.h"
#include "FigureSpanCache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <ostream>
#include <string>

namespace {

struct TFigureCase {
    const char* Name;
    TBubble Bubble;
    int Zoom;
    int PenW;
    int Pfeil;
};

const TFigureCase Cases[] = {
    {"ellipse_thin", {40, 30, 160, 90, 200, 140, nullptr}, 100, 1, 10},
    {"ellipse_wide_pen", {40, 30, 160, 90, 20, 150, nullptr}, 100, 9, 20},
    {"reversed_corners", {160, 90, 40, 30, 100, 10, nullptr}, 100, 3, 10},
    {"odd_sizes_zoomed", {13, 17, 94, 58, 150, 77, nullptr}, 173, 2, 35},
    {"tip_inside_body", {40, 30, 160, 90, 100, 60, nullptr}, 100, 2, 10},
    {"pen_wider_than_body", {40, 30, 46, 35, 90, 90, nullptr}, 100, 14, 10},
    {"flat_body", {40, 30, 160, 30, 100, 120, nullptr}, 100, 2, 10},
    {"pen_zero", {40, 30, 160, 90, 200, 140, nullptr}, 100, 0, 10},
    {"small_zoom", {40, 30, 360, 190, 500, 340, nullptr}, 25, 4, 10},
};

struct TPlace {
    const char* Name;
    int OffsetX, OffsetY; // where the figure goes, on top of the bubble's own corners
};

const TPlace Places[] = {
    {"inside", 30, 40},
    {"far", 2900, 420},
    {"left_top_edge", -70, -50},
    {"right_bottom_edge", 3100, 540},
    {"wholly_outside", -600, 40},
};

constexpr int kWidth = 3200;
constexpr int kHeight = 600;
// The second place of every case, where the kept runs are reused.
constexpr int kReuseX = 417, kReuseY = 233;

QImage canvas()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x60, 0x90));
    return image;
}

void drawDirect(QImage& image, const TBubbleFigure& figure)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawBubbleFigure(painter, figure);
}

void drawCached(TFigureSpanCache& cache, QImage& image, const TBubbleFigure& figure, bool store = true)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    cache.Draw(image, painter, figure, QPoint(), store);
}

// The first pixel where the images differ, or an empty string.
std::string firstDifference(const QImage& expected, const QImage& actual)
{
    for (int y = 0; y < expected.height(); ++y) {
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x)
            if (e[x] != a[x])
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": expected "
                       + QString::number(e[x], 16).toStdString() + ", drawn " + QString::number(a[x], 16).toStdString();
    }
    return {};
}

class FigureSpanCacheTest : public ::testing::TestWithParam<std::tuple<TFigureCase, TPlace, bool, bool>> {};

TEST_P(FigureSpanCacheTest, DrawsWhatThePainterDraws)
{
    const auto& [c, place, round, shadow] = GetParam();
    const TBubbleGeometry g = ComputeBubbleGeometry(c.Bubble, c.Zoom, c.PenW, c.Pfeil, 5, 1);
    const QRgb pen = shadow ? qRgb(0, 0, 0) : qRgb(200, 20, 20);
    const QRgb brush = shadow ? qRgb(0, 0, 0) : qRgb(250, 250, 210);
    TFigureSpanCache cache;

    for (const auto& [ox, oy] : {std::pair{place.OffsetX, place.OffsetY}, std::pair{kReuseX, kReuseY}}) {
        const TBubbleFigure figure = BubbleFigureOf(g, round, pen, brush, {ox, oy});
        QImage expected = canvas();
        drawDirect(expected, figure);
        QImage actual = canvas();
        drawCached(cache, actual, figure);
        const std::string difference = firstDifference(expected, actual);
        EXPECT_TRUE(difference.empty()) << "figure at " << ox << "," << oy << " " << difference;
        // Drawn alone and copied over, nothing stored: the same pixels.
        QImage alone = canvas();
        drawCached(cache, alone, figure, false);
        EXPECT_EQ(firstDifference(expected, alone), "") << "figure at " << ox << "," << oy << " drawn alone";
    }
    // The second drawing found the runs of the first.
    EXPECT_EQ(cache.Count(), 1);
}

std::string placeName(const ::testing::TestParamInfo<std::tuple<TFigureCase, TPlace, bool, bool>>& info)
{
    const auto& [c, place, round, shadow] = info.param;
    return std::string(c.Name) + "_" + place.Name + (round ? "_round" : "_ellipse") + (shadow ? "_shadow" : "_coloured");
}

INSTANTIATE_TEST_SUITE_P(Figures, FigureSpanCacheTest,
                         ::testing::Combine(::testing::ValuesIn(Cases), ::testing::ValuesIn(Places),
                                            ::testing::Bool(), ::testing::Bool()),
                         placeName);

TEST(FigureSpanCache, DrawsColoursThatAreNotOpaqueWithThePainter)
{
    const TBubbleGeometry g = ComputeBubbleGeometry({40, 30, 160, 90, 200, 140, nullptr}, 100, 3, 10, 5, 1);
    const TBubbleFigure figure = BubbleFigureOf(g, false, qRgba(200, 20, 20, 128), qRgba(250, 250, 210, 100));
    QImage expected(300, 200, QImage::Format_RGB32);
    expected.fill(Qt::blue);
    QImage actual = expected.copy();
    drawDirect(expected, figure);
    TFigureSpanCache cache;
    drawCached(cache, actual, figure);
    EXPECT_EQ(firstDifference(expected, actual), "");
    EXPECT_EQ(cache.Count(), 0);
}

TEST(FigureSpanCache, DrawsFiguresOfMoreThanAMegapixelWithThePainter)
{
    // 1000 %: the body alone is 1200 x 600 view pixels, with its tail 1600 x 1100.
    const TBubbleGeometry g = ComputeBubbleGeometry({40, 30, 160, 90, 200, 140, nullptr}, 1000, 3, 10, 5, 1);
    const TBubbleFigure figure = BubbleFigureOf(g, true, qRgb(200, 20, 20), qRgb(250, 250, 210), {-300, -250});
    QImage expected(2100, 1500, QImage::Format_RGB32);
    expected.fill(Qt::blue);
    QImage actual = expected.copy();
    drawDirect(expected, figure);
    TFigureSpanCache cache;
    drawCached(cache, actual, figure);
    EXPECT_EQ(firstDifference(expected, actual), "");
    EXPECT_EQ(cache.Count(), 0);
}

// ---------------------------------------------------------------- the key

// Names the description's members one by one: a member added to it fails to
// compile here until it has its case in the table below.
[[maybe_unused]] void everyMemberHasACase(const TBubbleFigure& f)
{
    [[maybe_unused]] const auto& [PenWidth, Box, Inset, Tip, Base1, Base2, Shape, Pen, Brush, Offset, Bow, Dashed,
                                  Lobes, TailCount, Tails, Smooth, Opacity, Blur] = f;
}

struct TMemberCase {
    const char* Member;
    void (*Change)(TBubbleFigure&);
    bool SameShape; // the changed figure is the first one moved: the same cached runs serve both
};

const TMemberCase MemberCases[] = {
    {"PenWidth", [](TBubbleFigure& f) { f.PenWidth = 9; }, false},
    {"Box", [](TBubbleFigure& f) { f.Box.Right -= 12; }, false},
    {"Inset", [](TBubbleFigure& f) { f.Inset.Left += 30; }, false},
    {"Tip", [](TBubbleFigure& f) { f.Tip.Y += 25; }, false},
    {"Base1", [](TBubbleFigure& f) { f.Base1.X -= 15; }, false},
    {"Base2", [](TBubbleFigure& f) { f.Base2.Y += 15; }, false},
    {"Shape", [](TBubbleFigure& f) { f.Shape = TBodyShape::RoundRect; }, false},
    {"Pen", [](TBubbleFigure& f) { f.Pen = qRgb(20, 20, 200); }, false},
    {"Brush", [](TBubbleFigure& f) { f.Brush = qRgb(210, 250, 250); }, false},
    {"Offset", [](TBubbleFigure& f) { f.Offset.X += 7; }, true},
    {"Bow", [](TBubbleFigure& f) { f.Bow = 25; }, false},
    {"Dashed", [](TBubbleFigure& f) { f.Dashed = 1; }, false},
    {"Lobes", [](TBubbleFigure& f) { f.Shape = TBodyShape::Burst, f.Lobes = 20; }, false},
    {"TailCount",
     [](TBubbleFigure& f) {
         f.TailCount = 1, f.Tails[0] = {f.Base1, {150, 10}, f.Base2, 0};
     },
     false},
    {"Tails",
     [](TBubbleFigure& f) {
         f.TailCount = 1, f.Tails[0] = {f.Base1, {20, 200}, f.Base2, 30};
     },
     false},
    {"Smooth", [](TBubbleFigure& f) { f.Smooth = 1; }, false},
    {"Opacity", [](TBubbleFigure& f) { f.Opacity = 128; }, false},
    {"Blur", [](TBubbleFigure& f) { f.Blur = 6; }, false},
};

void PrintTo(const TMemberCase& c, std::ostream* os)
{
    *os << c.Member;
}

class FigureKeyTest : public ::testing::TestWithParam<TMemberCase> {};

// Two figures that differ in one member only: unequal, hashed apart, drawn
// apart, and the cache serves each its own pixels (a member missing from the
// key would serve the first figure's runs for the second); drawn again, each
// comes from the cache with the pixels of a fresh drawing.
TEST_P(FigureKeyTest, FiguresDifferingInOneMemberNeverShareCachedPixels)
{
    const TMemberCase& c = GetParam();
    // The tail leaves the body to the lower right; the inset box lies under
    // the wide pen's inner half, so the covering shape hides the tail's
    // outline inside the body.
    const TBubbleGeometry g = ComputeBubbleGeometry({60, 40, 200, 130, 300, 190, nullptr}, 100, 5, 20, 5, 1);
    const TBubbleFigure first = BubbleFigureOf(g, false, qRgb(200, 20, 20), qRgb(250, 250, 210), {30, 20});
    const TBubbleFigure second = [&] {
        TBubbleFigure changed = first;
        c.Change(changed);
        return changed;
    }();

    EXPECT_FALSE(first == second);
    EXPECT_NE(qHash(first, 0), qHash(second, 0));
    EXPECT_NE(qHash(first, 12345), qHash(second, 12345));

    const auto direct = [](const TBubbleFigure& figure) {
        QImage image(400, 260, QImage::Format_RGB32);
        image.fill(QColor(0x30, 0x60, 0x90));
        drawDirect(image, figure);
        return image;
    };
    const QImage firstPixels = direct(first);
    const QImage secondPixels = direct(second);
    ASSERT_NE(firstDifference(firstPixels, secondPixels), "") << "the drawing does not read " << c.Member;

    TFigureSpanCache cache;
    for (const TBubbleFigure* figure : {&first, &second, &first, &second}) {
        SCOPED_TRACE(figure == &first ? "first" : "second");
        QImage cached(400, 260, QImage::Format_RGB32);
        cached.fill(QColor(0x30, 0x60, 0x90));
        drawCached(cache, cached, *figure);
        EXPECT_EQ(firstDifference(figure == &first ? firstPixels : secondPixels, cached), "");
    }
    EXPECT_EQ(cache.Count(), c.SameShape ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Members, FigureKeyTest, ::testing::ValuesIn(MemberCases),
                         [](const ::testing::TestParamInfo<TMemberCase>& info) {
                             return std::string(info.param.Member);
                         });

} // namespace
