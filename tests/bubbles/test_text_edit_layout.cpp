// The text of the in-place editor laid out as the bubble draws it: the
// editor's positions mapped onto the laid-out text, the caret and a point on
// the lines, the lines of text that does not fit and an empty text's caret.
#include "TextEditLayout.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

class TextEditLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_text_edit_layout";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            app = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app = nullptr;
};

QFont font()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    return f;
}

// An ellipse's placement, 200 × 120 at (30, 20).
TTextPlacement placement(TTextAlign align, TTextVAlign valign, bool follow)
{
    TTextPlacement p;
    p.Body = QRect(30, 20, 200, 120);
    p.Margin = 4;
    p.TextBox = TextBoxOfBody(p.Body, p.Margin);
    p.Shape = TTextShape::Ellipse;
    p.Settings.Align = align;
    p.Settings.VAlign = valign;
    p.Settings.FollowShape = follow;
    return p;
}

TTextEditLayout laidOut(const QString& text, const TTextPlacement& p)
{
    TTextEditLayout layout;
    layout.SetPlacement(p, font());
    layout.SetText(text);
    return layout;
}

// The placement at device pixels of the ratio (a whole number), in a font
// as many times larger, laid out for a caller in logical pixels.
TTextEditLayout laidOutAtDevicePixels(const QString& text, TTextPlacement p, int ratio)
{
    p.Body = QRect(p.Body.topLeft() * ratio, p.Body.size() * ratio);
    p.Margin *= ratio;
    p.TextBox = TextBoxOfBody(p.Body, p.Margin);
    QFont f = font();
    f.setPixelSize(f.pixelSize() * ratio);
    TTextEditLayout layout;
    layout.SetPlacement(p, f, ratio);
    layout.SetText(text);
    return layout;
}

struct TMapCase {
    const char* Name;
    QString Text;
    QString LaidOut;
    std::vector<int> ToLaidOut; // per position and the end
    std::vector<int> ToText;    // per laid-out character and the end
};

} // namespace

// An "&" marks the next character and is not drawn ("&&" is one "&"); CR LF
// is one line end; a zero character is dropped; a tab is a space; a U+009C
// ends what is drawn. A position stands before the laid-out character it
// comes to; a laid-out character begins at its first source character.
TEST_F(TextEditLayoutTest, PositionsMapOntoTheLaidOutText)
{
    const QString ls(QChar::LineSeparator);
    const std::vector<TMapCase> cases = {
        {"plain",
         QStringLiteral("ab\ncd"),
         QStringLiteral("ab") + ls + QStringLiteral("cd"),
         {0, 1, 2, 3, 4, 5},
         {0, 1, 2, 3, 4, 5}},
        {"mark", QStringLiteral("a&bc"), QStringLiteral("abc"), {0, 1, 1, 2, 3}, {0, 1, 3, 4}},
        {"ampersand", QStringLiteral("x&&y"), QStringLiteral("x&y"), {0, 1, 1, 2, 3}, {0, 1, 3, 4}},
        {"CR LF",
         QStringLiteral("ab\r\ncd"),
         QStringLiteral("ab") + ls + QStringLiteral("cd"),
         {0, 1, 2, 2, 3, 4, 5},
         {0, 1, 2, 4, 5, 6}},
        {"zero",
         QStringLiteral("ab") + QChar(0) + QStringLiteral("c"),
         QStringLiteral("abc"),
         {0, 1, 2, 2, 3},
         {0, 1, 3, 4}},
        {"tab", QStringLiteral("a\tb"), QStringLiteral("a b"), {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"variant",
         QStringLiteral("vor") + QChar(0x9c) + QStringLiteral("na"),
         QStringLiteral("vor"),
         {0, 1, 2, 3, 3, 3, 3},
         {0, 1, 2, 3}},
        {"last mark", QStringLiteral("ab&"), QStringLiteral("ab"), {0, 1, 2, 2}, {0, 1, 3}},
        {"paragraph",
         QStringLiteral("a") + QChar(QChar::ParagraphSeparator) + QStringLiteral("b"),
         QStringLiteral("a") + ls + QStringLiteral("b"),
         {0, 1, 2, 3},
         {0, 1, 2, 3}},
    };
    for (const TMapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTextEditLayout layout = laidOut(c.Text, placement(TTextAlign::Centre, TTextVAlign::Top, false));
        ASSERT_EQ(layout.Drawn().Text, c.LaidOut);
        const TTextLayout drawn = LayOutPlacedText(TTextEditLayout::StoredText(c.Text).constData(), font(),
                                                   placement(TTextAlign::Centre, TTextVAlign::Top, false));
        EXPECT_EQ(drawn.Text, c.LaidOut);
        for (int p = 0; p <= c.Text.size(); ++p)
            EXPECT_EQ(layout.LaidOutIndex(p), c.ToLaidOut[static_cast<std::size_t>(p)]) << "position " << p;
        for (int j = 0; j <= c.LaidOut.size(); ++j)
            EXPECT_EQ(layout.PositionOf(j), c.ToText[static_cast<std::size_t>(j)]) << "index " << j;
    }
}

// A press where the caret of a position is drawn comes back to that
// position, on every line and for every layout, a marked character's "&"
// included; also where the text is laid out at device pixels of ratio 2
// for a caller in logical pixels, whose caret lies at half the device
// coordinates of the drawn lines, and whose room covers the device room.
TEST_F(TextEditLayoutTest, APointOnTheCaretGivesItsPosition)
{
    const QString text = QStringLiteral("Ein &Text, der über\nmehrere Zeilen geht und bricht, wo die Blase endet");
    for (const int ratio : {1, 2})
        for (const TTextAlign align : {TTextAlign::Left, TTextAlign::Centre, TTextAlign::Right})
            for (const TTextVAlign valign : {TTextVAlign::Top, TTextVAlign::Middle})
                for (const bool follow : {false, true}) {
                    SCOPED_TRACE(testing::Message() << int(align) << int(valign) << follow << " ratio " << ratio);
                    const TTextPlacement p = placement(align, valign, follow);
                    const TTextEditLayout layout = ratio == 1 ? laidOut(text, p)
                                                              : laidOutAtDevicePixels(text, p, ratio);
                    // The logical pixels that cover the device room, no more.
                    const QRect room = layout.Room(), device = layout.Drawn().Room;
                    EXPECT_TRUE(QRect(room.topLeft() * ratio, room.size() * ratio).contains(device));
                    EXPECT_LE(room.width() * ratio, device.width() + 2 * (ratio - 1));
                    EXPECT_LE(room.height() * ratio, device.height() + 2 * (ratio - 1));
                    ASSERT_GE(layout.DrawnLineCount(), 3);
                    for (int j = 0; j <= layout.Drawn().Text.size(); ++j) {
                        const int p = layout.PositionOf(j);
                        const QRectF caret = layout.CaretRect(p);
                        EXPECT_EQ(layout.PositionAt(caret.center()), p) << "position " << p;
                        // The caret lies on the line the drawn layout shows the position on.
                        const int line = layout.LineOf(p);
                        ASSERT_GE(line, 0);
                        ASSERT_LT(line, layout.DrawnLineCount());
                        const TTextLayoutLine& drawn = layout.Drawn().Lines[static_cast<std::size_t>(line)];
                        EXPECT_TRUE(j >= drawn.Start && j <= drawn.Start + drawn.Length) << "index " << j;
                        EXPECT_NEAR(caret.top() * ratio, drawn.Box.top(), 1e-6);
                        EXPECT_NEAR(caret.height() * ratio, drawn.Box.height(), 1e-6);
                        EXPECT_NEAR(caret.width(), 1, 1e-6);
                    }
                }
}

// Text beyond the room: the bubble draws none of it; the editor lays it out
// on lines below the last drawn line, as wide as the widest, and its caret
// goes there.
TEST_F(TextEditLayoutTest, TextThatDoesNotFitGoesOnBelow)
{
    QString text;
    for (int i = 0; i < 24; ++i)
        text += QStringLiteral("Zeile %1 ").arg(i);
    const TTextPlacement p = placement(TTextAlign::Left, TTextVAlign::Top, false);
    const TTextEditLayout layout = laidOut(text, p);
    ASSERT_TRUE(layout.Drawn().Overflow);
    ASSERT_GT(layout.DrawnLineCount(), 0);
    EXPECT_GT(layout.LineCount(), layout.DrawnLineCount() + 1);
    const TTextLayoutLine& last = layout.Drawn().Lines.back();
    const int end = static_cast<int>(text.size());
    const QRectF caret = layout.CaretRect(end);
    EXPECT_GT(caret.top(), last.Box.bottom());
    EXPECT_GE(caret.left(), p.TextBox.left() - 1e-6);
    EXPECT_LE(caret.left(), p.TextBox.right() + 1);
    EXPECT_GT(layout.Extent().bottom(), p.TextBox.bottom());
    EXPECT_EQ(layout.LineOf(end), layout.LineCount() - 1);
    // Drawn: full in the room; below it faint (half the ink) on the balloon's
    // colour (white here).
    QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        layout.Draw(painter, Qt::black, Qt::white, 0, 0, Qt::blue, Qt::white);
    }
    int darkest = 255, inked = 0;
    for (int y = p.TextBox.bottom() + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            EXPECT_GT(c.alpha(), 200) << x << ", " << y;
            inked += c.value() < 200;
            darkest = std::min(darkest, c.value());
        }
    EXPECT_GT(inked, 100);
    EXPECT_GE(darkest, 110);
    int darkestInRoom = 255;
    for (int y = p.TextBox.top(); y <= p.TextBox.bottom(); ++y)
        for (int x = p.TextBox.left(); x <= p.TextBox.right(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                darkestInRoom = std::min(darkestInRoom, image.pixelColor(x, y).value());
    EXPECT_EQ(darkestInRoom, 0);
    // A press on the last line finds the end of the text.
    EXPECT_EQ(layout.PositionAt(QPointF(p.TextBox.right() + 50, caret.center().y())), end);
    // A press on the first line beyond the drawn ones, at its start.
    const int first = layout.DrawnLineCount();
    const int start = layout.PositionOnLine(first, p.TextBox.left() - 10);
    EXPECT_EQ(start, last.Start + last.Length);
    EXPECT_EQ(layout.LineOf(start), first);
}

// An empty text's caret stands where its first line would: at the room's
// left and top, or in its middle both ways.
TEST_F(TextEditLayoutTest, AnEmptyTextsCaret)
{
    const TTextPlacement topLeft = placement(TTextAlign::Left, TTextVAlign::Top, false);
    const QRectF left = laidOut(QString(), topLeft).CaretRect(0);
    EXPECT_NEAR(left.left(), topLeft.TextBox.left(), 1);
    EXPECT_NEAR(left.top(), topLeft.TextBox.top(), 1);
    const TTextPlacement middle = placement(TTextAlign::Centre, TTextVAlign::Middle, true);
    const TTextEditLayout empty = laidOut(QString(), middle);
    const QRectF centred = empty.CaretRect(0);
    EXPECT_NEAR(centred.center().x(), middle.Body.center().x(), 1.5);
    EXPECT_NEAR(centred.center().y(), middle.Body.center().y(), 1.5);
    EXPECT_EQ(empty.PositionAt(QPointF(0, 0)), 0);
    EXPECT_EQ(empty.LineStart(0), 0);
    EXPECT_EQ(empty.LineEnd(0), 0);
}
