// Smooth edges and soft shadows: without them a figure keeps its sharp
// drawing and its runs in the cache; with them every kind of figure shows
// coverage along its edges, body and tails form one outline with no seam
// where they join, a one-pixel outline stays closed, a blurred round shadow
// is symmetric, a shadow's colour and opacity are laid on once, and the
// saved picture and every part of the view are the whole view's pixels.
#include "BubbleOutline.h"
#include "FigureSpanCache.h"
#include "KindCases.h"
#include "SavedPicture.h"
#include "SmoothFigure.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include "Bildkern2.h"
#include "BubbleList.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const QColor kPicture(0x30, 0x60, 0x90);
constexpr QRgb kPen = 0xFF000000;   // black outline
constexpr QRgb kBrush = 0xFFFFFFFF; // white inside

QImage canvas(int w, int h, const QColor& colour = kPicture)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A picture of every shade: each pixel's channels differ from its neighbours'.
QImage patterned(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 5 + x * 3) & 0xFF, (x * y + 11) & 0xFF));
    return image;
}

QImage drawn(const TBubbleFigure& figure, const QColor& background = kPicture, int zoom = 100)
{
    QImage image = canvas(360 * zoom / 100, 300 * zoom / 100, background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawBubbleFigure(painter, figure);
    return image;
}

TBubbleFigure smooth(TBubbleFigure f)
{
    f.Smooth = 1;
    return f;
}

// Pixels that are neither the picture's nor the pen's nor the brush's
// colour: blends, which only anti-aliased edges make.
int blends(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += c != kPicture.rgb() && c != kPen && c != kBrush;
        }
    return count;
}

class SmoothDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_smooth_drawing";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            app = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app = nullptr;
};

class SmoothKinds : public SmoothDrawing, public ::testing::WithParamInterface<kinds::TKindCase> { };

// Every kind, with a thin and a wide pen: sharp, it is drawn as always (no
// layer, runs in the cache, nothing but its two colours on the picture);
// smooth, it is a layer with blended pixels along its edges, kept as a layer.
TEST_P(SmoothKinds, SharpFiguresKeepTheirDrawingSmoothOnesBlendTheirEdges)
{
    const kinds::TKindCase& c = GetParam();
    const TBubble b = kinds::movedKindBubble();
    for (const int penW : {1, 4}) {
        SCOPED_TRACE("pen " + std::to_string(penW));
        const TBubbleFigure sharp = kinds::kindFigure(c, b, 100, penW, kPen, kBrush);
        EXPECT_FALSE(DrawsAsSprite(sharp));
        EXPECT_TRUE(DrawsAsSprite(smooth(sharp)));
        EXPECT_EQ(blends(drawn(sharp)), 0);
        const QImage soft = drawn(smooth(sharp));
        // (A caption's square edges lie on pixel edges: little to blend.)
        if (c.Kind != TBubbleKind::Caption) {
            EXPECT_GT(blends(soft), 100);
        }

        for (const bool isSmooth : {false, true}) {
            const TBubbleFigure f = isSmooth ? smooth(sharp) : sharp;
            TFigureSpanCache cache;
            QImage cached = canvas(360, 300);
            QPainter painter(&cached);
            cache.Draw(cached, painter, f);
            painter.end();
            EXPECT_EQ(cache.Count(), 1);
            EXPECT_EQ(cache.LayerCount(), isSmooth ? 1 : 0);
            EXPECT_TRUE(cached == (isSmooth ? soft : drawn(sharp)));
        }
    }
}

// A one-pixel outline, smooth, stays closed: going from outside through
// pixels less than a third covered by it never reaches the body's middle (the
// inside is the picture's colour too, so only the outline stands between).
// The whisper's outline is dashed, open on purpose.
TEST_P(SmoothKinds, ThinOutlineStaysClosed)
{
    const kinds::TKindCase& c = GetParam();
    if (c.Kind == TBubbleKind::Whisper)
        GTEST_SKIP() << "a dashed outline is open";
    const TBubble b = kinds::movedKindBubble();
    for (const int zoom : {37, 100, 173}) {
        for (const int penW : {0, 1}) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + " pen " + std::to_string(penW));
            const QImage image = drawn(smooth(kinds::kindFigure(c, b, zoom, penW, kPen, kBrush)), Qt::white, zoom);
            const int w = image.width(), h = image.height();
            std::vector<char> reached(static_cast<std::size_t>(w) * h, 0);
            std::vector<QPoint> stack;
            const auto reach = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= w || y >= h || reached[static_cast<std::size_t>(y) * w + x] != 0)
                    return;
                if (qGray(image.pixel(x, y)) < 171)
                    return; // a third covered or more: the outline
                reached[static_cast<std::size_t>(y) * w + x] = 1;
                stack.emplace_back(x, y);
            };
            for (int x = 0; x < w; ++x)
                reach(x, 0), reach(x, h - 1);
            for (int y = 0; y < h; ++y)
                reach(0, y), reach(w - 1, y);
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                reach(p.x() - 1, p.y()), reach(p.x() + 1, p.y()), reach(p.x(), p.y() - 1), reach(p.x(), p.y() + 1);
            }
            const QPoint middle = QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2) * zoom / 100;
            EXPECT_EQ(reached[static_cast<std::size_t>(middle.y()) * w + middle.x()], 0);
            EXPECT_GT(blends(image), 0);
        }
    }
}

// Body and tails are one outline: along the middle line of every tail, from
// the body's centre out past where the tail leaves the body, every pixel is
// the inside's white; a tail stroked on its own would cross it with its
// outline where it meets the body, and the body's edge would cross the tail.
TEST_P(SmoothKinds, NoSeamWhereTailsJoinTheBody)
{
    const kinds::TKindCase& c = GetParam();
    if (c.Kind == TBubbleKind::Thought || c.Kind == TBubbleKind::Caption)
        GTEST_SKIP() << "no tail joins this body";
    const TBubble b = kinds::movedKindBubble();
    for (const int zoom : {100, 250}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const TBubbleFigure f = smooth(kinds::kindFigure(c, b, zoom, 3, kPen, kBrush));
        QImage image = canvas(360 * zoom / 100, 300 * zoom / 100);
        {
            QPainter painter(&image);
            DrawBubbleFigure(painter, f);
        }
        const QPainterPath body = FigureBodyPath(f);
        for (int i = 0; i < FigureTailCount(f); ++i) {
            SCOPED_TRACE("tail " + std::to_string(i));
            const TTailGeometry tail = FigureTail(f, i);
            // Where the middle line leaves the body, then half as far again.
            double out = 0;
            for (int k = 0; k <= 200; ++k)
                if (body.contains(TailMiddleAt(f, tail, k / 200.0)))
                    out = k / 200.0;
            ASSERT_LT(out, 0.8);
            int dark = 0, samples = 0;
            for (double t = 0.05; t <= out + (1 - out) * 0.4; t += 0.005) {
                // The smooth drawing puts odd pens' middles on pixel centres.
                const QPointF p = TailMiddleAt(f, tail, t) + QPointF(0.5, 0.5);
                const QRgb pixel = image.pixel(static_cast<int>(p.x()), static_cast<int>(p.y()));
                ++samples;
                dark += qGray(pixel) < 230;
            }
            EXPECT_GT(samples, 20);
            EXPECT_EQ(dark, 0);
        }
    }
}

// A smooth shadow takes its layer from its body's: the pair drawn through
// the cache (made at once, kept, or only looked up) has the pixels of the
// shadow and the body each drawn on its own.
TEST_P(SmoothKinds, ShadowFromTheBodysLayerHasItsOwnPixels)
{
    const kinds::TKindCase& c = GetParam();
    const TBubble b = kinds::movedKindBubble();
    for (const int blur : {0, 5}) {
        for (const int opacity : {255, 100}) {
            SCOPED_TRACE("blur " + std::to_string(blur) + " opacity " + std::to_string(opacity));
            const TBubbleFigure body = smooth(kinds::kindFigure(c, b, 100, 3, kPen, kBrush));
            TBubbleFigure shadow = smooth(
                kinds::kindFigure(c, b, 100, 3, qRgb(20, 0, 90), qRgb(20, 0, 90), {6, 6}));
            shadow.Blur = blur;
            shadow.Opacity = opacity;
            ASSERT_TRUE(SharesCoverage(shadow, body));
            QImage expected = patterned(360, 300);
            {
                QPainter painter(&expected);
                DrawBubbleFigure(painter, shadow);
                DrawBubbleFigure(painter, body);
            }
            TFigureSpanCache cache;
            for (const bool keep : {false, true, true}) {
                QImage paired = patterned(360, 300);
                QPainter painter(&paired);
                cache.DrawPair(paired, painter, shadow, body, QPoint(), keep);
                painter.end();
                EXPECT_TRUE(paired == expected);
            }
            EXPECT_EQ(cache.LayerCount(), 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmoothKinds, ::testing::ValuesIn(kinds::kKindCases),
                         [](const ::testing::TestParamInfo<kinds::TKindCase>& info) {
                             return std::string(info.param.Name);
                         });

// Along an ellipse's edge the pixels a smooth outline only partly covers are
// blends of the outline and the picture: walking in from outside along rays
// at angles off the axes, the first pixel that is not the picture's is such
// a blend; sharp, it is the outline's black.
TEST_F(SmoothDrawing, EllipseEdgeCarriesPartialCoverage)
{
    const TBubbleGeometry g = ComputeBubbleGeometry({60, 50, 260, 190, 160, 120, nullptr}, 100, 3, 10, 5, 1);
    const TBubbleFigure sharp = BubbleFigureOf(g, false, kPen, kBrush);
    for (const bool isSmooth : {false, true}) {
        SCOPED_TRACE(isSmooth ? "smooth" : "sharp");
        const QImage image = drawn(isSmooth ? smooth(sharp) : sharp);
        int blended = 0, rays = 0;
        for (int degrees = 7; degrees < 360; degrees += 15) {
            const double a = degrees * 3.14159265358979 / 180;
            for (double r = 1.5; r > 0.5; r -= 0.002) {
                const int x = static_cast<int>(160 + r * 100 * std::cos(a));
                const int y = static_cast<int>(120 + r * 70 * std::sin(a));
                const QRgb c = image.pixel(x, y);
                if (c == kPicture.rgb())
                    continue;
                ++rays;
                // A blend lies between the picture and black in every channel.
                const bool blend = c != kPen && qBlue(c) < kPicture.blue() && qRed(c) <= kPicture.red();
                blended += blend;
                break;
            }
        }
        EXPECT_EQ(rays, 24);
        if (isSmooth)
            EXPECT_GE(blended, 22);
        else
            EXPECT_EQ(blended, 0);
    }
}

// ---------------------------------------------------------------- shadows

class SmoothComposing : public SmoothDrawing {
protected:
    void TearDown() override
    {
        ClearBubbles(bubbles);
        deldib(picture);
    }

    PBubble addBubble(int l, int t, int r, int b, int tx, int ty, const char* text = nullptr)
    {
        auto* bubble = static_cast<PBubble>(bubbles.Add());
        char* owned = nullptr;
        if (text != nullptr) {
            owned = static_cast<char*>(std::malloc(std::strlen(text) + 1));
            std::strcpy(owned, text);
        }
        *bubble = TBubble{l, t, r, b, tx, ty, owned};
        return bubble;
    }

    QImage compose(const TViewOptions& o, const std::vector<TBubbleLook>& looks = {})
    {
        QImage buffer;
        SizeViewBuffer(buffer, ViewSizeFor(picture, o.Zoom));
        TCanvasState canvas;
        ComposeView(buffer, picture, bubbles, o, canvas, caches, looks);
        return buffer;
    }

    static TDib makePicture(int w, int h)
    {
        TDib dib = newdib(w, h, 24, nullptr, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) // a gentle gradient, so that blends differ from place to place
                setpixel(dib, x, y,
                         static_cast<std::uint32_t>(0x30 + (x % 64)) | ((0x60 + (y % 64)) << 8) | (0x90 << 16));
        return dib;
    }

    PBubble current = nullptr;
    TDynaArray bubbles{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    TDib picture = makePicture(300, 200);
    TViewCaches caches;
    TViewOptions options = [] {
        TViewOptions o;
        o.Font = QFont(QStringLiteral("DejaVu Sans"));
        o.Font.setPixelSize(15);
        o.FontColor = QColor(0, 0, 160);
        return o;
    }();
};

// The default options give the figures of the sharp black shadow, drawn as
// always; the shadow's options reach its figure only.
TEST_F(SmoothComposing, DefaultOptionsKeepTheSharpFigures)
{
    const TBubbleGeometry g = ComputeBubbleGeometry({40, 30, 140, 90, 190, 130, nullptr}, 100, 2, 10, 5, 1);
    const TFigureStamp plain = FigureStampOf(g, TViewOptions{});
    ASSERT_TRUE(plain.Shadow);
    EXPECT_FALSE(DrawsAsSprite(plain.Body));
    EXPECT_FALSE(DrawsAsSprite(*plain.Shadow));
    EXPECT_EQ(plain.Shadow->Pen, qRgb(0, 0, 0));
    EXPECT_EQ(plain.Shadow->Brush, qRgb(0, 0, 0));

    TViewOptions o;
    o.ShadowColor = QColor(10, 20, 30, 40);
    o.ShadowBlur = 3;
    const TFigureStamp soft = FigureStampOf(g, o);
    EXPECT_TRUE(soft.Body == plain.Body);
    EXPECT_TRUE(DrawsAsSprite(*soft.Shadow));
}

// A shadow in a colour at half opacity: every shaded pixel away from the
// figure's edges is half the picture and half the colour, where its outline
// lies over its inside as much as where it does not (laid on once).
TEST_F(SmoothComposing, ShadowColourAndOpacityAreLaidOnOnce)
{
    addBubble(40, 30, 140, 90, 20, 150);
    options.PenW = 5;
    options.Schatten = 8;
    const QColor colour(200, 0, 0, 128);
    options.ShadowColor = colour;
    for (const bool isSmooth : {false, true}) {
        SCOPED_TRACE(isSmooth ? "smooth" : "sharp");
        options.Smooth = isSmooth;
        const QImage image = compose(options);
        // Right of the body at the shadow's middle height (y 68): the
        // shadow's inside alone (143), its inside under its stroke (147),
        // its stroke alone (149).
        for (const int x : {143, 147, 149}) {
            const QRgb under = 0xFF000000u | static_cast<QRgb>(getpixel(picture, x, 68));
            const QRgb shaded = image.pixel(x, 68);
            const auto mix = [](int a, int b) { return (a * 127 + b * 128) / 255; };
            EXPECT_NEAR(qRed(shaded), mix(qRed(under), colour.red()), 2) << x;
            EXPECT_NEAR(qGreen(shaded), mix(qGreen(under), 0), 2) << x;
            EXPECT_NEAR(qBlue(shaded), mix(qBlue(under), 0), 2) << x;
        }
    }
}

// A round bubble's blurred shadow (drawn alone) is symmetric round its
// centre within one level, and its soft edge widens with the zoom.
TEST_F(SmoothComposing, BlurredShadowOfARoundBubbleIsSymmetricAndScalesWithTheZoom)
{
    options.ShadowBlur = 6;
    options.Schatten = 5;
    int softWidth[2] = {};
    for (const bool isSmooth : {false, true}) {
        for (const int zoom : {100, 200}) {
            SCOPED_TRACE(std::string(isSmooth ? "smooth" : "sharp") + " zoom " + std::to_string(zoom));
            options.Smooth = isSmooth;
            options.Zoom = zoom;
            // The tip in the middle: no tail shows.
            const TBubbleGeometry g = ComputeBubbleGeometry({40, 40, 100, 100, 70, 70, nullptr}, zoom, 3, 10, 5,
                                                            1);
            const TFigureStamp stamp = FigureStampOf(g, options);
            ASSERT_TRUE(stamp.Shadow);
            const QImage image = drawn(*stamp.Shadow, Qt::white);
            // The shaded square, and its middle row's and column's ends.
            int left = image.width(), right = -1, top = image.height(), bottom = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            ASSERT_LT(left, right);
            int worst = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) {
                    const int v = qGray(image.pixel(x, y));
                    worst = std::max(worst, std::abs(v - qGray(image.pixel(left + right - x, top + bottom - y))));
                    worst = std::max(worst, std::abs(v - qGray(image.pixel(left + right - x, y))));
                    worst = std::max(worst, std::abs(v - qGray(image.pixel(x, top + bottom - y))));
                }
            EXPECT_LE(worst, 1);
            EXPECT_EQ(right - left, bottom - top);
            // The soft edge: pixels of the middle row neither white nor black.
            int soft = 0;
            for (int x = left; x <= right; ++x) {
                const int v = qGray(image.pixel(x, (top + bottom) / 2));
                soft += v > 0 && v < 255;
            }
            if (!isSmooth)
                softWidth[zoom / 100 - 1] = soft;
        }
    }
    EXPECT_GE(softWidth[0], 2 * 6);
    EXPECT_GE(softWidth[1], 2 * softWidth[0] - 4);
}

// With smoothing and a soft coloured shadow, the saved picture is the view
// at 100 %, and every rectangle of the view composed alone has the whole
// view's pixels (the layers are made the same wherever they are cut).
TEST_F(SmoothComposing, SavedPictureAndViewPartsAreTheWholeView)
{
    addBubble(20, 20, 120, 80, 150, 120, "Hallo Welt");
    addBubble(140, 40, 260, 110, 200, 180, "Wie geht's?");
    addBubble(60, 110, 180, 170, 30, 190, "Gut");
    std::vector<TBubbleLook> looks(3);
    looks[0].Kind = TBubbleKind::Thought;
    looks[1].Kind = TBubbleKind::Shout;
    looks[1].Tails.push_back({-60, 40, 20});
    looks[2].Kind = TBubbleKind::Whisper;
    looks[2].Style.ShadowBlur = 2;
    options.Smooth = true;
    options.ShadowColor = QColor(0, 0, 80, 150);
    options.ShadowBlur = 4;
    options.Zoom = 100;
    const QImage view = compose(options, looks);
    TCanvasState canvas;
    TViewCaches fresh;
    const QImage saved = ComposePictureForSaving(picture, bubbles, options, canvas, fresh, looks);
    EXPECT_TRUE(saved == view);

    for (const int zoom : {100, 173}) {
        options.Zoom = zoom;
        const QImage whole = compose(options, looks);
        for (const QRect part : {QRect(0, 0, 77, 61), QRect(90, 35, 120, 90), QRect(150, 120, 150, 80)}) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + " part " + std::to_string(part.x()));
            QImage buffer;
            SizeViewBuffer(buffer, TViewSize{part.width(), part.height()});
            TCanvasState partCanvas;
            TViewCaches partCaches;
            ComposeViewRegion(buffer, part.topLeft(), picture, bubbles, options, partCanvas, partCaches, looks);
            EXPECT_TRUE(buffer == whole.copy(part));
        }
    }
}

// Smooth text: its font asks for anti-aliased glyphs, and the text shows
// blends of its colour and the inside; without smoothing the font is kept.
TEST_F(SmoothComposing, SmoothTextIsAntiAliased)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(SmoothedFont(font, false) == font);
    EXPECT_EQ(SmoothedFont(font, false).key(), font.key());
    EXPECT_TRUE(SmoothedFont(font, true).styleStrategy() & QFont::PreferAntialias);
    font.setStyleStrategy(QFont::NoAntialias);
    EXPECT_FALSE(SmoothedFont(font, true).styleStrategy() & QFont::NoAntialias);

    addBubble(20, 20, 220, 120, 250, 160, "Hallo Welt");
    options.Smooth = true;
    options.Font.setStyleStrategy(QFont::NoAntialias); // smoothing overrides it
    const QImage image = compose(options);
    int ink = 0, blended = 0;
    for (int y = 30; y < 110; ++y)
        for (int x = 30; x < 210; ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == qRgb(0, 0, 160))
                ++ink;
            else if (qBlue(c) >= 160 && qRed(c) < 255 && qRed(c) == qGreen(c))
                ++blended;
        }
    EXPECT_GT(ink + blended, 20);
    EXPECT_GT(blended, 10);
}

} // namespace
