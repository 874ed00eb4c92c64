#include "ViewComposer.h"

#include "Bildkern2.h"
#include "BubbleFont.h"
#include "BubbleList.h"
#include "KindCases.h"
#include "TBubble.h"
#include "SavedPicture.h"
#include "TDynaArray.h"
#include "ViewFrame.h"
#include "ZoomRule.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const QColor kPictureColour(0x30, 0x60, 0x90);
const QColor kFontColour(0, 255, 0);

// A 24-bit picture of one colour, or with a per-pixel colour when given.
TDib makePicture(int w, int h, const QColor& colour = kPictureColour)
{
    TDib dib = newdib(w, h, 24, nullptr, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setpixel(dib, x, y, colour.blue() | (colour.green() << 8) | (colour.red() << 16));
    return dib;
}

char* ownedText(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

class ViewComposerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_view_composer";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            app = new QGuiApplication(argc, argv);
    }

    void TearDown() override
    {
        ClearBubbles(bubbles);
        if (picture.Bits != nullptr)
            deldib(picture);
    }

    PBubble addBubble(int l, int t, int r, int b, int tx, int ty, const char* text = nullptr)
    {
        auto* bubble = static_cast<PBubble>(bubbles.Add());
        *bubble = TBubble{l, t, r, b, tx, ty, text ? ownedText(text) : nullptr};
        return bubble;
    }

    QImage compose()
    {
        QImage buffer;
        SizeViewBuffer(buffer, ViewSizeFor(picture, options.Zoom));
        ComposeView(buffer, picture, bubbles, options, canvas, caches);
        return buffer;
    }

    // Pixels in the rectangle whose colour is clearly the font's green.
    static int inkPixels(const QImage& image, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.green() - c.red() > 60 && c.green() - c.blue() > 60)
                    ++count;
            }
        return count;
    }

    static inline QGuiApplication* app = nullptr;
    PBubble current = nullptr;
    TDynaArray bubbles{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    TDib picture = makePicture(160, 100);
    TViewOptions options = [] {
        TViewOptions o;
        o.Font = QFont(QStringLiteral("DejaVu Sans"));
        o.Font.setPixelSize(19);
        o.FontColor = kFontColour;
        return o;
    }();
    TCanvasState canvas;
    TViewCaches caches;
};

TEST_F(ViewComposerTest, PictureFillsTheViewAtTheZoomWithoutBubbles)
{
    picture = [&] {
        deldib(picture);
        TDib p = makePicture(4, 3);
        setpixel(p, 1, 2, 0xFF0000); // memory row 2 is the top row: red at (1, 0)
        return p;
    }();
    options.Zoom = 200;
    const QImage view = compose();
    ASSERT_EQ(view.size(), QSize(8, 6));
    EXPECT_EQ(view.pixelColor(2, 0), QColor(255, 0, 0));
    EXPECT_EQ(view.pixelColor(3, 1), QColor(255, 0, 0));
    EXPECT_EQ(view.pixelColor(4, 0), kPictureColour);
    EXPECT_EQ(view.pixelColor(7, 5), kPictureColour);
}

TEST_F(ViewComposerTest, BodyShowsFillInsideOutlineOnEdgeAndPictureOutside)
{
    options.Shadow = false;
    options.Fill = QColor(255, 0, 0);
    options.Outline = QColor(0, 0, 255);
    addBubble(20, 20, 120, 80, 70, 50); // tip at the centre: no tail outside the body
    const QImage view = compose();
    EXPECT_EQ(view.pixelColor(70, 50), QColor(255, 0, 0));
    EXPECT_EQ(view.pixelColor(20, 50), QColor(0, 0, 255));
    EXPECT_EQ(view.pixelColor(70, 20), QColor(0, 0, 255));
    EXPECT_EQ(view.pixelColor(15, 50), kPictureColour);
    EXPECT_EQ(view.pixelColor(22, 22), kPictureColour); // outside the ellipse, inside its box
}

TEST_F(ViewComposerTest, ShadowLiesUnderTheFigureMovedByTheZoomedOffset)
{
    options.Zoom = 200;   // offset 4 becomes 8 view pixels
    addBubble(20, 20, 60, 40, 40, 30);
    const QImage withShadow = compose();
    // Right of the body's right edge (view x 120) and below its bottom (view y 80).
    EXPECT_EQ(withShadow.pixelColor(125, 68), QColor(Qt::black));
    EXPECT_EQ(withShadow.pixelColor(86, 85), QColor(Qt::black));
    EXPECT_EQ(withShadow.pixelColor(131, 68), kPictureColour);
    EXPECT_EQ(withShadow.pixelColor(80, 60), QColor(Qt::white));

    options.Shadow = false;
    const QImage without = compose();
    EXPECT_EQ(without.pixelColor(125, 68), kPictureColour);
}

TEST_F(ViewComposerTest, ZeroShadowOffsetHidesTheShadowUnderTheBubble)
{
    options.Schatten = 0;
    options.Outline = QColor(0, 0, 255);
    addBubble(20, 20, 120, 80, 70, 50);
    const QImage view = compose();
    EXPECT_EQ(view.pixelColor(70, 50), QColor(Qt::white));
    EXPECT_EQ(view.pixelColor(20, 50), QColor(0, 0, 255));
    EXPECT_EQ(view.pixelColor(125, 50), kPictureColour);
}

TEST_F(ViewComposerTest, TailReachesTheTipAndHasNoOutlineInsideTheBody)
{
    options.Shadow = false;
    options.Outline = QColor(0, 0, 255);
    // Tip far to the right: the tail runs from (50, 30) and (50, 50) to (150, 40).
    addBubble(20, 20, 80, 60, 150, 40);
    const QImage view = compose();
    EXPECT_EQ(view.pixelColor(100, 35), QColor(0, 0, 255));  // the tail's upper edge
    EXPECT_EQ(view.pixelColor(100, 40), QColor(Qt::white));   // inside the tail
    EXPECT_EQ(view.pixelColor(70, 32), QColor(Qt::white));    // that edge is covered inside the body
    EXPECT_EQ(view.pixelColor(100, 20), kPictureColour);      // beside the tail
}

TEST_F(ViewComposerTest, RoundedCornersAreTwentyViewPixelsAtEveryZoom)
{
    options.RoundRect = true;
    options.Shadow = false;
    options.PenW = 0; // a hairline at every zoom, so only the corners differ
    options.Outline = QColor(0, 0, 255);
    struct ZoomCase { int zoom; int pictureSize; int bodyEnd; };
    for (const ZoomCase& c : {ZoomCase{10, 1200, 1000}, ZoomCase{1000, 12, 10}}) {
        deldib(picture);
        picture = makePicture(c.pictureSize, c.pictureSize);
        ClearBubbles(bubbles);
        options.Zoom = c.zoom;
        addBubble(0, 0, c.bodyEnd, c.bodyEnd, c.bodyEnd / 2, c.bodyEnd / 2);
        const QImage view = compose(); // body (0, 0)-(100, 100) in view pixels
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(view.pixelColor(1, 1), kPictureColour);            // cut off by the corner
        EXPECT_EQ(view.pixelColor(15, 0), QColor(0, 0, 255));        // straight top edge past the corner
        EXPECT_EQ(view.pixelColor(0, 15), QColor(0, 0, 255));
        EXPECT_EQ(view.pixelColor(50, 50), QColor(Qt::white));
    }
}

TEST_F(ViewComposerTest, TextIsDrawnOnlyOnceEnteredInTheFontColourInsideItsBox)
{
    options.Shadow = false;
    PBubble bubble = addBubble(10, 10, 150, 90, 80, 50);
    const QRect body(10, 10, 140, 80);
    EXPECT_EQ(inkPixels(compose(), body), 0); // still being placed: no text yet

    bubbles.Select(0);
    bubble->Text = ownedText("Hallo Welt");
    const QImage view = compose();
    EXPECT_GT(inkPixels(view, body), 20);
    // The text box is (35, 26)-(124, 73) after the margin of 5: nothing outside.
    EXPECT_EQ(inkPixels(view, QRect(0, 0, 160, 26)), 0);
    EXPECT_EQ(inkPixels(view, QRect(0, 0, 35, 100)), 0);
    EXPECT_EQ(inkPixels(view, QRect(124, 0, 36, 100)), 0);
}

TEST_F(ViewComposerTest, TextWrapsAtWordsAndBreaksAtLineEnds)
{
    options.Shadow = false;
    // Text box after the margin: (35, 26)-(124, 73), two lines of 19-pixel text.
    const QRect firstLine(35, 26, 89, 19);
    const QRect secondLine(35, 48, 89, 25);
    addBubble(10, 10, 150, 90, 80, 50, "WWW\r\nWWW");
    const QImage twoLines = compose();
    EXPECT_GT(inkPixels(twoLines, firstLine), 10);
    EXPECT_GT(inkPixels(twoLines, secondLine), 10);

    bubbles.Select(0);
    std::free(current->Text);
    current->Text = ownedText("WWW");
    const QImage oneLine = compose();
    EXPECT_GT(inkPixels(oneLine, firstLine), 10);
    EXPECT_EQ(inkPixels(oneLine, secondLine), 0);

    std::free(current->Text);
    current->Text = ownedText("WWWWW WWWWW"); // two words that do not fit side by side
    const QImage wrapped = compose();
    EXPECT_GT(inkPixels(wrapped, secondLine), 10);
}

TEST_F(ViewComposerTest, TextFollowsItsContentFromFrameToFrame)
{
    options.Shadow = false;
    addBubble(10, 10, 150, 90, 80, 50, "Hallo");
    const QRect box(35, 26, 89, 47);
    const QImage hallo = compose().copy(box);
    bubbles.Select(0);
    std::free(current->Text);
    current->Text = ownedText("Welt");
    const QImage welt = compose().copy(box);
    EXPECT_NE(hallo, welt);
    EXPECT_GT(inkPixels(welt, welt.rect()), 20);
    std::free(current->Text);
    current->Text = ownedText("Hallo");
    EXPECT_EQ(compose().copy(box), hallo); // laid out again, the same pixels
    options.FontColor = QColor(0, 0, 255);
    EXPECT_EQ(inkPixels(compose(), box), 0); // a new colour is not taken from before
}

TEST_F(ViewComposerTest, TextBoxReachingPastTheViewShowsItsVisiblePart)
{
    options.Shadow = false;
    // Text box after the margin: (-54, 26)-(34, 73); its first letters lie in the view.
    addBubble(-80, 10, 60, 90, 0, 50, "WWWWWW WWWWWW");
    const QImage view = compose();
    EXPECT_GT(inkPixels(view, QRect(0, 26, 34, 47)), 10);
    EXPECT_EQ(inkPixels(view, QRect(34, 0, 126, 100)), 0);
}

TEST_F(ViewComposerTest, MarginThatCrossesTheBoxDrawsNoText)
{
    options.Shadow = false;
    options.Rand = 40;
    addBubble(10, 10, 150, 90, 80, 50, "Hallo Welt");
    EXPECT_EQ(inkPixels(compose(), QRect(0, 0, 160, 100)), 0);
}

TEST_F(ViewComposerTest, LaterBubbleAndItsShadowCoverEarlierText)
{
    addBubble(10, 10, 150, 90, 80, 50, "WWWWW WWWWW WWWWW");
    const QRect earlierText(35, 26, 89, 47);
    ASSERT_GT(inkPixels(compose(), earlierText), 50);
    addBubble(5, 5, 155, 95, 80, 50); // a larger bubble over it, still without text
    const QImage view = compose();
    EXPECT_EQ(inkPixels(view, earlierText), 0);
    EXPECT_EQ(view.pixelColor(158, 60), QColor(Qt::black)); // its shadow beyond its own edge
}

TEST_F(ViewComposerTest, BubblesBeyondThePictureAreClippedToTheView)
{
    options.Outline = QColor(0, 0, 255);
    options.Shadow = false;
    options.RoundRect = true;
    addBubble(100, 40, 300, 200, 400, -100);
    const QImage view = compose();
    ASSERT_EQ(view.size(), QSize(160, 100));
    EXPECT_EQ(view.pixelColor(100, 80), QColor(0, 0, 255)); // the straight left edge, inside the view
    EXPECT_EQ(view.pixelColor(150, 80), QColor(Qt::white));
    EXPECT_EQ(view.pixelColor(159, 99), QColor(Qt::white));
    EXPECT_EQ(view.pixelColor(90, 80), kPictureColour);
}


TEST_F(ViewComposerTest, NegativePenWidthKeepsThePenOfTheBubbleBefore)
{
    options.Shadow = false;
    options.Outline = QColor(0, 0, 255);
    options.PenW = 9;
    addBubble(20, 20, 120, 80, 70, 50);
    compose();
    EXPECT_EQ(canvas.PenWidth, 9);
    options.PenW = -1;
    const QImage view = compose(); // the pen stays 9 wide, also across frames
    EXPECT_EQ(canvas.PenWidth, 9);
    EXPECT_EQ(view.pixelColor(23, 50), QColor(0, 0, 255));
}

TEST_F(ViewComposerTest, EmptyOrHugeViewGivesNoBufferAndNoDrawing)
{
    for (int zoom : {0, -50}) {
        options.Zoom = zoom;
        QImage buffer(5, 5, QImage::Format_RGB32);
        SizeViewBuffer(buffer, ViewSizeFor(picture, options.Zoom));
        EXPECT_TRUE(buffer.isNull());
        addBubble(0, 0, 10, 10, 5, 5);
        bubbles.Select(0);
        ComposeView(buffer, picture, bubbles, options, canvas, caches); // must not fail
        EXPECT_EQ(current, &BubbleAt(bubbles, 0));
    }
    QImage buffer(5, 5, QImage::Format_RGB32);
    EXPECT_THROW(SizeViewBuffer(buffer, TViewSize{100000, 100000}), TBufferSizeError);
    EXPECT_TRUE(buffer.isNull());
}

// ---------------------------------------------------------------- regions

// The first pixel where the rectangle of the whole view and the region's
// buffer differ, or an empty string.
std::string firstDifference(const QImage& whole, const QImage& region, QPoint origin)
{
    const QRect compared = QRect(origin, region.size()) & whole.rect();
    for (int y = compared.top(); y <= compared.bottom(); ++y)
        for (int x = compared.left(); x <= compared.right(); ++x) {
            const QRgb w = whole.pixel(x, y);
            const QRgb r = region.pixel(x - origin.x(), y - origin.y());
            if (w != r)
                return "view pixel " + std::to_string(x) + "," + std::to_string(y) + ": whole "
                       + QString::number(w, 16).toStdString() + ", region " + QString::number(r, 16).toStdString();
        }
    return {};
}

// A picture whose every pixel differs from its neighbours, so that a column
// or row taken from the wrong place shows.
TDib codedPicture(int w, int h, int bitCount)
{
    std::vector<std::uint8_t> info(sizeof(platform::BITMAPINFOHEADER) + 4 * 256, 0);
    auto* table = reinterpret_cast<platform::RGBQUAD*>(info.data() + sizeof(platform::BITMAPINFOHEADER));
    for (int k = 0; k < 256; ++k)
        table[k] = platform::RGBQUAD{static_cast<std::uint8_t>(k * 7), static_cast<std::uint8_t>(255 - k),
                                     static_cast<std::uint8_t>(k * 13), 0};
    const int colours = bitCount <= 8 ? 1 << bitCount : 0;
    TDib dib = newdib(w, h, bitCount, bitCount <= 8 ? reinterpret_cast<const platform::BITMAPINFO*>(info.data())
                                                    : nullptr,
                      colours);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int value = x * 3 + y * 5 + (x * y) % 7;
            setpixel(dib, x, y, bitCount == 24 ? (value & 0xFF) | ((y & 0xFF) << 8) | ((x & 0xFF) << 16)
                                               : value % std::max(colours, 1));
        }
    return dib;
}

struct TRegionPicture {
    const char* Name;
    int Width, Height, BitCount;
    bool RoundRect;
};

class ViewRegionTest : public ViewComposerTest {
protected:
    // Bubbles across one another, one reaching beyond the picture, with
    // texts, placed in proportion to the picture.
    void addLayout(int w, int h)
    {
        addBubble(w / 10, h / 10, w / 2, h / 2, w * 3 / 5, h * 7 / 10, "Hallo Welt, wie geht es dir heute?");
        addBubble(w * 19 / 20, h * 19 / 20, w / 2, h / 3, w / 5, h * 4 / 5, "WWW WWW\r\nzwei Zeilen");
        addBubble(-w / 10, h * 3 / 5, w / 4, h * 6 / 5, w / 2, h / 10, "&Und");
        addBubble(w / 3, h / 20, w * 2 / 3, h * 2 / 5, w / 3, h / 2, "x y z");
    }

    // The rectangles compared at a view size: its corners, its middle, one
    // reaching beyond its right edge, and ones whose edges cut the bubbles,
    // their shadows and their texts.
    static std::vector<QRect> regionsFor(int vw, int vh, const TViewOptions& options, int w, int h)
    {
        const QSize size(vw / 3 + 7, vh / 3 + 5);
        const auto at = [&](int px, int py) {
            return QPoint(static_cast<int>(ZoomScale(px, options.Zoom)), static_cast<int>(ZoomScale(py, options.Zoom)));
        };
        const std::vector<QPoint> corners = {
            {0, 0},
            {vw - size.width(), vh - size.height()},
            {(vw - size.width()) / 2, (vh - size.height()) / 2},
            {vw - size.width() / 2, vh / 4},                       // partly beyond the view
            at(w * 3 / 10, h * 3 / 10) - QPoint(3, 2),              // through the first text box
            at(w * 19 / 20, h / 2) - QPoint(size.width() - 4, 0), // the second body's edge and its shadow
            at(w / 2, h / 5),                                        // the tail and body of the fourth
        };
        std::vector<QRect> regions;
        for (const QPoint& corner : corners) {
            const QRect region = QRect(corner, size) & QRect(0, 0, vw, vh);
            if (!region.isEmpty())
                regions.push_back(region);
        }
        return regions;
    }
};

TEST_F(ViewRegionTest, RegionAloneIsThatRectangleOfTheWholeView)
{
    const TRegionPicture pictures[] = {
        {"24 bit", 300, 200, 24, false}, {"8 bit", 123, 77, 8, true}, {"1 bit", 64, 48, 1, false}};
    options.PenW = 3;
    for (const TRegionPicture& p : pictures) {
        deldib(picture);
        picture = codedPicture(p.Width, p.Height, p.BitCount);
        ClearBubbles(bubbles);
        addLayout(p.Width, p.Height);
        options.RoundRect = p.RoundRect;
        for (int zoom : {10, 37, 100, 150, 1000}) {
            options.Zoom = zoom;
            canvas = TCanvasState();
            caches = TViewCaches();
            const QImage whole = compose();
            ASSERT_FALSE(whole.isNull());
            // Reused from region to region and frame to frame.
            TCanvasState kept;
            TViewCaches keptCaches;
            for (const QRect& region : regionsFor(whole.width(), whole.height(), options, p.Width, p.Height)) {
                SCOPED_TRACE(std::string(p.Name) + " at " + std::to_string(zoom) + " %, region "
                             + std::to_string(region.x()) + "," + std::to_string(region.y()) + " "
                             + std::to_string(region.width()) + "x" + std::to_string(region.height()));
                // Fresh caches, then caches reused over three frames
                // (figures are cached as runs from the second frame on).
                for (int frame = 0; frame < 4; ++frame) {
                    TCanvasState fresh;
                    TViewCaches freshCaches;
                    QImage buffer;
                    SizeViewBuffer(buffer, TViewSize{region.width(), region.height()});
                    buffer.fill(Qt::magenta); // every pixel must be drawn
                    bubbles.Select(0);
                    ComposeViewRegion(buffer, region.topLeft(), picture, bubbles, options,
                                      frame == 0 ? fresh : kept, frame == 0 ? freshCaches : keptCaches);
                    EXPECT_EQ(current, &BubbleAt(bubbles, 0));
                    ASSERT_EQ(firstDifference(whole, buffer, region.topLeft()), "") << "frame " << frame;
                }
            }
        }
    }
}

TEST_F(ViewRegionTest, FrameComposesAgainOnlyWhatChangedWithTheSamePixels)
{
    deldib(picture);
    picture = codedPicture(300, 200, 24);
    addLayout(300, 200);
    PBubble dragged = addBubble(120, 90, 120, 90, 120, 90); // being dragged out, no text yet
    options.Zoom = 150;
    const QRect region(90, 60, 320, 220);
    TViewFrame frame;
    TCanvasState shown;
    TViewCaches shownCaches;
    QImage buffer;
    ASSERT_EQ(frame.Compose(buffer, region, picture, bubbles, options, shown, shownCaches), region);

    // Each step changes something; the frame must equal a fresh composition
    // of the region, and say which part it composed.
    struct TStep {
        const char* Name;
        std::function<void()> Change;
        bool Partial; // only part of the region composed
    };
    const TStep steps[] = {
        {"the body follows the pointer", [&] { dragged->Right = 200; dragged->Bottom = 150; dragged->TipX = 200; dragged->TipY = 150; }, true},
        {"under the first text", [&] { dragged->Right = 100; dragged->Bottom = 60; dragged->TipX = 100; dragged->TipY = 60; }, true},
        {"nothing", [] {}, true},
        {"an earlier bubble's text", [&] {
             bubbles.Select(1);
             std::free(current->Text);
             current->Text = ownedText("Neu");
         }, true},
        {"the buffer touched from outside", [&] { buffer.setPixel(0, 0, 0xFF00FF00u); }, false},
        {"the fill colour", [&] { options.Fill = QColor(255, 255, 0); }, false},
        {"the outline colour", [&] { options.Outline = QColor(0, 0, 200); }, false},
        {"the tail width", [&] { options.Pfeil = 25; }, false},
        {"the shadow offset", [&] { options.Schatten = 7; }, false},
        {"the margin", [&] { options.Rand = 9; }, false},
        {"the shadow off", [&] { options.Shadow = false; }, false},
        {"the rounded rectangle", [&] { options.RoundRect = true; }, false},
        {"the font", [&] { options.Font.setPointSize(options.Font.pointSize() + 3); }, false},
        {"the font colour", [&] { options.FontColor = QColor(200, 0, 0); }, false},
        {"a pen of negative width for all", [&] { options.PenW = -1; }, false},
        {"then only the last bubble", [&] { dragged->TipX = 250; dragged->TipY = 180; }, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        TCanvasState fresh = shown; // the same pen carried in
        TViewCaches freshCaches;
        const PBubble before = current;
        const QRect changed = frame.Compose(buffer, region, picture, bubbles, options, shown, shownCaches);
        EXPECT_EQ(current, before);
        QImage expected;
        SizeViewBuffer(expected, TViewSize{region.width(), region.height()});
        ComposeViewRegion(expected, region.topLeft(), picture, bubbles, options, fresh, freshCaches);
        EXPECT_EQ(firstDifference(expected, buffer, QPoint(0, 0)), "");
        EXPECT_EQ(shown.PenWidth, fresh.PenWidth);
        if (step.Partial)
            EXPECT_LT(static_cast<qint64>(changed.width()) * changed.height(),
                      static_cast<qint64>(region.width()) * region.height());
        else
            EXPECT_EQ(changed, region);
    }
}

TEST_F(ViewComposerTest, SavedPictureIsTheViewAtFullSizeAndNeverChangesTheViewsPen)
{
    options.Zoom = 250;
    options.PenW = 4;
    addBubble(20, 20, 120, 80, 150, 95, "Hallo");
    canvas.PenWidth = 33;
    const QImage saved = ComposePictureForSaving(picture, bubbles, options, canvas, caches);
    EXPECT_EQ(canvas.PenWidth, 33);
    options.Zoom = 100;
    const QImage whole = compose();
    ASSERT_EQ(saved.size(), QSize(160, 100));
    EXPECT_EQ(firstDifference(whole, saved, QPoint(0, 0)), "");

    // A picture too large to compose: the message names its size (what did
    // not happen is for the caller to say: saving, copying or printing).
    deldib(picture);
    picture = newdib(20000, 14000, 1, nullptr, 0);
    try {
        ComposePictureForSaving(picture, bubbles, options, canvas, caches);
        ADD_FAILURE() << "composed";
    } catch (const TBufferSizeError& error) {
        const QString message = QString::fromStdString(error.what());
        EXPECT_TRUE(message.contains(QStringLiteral("20000 × 14000"))) << error.what();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Nicht genügend Speicher"))) << error.what();
    }
}

TEST_F(ViewComposerTest, ComposingLeavesTheListsCursorAndItsMirrorWhereTheyWere)
{
    addBubble(20, 20, 70, 50, 90, 70, "Hallo");
    addBubble(60, 30, 120, 80, 40, 90);
    addBubble(10, 60, 50, 95, 30, 10, "Welt");
    TViewFrame frame;
    QImage frameBuffer;
    const QRect region(10, 10, 120, 70);
    // Every way the bubbles are composed; the frame three times, so that it
    // composes its whole rectangle, nothing and the part that changed.
    struct TComposition {
        const char* Name;
        std::function<void()> Run;
    };
    const TComposition compositions[] = {
        {"the whole view", [&] { compose(); }},
        {"a rectangle of the view", [&] {
             QImage part;
             SizeViewBuffer(part, TViewSize{50, 40});
             ComposeViewRegion(part, QPoint(30, 20), picture, bubbles, options, canvas, caches);
         }},
        {"nothing to draw on", [&] {
             QImage none;
             ComposeView(none, picture, bubbles, options, canvas, caches);
         }},
        {"a first frame", [&] {
             frame.Forget();
             EXPECT_EQ(frame.Compose(frameBuffer, region, picture, bubbles, options, canvas, caches), region);
         }},
        {"the same frame again", [&] {
             EXPECT_TRUE(frame.Compose(frameBuffer, region, picture, bubbles, options, canvas, caches).isEmpty());
         }},
        {"a frame after a bubble moved", [&] {
             BubbleAt(bubbles, 1).TipY += 3;
             const QRect changed = frame.Compose(frameBuffer, region, picture, bubbles, options, canvas, caches);
             EXPECT_FALSE(changed.isEmpty());
             EXPECT_NE(changed, region);
         }},
        {"the picture for saving", [&] { ComposePictureForSaving(picture, bubbles, options, canvas, caches); }},
    };
    // The cursor on the first bubble, on one in the middle, and on none (as
    // a deletion leaves it, with the mirror empty).
    for (int at : {0, 1, -1}) {
        for (const TComposition& composition : compositions) {
            SCOPED_TRACE(std::string(composition.Name) + ", cursor on " + std::to_string(at));
            if (at >= 0) {
                bubbles.Select(at);
            } else {
                bubbles.Add();
                bubbles.Delete(static_cast<std::int32_t>(bubbles.Count) - 1);
            }
            const std::int32_t index = bubbles.Index();
            const PBubble mirrored = current;
            ASSERT_EQ(mirrored, at >= 0 ? &BubbleAt(bubbles, at) : nullptr);
            composition.Run();
            EXPECT_EQ(bubbles.Index(), index);
            EXPECT_EQ(current, mirrored);
            EXPECT_EQ(bubbles.Item(), static_cast<void*>(mirrored));
        }
    }
}

// ------------------------------------------------------------ looks

// Each bubble drawn in its own look at zooms 10 to 300: the view is the
// picture with the figure of that look drawn over it, and the shadow, when
// shown, adds only black pixels beside the figure, never on it.
TEST_F(ViewComposerTest, EachBubbleIsDrawnInItsOwnLookWithItsShadowUnderIt)
{
    deldib(picture);
    picture = makePicture(360, 300);
    const TBubble b = kinds::movedKindBubble();
    addBubble(b.Left, b.Top, b.Right, b.Bottom, b.TipX, b.TipY);
    options.Fill = Qt::white;
    options.Outline = QColor(200, 0, 0);
    options.Schatten = 12; // a pixel beside the figure even at 10 %
    for (const kinds::TKindCase& c : kinds::kKindCases) {
        const std::vector<TBubbleLook> looks{kinds::lookOf(c)};
        options.Pfeil = c.Pfeil;
        for (const int zoom : {10, 37, 100, 300}) {
            SCOPED_TRACE(std::string(c.Name) + " zoom " + std::to_string(zoom));
            options.Zoom = zoom;
            QImage withShadow, without;
            SizeViewBuffer(withShadow, ViewSizeFor(picture, zoom));
            SizeViewBuffer(without, ViewSizeFor(picture, zoom));
            options.Shadow = true;
            ComposeView(withShadow, picture, bubbles, options, canvas, caches, looks);
            options.Shadow = false;
            ComposeView(without, picture, bubbles, options, canvas, caches, looks);

            QImage expected(without.size(), QImage::Format_RGB32);
            expected.fill(kPictureColour);
            {
                QPainter painter(&expected);
                DrawBubbleFigure(painter, kinds::kindFigure(c, b, zoom, options.PenW, options.Outline.rgba(),
                                                            options.Fill.rgba()));
            }
            EXPECT_EQ(firstDifference(expected, without, QPoint(0, 0)), "");

            int shadowPixels = 0, wrong = 0;
            for (int y = 0; y < without.height(); ++y)
                for (int x = 0; x < without.width(); ++x) {
                    const QRgb plain = without.pixel(x, y), shaded = withShadow.pixel(x, y);
                    if (plain == shaded)
                        continue;
                    // Only the picture gives way to the shadow, only to black.
                    ++(plain == kPictureColour.rgb() && shaded == qRgb(0, 0, 0) ? shadowPixels : wrong);
                }
            EXPECT_GT(shadowPixels, 0);
            EXPECT_EQ(wrong, 0);
        }
    }
}

// No looks, or fewer looks than bubbles: those without one are plain, drawn
// as every bubble always was.
TEST_F(ViewComposerTest, BubblesWithoutALookArePlain)
{
    addBubble(10, 10, 70, 50, 90, 80);
    addBubble(80, 20, 150, 70, 60, 90);
    const QImage plain = compose();
    const std::vector<TBubbleLook> plainLooks(2);
    QImage buffer;
    SizeViewBuffer(buffer, ViewSizeFor(picture, options.Zoom));
    ComposeView(buffer, picture, bubbles, options, canvas, caches, plainLooks);
    EXPECT_EQ(firstDifference(plain, buffer, QPoint(0, 0)), "");

    // A look for the first only: the second stays as it was.
    std::vector<TBubbleLook> firstOnly(1);
    firstOnly[0].Kind = TBubbleKind::Shout;
    ComposeView(buffer, picture, bubbles, options, canvas, caches, firstOnly);
    EXPECT_NE(firstDifference(plain, buffer, QPoint(0, 0)), "");
    EXPECT_EQ(firstDifference(plain.copy(150, 0, 10, 100), buffer.copy(150, 0, 10, 100), QPoint(0, 0)), "");
    EXPECT_EQ(buffer.pixel(110, 45), plain.pixel(110, 45)); // inside the second body
}

// A look that changes is a bubble that changes: the frame composes it again
// (only the part it covers), with the pixels of a fresh composition; the
// saved picture shows the looks too.
TEST_F(ViewComposerTest, FrameAndSavedPictureFollowTheLooks)
{
    addBubble(10, 10, 70, 50, 90, 80);
    addBubble(90, 20, 150, 70, 120, 95);
    std::vector<TBubbleLook> looks(2);
    const QRect region(0, 0, 160, 100);
    TViewFrame frame;
    QImage buffer;
    ASSERT_EQ(frame.Compose(buffer, region, picture, bubbles, options, canvas, caches, looks), region);
    struct TStep {
        const char* Name;
        std::function<void()> Change;
        bool Composes;
        bool Both = false; // both bubbles change
    };
    const TStep steps[] = {
        {"the kind", [&] { looks[0].Kind = TBubbleKind::Thought; }, true},
        {"nothing", [] {}, false},
        {"the bend of the own tail", [&] { looks[1].Bow = 15; }, true},
        {"a further tail",
         [&] {
             looks[1].Tails.push_back({-50, 20, 0});
         },
         true},
        {"its bend", [&] { looks[1].Tails[0].Bow = -10; }, true},
        {"an own fill", [&] { looks[0].Style.Fill = QColor(250, 10, 10); }, true},
        {"an own outline width", [&] { looks[1].Style.PenW = 7; }, true},
        {"an own negative width: the pen before it", [&] { looks[1].Style.PenW = -3; }, true},
        {"the first one's width, which the second carries on", [&] { looks[0].Style.PenW = 5; }, true, true},
        {"an own font", [&] { looks[0].Style.Font = QFont(QStringLiteral("DejaVu Serif"), 20); }, true},
        {"an own shadow off", [&] { looks[1].Style.Shadow = false; }, true},
        {"the style dropped, and the width the second carried", [&] { looks[0].Style = {}; }, true, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        TCanvasState fresh = canvas;
        TViewCaches freshCaches;
        const QRect changed = frame.Compose(buffer, region, picture, bubbles, options, canvas, caches, looks);
        QImage expected;
        SizeViewBuffer(expected, TViewSize{region.width(), region.height()});
        ComposeViewRegion(expected, region.topLeft(), picture, bubbles, options, fresh, freshCaches, looks);
        EXPECT_EQ(firstDifference(expected, buffer, QPoint(0, 0)), "");
        EXPECT_EQ(changed.isEmpty(), !step.Composes);
        // A change of both bubbles may cover all of the region.
        if (!step.Both) {
            EXPECT_NE(changed, region);
        }
    }
    const QImage saved = ComposePictureForSaving(picture, bubbles, options, canvas, caches, looks);
    EXPECT_EQ(firstDifference(buffer, saved, QPoint(0, 0)), "");
}

// A bubble with a style of its own is drawn as the page's options with its
// values in their place would draw it; the bubble beside it keeps the page's.
TEST_F(ViewComposerTest, OwnStyleDrawsAsTheOptionsItGives)
{
    addBubble(10, 10, 60, 50, 30, 90, "Eins");
    addBubble(100, 10, 150, 50, 120, 90, "Zwei");
    options.Zoom = 100;
    std::vector<TBubbleLook> looks(2);
    looks[0].Style.Fill = QColor(250, 200, 10);
    looks[0].Style.Outline = QColor(0, 0, 250);
    looks[0].Style.PenW = 5;
    looks[0].Style.Shadow = false;
    looks[0].Style.RoundRect = true;
    looks[0].Style.Font = QFont(QStringLiteral("DejaVu Serif"), 16);
    looks[0].Style.FontColor = QColor(0, 120, 0);
    looks[0].Style.Rand = 1;
    QImage styled, pageLook, ownLook;
    for (QImage* image : {&styled, &pageLook, &ownLook})
        SizeViewBuffer(*image, ViewSizeFor(picture, options.Zoom));
    ComposeView(styled, picture, bubbles, options, canvas, caches, looks);
    TCanvasState fresh;
    TViewCaches freshCaches;
    ComposeView(pageLook, picture, bubbles, options, fresh, freshCaches);
    const TViewOptions own = StyledOptions(options, looks[0].Style);
    TCanvasState fresh2;
    TViewCaches freshCaches2;
    ComposeView(ownLook, picture, bubbles, own, fresh2, freshCaches2);
    EXPECT_NE(firstDifference(styled, pageLook, QPoint(0, 0)), "");
    EXPECT_EQ(firstDifference(styled.copy(0, 0, 80, 100), ownLook.copy(0, 0, 80, 100), QPoint(0, 0)), "");
    EXPECT_EQ(firstDifference(styled.copy(90, 0, 70, 100), pageLook.copy(90, 0, 70, 100), QPoint(0, 0)), "");
    // A style that gives the page's own values draws the page's pixels.
    std::vector<TBubbleLook> same(2);
    same[0].Style = StyleOfOptions(options);
    ComposeView(styled, picture, bubbles, options, canvas, caches, same);
    EXPECT_EQ(firstDifference(styled, pageLook, QPoint(0, 0)), "");
}

TEST(BubbleFont, ScalesWholePointsByTheZoom)
{
    struct Case { int points; int zoom; int zoomedPoints; int pixels; };
    const Case cases[] = {{14, 100, 14, 19}, {14, 150, 21, 28}, {8, 10, 1, 1}, {8, 5, 1, 1},
                          {14, 1000, 140, 187}, {14, -10, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomedFontPoints(c.points, c.zoom), c.zoomedPoints) << c.points << " pt at " << c.zoom;
        EXPECT_EQ(PointsToPixels(ZoomedFontPoints(c.points, c.zoom)), c.pixels);
    }
    QFont nineteenPixels(QStringLiteral("DejaVu Sans"));
    nineteenPixels.setPixelSize(19);
    EXPECT_EQ(FontPoints(nineteenPixels), 14);
    EXPECT_EQ(ZoomedFont(nineteenPixels, 150).pixelSize(), 28);
    QFont points(QStringLiteral("DejaVu Sans"), 8);
    EXPECT_EQ(FontPoints(points), 8);
    EXPECT_EQ(ZoomedFont(points, 10).pixelSize(), 1);
}

} // namespace
