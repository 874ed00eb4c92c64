// Bubbles on the clipboard: their bytes read back, bad bytes refused, and
// the picture of the bubbles alone.
#include "BubbleClipboard.h"

#include "Bildkern2.h"
#include "ProjectFormat.h"
#include "SampleStyles.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace {

class BubbleClipboardTest : public ::testing::Test {
protected:
    // Picture and font tests need a QGuiApplication, so one is created once for the suite unless
    // one already exists. argc and argv are static because the application keeps referring to them
    // for its lifetime.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_bubble_clipboard";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }
};

// This reads a big-endian unsigned 32-bit value at the offset; for example, the bytes 00 00 01 02
// give 258. u32Bytes writes the same layout.
std::uint32_t u32At(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return std::uint32_t(std::uint8_t(bytes.at(at + i))); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

QByteArray u32Bytes(std::uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

std::vector<TKeptBubble> plainBubbles()
{
    // The three texts are UTF-8 with a CR LF line break, an empty string, and no text at all. A
    // round trip must keep the empty string and the missing text apart.
    return {
        {{4, 3, 40, 22, 50, 30}, std::string("Grüße\r\nzwei Zeilen")},
        {{60, 28, 20, 8, 5, 29}, std::string()},
        {{30, 10, 31, 11, 30, 10}, std::nullopt},
    };
}

TEST_F(BubbleClipboardTest, BubblesComeBackFromTheirBytesAndTheClipboardData)
{
    struct Case {
        const char* what;
        std::vector<TKeptBubble> bubbles;
        // The cases expect the version to be the lowest one that holds what the bubbles use: 1 for
        // plain bubbles, 2 once kinds or tails are set, 3 once any style value is set, even a
        // single one.
        std::uint32_t version; // of the records
    };
    std::vector<TKeptBubble> kinds = plainBubbles();
    kinds[0].Look = {TBubbleKind::Thought, -12, {{5, -7, 3}, {-40, 2, 60}}};
    kinds[2].Look.Kind = TBubbleKind::Caption;
    std::vector<TKeptBubble> styled = kinds;
    styled[1].Look.Style = project_samples::fullStyle();
    styled[1].Look.Style.ShadowBlur = 20; // a smaller picture to compose
    styled[2].Look.Style.Fill = QColor(0, 0, 255);
    std::vector<TKeptBubble> onlyStyle = plainBubbles();
    onlyStyle.resize(1);
    onlyStyle[0].Look.Style.Align = TTextAlign::Centre;
    const Case cases[] = {
        {"none", {}, 1},
        {"plain", plainBubbles(), 1},
        {"kinds and tails", kinds, 2},
        {"kinds, tails and styles", styled, 3},
        {"one bubble with one style value", onlyStyle, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = EncodeBubbles(c.bubbles);
        // The header is 12 bytes: the four-byte mark, the version and the bubble count, each a
        // big-endian 32-bit value.
        ASSERT_GE(bytes.size(), 12);
        EXPECT_EQ(bytes.left(4), QByteArray("plWB"));
        EXPECT_EQ(u32At(bytes, 4), c.version);
        EXPECT_EQ(u32At(bytes, 8), c.bubbles.size());
        const std::optional<std::vector<TKeptBubble>> back = DecodeBubbles(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.bubbles);

        // The bubbles' records are those of a project file of the version.
        TProject project;
        project.Bubbles = c.bubbles;
        const QByteArray data = EncodeProject(project, QSize(10, 10));
        EXPECT_EQ(u32At(data, 0), c.version);
        // mid(8) drops the mark and the version, so the project data must end with the same count
        // and records.
        EXPECT_TRUE(data.endsWith(bytes.mid(8))) << "the count and the records";

        const std::unique_ptr<QMimeData> mime(NewBubblesMimeData(c.bubbles, TViewOptions{}));
        ASSERT_NE(mime, nullptr);
        EXPECT_EQ(mime->data(BubblesMimeType()), bytes);
        // A picture is offered only when there are bubbles to draw.
        EXPECT_EQ(mime->hasImage(), !c.bubbles.empty());
        const std::optional<std::vector<TKeptBubble>> pasted = BubblesFromMimeData(*mime);
        ASSERT_TRUE(pasted.has_value());
        EXPECT_EQ(*pasted, c.bubbles);
    }
    EXPECT_EQ(BubblesMimeType(), QStringLiteral("application/x-plauderwolke-bubbles"));
}

TEST_F(BubbleClipboardTest, BadBytesAreRefused)
{
    std::vector<TKeptBubble> bubbles = plainBubbles();
    bubbles[2].Look.Style.Align = TTextAlign::Right; // the last byte
    const QByteArray sound = EncodeBubbles(bubbles);
    ASSERT_TRUE(DecodeBubbles(sound).has_value());
    // This returns a copy of the sound bytes with bytes overwritten at an offset, keeping the
    // length.
    const auto patched = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray d = sound;
        d.replace(at, bytes.size(), bytes);
        return d;
    };
    // This re-encodes the bubbles with the third one changed, for values that are easier to set
    // than to patch into the bytes.
    const auto encodedWith = [&](const std::function<void(TKeptBubble&)>& change) {
        std::vector<TKeptBubble> b = bubbles;
        change(b[2]);
        return EncodeBubbles(b);
    };
    // One plain bubble more than the most read.
    const std::vector<TKeptBubble> tooMany(BubblesMostCount + 1, TKeptBubble{{1, 2, 3, 4, 5, 6}, std::nullopt});
    const QByteArray tooManyBytes = EncodeBubbles(tooMany);
    // Exactly BubblesMostCount bubbles are accepted, so the case with one more fails on the count
    // alone.
    ASSERT_TRUE(DecodeBubbles(EncodeBubbles(std::span(tooMany).first(BubblesMostCount))).has_value());
    // One plain bubble of version 1 whose text makes the bytes Size long.
    const auto longText = [](qsizetype size) {
        QByteArray bytes(size, 'x');
        const qsizetype text = size - 12 - 29;
        bytes.replace(0, 12, QByteArray("plWB") + u32Bytes(1) + u32Bytes(1));
        bytes.replace(12, 29, QByteArray(24, '\0') + QByteArray(1, '\1') + u32Bytes(std::uint32_t(text)));
        return bytes;
    };
    // Exactly BubblesMostBytes is accepted, so the case one byte longer fails on size alone.
    ASSERT_TRUE(DecodeBubbles(longText(BubblesMostBytes)).has_value());

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case breaks one thing. Examples are version-3 records under version 2, a count off by
    // one either way, a trailing byte, an out-of-range kind or alignment, and text that is not
    // valid UTF-8 or holds a zero byte.
    const Case cases[] = {
        {"no bytes", QByteArray()},
        {"only the mark", QByteArray("plWB")},
        {"another mark", patched(0, "plWK")},
        {"a project's data", EncodeProject(TProject{TViewOptions{}, plainBubbles()}, QSize(5, 5))},
        {"version 0", patched(4, u32Bytes(0))},
        {"a newer version", patched(4, u32Bytes(ProjectFormatVersion + 1))},
        {"version 2^32-1", patched(4, u32Bytes(0xFFFFFFFFu))},
        {"records of version 3 marked 2", patched(4, u32Bytes(2))},
        {"a bubble more than there are", patched(8, u32Bytes(4))},
        {"a bubble fewer than there are", patched(8, u32Bytes(2))},
        {"count 2^32-1", patched(8, u32Bytes(0xFFFFFFFFu))},
        {"more bubbles than the most read", tooManyBytes},
        {"more bytes than the most read", longText(BubblesMostBytes + 1)},
        {"a byte after the last bubble", sound + QByteArray(1, '\0')},
        {"alignment 3", patched(sound.size() - 1, "\3")},
        {"kind 7", encodedWith([](TKeptBubble& b) { b.Look.Kind = static_cast<TBubbleKind>(7); })},
        {"text not UTF-8", encodedWith([](TKeptBubble& b) { b.Text = std::string("gr\xC3\x28n"); })},
        {"text with a zero byte", encodedWith([](TKeptBubble& b) { b.Text = std::string("a\0b", 3); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodeBubbles(c.bytes).has_value());
        QMimeData mime;
        mime.setData(BubblesMimeType(), c.bytes);
        // The same bytes are refused when they arrive as clipboard data of the bubbles' type.
        EXPECT_FALSE(BubblesFromMimeData(mime).has_value());
    }
    // Cut anywhere, the bytes are refused.
    for (qsizetype length = 0; length < sound.size(); ++length)
        ASSERT_FALSE(DecodeBubbles(sound.left(length)).has_value()) << length;

    // Clipboard data without bubbles of this program has none.
    QMimeData text;
    text.setText(QStringLiteral("Hallo"));
    // Clipboard data without this program's type gives no result at all, not an empty list.
    EXPECT_FALSE(BubblesFromMimeData(text).has_value());

    // Looks that no project file holds are not put on the clipboard as
    // bubbles.
    std::vector<TKeptBubble> tooBent = plainBubbles();
    tooBent[0].Look.Bow = ProjectLargestBow + 1;
    // A bow beyond what a project file holds makes the encoding empty, and the clipboard data then
    // lacks the bubbles' type entirely.
    EXPECT_TRUE(EncodeBubbles(tooBent).isEmpty());
    const std::unique_ptr<QMimeData> mime(NewBubblesMimeData(tooBent, TViewOptions{}));
    EXPECT_FALSE(mime->hasFormat(BubblesMimeType()));
}

// A 24-bit picture of noise.
TDib noisePicture(int w, int h)
{
    TDib dib = newdib(w, h, 24, nullptr, 0);
    // The fixed seed makes the same noise on every run. Each value's low 24 bits are used as the
    // colour.
    std::mt19937 random(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setpixel(dib, x, y, int(random() & 0xFFFFFF));
    return dib;
}

// The view of the picture at 100 % with the bubbles.
QImage composed(const TDib& picture, std::span<const TKeptBubble> bubbles, const TViewOptions& options)
{
    TBubble* current = nullptr;
    TDynaArray list(sizeof(TBubble), reinterpret_cast<void**>(&current));
    // The list is filled from the bubbles starting at position 0, and the looks are gathered in
    // the same order for ComposeView.
    EXPECT_TRUE(InsertBubbles(list, 0, bubbles));
    std::vector<TBubbleLook> looks;
    for (const TKeptBubble& b : bubbles)
        looks.push_back(b.Look);
    QImage image;
    SizeViewBuffer(image, ViewSizeFor(picture, 100));
    TCanvasState canvas;
    TViewCaches caches;
    ComposeView(image, picture, list, options, canvas, caches, looks);
    // The list's bubbles are cleared before returning, since only the image is kept.
    ClearBubbles(list);
    return image;
}

TEST_F(BubbleClipboardTest, ThePictureHoldsTheBubblesAloneOnTransparency)
{
    TViewOptions options;
    options.Zoom = 250; // the picture is at 100 % whatever the view's zoom
    options.Fill = QColor(250, 240, 120);
    options.Font.setPixelSize(11);
    std::vector<TKeptBubble> bubbles = {
        {{30, 20, 90, 60, 110, 85}, std::string("Hallo")},
        {{10, 50, 50, 80, 5, 20}, std::nullopt},
    };
    bubbles[1].Look.Kind = TBubbleKind::Shout;
    bubbles[1].Look.Style.Fill = QColor(0, 160, 0);
    bubbles[1].Look.Style.Shadow = false;
    // A fill half transparent: the picture's pixels there are partly
    // transparent too (as much as the composer's layers of it make them).
    std::vector<TKeptBubble> seeThrough = bubbles;
    seeThrough[0].Look.Style.Fill = QColor(200, 40, 40, 128);
    seeThrough[0].Look.Style.Shadow = false;

    // The deleter frees the picture with deldib and then the wrapper, so the picture is released
    // even when an ASSERT leaves the test early.
    const std::unique_ptr<TDib, void (*)(TDib*)> noise(new TDib(noisePicture(130, 100)), [](TDib* d) {
        deldib(*d);
        delete d;
    });
    TViewOptions atFullSize = options;
    atFullSize.Zoom = 100;
    // The view without bubbles is the ground the clipboard picture is drawn over.
    const QImage bare = composed(*noise, {}, atFullSize);
    for (const std::vector<TKeptBubble>* c : {&bubbles, &seeThrough}) {
        SCOPED_TRACE(c == &bubbles ? "opaque" : "half transparent");
        QPoint at;
        const QImage picture = BubblesPicture(*c, options, &at);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
        // Drawn over a picture, it gives what composing the bubbles there
        // gives.
        const QImage want = composed(*noise, *c, atFullSize);
        // The picture is painted onto a premultiplied copy, then converted to RGB32 so the result
        // compares with the composed view pixel by pixel.
        QImage got = bare.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&got);
            painter.drawImage(at, picture);
        }
        got = got.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), want.size());
        int differing = 0, covered = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                const int d = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                // A difference of 1 per channel is allowed for rounding in alpha blending.
                differing += d > 1 ? 1 : 0;
                covered += b != bare.pixel(x, y) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
        // The count of pixels the bubbles change must exceed 60 * 40, so the match cannot come
        // from the bubbles covering almost nothing.
        EXPECT_GT(covered, 60 * 40);
    }
    QPoint seeThroughAt;
    const QImage seeThroughPicture = BubblesPicture(seeThrough, options, &seeThroughAt);
    // The point (60, 40) lies inside the half-transparent first bubble. Its alpha must be partial
    // and its colour close to the fill, unpremultiplied.
    const QColor half = seeThroughPicture.pixelColor(QPoint(60, 40) - seeThroughAt);
    EXPECT_GE(half.alpha(), 128);
    EXPECT_LT(half.alpha(), 255);
    EXPECT_NEAR(half.red(), 200, 2);
    EXPECT_NEAR(half.green(), 40, 2);

    QPoint at;
    const QImage picture = BubblesPicture(bubbles, options, &at);
    ASSERT_FALSE(picture.isNull());
    // The bubbles' own colours, opaque; transparent around them; cropped to
    // the pixels they set.
    const auto pixelAt = [&](int x, int y) { return picture.pixelColor(x - at.x(), y - at.y()); };
    // The first bubble has no fill of its own, so it shows the view's Fill.
    EXPECT_EQ(pixelAt(60, 40), options.Fill);
    EXPECT_EQ(pixelAt(30, 65), QColor(0, 160, 0));
    EXPECT_EQ(pixelAt(31, 21).alpha(), 0); // the first ellipse's box corner
    const auto rowSet = [&](int y) {
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 0)
                return true;
        return false;
    };
    const auto columnSet = [&](int x) {
        for (int y = 0; y < picture.height(); ++y)
            if (qAlpha(picture.pixel(x, y)) != 0)
                return true;
        return false;
    };
    // Each edge row and column holds a non-transparent pixel, which shows the picture is cropped
    // to what the bubbles set.
    EXPECT_TRUE(rowSet(0));
    EXPECT_TRUE(rowSet(picture.height() - 1));
    EXPECT_TRUE(columnSet(0));
    EXPECT_TRUE(columnSet(picture.width() - 1));
    // The picture's span must reach at least from (5, 20) to (110, 85), so nothing of either
    // bubble is cropped away.
    EXPECT_LE(at.x(), 5);
    EXPECT_LE(at.y(), 20);
    EXPECT_GE(at.x() + picture.width(), 110);
    EXPECT_GE(at.y() + picture.height(), 85);
}

TEST_F(BubbleClipboardTest, NoPictureForNoBubblesOrBubblesTooLarge)
{
    // An empty list gives a null picture. A 5000-pixel bubble does too, while a 1000-pixel one
    // still gets a picture.
    EXPECT_TRUE(BubblesPicture({}, TViewOptions{}).isNull());
    const std::vector<TKeptBubble> huge = {{{0, 0, 5000, 5000, 6000, 6000}, std::nullopt}};
    EXPECT_TRUE(BubblesPicture(huge, TViewOptions{}).isNull());
    const std::unique_ptr<QMimeData> mime(NewBubblesMimeData(huge, TViewOptions{}));
    // Without a picture, the clipboard data still carries the bubbles' bytes, and they read back
    // unchanged.
    EXPECT_FALSE(mime->hasImage());
    EXPECT_EQ(BubblesFromMimeData(*mime), std::optional(huge));
    const std::vector<TKeptBubble> large = {{{0, 0, 1000, 1000, 1500, 1500}, std::nullopt}};
    EXPECT_FALSE(BubblesPicture(large, TViewOptions{}).isNull());
}

} // namespace
