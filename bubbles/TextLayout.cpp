#include "TextLayout.h"

#include "BubbleGeometry.h"
#include "TBubble.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Lines are given a little less than their room: Qt keeps widths in 64ths of
// a pixel, rounded to the nearest.
constexpr qreal kWidthSlack = 1.0 / 32;
// The largest body side the fitting tries, in view pixels.
constexpr int kLargestFitSide = 1 << 16;

struct TPreparedText {
    QString Text;
    QList<QTextLayout::FormatRange> Underlines;
};

// The text as the view has always drawn it: CR LF and lone LF end a line, a
// lone CR and a tab are a space, "&" marks the next character (underlined)
// and "&&" is one "&"; a U+009C ends the text (what follows is another
// variant of it).
TPreparedText prepare(const char* utf8)
{
    TPreparedText out;
    if (utf8 == nullptr)
        return out;
    QString in = QString::fromUtf8(utf8);
    in.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const qsizetype variantEnd = in.indexOf(QChar(0x9c));
    if (variantEnd >= 0)
        in.truncate(variantEnd);
    out.Text.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        QChar c = in.at(i);
        if (c == u'&') {
            if (++i == in.size())
                break;
            c = in.at(i);
            if (c != u'&') {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(out.Text.size());
                range.length = 1;
                range.format.setFontUnderline(true);
                out.Underlines.append(range);
            }
        }
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
        out.Text.append(c);
    }
    return out;
}

bool allLaidOut(const QTextLayout& layout, qsizetype length)
{
    if (layout.lineCount() == 0)
        return length == 0;
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.textStart() + last.textLength() >= length;
}

bool widerThanItsLine(const QTextLine& line)
{
    return line.naturalTextWidth() > line.width() + 1.0 / 64;
}

// The line's ink: its glyphs' bounding boxes, in the layout's coordinates.
QRectF inkOf(const QTextLine& line)
{
    QRectF ink;
    const QList<QGlyphRun> runs = line.glyphRuns();
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF glyph = font.boundingRect(glyphs[i]).translated(positions[i]);
            if (!glyph.isEmpty())
                ink = ink.isNull() ? glyph : ink.united(glyph);
        }
    }
    return ink;
}

// Narrows the line until its ink lies between left and right: a glyph may
// reach beyond its advance (a "J" to the left, an italic "f" to the right).
// Returns the ink.
QRectF keepInk(QTextLine& line, qreal left, qreal right)
{
    QRectF ink = inkOf(line);
    for (int round = 0; round < 4 && !ink.isNull(); ++round) {
        const qreal before = std::max<qreal>(0, left - ink.left());
        const qreal after = std::max<qreal>(0, ink.right() - right);
        if (before + after < 1.0 / 64)
            break;
        const qreal width = line.width() - before - after - kWidthSlack;
        if (width <= 0)
            break;
        const QPointF at = line.position() + QPointF(before, 0);
        line.setLineWidth(width);
        line.setPosition(at);
        ink = inkOf(line);
    }
    return ink;
}

// Lines one below the other from the room's top, as the view has always
// placed them: whole pixels, the font's leading between them, up to the
// first line that reaches the bottom. Returns whether the text fits.
bool layOutInBox(QTextLayout& layout, const QFont& font, const QRect& room, TTextVAlign valign, bool withInk)
{
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    bool fits = true;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(0, room.width()));
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        if (withInk) {
            const QRectF ink = keepInk(line, 0, room.width());
            if (ink.left() < -1.0 / 64 || ink.right() > room.width() + 1.0 / 64)
                fits = false;
        }
        height += line.ascent() + line.descent();
        if (widerThanItsLine(line))
            fits = false;
        if (height >= room.height())
            break;
    }
    layout.endLayout();
    if (height > room.height() || !allLaidOut(layout, layout.text().size()))
        fits = false;
    if (valign == TTextVAlign::Middle && fits) {
        const qreal offset = std::floor((room.height() - height) / 2);
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            line.setPosition(line.position() + QPointF(0, offset));
        }
    }
    return fits;
}

// The room inside the body when the lines follow its shape.
struct TShapeRoom {
    qreal CentreX = 0, CentreY = 0; // view pixels
    qreal HalfW = 0, HalfH = 0;     // the half-axes less the margin
    bool Ellipse = true;

    // Half the width of the room over the whole band from y0 to y1, or -1
    // where the band leaves the room. The ellipse is narrowest at the band's
    // end farther from the centre.
    qreal HalfWidth(qreal y0, qreal y1) const
    {
        if (y0 < CentreY - HalfH - 1e-9 || y1 > CentreY + HalfH + 1e-9)
            return -1;
        if (!Ellipse)
            return HalfW;
        const auto at = [&](qreal y) {
            const qreal t = (y - CentreY) / HalfH;
            return HalfW * std::sqrt(std::max<qreal>(0, 1 - t * t));
        };
        return std::min(at(y0), at(y1));
    }
};

enum class TAttempt { Fits, Cut, Taller };

// N lines of height Height (and the font's leading between them), centred on
// the room, each as wide as the room at its band. A line found taller (a
// fallback font) asks for another attempt with its height.
TAttempt layOutInShape(QTextLayout& layout, const TShapeRoom& shape, const QRect& origin, int n, qreal leading,
                       qreal& height)
{
    const qreal pitch = std::max<qreal>(1, std::ceil(height + leading));
    const qreal block = (n - 1) * pitch + height;
    // On a whole pixel, and inside the room when the block fits in it.
    qreal top = std::floor(shape.CentreY - block / 2);
    const qreal highest = std::ceil(shape.CentreY - shape.HalfH),
                lowest = std::floor(shape.CentreY + shape.HalfH - block);
    if (highest <= lowest)
        top = std::clamp(top, highest, lowest);
    bool fits = true;
    layout.beginLayout();
    for (int i = 0; i < n; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        const qreal y0 = top + i * pitch;
        const qreal half = shape.HalfWidth(y0, y0 + height);
        const qreal width = std::max<qreal>(0, 2 * half - kWidthSlack);
        line.setLineWidth(width);
        line.setPosition(QPointF(shape.CentreX - width / 2 - origin.x(), y0 - origin.y()));
        const qreal own = line.ascent() + line.descent();
        if (own > height + 1e-9) {
            layout.endLayout();
            height = own;
            return TAttempt::Taller;
        }
        if (half < 0 || widerThanItsLine(line)) {
            fits = false;
            continue;
        }
        // The ink within the room over its own height, which may reach
        // beyond the line's (accents above capitals).
        const QRectF ink = inkOf(line);
        if (ink.isNull())
            continue;
        const qreal inkHalf = shape.HalfWidth(std::min(y0, ink.top() + origin.y()),
                                              std::max(y0 + height, ink.bottom() + origin.y()));
        if (inkHalf < 0) {
            fits = false;
            continue;
        }
        const qreal left = shape.CentreX - inkHalf - origin.x(), right = shape.CentreX + inkHalf - origin.x();
        const QRectF kept = keepInk(line, left, right);
        if (kept.left() < left - 1.0 / 64 || kept.right() > right + 1.0 / 64 || widerThanItsLine(line))
            fits = false;
    }
    layout.endLayout();
    return fits && allLaidOut(layout, layout.text().size()) ? TAttempt::Fits : TAttempt::Cut;
}

// At least this many lines: each hard line's natural width over the widest
// line the room has.
int fewestLines(QTextLayout& layout, qreal widest)
{
    int lines = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(1e7);
        lines += std::max(1, static_cast<int>(std::ceil(line.naturalTextWidth() / std::max<qreal>(1, widest))));
    }
    layout.endLayout();
    return lines;
}

bool layOutFollowingShape(QTextLayout& layout, const QFont& font, const QRect& body, TTextShape shapeKind,
                          qreal margin)
{
    TShapeRoom shape;
    shape.CentreX = body.x() + body.width() / 2.0;
    shape.CentreY = body.y() + body.height() / 2.0;
    shape.HalfW = body.width() / 2.0 - margin;
    shape.HalfH = body.height() / 2.0 - margin;
    shape.Ellipse = shapeKind == TTextShape::Ellipse;
    const QFontMetricsF metrics(font);
    const qreal leading = metrics.leading();
    qreal height = metrics.ascent() + metrics.descent();
    const auto mostLines = [&] {
        if (shape.HalfW <= 0 || 2 * shape.HalfH < height)
            return 0;
        const qreal pitch = std::max<qreal>(1, std::ceil(height + leading));
        return static_cast<int>(std::floor((2 * shape.HalfH - height) / pitch)) + 1;
    };
    int n = fewestLines(layout, 2 * shape.HalfW);
    for (int guard = 0; guard < 100000; ++guard) {
        const int most = mostLines();
        if (most == 0) {
            layout.beginLayout();
            layout.endLayout();
            return false;
        }
        const bool last = n >= most;
        n = std::min(n, most);
        const TAttempt attempt = layOutInShape(layout, shape, body, n, leading, height);
        if (attempt == TAttempt::Taller)
            continue; // again with the taller lines
        if (attempt == TAttempt::Fits)
            return true;
        if (last)
            return false;
        ++n;
    }
    return false;
}

} // namespace

TTextLayout LayOutText(const char* Utf8Text, const QFont& Font, const QRect& Body, const QRect& TextBox,
                       TTextShape Shape, qreal Margin, const TTextLayoutSettings& Settings)
{
    TTextLayout result;
    TPreparedText prepared = prepare(Utf8Text);
    result.Text = prepared.Text;
    if (result.Text.isEmpty())
        return result;
    result.Room = Settings.FollowShape ? Body : TextBox;
    if (result.Room.width() <= 0 || result.Room.height() <= 0) {
        result.Overflow = true; // no room at all
        return result;
    }

    auto layout = std::make_shared<QTextLayout>(result.Text, Font);
    layout->setCacheEnabled(true);
    layout->setFormats(prepared.Underlines);
    QTextOption option;
    // The painter's own direction: each paragraph's from its first letters.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(AlignmentOf(Settings.Align));
    option.setWrapMode(Settings.BreakLongWords ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                               : QTextOption::WordWrap);
    layout->setTextOption(option);

    const bool fits = Settings.FollowShape ? layOutFollowingShape(*layout, Font, Body, Shape, Margin)
                                           : layOutInBox(*layout, Font, result.Room, Settings.VAlign,
                                                         Settings != TTextLayoutSettings{});
    result.Overflow = !fits;
    const QPointF origin = result.Room.topLeft();
    result.Lines.reserve(static_cast<std::size_t>(layout->lineCount()));
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        TTextLayoutLine out;
        out.Start = line.textStart();
        out.Length = line.textLength();
        out.Rect = line.naturalTextRect().translated(origin);
        out.Baseline = origin.y() + line.y() + line.ascent();
        out.Box = QRectF(line.x(), line.y(), line.width(), line.ascent() + line.descent()).translated(origin);
        result.Used = result.Used.isNull() ? out.Rect : result.Used.united(out.Rect);
        result.Lines.push_back(out);
    }
    result.Layout = std::move(layout);
    return result;
}

void TTextLayout::Draw(QPainter& Painter) const
{
    if (Layout)
        Layout->draw(&Painter, QPointF(Room.topLeft()));
}

QRect TextBoxOfBody(const QRect& Body, qreal Margin)
{
    const TBubble bubble{Body.x(), Body.y(), Body.x() + Body.width(), Body.y() + Body.height(), 0, 0, nullptr};
    const TViewBox raw = ComputeBubbleGeometry(bubble, 100, 0, 0, 0, 0).TextBoxRaw;
    const auto moved = [](std::int32_t edge, qreal by) { return static_cast<int>(std::trunc(edge + by)); };
    const int left = moved(raw.Left, Margin), top = moved(raw.Top, Margin);
    const int right = moved(raw.Right, -Margin), bottom = moved(raw.Bottom, -Margin);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

QRect FitBoxToText(const char* Utf8Text, const QFont& Font, QPoint Centre, qreal Aspect, TTextShape Shape,
                   qreal Margin, const TTextLayoutSettings& Settings,
                   const std::function<bool(const QRect& Body)>& Accepts)
{
    if (Aspect <= 0) {
        const QRect unbounded(0, 0, kLargestFitSide, kLargestFitSide);
        TTextLayoutSettings plain;
        const TTextLayout own = LayOutText(Utf8Text, Font, unbounded, unbounded, TTextShape::Rectangle, 0, plain);
        Aspect = own.Used.height() > 0 ? std::max<qreal>(own.Used.width(), 1) / own.Used.height() : 1;
    }
    const auto bodyOfHeight = [&](int height) {
        const int width = std::max(1, static_cast<int>(std::lround(height * Aspect)));
        return QRect(Centre.x() - width / 2, Centre.y() - height / 2, width, height);
    };
    const auto fits = [&](int height) {
        const QRect body = bodyOfHeight(height);
        return !LayOutText(Utf8Text, Font, body, TextBoxOfBody(body, Margin), Shape, Margin, Settings).Overflow;
    };
    int high = 16;
    while (!fits(high)) {
        if (high >= kLargestFitSide)
            return bodyOfHeight(high);
        high *= 2;
    }
    int low = 0; // does not fit (or is no box)
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (fits(middle) ? high : low) = middle;
    }
    if (Accepts) {
        // Upwards pixel by pixel: a body a pixel higher need not fit where
        // this one does, rounded otherwise at another zoom.
        while (high < kLargestFitSide && !(fits(high) && Accepts(bodyOfHeight(high))))
            ++high;
    }
    return bodyOfHeight(high);
}

int FitFontToBox(const char* Utf8Text, const QFont& Font, const QRect& Body, TTextShape Shape, qreal Margin,
                 const TTextLayoutSettings& Settings)
{
    return FitFontToBox(Utf8Text, Font, Body, TextBoxOfBody(Body, Margin), Shape, Margin, Settings);
}

int FitFontToBox(const char* Utf8Text, const QFont& Font, const QRect& Body, const QRect& TextBox,
                 TTextShape Shape, qreal Margin, const TTextLayoutSettings& Settings)
{
    const int chosen = Font.pixelSize() > 0
                           ? Font.pixelSize()
                           : std::max(1, static_cast<int>(std::lround(Font.pointSizeF() * 96 / 72)));
    const auto fits = [&](int pixels) {
        QFont sized(Font);
        sized.setPixelSize(pixels);
        return !LayOutText(Utf8Text, sized, Body, TextBox, Shape, Margin, Settings).Overflow;
    };
    if (fits(chosen))
        return chosen;
    int low = 1, high = chosen; // low fits (or is the least), high does not
    if (!fits(low))
        return 1;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

TTextShape TextShapeOf(TBubbleKind Kind, bool RoundRect)
{
    switch (Kind) {
    case TBubbleKind::Page:
        return RoundRect ? TTextShape::Rectangle : TTextShape::Ellipse;
    case TBubbleKind::Box:
    case TBubbleKind::Caption:
        return TTextShape::Rectangle;
    case TBubbleKind::Speech:
    case TBubbleKind::Thought:
    case TBubbleKind::Shout:
    case TBubbleKind::Whisper:
        break;
    }
    return TTextShape::Ellipse;
}

qreal TextAspectOf(TBubbleKind Kind, bool RoundRect)
{
    return TextShapeOf(Kind, RoundRect) == TTextShape::Ellipse ? kEllipseTextAspect : 0;
}

TTextPlacement TTextPlacement::AtRoomOrigin() const
{
    TTextPlacement moved = *this;
    const QPoint origin = Room().topLeft();
    moved.Body.translate(-origin);
    moved.TextBox.translate(-origin);
    return moved;
}

TTextLayout LayOutPlacedText(const char* Utf8Text, const QFont& Font, const TTextPlacement& Placement)
{
    const TTextPlacement& p = Placement;
    if (!p.FitFont)
        return LayOutText(Utf8Text, Font, p.Body, p.TextBox, p.Shape, p.Margin, p.Settings);
    QFont sized(Font);
    sized.setPixelSize(FitFontToBox(Utf8Text, Font, p.Body, p.TextBox, p.Shape, p.Margin, p.Settings));
    return LayOutText(Utf8Text, sized, p.Body, p.TextBox, p.Shape, p.Margin, p.Settings);
}

Qt::Alignment AlignmentOf(TTextAlign Align)
{
    switch (Align) {
    case TTextAlign::Centre:
        return Qt::AlignHCenter;
    case TTextAlign::Right:
        return Qt::AlignRight;
    case TTextAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}
