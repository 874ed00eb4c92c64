// Figures drawn from kept runs against the same figures drawn by the painter:
// every pixel of the buffer must agree, wherever the figure lies (also partly
// outside the buffer), for both body shapes, thin and wide pens, the shadow
// and the coloured figure, on the first drawing and when the runs are reused.
#include "BubbleFigure.h"
#include "BubbleGeometry.h"
#include "FigureSpanCache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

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

void drawDirect(QImage& image, const TBubbleGeometry& g, bool round, const QColor& pen, const QColor& brush, int ox,
                int oy)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawBubbleFigure(painter, g, round, pen, brush, ox, oy);
}

void drawKept(TFigureSpanCache& cache, QImage& image, const TBubbleGeometry& g, bool round, const QColor& pen,
              const QColor& brush, int ox, int oy)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    cache.Draw(image, painter, g, round, pen, brush, ox, oy);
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
    const QColor pen = shadow ? QColor(Qt::black) : QColor(200, 20, 20);
    const QColor brush = shadow ? QColor(Qt::black) : QColor(250, 250, 210);
    TFigureSpanCache cache;

    for (const auto& [ox, oy] : {std::pair{place.OffsetX, place.OffsetY}, std::pair{kReuseX, kReuseY}}) {
        QImage expected = canvas();
        drawDirect(expected, g, round, pen, brush, ox, oy);
        QImage actual = canvas();
        drawKept(cache, actual, g, round, pen, brush, ox, oy);
        const std::string difference = firstDifference(expected, actual);
        EXPECT_TRUE(difference.empty()) << "figure at " << ox << "," << oy << " " << difference;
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
    const QColor pen(200, 20, 20, 128);
    const QColor brush(250, 250, 210, 100);
    QImage expected(300, 200, QImage::Format_RGB32);
    expected.fill(Qt::blue);
    QImage actual = expected.copy();
    drawDirect(expected, g, false, pen, brush, 0, 0);
    TFigureSpanCache cache;
    drawKept(cache, actual, g, false, pen, brush, 0, 0);
    EXPECT_EQ(firstDifference(expected, actual), "");
    EXPECT_EQ(cache.Count(), 0);
}

TEST(FigureSpanCache, DrawsFiguresOfMoreThanAMegapixelWithThePainter)
{
    // 1000 %: the body alone is 1200 x 600 view pixels, with its tail 1600 x 1100.
    const TBubbleGeometry g = ComputeBubbleGeometry({40, 30, 160, 90, 200, 140, nullptr}, 1000, 3, 10, 5, 1);
    const QColor pen(200, 20, 20);
    const QColor brush(250, 250, 210);
    QImage expected(2100, 1500, QImage::Format_RGB32);
    expected.fill(Qt::blue);
    QImage actual = expected.copy();
    drawDirect(expected, g, true, pen, brush, -300, -250);
    TFigureSpanCache cache;
    drawKept(cache, actual, g, true, pen, brush, -300, -250);
    EXPECT_EQ(firstDifference(expected, actual), "");
    EXPECT_EQ(cache.Count(), 0);
}

} // namespace
