// A bubble's text laid out by its options in the view: aligned, in the
// middle, following the body's shape, shrunk to fit; and the mark the screen
// shows on a bubble whose text does not fit, which the saved picture never
// shows.
#include "BubbleText.h"

#include "Bildkern2.h"
#include "BubbleFont.h"
#include "BubbleGeometry.h"
#include "BubbleList.h"
#include "SavedPicture.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"
#include "ViewFrame.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

const QColor kPictureColour(0x30, 0x60, 0x90);
const QColor kFontColour(0, 160, 0);

TDib makePicture(int w, int h)
{
    TDib dib = newdib(w, h, 24, nullptr, 0);
    const QColor c = kPictureColour;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setpixel(dib, x, y, c.blue() | (c.green() << 8) | (c.red() << 16));
    return dib;
}

char* ownedText(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// Where the text's ink lies: how many pixels, and their mean position.
struct TInk {
    int Count = 0;
    double X = 0;
    double Y = 0;
};

TInk inkIn(const QImage& image, const QRect& area)
{
    TInk ink;
    double sx = 0, sy = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() - c.red() > 50 && c.green() - c.blue() > 50) {
                ++ink.Count;
                sx += x;
                sy += y;
            }
        }
    if (ink.Count > 0) {
        ink.X = sx / ink.Count;
        ink.Y = sy / ink.Count;
    }
    return ink;
}

// The overflow mark's red pixels in the area.
int markPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 60 && c.blue() < 60)
                ++count;
        }
    return count;
}

class BubbleTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_bubble_text";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }

    void TearDown() override
    {
        ClearBubbles(bubbles);
        deldib(picture);
    }

    void addBubble(int l, int t, int r, int b, int tx, int ty, const char* text)
    {
        auto* bubble = static_cast<PBubble>(bubbles.Add());
        *bubble = TBubble{l, t, r, b, tx, ty, text ? ownedText(text) : nullptr};
    }

    void setText(int index, const char* text)
    {
        TBubble& b = BubbleAt(bubbles, index);
        std::free(b.Text);
        b.Text = ownedText(text);
    }

    QImage compose(const std::vector<TBubbleLook>& looks = {})
    {
        QImage buffer;
        SizeViewBuffer(buffer, ViewSizeFor(picture, options.Zoom));
        ComposeView(buffer, picture, bubbles, options, canvas, caches, looks);
        return buffer;
    }

    // The text box of bubble 0 at the options' zoom, in view pixels.
    QRect textBox() const
    {
        const TBubbleGeometry g = ComputeBubbleGeometry(BubbleAt(bubbles, 0), options.Zoom, options.PenW,
                                                        options.Pfeil, options.Rand, 1);
        return QRect(QPoint(g.TextBox.Left, g.TextBox.Top), QPoint(g.TextBox.Right - 1, g.TextBox.Bottom - 1));
    }

    // The overflow mark's red pixels in the view of bubble 0 at the options'
    // zoom, composed just around the place of the mark.
    int markAtZoom(const std::vector<TBubbleLook>& looks)
    {
        const TBubbleGeometry g = ComputeBubbleGeometry(BubbleAt(bubbles, 0), options.Zoom, options.PenW,
                                                        options.Pfeil, options.Rand, 1);
        const QRect around = OverflowMarkRect(g).adjusted(-2, -2, 2, 2);
        QImage buffer(around.size(), QImage::Format_RGB32);
        TViewCaches fresh;
        ComposeViewRegion(buffer, around.topLeft(), picture, bubbles, options, canvas, fresh, looks);
        return markPixels(buffer, buffer.rect());
    }

    PBubble current = nullptr;
    TDynaArray bubbles{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    TDib picture = makePicture(400, 200);
    TViewOptions options = [] {
        TViewOptions o;
        o.Font = QFont(QStringLiteral("DejaVu Sans"));
        o.Font.setPixelSize(19);
        o.FontColor = kFontColour;
        o.Shadow = false;
        return o;
    }();
    TCanvasState canvas;
    TViewCaches caches;
};

// A short word in a wide bubble, at three zooms: left-aligned its ink lies
// in the left part of the text box, centred around its middle, right-aligned
// in the right part; the same given by the page's options or by the bubble's
// own style. One cache serves every row, so each row also shows that the
// cache keeps texts of another alignment apart.
TEST_F(BubbleTextTest, AlignmentMovesTheInkAcrossTheTextBoxAtEveryZoom)
{
    addBubble(20, 20, 380, 180, 390, 195, "Hallo");
    struct TCase {
        const char* Name;
        TTextAlign Align;
        bool OwnStyle;
        double Where; // the ink's middle, as a part of the text box's width
    };
    const TCase cases[] = {
        {"left", TTextAlign::Left, false, 0.1},           {"centre", TTextAlign::Centre, false, 0.5},
        {"right", TTextAlign::Right, false, 0.9},         {"centre by style", TTextAlign::Centre, true, 0.5},
        {"right by style", TTextAlign::Right, true, 0.9}, {"left by style", TTextAlign::Left, true, 0.1},
    };
    for (const int zoom : {50, 100, 200}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(zoom) + " %");
            options.Zoom = zoom;
            std::vector<TBubbleLook> looks(1);
            options.Align = TTextAlign::Left;
            if (c.OwnStyle) {
                looks[0].Style.Align = c.Align;
                looks[0].Style.VAlign = TTextVAlign::Middle; // never the default layout
            } else {
                options.Align = c.Align;
            }
            const QRect box = textBox();
            const TInk ink = inkIn(compose(looks), box.adjusted(-2, -2, 2, 2));
            ASSERT_GT(ink.Count, 10);
            const double where = (ink.X - box.left()) / box.width();
            EXPECT_NEAR(where, c.Where, 0.12) << "ink at " << ink.X << " in " << box.left() << ".." << box.right();
        }
    }
}

// In the middle: a line of text sits around the text box's middle rather
// than at its top.
TEST_F(BubbleTextTest, MiddleAlignmentMovesTheInkDown)
{
    addBubble(20, 20, 380, 180, 390, 195, "Hallo");
    const QRect box = textBox();
    const TInk top = inkIn(compose(), box);
    options.VAlign = TTextVAlign::Middle;
    const TInk middle = inkIn(compose(), box);
    ASSERT_GT(top.Count, 10);
    EXPECT_LT(top.Y, box.top() + box.height() * 0.3);
    EXPECT_NEAR(middle.Y, box.center().y(), 4);
}

// A long text in an ellipse: in the text box it is cut, following the shape
// it fits; the lines use the ellipse beyond the text box and its ink stays
// inside the ellipse.
TEST_F(BubbleTextTest, LinesFollowingTheShapeStayInsideTheEllipse)
{
    const char* text = "Wer reitet so spät durch Nacht und Wind? Es ist der Vater mit seinem Kind.";
    addBubble(20, 20, 380, 180, 390, 195, text);
    options.FollowShape = true;
    options.ShowOverflow = true;
    const QImage view = compose();
    const QRect box = textBox();
    const TInk all = inkIn(view, view.rect());
    const TInk inBox = inkIn(view, box);
    ASSERT_GT(all.Count, 100);
    EXPECT_GT(all.Count, inBox.Count); // beyond the text box
    int outside = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            const double u = (x + 0.5 - 200) / 180, v = (y + 0.5 - 100) / 80;
            if (u * u + v * v > 1 && inkIn(view, QRect(x, y, 1, 1)).Count > 0)
                ++outside;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(markPixels(view, view.rect()), 0);
}

// Texts of several scripts centred in a large bubble: all fit (no mark), each
// is drawn, and a right-to-left text is aligned on the screen as asked.
TEST_F(BubbleTextTest, UmlautsEmojiAndRightToLeftScriptsLayOut)
{
    addBubble(20, 20, 380, 180, 390, 195, "x");
    options.ShowOverflow = true;
    const QRect box = textBox();
    struct TCase {
        const char* Name;
        const char* Text;
    };
    const TCase cases[] = {
        {"umlauts", "Grüße, Straße"},
        {"emoji", "Hallo \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD Welt"},
        {"hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
        {"arabic",
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        setText(0, c.Text);
        for (const TTextAlign align : {TTextAlign::Left, TTextAlign::Centre, TTextAlign::Right}) {
            options.Align = align;
            options.VAlign = TTextVAlign::Middle;
            const QImage view = compose();
            EXPECT_EQ(markPixels(view, view.rect()), 0);
            const TInk ink = inkIn(view, box);
            ASSERT_GT(ink.Count, 10);
            const double where = (ink.X - box.left()) / box.width();
            if (align == TTextAlign::Left)
                EXPECT_LT(where, 0.4);
            else if (align == TTextAlign::Right)
                EXPECT_GT(where, 0.6);
            else
                EXPECT_NEAR(where, 0.5, 0.08);
        }
    }
}

// The font shrinks until a long text fits the small bubble: its mark goes,
// and the text's ink stays inside the text box.
TEST_F(BubbleTextTest, FittingTheFontToTheBoxRemovesTheMark)
{
    addBubble(20, 20, 200, 120, 390, 195,
              "Ein langer Text, der in dieser kleinen Blase bei dieser Schriftgröße keinen Platz findet.");
    options.ShowOverflow = true;
    options.Align = TTextAlign::Centre;
    const QRect body(20, 20, 180, 100);
    const QImage cut = compose();
    EXPECT_GT(markPixels(cut, body), 10);
    options.FitFont = true;
    const QImage fitted = compose();
    EXPECT_EQ(markPixels(fitted, body), 0);
    const QRect box = textBox();
    EXPECT_GT(inkIn(fitted, box).Count, 50);
    EXPECT_EQ(inkIn(fitted, fitted.rect()).Count, inkIn(fitted, box).Count);
}

// The mark: on the screen's view of a bubble whose text is cut, in the
// default layout as in any other, at the lower edge of the body; never on a
// text that fits, never without the screen's flag, never in the saved
// picture; and a frame that composes only what changed shows it as a whole
// composition does.
TEST_F(BubbleTextTest, OverflowMarkIsShownOnTheScreenOnlyWhenTheTextIsCut)
{
    addBubble(20, 20, 200, 120, 390, 195, "x");
    const QRect body(20, 20, 180, 100);
    const QRect lowerEdge(20, 95, 180, 25);
    const char* longText =
        "Ein langer Text, der in dieser kleinen Blase bei dieser Schriftgröße keinen Platz findet.";
    struct TCase {
        const char* Name;
        const char* Text;
        bool Centred;
        bool Cut;
    };
    const TCase cases[] = {
        {"fits, default layout", "Kurz", false, false},
        {"cut, default layout", longText, false, true},
        {"fits, centred", "Kurz", true, false},
        {"cut, centred", longText, true, true},
        {"lines ending in CR LF, cut", "A\r\nB\r\nC\r\nD\r\nE", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        setText(0, c.Text);
        options.Align = c.Centred ? TTextAlign::Centre : TTextAlign::Left;
        options.ShowOverflow = false;
        EXPECT_EQ(markPixels(compose(), body), 0);
        options.ShowOverflow = true;
        const QImage view = compose();
        EXPECT_EQ(markPixels(view, body) > 10, c.Cut);
        EXPECT_EQ(markPixels(view, body), markPixels(view, lowerEdge)); // only at the lower edge
        const QImage saved = ComposePictureForSaving(picture, bubbles, options, canvas, caches);
        EXPECT_EQ(markPixels(saved, saved.rect()), 0);

        // Frame by frame: the text changes between frames, the mark with it.
        TViewFrame frames;
        QImage buffer;
        TViewCaches frameCaches;
        setText(0, c.Cut ? "Kurz" : longText);
        frames.Compose(buffer, QRect(0, 0, 400, 200), picture, bubbles, options, canvas, frameCaches);
        setText(0, c.Text);
        frames.Compose(buffer, QRect(0, 0, 400, 200), picture, bubbles, options, canvas, frameCaches);
        EXPECT_EQ(buffer, view);
    }
}

// Whether the text of the bubble is cut at one of the zooms, laid out as the
// view lays it out.
bool cutAtOneOf(const TBubble& bubble, TBubbleKind kind, TViewOptions options, std::span<const int> zooms)
{
    for (const int zoom : zooms) {
        options.Zoom = zoom;
        const TBubbleGeometry g = ComputeBubbleGeometry(bubble, zoom, options.PenW, options.Pfeil, options.Rand,
                                                        1);
        if (LayOutPlacedText(bubble.Text, ZoomedFont(options.Font, zoom), TextPlacementOf(g, options, kind))
                .Overflow)
            return true;
    }
    return false;
}

// "Blase an Text anpassen": the fitted balloon shows its whole text at 100 %
// and at the zoom it is seen at, where the view lays the text out in the
// zoomed font within the zoomed, truncated boxes (no mark there), for the
// kinds and the layouts, in fonts of several sizes; and it is no larger than
// needed: a body a pixel lower on either side is cut at one of them. On a
// screen of device pixel ratio 2 it also fits at the device zooms.
TEST_F(BubbleTextTest, FittedBalloonShowsItsWholeTextWhereItIsSeen)
{
    struct TLayout {
        const char* Name;
        TTextAlign Align;
        TTextVAlign VAlign;
        bool FollowShape;
    };
    const TLayout layouts[] = {
        {"default layout", TTextAlign::Left, TTextVAlign::Top, false},
        {"centred", TTextAlign::Centre, TTextVAlign::Top, false},
        {"centred in the middle", TTextAlign::Centre, TTextVAlign::Middle, false},
        {"left following the shape", TTextAlign::Left, TTextVAlign::Top, true},
        {"centred following the shape", TTextAlign::Centre, TTextVAlign::Top, true},
    };
    const TBubbleKind kinds[] = {TBubbleKind::Speech, TBubbleKind::Shout, TBubbleKind::Box, TBubbleKind::Caption};
    const char* const texts[] = {"Hallo!", "Grüße aus Köln, schöne Straße!",
                                 "Wer reitet so spät durch Nacht und Wind?\r\nEs ist der Vater mit seinem Kind."};
    // The zoom each case is seen at, in turn.
    const int seenZooms[] = {10, 25, 50, 67, 150, 200, 300, 1000, 37};
    std::size_t turn = 0;
    addBubble(170, 85, 230, 115, 390, 195, "x");
    options.ShowOverflow = true;
    for (const int pixels : {13, 19})
        for (const char* text : texts)
            for (const TLayout& layout : layouts)
                for (const TBubbleKind kind : kinds) {
                    const int seen = seenZooms[turn++ % std::size(seenZooms)];
                    const bool device = pixels == 13 && text == texts[1];
                    SCOPED_TRACE(std::string(text) + ", " + layout.Name + ", kind " + std::to_string(int(kind))
                                 + ", " + std::to_string(pixels) + " px, seen at " + std::to_string(seen) + " %"
                                 + (device ? " on device pixels" : ""));
                    setText(0, text);
                    TBubble& bubble = BubbleAt(bubbles, 0);
                    bubble.Left = 170, bubble.Top = 85, bubble.Right = 230, bubble.Bottom = 115;
                    options.Font.setPixelSize(pixels);
                    options.Zoom = 100;
                    options.Align = layout.Align;
                    options.VAlign = layout.VAlign;
                    options.FollowShape = layout.FollowShape;
                    std::vector<TBubbleLook> looks(1);
                    looks[0].Kind = kind;
                    if (pixels == 19 && text == texts[1]) {
                        EXPECT_GT(markAtZoom(looks), 10); // the small bubble shows the mark
                    }
                    std::vector<int> zooms = {100, seen};
                    if (device)
                        zooms.insert(zooms.end(), {2 * seen, 200});
                    const TBubbleShape fitted = ShapeFittedToText(bubble, kind, options, zooms);
                    EXPECT_EQ(fitted.TipX, 390);
                    EXPECT_EQ(fitted.TipY, 195);
                    bubble.Left = fitted.Left, bubble.Top = fitted.Top;
                    bubble.Right = fitted.Right, bubble.Bottom = fitted.Bottom;
                    for (const int zoom : zooms) {
                        options.Zoom = zoom;
                        EXPECT_EQ(markAtZoom(looks), 0) << "at " << zoom << " %";
                    }
                    options.Zoom = 100;
                    EXPECT_FALSE(cutAtOneOf(bubble, kind, options, zooms));
                    const int w = fitted.Right - fitted.Left, h = fitted.Bottom - fitted.Top;
                    const int lowerW = static_cast<int>(std::lround(double(h - 2) * w / h));
                    TBubble lower = bubble;
                    lower.Left = fitted.Left + w / 2 - lowerW / 2, lower.Right = lower.Left + lowerW;
                    lower.Top = fitted.Top + 1, lower.Bottom = fitted.Bottom - 1;
                    EXPECT_TRUE(cutAtOneOf(lower, kind, options, zooms))
                        << "a body of " << lowerW << " x " << h - 2;
                }
}

} // namespace
