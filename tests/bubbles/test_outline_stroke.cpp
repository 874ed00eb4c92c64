// The outline drawn by its distance against the painter's own stroke of the
// same path with a round-joined pen: the same pixels within the edge's half
// pixel, the same ink in all.
#include "OutlineStroke.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct TStrokeCase {
    const char* Name;
    QPainterPath (*Path)();
    qreal Width;
};

QPainterPath circle()
{
    QPainterPath p;
    p.addEllipse(QRectF(20.5, 20.5, 150, 100));
    return p;
}

// A balloon's outline: an ellipse joined with a narrow tail (sharp tip,
// concave corners where it meets the ellipse).
QPainterPath balloon()
{
    QPainterPath tail;
    tail.addPolygon(QPolygonF({QPointF(80, 70), QPointF(175, 175), QPointF(110, 70)}));
    tail.closeSubpath();
    return circle().united(tail);
}

// Straight edges level, upright and slanting, with sharp corners both ways
// (a shout's spikes).
QPainterPath spikes()
{
    QPainterPath p;
    p.addPolygon(QPolygonF({QPointF(30, 40), QPointF(100, 40), QPointF(120, 10), QPointF(130, 60), QPointF(170, 60),
                            QPointF(170, 150), QPointF(90, 170), QPointF(60, 120.5), QPointF(30, 120.5)}));
    p.closeSubpath();
    return p;
}

const TStrokeCase kCases[] = {
    {"circle_1", &circle, 1},    {"circle_3", &circle, 3},    {"circle_12", &circle, 12},
    {"balloon_1", &balloon, 1},  {"balloon_3", &balloon, 3},  {"balloon_12", &balloon, 12},
    {"spikes_1", &spikes, 1},    {"spikes_7", &spikes, 7},    {"spikes_20", &spikes, 20},
};

class OutlineStroke : public ::testing::TestWithParam<TStrokeCase> {};

TEST_P(OutlineStroke, MatchesThePaintersRoundJoinedStroke)
{
    const TStrokeCase& c = GetParam();
    QImage ours(200, 200, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    QImage painted = ours;
    StrokeOutline(ours, c.Path(), c.Width, qRgb(0, 0, 0));
    {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Qt::black, c.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(c.Path());
    }
    long oursInk = 0, paintedInk = 0;
    int worst = 0, differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const int a = qAlpha(ours.pixel(x, y)), b = qAlpha(painted.pixel(x, y));
            EXPECT_EQ(ours.pixel(x, y) & 0xFFFFFFu, 0u) << "the pen's colour, premultiplied";
            oursInk += a;
            paintedInk += b;
            worst = std::max(worst, std::abs(a - b));
            differing += std::abs(a - b) > 48 ? 1 : 0;
        }
    ASSERT_GT(paintedInk, 0);
    // No pixel off by more than the edge's half pixel can make.
    EXPECT_LE(worst, 160);
    if (c.Width >= 3) {
        // The same ink within 4 %, and only a few pixels off by more than a
        // fifth. (A one-pixel pen the painter draws with less ink than its
        // width: there only the ink of the outline's length is asked for.)
        EXPECT_NEAR(static_cast<double>(oursInk), static_cast<double>(paintedInk), 0.04 * paintedInk);
        EXPECT_LE(differing, static_cast<int>(paintedInk / 255 / 20));
    }
    if (c.Path == &circle) {
        // A closed curve without corners: its length times the pen's width.
        const double expected = c.Path().length() * c.Width * 255;
        EXPECT_NEAR(static_cast<double>(oursInk), expected, 0.03 * expected);
    }
}

TEST(OutlineStrokeOver, BlendsThePenOverWhatIsThere)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(qPremultiply(qRgba(200, 100, 0, 128)));
    QPainterPath line;
    line.moveTo(5, 20);
    line.lineTo(35, 20);
    StrokeOutline(image, line, 3, qRgba(0, 0, 255, 255));
    // Full coverage in the middle of the pen (rows 19 and 20): its colour alone.
    EXPECT_EQ(image.pixel(20, 19), qRgba(0, 0, 255, 255));
    EXPECT_EQ(image.pixel(20, 20), qRgba(0, 0, 255, 255));
    // A pixel beyond the pen's edge: untouched.
    EXPECT_EQ(image.pixel(20, 17), qPremultiply(qRgba(200, 100, 0, 128)));
    EXPECT_EQ(image.pixel(20, 22), qPremultiply(qRgba(200, 100, 0, 128)));
    // Half covered (rows 18 and 21): between the two.
    const QRgb edge = image.pixel(20, 21);
    EXPECT_EQ(image.pixel(20, 18), edge);
    EXPECT_GT(qBlue(edge), 0);
    EXPECT_GT(qRed(edge), 0);
    EXPECT_GT(qAlpha(edge), 128);
}

// A translucent pen over a ground of every shade, itself translucent: each
// pixel is the pen at the pixel's coverage over what was there (within the
// rounding of two bytes), the coverage being that of the same stroke in an
// opaque pen over nothing.
TEST(OutlineStrokeOver, BlendsATranslucentPenOverAnyGround)
{
    const QRgb pen = qRgba(200, 30, 90, 140);
    for (const qreal width : {2.0, 7.0}) {
        SCOPED_TRACE(width);
        QImage ground(200, 200, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                ground.setPixel(x, y, qPremultiply(qRgba((x * 7) & 0xFF, (y * 3) & 0xFF, (x + y) & 0xFF,
                                                         64 + ((x * y) & 0x7F))));
        QImage stroked = ground;
        StrokeOutline(stroked, balloon(), width, pen);
        QImage coverage(200, 200, QImage::Format_ARGB32_Premultiplied);
        coverage.fill(0);
        StrokeOutline(coverage, balloon(), width, qRgb(255, 255, 255));
        int covered = 0, worst = 0;
        const QRgb p = qPremultiply(pen);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const double level = qAlpha(coverage.pixel(x, y)) / 255.0;
                covered += level > 0 ? 1 : 0;
                const QRgb under = ground.pixel(x, y), got = stroked.pixel(x, y);
                const double keep = 1 - qAlpha(p) / 255.0 * level;
                const auto expect = [&](int penChannel, int underChannel) {
                    return penChannel * level + underChannel * keep;
                };
                const double channels[4][2] = {{expect(qRed(p), qRed(under)), double(qRed(got))},
                                               {expect(qGreen(p), qGreen(under)), double(qGreen(got))},
                                               {expect(qBlue(p), qBlue(under)), double(qBlue(got))},
                                               {expect(qAlpha(p), qAlpha(under)), double(qAlpha(got))}};
                for (const auto& c : channels)
                    worst = std::max(worst, static_cast<int>(std::ceil(std::abs(c[0] - c[1]) - 1e-9)));
            }
        EXPECT_GT(covered, 500);
        EXPECT_LE(worst, 2); // the pen's alpha at the level is a byte first

    }
}

// An outline reaching past the image's edges on every side: the pixels the
// image holds are those of the whole outline drawn into a larger image.
TEST(OutlineStrokeClipped, IsTheWholeStrokeCutAtTheImagesEdges)
{
    constexpr int kMargin = 64;
    for (const qreal width : {1.0, 4.0, 20.0}) {
        SCOPED_TRACE(width);
        QPainterPath outline;
        outline.addEllipse(QRectF(-30.25, -20.5, 260, 240));
        QImage cut(200, 200, QImage::Format_ARGB32_Premultiplied);
        cut.fill(0);
        StrokeOutline(cut, outline, width, qRgb(0, 0, 0));
        QImage whole(200 + 2 * kMargin, 200 + 2 * kMargin, QImage::Format_ARGB32_Premultiplied);
        whole.fill(0);
        StrokeOutline(whole, outline.translated(kMargin, kMargin), width, qRgb(0, 0, 0));
        int inked = 0, worst = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const int a = qAlpha(cut.pixel(x, y));
                inked += a > 0 ? 1 : 0;
                worst = std::max(worst, std::abs(a - qAlpha(whole.pixel(x + kMargin, y + kMargin))));
            }
        EXPECT_GT(inked, 100 * width); // it does reach into the image
        EXPECT_LE(worst, 1);           // rounding of the moved coordinates at most
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OutlineStroke, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TStrokeCase>& info) { return std::string(info.param.Name); });

} // namespace
