#include "TextLayout.h"

#include "TextSpriteCache.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const QColor kInk(0, 0, 0);

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_text_layout";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            app = new QGuiApplication(argc, argv);
        QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    }
    static inline QGuiApplication* app = nullptr;
};

QFont fontOf(const char* family, int pixels)
{
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixels);
    return font;
}

// The layout drawn without clipping onto a transparent canvas whose (0, 0)
// is the view's (0, 0).
QImage drawn(const TTextLayout& layout, QSize canvas, const QFont& font)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(kInk);
    layout.Draw(painter);
    return image;
}

// Every inked pixel of the image for which inside(x, y) (its centre) is false.
template <typename Inside>
int inkOutside(const QImage& image, Inside inside)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0 && !inside(x + 0.5, y + 0.5))
                ++count;
    return count;
}

int inkCount(const QImage& image)
{
    return inkOutside(image, [](qreal, qreal) { return false; });
}

QString lineText(const TTextLayout& layout, const TTextLayoutLine& line)
{
    return layout.Text.mid(line.Start, line.Length);
}

// Whether a line ends where the text may be wrapped without splitting a word:
// at a line break opportunity (after a space, a hyphen, between two emoji),
// a line end, or the text's end.
bool endsAtWordBreak(const TTextLayout& layout, const TTextLayoutLine& line)
{
    const int end = line.Start + line.Length;
    if (end >= layout.Text.size())
        return true;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, layout.Text);
    breaks.setPosition(end);
    return breaks.isAtBoundary() || layout.Text.at(end - 1) == QChar::LineSeparator;
}

const char* const kGermanParagraph =
    "Als Gregor Samsa eines Morgens aus unruhigen Träumen erwachte, fand er sich in seinem Bett zu einem "
    "ungeheueren Ungeziefer verwandelt. Er lag auf seinem panzerartig harten Rücken und sah, wenn er den Kopf "
    "ein wenig hob, seinen gewölbten, braunen, von bogenförmigen Versteifungen geteilten Bauch, auf dessen "
    "Höhe sich die Bettdecke, zum gänzlichen Niedergleiten bereit, kaum noch erhalten konnte. Seine vielen, "
    "im Vergleich zu seinem sonstigen Umfang kläglich dünnen Beine flimmerten ihm hilflos vor den Augen. "
    "Was ist mit mir geschehen? dachte er. Es war kein Traum.";

} // namespace

// With the default settings the lines are drawn pixel for pixel as the view
// has always drawn a text into its box (the text sprite).
TEST_F(TextLayoutTest, DefaultsDrawTheTextAsTheViewAlwaysHas)
{
    struct TCase {
        const char* text;
        QSize box;
        QFont font;
    };
    const QFont dejaVu = fontOf("DejaVu Sans", 19);
    const QFont comic = fontOf("Comic Sans MS", 13);
    const QFont large = fontOf("Comic Sans MS", 41);
    const std::vector<TCase> cases = {
        {"Hallo Welt", {89, 47}, dejaVu},
        {"WWWWW WWWWW", {89, 47}, dejaVu},
        {"Grüße aus Köln, schöne Straße! Äpfel, Öl und Übermut.", {120, 200}, dejaVu},
        {"Zeile eins\r\nZeile zwei\r\n\r\nnach der Leerzeile", {150, 120}, comic},
        {"Donaudampfschifffahrtsgesellschaft fährt", {90, 100}, dejaVu}, // a word wider than the box
        {"Tom && Jerry &sagen Hallo&", {140, 80}, comic},
        {"a\tb\rc", {140, 40}, dejaVu},
        {"שלום עולם, מה שלומך היום? הכל בסדר", {110, 150}, dejaVu},
        {"مرحبا بالعالم، كيف حالك اليوم", {100, 150}, dejaVu},
        {"שלום Welt, wie geht's? 123!", {300, 60}, dejaVu}, // the first letter sets the direction
        {"Hallo 👋🏽 Welt 👨‍👩‍👧 und € ©", {90, 120}, dejaVu},
        {kGermanParagraph, {300, 160}, comic}, // cut at the bottom
        {kGermanParagraph, {400, 500}, large},
        {"Mitten im Wort", {300, 10}, dejaVu}, // lower than one line
    };
    TTextSpriteCache sprites;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.box.width()) + "x"
                     + std::to_string(c.box.height()));
        QString content = QString::fromUtf8(c.text);
        content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QRect whole(QPoint(0, 0), c.box);
        const QImage today = sprites.Sprite(content, c.font, kInk, c.box, whole);

        // The text box lies somewhere in the view; the body around it.
        const QRect textBox = whole.translated(37, 21);
        const TTextLayout layout = LayOutText(c.text, c.font, textBox.adjusted(-20, -20, 20, 20), textBox,
                                              TTextShape::Ellipse, 5);
        EXPECT_EQ(layout.Room, textBox);
        QImage now(c.box, QImage::Format_ARGB32_Premultiplied);
        now.fill(Qt::transparent);
        {
            QPainter painter(&now);
            painter.translate(-textBox.topLeft());
            painter.setClipRect(textBox);
            painter.setFont(c.font);
            painter.setPen(kInk);
            layout.Draw(painter);
        }
        ASSERT_GT(inkCount(today), 0);
        EXPECT_EQ(now, today);
    }
}

// Alignments, both shapes, margins and zooms (font sizes): every text that
// fits is inked only inside its room: the text box, or (following the shape)
// the ellipse or box less the margin; and the lines sit as aligned.
TEST_F(TextLayoutTest, FittingTextIsInkedOnlyInsideItsRoomAsAligned)
{
    const QRect body(30, 20, 420, 300);
    const char* const texts[] = {
        "Grüße aus Köln! Die Straße ist schön, und die Brötchen sind frisch.",
        "Ja. Jörg fährt Jeep.",
        "Eine Zeile\r\nund noch eine, etwas längere Zeile\r\nEnde",
    };
    int checked = 0;
    for (const char* text : texts)
        for (TTextAlign align : {TTextAlign::Left, TTextAlign::Centre, TTextAlign::Right})
            for (TTextShape shape : {TTextShape::Ellipse, TTextShape::Rectangle})
                for (bool follow : {false, true})
                    for (qreal margin : {0.0, 7.5, 20.0})
                        for (int pixels : {10, 19, 26}) {
                            SCOPED_TRACE(std::string(text) + " align " + std::to_string(int(align)) + " shape "
                                         + std::to_string(int(shape)) + " follow " + std::to_string(follow)
                                         + " margin " + std::to_string(margin) + " px " + std::to_string(pixels));
                            const QFont font = fontOf("DejaVu Sans", pixels);
                            TTextLayoutSettings settings;
                            settings.Align = align;
                            settings.FollowShape = follow;
                            const QRect textBox = TextBoxOfBody(body, margin);
                            const TTextLayout layout = LayOutText(text, font, body, textBox, shape, margin,
                                                                  settings);
                            ASSERT_FALSE(layout.Overflow); // the room is ample for these texts
                            const QImage image = drawn(layout, QSize(500, 360), font);
                            ASSERT_GT(inkCount(image), 0);
                            const qreal cx = body.x() + body.width() / 2.0, cy = body.y() + body.height() / 2.0;
                            const qreal a = body.width() / 2.0 - margin, b = body.height() / 2.0 - margin;
                            // Half a pixel of smoothing may reach beyond.
                            const auto inside = [&](qreal x, qreal y) {
                                if (!follow)
                                    return QRectF(textBox).adjusted(-0.5, -0.5, 0.5, 0.5).contains(x, y);
                                if (shape == TTextShape::Rectangle)
                                    return std::abs(x - cx) <= a + 0.5 && std::abs(y - cy) <= b + 0.5;
                                const qreal u = (x - cx) / (a + 0.5), v = (y - cy) / (b + 0.5);
                                return u * u + v * v <= 1;
                            };
                            if (settings == TTextLayoutSettings{}) {
                                // As the view has always drawn it: the lines (their advances) lie
                                // inside, a glyph's overhang (the "J") may reach beyond and is clipped.
                                for (const TTextLayoutLine& line : layout.Lines)
                                    EXPECT_TRUE(QRectF(textBox).contains(line.Rect))
                                        << lineText(layout, line).toStdString();
                            } else {
                                EXPECT_EQ(inkOutside(image, inside), 0);
                            }
                            // Each line as aligned within the width it was given.
                            for (const TTextLayoutLine& line : layout.Lines) {
                                const qreal left = line.Box.left(), right = line.Box.right();
                                if (follow)
                                    EXPECT_NEAR(line.Box.center().x(), cx,
                                                2); // centred but for a glyph's overhang
                                else
                                    EXPECT_NEAR(left, textBox.left(), 2);
                                if (align == TTextAlign::Left)
                                    EXPECT_NEAR(line.Rect.left(), left, 0.5);
                                else if (align == TTextAlign::Right)
                                    EXPECT_NEAR(line.Rect.right(), right, 0.5);
                                else
                                    EXPECT_NEAR(line.Rect.center().x(), (left + right) / 2, 0.5);
                            }
                            ++checked;
                        }
    EXPECT_EQ(checked, 3 * 3 * 2 * 2 * 3 * 3);
}

// Following the ellipse: the lines are as wide as the ellipse at their
// height (narrower near the top and bottom) and centred on it, and the block
// of lines is centred vertically.
TEST_F(TextLayoutTest, LinesFollowingTheEllipseAreCentredAndAsWideAsItAllows)
{
    const QRect body(0, 0, 400, 300);
    const QFont font = fontOf("Comic Sans MS", 15);
    TTextLayoutSettings settings;
    settings.Align = TTextAlign::Centre;
    settings.FollowShape = true;
    const qreal margin = 10;
    const TTextLayout layout = LayOutText(kGermanParagraph, font, body, TextBoxOfBody(body, margin),
                                          TTextShape::Ellipse, margin, settings);
    ASSERT_FALSE(layout.Overflow);
    ASSERT_GE(layout.Lines.size(), 5u);
    const QFontMetricsF metrics(font);
    const qreal a = 200 - margin, b = 150 - margin;
    for (const TTextLayoutLine& line : layout.Lines) {
        const qreal top = line.Baseline - metrics.ascent(), bottom = line.Baseline + metrics.descent();
        const qreal far = std::max(std::abs(top - 150), std::abs(bottom - 150));
        const qreal chord = 2 * a * std::sqrt(1 - (far / b) * (far / b));
        EXPECT_NEAR(line.Box.width(), chord, 0.1); // the full width the ellipse allows at the line
        EXPECT_NEAR(line.Rect.center().x(), 200, 0.5);
    }
    const qreal blockTop = layout.Lines.front().Baseline - metrics.ascent();
    const qreal blockBottom = layout.Lines.back().Baseline + metrics.descent();
    EXPECT_NEAR((blockTop + blockBottom) / 2, 150, 1.0);
    // The middle lines are wider than the first and last.
    const std::size_t middle = layout.Lines.size() / 2;
    EXPECT_GT(layout.Lines[middle].Box.width(), layout.Lines.front().Box.width() + 20);
    EXPECT_GT(layout.Lines[middle].Box.width(), layout.Lines.back().Box.width() + 20);
}

// Vertically in the middle: the block of lines is centred in the text box.
TEST_F(TextLayoutTest, MiddleCentresTheBlockInTheTextBox)
{
    const QFont font = fontOf("DejaVu Sans", 19);
    const QRect textBox(10, 10, 200, 150);
    TTextLayoutSettings settings;
    settings.VAlign = TTextVAlign::Middle;
    const TTextLayout top = LayOutText("Hallo\r\nWelt", font, textBox, textBox, TTextShape::Rectangle, 0);
    const TTextLayout middle = LayOutText("Hallo\r\nWelt", font, textBox, textBox, TTextShape::Rectangle, 0,
                                          settings);
    ASSERT_EQ(middle.Lines.size(), 2u);
    EXPECT_EQ(top.Lines.front().Rect.top(), 10);
    EXPECT_NEAR(middle.Used.center().y(), textBox.top() + textBox.height() / 2.0, 1.0);
}

// Wrapping never splits a word that fits on a line of its own; only a word
// wider than its line is broken (when asked), and then between characters:
// umlauts, ß, emoji sequences and right-to-left letters stay whole.
TEST_F(TextLayoutTest, WordsSplitOnlyWhenWiderThanTheLineAndNeverInsideACharacter)
{
    struct TCase {
        const char* text;
        int width;
        bool mustSplit; // some word is wider than the line
    };
    const std::vector<TCase> cases = {
        {"Grüße aus Köln, schöne Straße! Äpfel, Öl und Übermut.", 120, false},
        {kGermanParagraph, 160, false},
        {"Donaudampfschifffahrtsgesellschaftskapitänsmütze", 90, true},
        {"Ä̈ö̂ǘßÄ̈ö̂ǘßÄ̈ö̂ǘßÄ̈ö̂ǘß", 30, true}, // letters with combining marks
        {"👨‍👩‍👧👋🏽🇩🇪👨‍👩‍👧👋🏽🇩🇪👨‍👩‍👧👋🏽🇩🇪",
         40, false}, // lines may break between emoji
        {"Hallo👋🏽Welt👨‍👩‍👧Grüße", 40, true},
        {"שלוםעולםמהשלומךהיוםהכלבסדר", 50, true},
        {"שלום עולם, מה שלומך היום? הכל בסדר", 110, false},
        {"مرحبابالعالمكيفحالكاليوم", 50, true},
    };
    const QFont font = fontOf("DejaVu Sans", 19);
    for (bool breakLong : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (breakLong ? " breaking long words" : ""));
            TTextLayoutSettings settings;
            settings.BreakLongWords = breakLong;
            const QRect box(0, 0, c.width, 2000);
            const TTextLayout layout = LayOutText(c.text, font, box, box, TTextShape::Rectangle, 0, settings);
            ASSERT_FALSE(layout.Lines.empty());
            QString joined;
            bool split = false;
            for (const TTextLayoutLine& line : layout.Lines) {
                joined += lineText(layout, line);
                QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, layout.Text);
                graphemes.setPosition(line.Start);
                EXPECT_TRUE(graphemes.isAtBoundary()) << "line starting at " << line.Start;
                if (!endsAtWordBreak(layout, line)) {
                    split = true;
                    // Only a word that alone is wider than the line.
                    EXPECT_FALSE(lineText(layout, line).contains(QLatin1Char(' ')));
                }
            }
            EXPECT_EQ(joined, layout.Text); // nothing lost or doubled
            EXPECT_EQ(split, breakLong && c.mustSplit);
            // Left whole, a word wider than the line is cut: that is overflow.
            EXPECT_EQ(layout.Overflow, !breakLong && c.mustSplit);
        }
}

// Overflow is reported exactly when some text is cut: a box just large
// enough for the lines holds them all; one pixel less cuts some.
TEST_F(TextLayoutTest, OverflowExactlyWhenTextIsCut)
{
    struct TCase {
        const char* text;
        int lines;
        const char* family;
        int pixels;
    };
    const std::vector<TCase> cases = {
        {"Hallo Welt", 1, "DejaVu Sans", 19},
        {"Hallo\r\nWelt", 2, "DejaVu Sans", 19},
        {"Grüße\r\naus\r\nKöln", 3, "Comic Sans MS", 23},
        {"Straße\r\n\r\nÖl", 3, "Comic Sans MS", 11},
        {"שלום\r\nעולם", 2, "DejaVu Sans", 30},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QFont font = fontOf(c.family, c.pixels);
        const QFontMetricsF metrics(font);
        const qreal line = metrics.ascent() + metrics.descent();
        const qreal pitch = std::ceil(line + metrics.leading());
        const int height = static_cast<int>(std::ceil((c.lines - 1) * pitch + line));
        qreal widest = 0;
        for (const QString& hardLine : QString::fromUtf8(c.text).split(QStringLiteral("\r\n")))
            widest = std::max(widest, metrics.horizontalAdvance(hardLine));
        const int width = static_cast<int>(std::ceil(widest));
        const auto overflows = [&](int w, int h) {
            const QRect box(5, 5, w, h);
            return LayOutText(c.text, font, box, box, TTextShape::Rectangle, 0).Overflow;
        };
        EXPECT_FALSE(overflows(width, height));
        EXPECT_TRUE(overflows(width, height - 1)); // the last line cut at the bottom
        EXPECT_TRUE(
            overflows(width - 1, height)); // a word wraps (or is cut): one line more than there is room for
        EXPECT_TRUE(overflows(0, height));
    }
    const QRect none(5, 5, 0, 0);
    EXPECT_FALSE(LayOutText("", fontOf("DejaVu Sans", 19), none, none, TTextShape::Rectangle, 0).Overflow);
    EXPECT_TRUE(LayOutText("x", fontOf("DejaVu Sans", 19), none, none, TTextShape::Rectangle, 0).Overflow);
}

// Following the shape, the text overflows when the ellipse less the margin
// has too few or too narrow lines for it.
TEST_F(TextLayoutTest, OverflowFollowingTheShape)
{
    const QFont font = fontOf("DejaVu Sans", 19);
    TTextLayoutSettings settings;
    settings.FollowShape = true;
    const auto overflows = [&](const char* text, QRect body, qreal margin) {
        return LayOutText(text, font, body, TextBoxOfBody(body, margin), TTextShape::Ellipse, margin, settings)
            .Overflow;
    };
    EXPECT_FALSE(overflows(kGermanParagraph, QRect(0, 0, 600, 400), 5));
    EXPECT_TRUE(overflows(kGermanParagraph, QRect(0, 0, 300, 200), 5));
    EXPECT_FALSE(overflows("Hallo", QRect(0, 0, 120, 60), 5));
    EXPECT_TRUE(overflows("Hallo", QRect(0, 0, 120, 60), 25)); // the margin leaves too little
    EXPECT_TRUE(overflows("Hallo", QRect(0, 0, 40, 60), 5));
}

// The smallest body around the centre at the aspect in which the text fits:
// it fits, and a body a few pixels lower (at the same aspect) does not.
TEST_F(TextLayoutTest, FitBoxToTextGivesTheSmallestBodyInWhichTheTextFits)
{
    const QFont font = fontOf("Comic Sans MS", 19);
    const char* const texts[] = {"Hallo!", "Grüße aus Köln, schöne Straße!", kGermanParagraph,
                                 "Zeile eins\r\nZeile zwei"};
    for (const char* text : texts)
        for (bool follow : {false, true})
            for (TTextShape shape : {TTextShape::Ellipse, TTextShape::Rectangle})
                for (qreal aspect : {kEllipseTextAspect, 0.0}) {
                    SCOPED_TRACE(std::string(text) + " follow " + std::to_string(follow) + " aspect "
                                 + std::to_string(aspect));
                    TTextLayoutSettings settings;
                    settings.FollowShape = follow;
                    settings.Align = TTextAlign::Centre;
                    const QPoint centre(400, 300);
                    const qreal margin = 6;
                    const QRect body = FitBoxToText(text, font, centre, aspect, shape, margin, settings);
                    EXPECT_NEAR(body.center().x(), centre.x(), 1);
                    EXPECT_NEAR(body.center().y(), centre.y(), 1);
                    if (aspect > 0) {
                        EXPECT_NEAR(qreal(body.width()) / body.height(), aspect, 0.02);
                    }
                    EXPECT_FALSE(LayOutText(text, font, body, TextBoxOfBody(body, margin), shape, margin, settings)
                                     .Overflow);
                    const int smaller = body.height() - 3;
                    const int smallerWidth = static_cast<int>(
                        std::lround(smaller * qreal(body.width()) / body.height()));
                    const QRect less(centre.x() - smallerWidth / 2, centre.y() - smaller / 2, smallerWidth,
                                     smaller);
                    EXPECT_TRUE(LayOutText(text, font, less, TextBoxOfBody(less, margin), shape, margin, settings)
                                    .Overflow);
                }
}

// The largest pixel size, up to the font's own, at which the text fits.
TEST_F(TextLayoutTest, FitFontToBoxGivesTheLargestFittingSize)
{
    struct TCase {
        const char* text;
        QRect body;
        bool follow;
    };
    const std::vector<TCase> cases = {
        {"Hallo", {0, 0, 600, 400}, false}, // fits at the chosen size
        {"Grüße aus Köln", {0, 0, 150, 100}, false},
        {kGermanParagraph, {0, 0, 400, 300}, false},
        {kGermanParagraph, {0, 0, 400, 300}, true},
        {"Donaudampfschifffahrtsgesellschaft", {0, 0, 200, 200}, true},
    };
    const QFont font = fontOf("DejaVu Sans", 40);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TTextLayoutSettings settings;
        settings.FollowShape = c.follow;
        const qreal margin = 5;
        const int size = FitFontToBox(c.text, font, c.body, TTextShape::Ellipse, margin, settings);
        const auto overflowsAt = [&](int pixels) {
            return LayOutText(c.text, fontOf("DejaVu Sans", pixels), c.body, TextBoxOfBody(c.body, margin),
                              TTextShape::Ellipse, margin, settings)
                .Overflow;
        };
        ASSERT_GE(size, 2);
        ASSERT_LE(size, 40);
        EXPECT_FALSE(overflowsAt(size));
        if (size < 40) {
            EXPECT_TRUE(overflowsAt(size + 1));
        }
    }
    EXPECT_EQ(FitFontToBox("Hallo", font, QRect(0, 0, 600, 400), TTextShape::Ellipse, 5), 40);
}

// A line with letters from a fallback font (taller than the bubble font) gets
// its own height: following the shape, no two lines overlap and every line's
// ink stays inside the ellipse.
TEST_F(TextLayoutTest, LinesWithTallerFallbackLettersDoNotOverlap)
{
    const QFont font = fontOf("Comic Sans MS", 16);
    const char* const text =
        "Grüße 漢字かな שלום und mehr Text: 中文字符 שלום עולם, noch ein paar Wörter und 日本語 zum Schluss.";
    const QRect body(0, 0, 300, 220);
    const qreal margin = 8;
    TTextLayoutSettings settings;
    settings.FollowShape = true;
    settings.Align = TTextAlign::Centre;
    const TTextLayout layout = LayOutText(text, font, body, TextBoxOfBody(body, margin), TTextShape::Ellipse,
                                          margin, settings);
    ASSERT_FALSE(layout.Overflow);
    ASSERT_GE(layout.Lines.size(), 3u);
    const QFontMetricsF metrics(font);
    bool taller = false;
    for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
        taller = taller || layout.Lines[i].Box.height() > metrics.ascent() + metrics.descent() + 0.5;
        if (i + 1 < layout.Lines.size()) {
            EXPECT_LE(layout.Lines[i].Box.bottom(), layout.Lines[i + 1].Box.top() + 1e-6) << "line " << i;
        }
    }
    EXPECT_TRUE(taller); // the fallback letters are indeed taller than the font's own
    const QImage image = drawn(layout, QSize(300, 220), font);
    const qreal a = 150 - margin + 0.5, b = 110 - margin + 0.5;
    EXPECT_EQ(inkOutside(image,
                         [&](qreal x, qreal y) {
                             const qreal u = (x - 150) / a, v = (y - 110) / b;
                             return u * u + v * v <= 1;
                         }),
              0);
}

// Ellipse-like kinds lay out in an ellipse and fit at 3:2; boxes and captions
// in their box at the text's own aspect; a bubble without a kind as the page
// draws it.
TEST(TextLayoutKinds, ShapeAndAspectFollowTheKind)
{
    struct TCase {
        TBubbleKind kind;
        bool roundRect;
        TTextShape shape;
    };
    const std::vector<TCase> cases = {
        {TBubbleKind::Page, false, TTextShape::Ellipse},  {TBubbleKind::Page, true, TTextShape::Rectangle},
        {TBubbleKind::Speech, true, TTextShape::Ellipse}, {TBubbleKind::Thought, true, TTextShape::Ellipse},
        {TBubbleKind::Shout, true, TTextShape::Ellipse},  {TBubbleKind::Whisper, true, TTextShape::Ellipse},
        {TBubbleKind::Box, false, TTextShape::Rectangle}, {TBubbleKind::Caption, false, TTextShape::Rectangle},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(TextShapeOf(c.kind, c.roundRect), c.shape);
        EXPECT_EQ(TextAspectOf(c.kind, c.roundRect), c.shape == TTextShape::Ellipse ? 1.5 : 0.0);
    }
}
