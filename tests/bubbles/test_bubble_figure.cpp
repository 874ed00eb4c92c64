// The outline of a bubble figure, checked pixel by pixel over many bubbles:
// body and tail together show one closed outline around one filled figure.
//
// A figure is drawn on a plain picture colour. Starting from the image's
// border, every pixel reachable in four directions without stepping on the
// outline colour is outside the figure. Then
//   - closed: no pixel outside is anything but the picture (fill never touches
//     the picture through a gap of the outline);
//   - filled: every pixel inside that is not outline is fill (no picture shows
//     inside, and the tail's lines inside the body are covered);
//   - for one-pixel outlines also thin: every outline pixel lies within three
//     pixels of the outside (more than one where the tail's outline meets or
//     runs along the body's), so no line is left inside the figure;
//   - for one-pixel outlines the black shadow drawn first at no distance lies
//     wholly under the figure.
#include "BubbleFigure.h"
#include "BubbleGeometry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const QRgb kPicture = qRgb(0x30, 0x60, 0x90);
const QRgb kShadow = qRgb(0, 0, 0);
const QRgb kPen = qRgb(200, 0, 0);
const QRgb kBrush = qRgb(255, 255, 255);

struct TFault {
    int Outside = 0; // pixels outside the outline that are neither picture nor shadow
    int Holes = 0;   // pixels inside that are neither outline nor fill
    int Inner = 0;   // outline pixels deep inside the figure
    int Shadow = 0;  // pixels of the shadow that show
    bool Any() const { return Outside + Holes + Inner + Shadow > 0; }
};

// Draws the coloured figure over its shadow at no distance, on the picture
// colour, and checks it: the figure hides its shadow whole.
TFault checkFigure(const TBubbleGeometry& g, bool round, bool thin)
{
    const TFigureBounds bounds = BubbleFigureBounds(BubbleFigureOf(g, round, kPen, kBrush));
    // Two pixels of picture around the bounds, so the border is outside.
    const int left = static_cast<int>(bounds.Left) - 2;
    const int top = static_cast<int>(bounds.Top) - 2;
    const int width = static_cast<int>(bounds.Width()) + 4;
    const int height = static_cast<int>(bounds.Height()) + 4;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kPicture);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawBubbleFigure(painter, BubbleFigureOf(g, round, kShadow, kShadow, {-left, -top}));
        DrawBubbleFigure(painter, BubbleFigureOf(g, round, kPen, kBrush, {-left, -top}));
    }
    std::vector<QRgb> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = row[x] | 0xff000000u;
    }

    // Outside: reached from the border in four directions, off the outline.
    std::vector<std::uint8_t> outside(pixels.size(), 0);
    std::vector<std::size_t> stack;
    const auto reach = [&](std::size_t i) {
        if (!outside[i] && pixels[i] != kPen) {
            outside[i] = 1;
            stack.push_back(i);
        }
    };
    for (int x = 0; x < width; ++x) {
        reach(x);
        reach(static_cast<std::size_t>(height - 1) * width + x);
    }
    for (int y = 0; y < height; ++y) {
        reach(static_cast<std::size_t>(y) * width);
        reach(static_cast<std::size_t>(y) * width + width - 1);
    }
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        const std::size_t x = i % width;
        if (x > 0)
            reach(i - 1);
        if (x + 1 < static_cast<std::size_t>(width))
            reach(i + 1);
        if (i >= static_cast<std::size_t>(width))
            reach(i - width);
        if (i + width < pixels.size())
            reach(i + width);
    }

    // Outline pixels lie up to three deep where the tail's outline meets or
    // runs along the body's; a line left inside the body lies deeper.
    const auto nearOutside = [&](int x, int y) {
        for (int ny = std::max(y - 3, 0); ny <= std::min(y + 3, height - 1); ++ny)
            for (int nx = std::max(x - 3, 0); nx <= std::min(x + 3, width - 1); ++nx)
                if (outside[static_cast<std::size_t>(ny) * width + nx] != 0)
                    return true;
        return false;
    };

    TFault fault;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = pixels[static_cast<std::size_t>(y) * width + x];
            const bool out = outside[static_cast<std::size_t>(y) * width + x] != 0;
            if (p == kShadow)
                ++fault.Shadow;
            else if (out && p != kPicture)
                ++fault.Outside;
            else if (!out && p != kPen && p != kBrush)
                ++fault.Holes;
            if (thin && p == kPen && !nearOutside(x, y))
                ++fault.Inner;
        }
    }
    return fault;
}

// Body sizes in view pixels, from slivers to bubbles of ordinary size.
struct TSize {
    int Width, Height;
};
const TSize kSizes[] = {{0, 6}, {1, 1}, {2, 9}, {3, 3}, {4, 7}, {9, 14}, {21, 21}, {77, 40}, {119, 64}, {150, 151}};

// Tip directions (in eighths of the box's size) and how far out they lie.
const int kDirections[][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -2}};
const double kReaches[] = {0.3, 1.3, 2.5};

// The figures of a sweep, and the first faulty ones.
struct TSweep {
    int Cases = 0;
    int Faulty = 0;
    int Open = 0, WithHoles = 0, WithInnerLines = 0, WithShadow = 0; // figures with each kind of fault
    std::string Examples;
    std::string Summary() const
    {
        std::ostringstream s;
        s << Faulty << " of " << Cases << " figures faulty (" << Open << " open, " << WithHoles << " with holes, "
          << WithInnerLines << " with outline inside, " << WithShadow << " with the shadow showing), the first:"
          << Examples;
        return s.str();
    }
};

// The bubbles of the sweep at one zoom: every size, drawn from each of its
// four corners, with the tip inside the body, near it and far off in eight
// directions, narrow and wide tails by turns.
struct TSweepBubble {
    TBubble Bubble;
    int Pfeil;
};
std::vector<TSweepBubble> sweepBubbles(int zoom)
{
    std::vector<TSweepBubble> bubbles;
    for (const TSize& size : kSizes) {
        // Picture coordinates that give about this view size at the zoom,
        // away from the origin.
        const int w = size.Width * 100 / zoom + (size.Width * 100 % zoom != 0);
        const int h = size.Height * 100 / zoom + (size.Height * 100 % zoom != 0);
        const int x0 = 3000 / zoom * 7 + 3, y0 = 3000 / zoom * 5 + 1;
        const int corners[][4] = {{x0, y0, x0 + w, y0 + h}, {x0 + w, y0, x0, y0 + h},
                                  {x0, y0 + h, x0 + w, y0}, {x0 + w, y0 + h, x0, y0}};
        int turn = 0;
        for (const auto& c : corners)
            for (const auto& d : kDirections)
                for (const double reachOut : kReaches) {
                    const int tx = x0 + w / 2 + static_cast<int>(d[0] * reachOut * (w / 2 + 2));
                    const int ty = y0 + h / 2 + static_cast<int>(d[1] * reachOut * (h / 2 + 2));
                    bubbles.push_back({{c[0], c[1], c[2], c[3], tx, ty, nullptr}, ++turn % 2 == 0 ? 10 : 35});
                }
    }
    return bubbles;
}

// Checks every bubble of the sweep at the zooms and pen values whose pen
// width is (or is not) one pixel; a zoom and pen width met before are not
// drawn again.
void sweep(TSweep& result, std::initializer_list<int> zooms, std::initializer_list<int> penValues, bool round,
           bool thinOnly)
{
    std::set<std::pair<int, int>> done;
    for (const int zoom : zooms) {
        const std::vector<TSweepBubble> bubbles = sweepBubbles(zoom);
        for (const int penW : penValues) {
            const int penWidth = ComputeBubbleGeometry({0, 0, 1, 1, 0, 0, nullptr}, zoom, penW, 10, 5, 1).PenWidth;
            if ((penWidth <= 1) != thinOnly || !done.insert({zoom, penWidth}).second)
                continue;
            for (const auto& [b, pfeil] : bubbles) {
                const TBubbleGeometry g = ComputeBubbleGeometry(b, zoom, penW, pfeil, 5, 1);
                ++result.Cases;
                const TFault fault = checkFigure(g, round, thinOnly);
                if (!fault.Any())
                    continue;
                result.Open += fault.Outside > 0;
                result.WithHoles += fault.Holes > 0;
                result.WithInnerLines += fault.Inner > 0;
                result.WithShadow += fault.Shadow > 0;
                if (++result.Faulty > 5)
                    continue;
                std::ostringstream s;
                s << "\n  " << (round ? "rounded" : "ellipse") << " zoom " << zoom << " PenW " << penW << " bubble ("
                  << b.Left << "," << b.Top << ")-(" << b.Right << "," << b.Bottom << ") tip (" << b.TipX << ","
                  << b.TipY << ") Pfeil " << pfeil << ": " << fault.Outside << " pixels outside not picture, "
                  << fault.Holes << " inside neither outline nor fill, " << fault.Inner << " outline pixels inside, "
                  << fault.Shadow << " shadow pixels";
                result.Examples += s.str();
            }
        }
    }
}

class BubbleOutline : public ::testing::TestWithParam<bool> {};

// One-pixel outlines: pen 0 and 1 at every zoom, and the default pen of 2
// wherever the zoom makes it thin.
TEST_P(BubbleOutline, OnePixelOutlineIsClosedAndThin)
{
    const bool round = GetParam();
    TSweep result;
    sweep(result, {10, 37, 50, 100, 150}, {0, 1, 2}, round, true);
    ASSERT_GT(result.Cases, 0);
    EXPECT_EQ(result.Faulty, 0) << result.Summary();
}

// Wider outlines: closed and filled too, hiding the shadow.
TEST_P(BubbleOutline, WideOutlineIsClosed)
{
    const bool round = GetParam();
    TSweep result;
    sweep(result, {10, 37, 50, 100, 150}, {2, 3, 5, 8}, round, false);
    ASSERT_GT(result.Cases, 0);
    EXPECT_EQ(result.Faulty, 0) << result.Summary();
}

INSTANTIATE_TEST_SUITE_P(Shapes, BubbleOutline, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RoundedRectangle" : "Ellipse");
                         });

// A thin figure drawn through a painter that is moved, clipped or both sets
// the same pixels as drawn with the movement in its offset, within the clip,
// and none outside it; also where the figure reaches beyond the image.
TEST(BubbleFigure, ThinFigureThroughMovedOrClippedPainterKeepsItsPixels)
{
    struct TCase {
        const char* Name;
        int MoveX, MoveY;
        QRect Clip; // in the painter's own coordinates; null for none
    };
    const TCase cases[] = {
        {"moved", 37, -25, {}},
        {"clipped", 0, 0, QRect(20, 15, 90, 60)},
        {"moved_and_clipped", -40, 30, QRect(50, 0, 60, 200)},
    };
    const TBubbleGeometry g = ComputeBubbleGeometry({20, 10, 180, 130, 230, 150, nullptr}, 100, 0, 20, 5, 1);
    for (const bool round : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (round ? " rounded" : " ellipse"));
            for (const auto& [ox, oy] : {std::pair{-60, -30}, std::pair{10, 5}}) {
                QImage expected(160, 120, QImage::Format_RGB32);
                expected.fill(kPicture);
                QImage drawn = expected.copy();
                {
                    QPainter painter(&expected);
                    if (!c.Clip.isNull())
                        painter.setClipRect(c.Clip.translated(c.MoveX, c.MoveY));
                    const TViewPoint moved{ox + c.MoveX, oy + c.MoveY};
                    DrawBubbleFigure(painter, BubbleFigureOf(g, round, kPen, kBrush, moved));
                }
                {
                    QPainter painter(&drawn);
                    painter.translate(c.MoveX, c.MoveY);
                    if (!c.Clip.isNull())
                        painter.setClipRect(c.Clip);
                    DrawBubbleFigure(painter, BubbleFigureOf(g, round, kPen, kBrush, {ox, oy}));
                }
                int differing = 0, figurePixels = 0;
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = 0; x < drawn.width(); ++x) {
                        differing += drawn.pixel(x, y) != expected.pixel(x, y);
                        figurePixels += (drawn.pixel(x, y) | 0xff000000u) != kPicture;
                    }
                EXPECT_EQ(differing, 0) << "offset " << ox << "," << oy;
                EXPECT_GT(figurePixels, 100) << "offset " << ox << "," << oy;
            }
        }
    }
}

// A body far larger than the view (corners two billion view pixels apart)
// is drawn in the rows that show: its left edge, almost straight there, is a
// one-pixel outline on its own column, with fill right of it.
TEST(BubbleFigure, HugeThinBodyShowsItsEdgeWhereItCrossesTheView)
{
    // At 1000 %: the view box runs from x 10 to 2,000,000,000 and from y
    // -999,999,900 to 1,000,000,100, so its middle row is y 100.
    const TBubble bubble{1, -99999990, 200000000, 100000010, 100000000, 10, nullptr};
    for (const bool round : {false, true}) {
        SCOPED_TRACE(round ? "rounded" : "ellipse");
        const TBubbleGeometry g = ComputeBubbleGeometry(bubble, 1000, 0, 10, 5, 1);
        ASSERT_EQ(g.Box.Left, 10);
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(kPicture);
        {
            QPainter painter(&image);
            DrawBubbleFigure(painter, BubbleFigureOf(g, round, kPen, kBrush));
        }
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb expected = x < 10 ? kPicture : x == 10 ? kPen : kBrush;
                wrong += (image.pixel(x, y) | 0xff000000u) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
