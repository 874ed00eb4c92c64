/*
 * Keeps an editor's caret, hit tests and drawing in step with the text as LayOutPlacedText lays it
 * out. LayOut builds two position maps, editor position to laid-out index and back, by repeating
 * the same conversion steps while recording where each laid-out character came from; text that
 * does not fit the room is laid out again on extra lines below. Every query walks FLines, a list
 * of (layout, line, offset) entries over both layouts, so drawn and overflowing lines are treated
 * alike. Geometry is held in device pixels and divided by FRatio for callers.
 */
#include "TextEditLayout.h"

#include "DeviceView.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The most lines the text that does not fit is laid out on.
constexpr int kMostExtraLines = 10000;

// A laid-out character and the span of the editor's characters it is made of
// (an "&" and the character it marks, CR and LF).
struct TSource {
    QChar Char;
    // First and Last are inclusive editor indices; they differ for an '&' pair and for a CR LF
    // pair.
    int First = 0;
    int Last = 0;
};

// The editor's text on its way to the bubble (StoredText) and on to the text
// the layout is given: the same steps, keeping where each character came
// from.
std::vector<TSource> laidOutSources(const QString& text, int& end)
{
    std::vector<TSource> stored;
    stored.reserve(static_cast<std::size_t>(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // NULs are dropped, as StoredText removes them, so they get no laid-out character and map
        // onto the next one.
        if (c == QChar(0))
            continue;
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        // CR LF is one line end, as is a lone LF.
        if (c == u'\n' && !stored.empty() && stored.back().Char == u'\r' && stored.back().Last == stored.back().First) {
            stored.back().Char = u'\n';
            stored.back().Last = i;
            continue;
        }
        stored.push_back({c, i, i});
    }
    // Without a marker end stays the text's length; laid-out indices past the last character map
    // back to end.
    end = static_cast<int>(text.size());
    std::vector<TSource> out;
    out.reserve(stored.size());
    for (std::size_t k = 0; k < stored.size(); ++k) {
        TSource s = stored[k];
        if (s.Char == QChar(0x9c)) {
            end = s.First; // the rest is another variant of the text
            break;
        }
        if (s.Char == u'&') {
            // A trailing '&' marks nothing and is dropped; otherwise the pair becomes the marked
            // character spanning both, so '&&' gives one '&'.
            if (++k == stored.size())
                break;
            s.Char = stored[k].Char;
            s.Last = stored[k].Last;
        }
        // A lone CR and a tab become spaces; every line end becomes the separator QTextLayout
        // breaks lines on.
        if (s.Char == u'\r' || s.Char == u'\t')
            s.Char = u' ';
        else if (s.Char == u'\n')
            s.Char = QChar::LineSeparator;
        out.push_back(s);
    }
    return out;
}

} // namespace

QByteArray TTextEditLayout::StoredText(const QString& Text)
{
    QString text = Text;
    text.remove(QChar(0));
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Line ends are first brought to LF so existing CR LF pairs are not doubled, then every one
    // becomes CR LF.
    text.replace(u'\n', QLatin1String("\r\n"));
    return text.toUtf8();
}

void TTextEditLayout::SetPlacement(const TTextPlacement& Placement, const QFont& Font, qreal Ratio)
{
    FPlacement = Placement;
    FFont = Font;
    // Every conversion between device and caller pixels divides by FRatio, hence 1 for a
    // non-positive ratio.
    FRatio = Ratio > 0 ? Ratio : 1;
    LayOut();
}

void TTextEditLayout::SetText(const QString& Text)
{
    FText = Text;
    LayOut();
}

void TTextEditLayout::LayOut()
{
    FDrawn = LayOutPlacedText(StoredText(FText).constData(), FFont, FPlacement);
    FRoom = FPlacement.Room();
    FOrigin = FRoom.topLeft();

    int end = 0;
    const std::vector<TSource> sources = laidOutSources(FText, end);
    const int total = static_cast<int>(FDrawn.Text.size());
    // Both maps hold one slot more than their text for the position after the last character;
    // unmapped slots point at end and total.
    FToText.assign(static_cast<std::size_t>(total) + 1, end);
    FToLaidOut.assign(static_cast<std::size_t>(FText.size()) + 1, total);
    // The layout is given the text these steps make; should it ever not be,
    // positions map one to one.
    bool same = static_cast<int>(sources.size()) == total;
    for (int j = 0; same && j < total; ++j)
        same = sources[static_cast<std::size_t>(j)].Char == FDrawn.Text.at(j);
    // Editor position p maps to the first laid-out character whose span ends at or after p. For
    // "a&b", positions 0, 1, 2, 3 map to 0, 1, 1, 2, so a caret before or after the '&' stands
    // before 'b'.
    if (same) {
        std::size_t j = 0;
        for (int p = 0; p <= FText.size(); ++p) {
            while (j < sources.size() && sources[j].Last < p)
                ++j;
            FToLaidOut[static_cast<std::size_t>(p)] = static_cast<int>(j);
        }
        for (std::size_t k = 0; k < sources.size(); ++k)
            FToText[k] = sources[k].First;
    } else {
        // Identity mapping, clamped at both texts' lengths.
        for (int p = 0; p <= FText.size(); ++p)
            FToLaidOut[static_cast<std::size_t>(p)] = std::min(p, total);
        for (int j = 0; j <= total; ++j)
            FToText[static_cast<std::size_t>(j)] = std::min(j, static_cast<int>(FText.size()));
    }

    FLines.clear();
    FExtra.reset();
    FExtraShown = false;
    QTextLayout* drawn = FDrawn.Layout.get();
    int laidOut = 0;
    if (drawn != nullptr)
        for (int i = 0; i < drawn->lineCount(); ++i) {
            FLines.push_back({drawn, i, 0});
            // laidOut ends as the index just past the last drawn line: how much of the text the
            // drawn layout holds.
            laidOut = drawn->lineAt(i).textStart() + drawn->lineAt(i).textLength();
        }
    if (total == 0) {
        // An empty text's caret stands where its first line would begin.
        const TTextLayout blank = LayOutPlacedText(" ", FFont, FPlacement);
        if (blank.Layout != nullptr && blank.Layout->lineCount() > 0) {
            FExtra = blank.Layout;
            // The blank layout leaves FExtraShown false, so it serves caret and hit tests but is
            // never drawn or counted in Beyond or Extent.
            FLines.push_back({FExtra.get(), 0, 0});
        }
        return;
    }
    if (laidOut >= total)
        return;
    // The text that does not fit: on lines below the last, as wide as the
    // widest.
    const QFont font = drawn != nullptr ? drawn->font() : FFont;
    // Its lines carry laidOut as offset, so their own indices plus the offset are indices into
    // FDrawn.Text.
    FExtra = std::make_shared<QTextLayout>(FDrawn.Text.mid(laidOut), font);
    QTextOption option;
    if (drawn != nullptr) {
        option = drawn->textOption();
    } else {
        option.setTextDirection(Qt::LayoutDirectionAuto);
        option.setAlignment(AlignmentOf(FPlacement.Settings.Align));
        option.setWrapMode(QTextOption::WordWrap);
    }
    FExtra->setTextOption(option);
    FExtra->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal x = 0, width = FRoom.width(), y = 0;
    if (drawn != nullptr && drawn->lineCount() > 0) {
        const QTextLine last = drawn->lineAt(drawn->lineCount() - 1);
        // A line's step is ascent plus descent plus leading, rounded up and at least one pixel;
        // the first extra line starts one step below the last drawn line's top.
        y = last.y() + std::max<qreal>(1, std::ceil(last.ascent() + last.descent() + leading));
        width = -1;
        // The widest drawn line's x and width become every extra line's; with no drawn line the
        // room's width from x 0 is used.
        for (int i = 0; i < drawn->lineCount(); ++i)
            if (drawn->lineAt(i).width() > width) {
                x = drawn->lineAt(i).x();
                width = drawn->lineAt(i).width();
            }
    }
    FExtra->beginLayout();
    // createLine gives an invalid line once all text is placed; the cap bounds the loop for very
    // long text.
    for (int i = 0; i < kMostExtraLines; ++i) {
        QTextLine line = FExtra->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(x, y));
        y += std::max<qreal>(1, std::ceil(line.ascent() + line.descent() + leading));
        FLines.push_back({FExtra.get(), i, laidOut});
    }
    FExtra->endLayout();
    FExtraShown = true;
}

int TTextEditLayout::LaidOutIndex(int Position) const
{
    // Positions outside the editor text clamp to its ends.
    const int p = std::clamp(Position, 0, static_cast<int>(FText.size()));
    return FToLaidOut[static_cast<std::size_t>(p)];
}

int TTextEditLayout::PositionOf(int LaidOutIndex) const
{
    const int j = std::clamp(LaidOutIndex, 0, static_cast<int>(FDrawn.Text.size()));
    return FToText[static_cast<std::size_t>(j)];
}

int TTextEditLayout::DrawnLineCount() const
{
    return FDrawn.Layout != nullptr ? FDrawn.Layout->lineCount() : 0;
}

int TTextEditLayout::LineBegin(int Line) const
{
    const TShownLine& s = FLines[static_cast<std::size_t>(Line)];
    return std::min(s.Offset + s.Layout->lineAt(s.Line).textStart(), static_cast<int>(FDrawn.Text.size()));
}

int TTextEditLayout::LineFinish(int Line) const
{
    const TShownLine& s = FLines[static_cast<std::size_t>(Line)];
    const QTextLine line = s.Layout->lineAt(s.Line);
    return std::min(s.Offset + line.textStart() + line.textLength(), static_cast<int>(FDrawn.Text.size()));
}

int TTextEditLayout::LineOf(int Position) const
{
    if (FLines.empty())
        return -1;
    const int index = LaidOutIndex(Position);
    for (int i = 0; i < LineCount(); ++i)
        if (index >= LineBegin(i) && index < LineFinish(i))
            return i;
    return index < LineBegin(0) ? 0 : LineCount() - 1;
}

QRectF TTextEditLayout::DeviceCaretRect(int Position) const
{
    // A caller's pixel wide.
    const int i = LineOf(Position);
    // With no lines, the caret stands at the room's top left, one font height tall.
    if (i < 0)
        return QRectF(FOrigin, QSizeF(FRatio, QFontMetricsF(FFont).height()));
    const TShownLine& s = FLines[static_cast<std::size_t>(i)];
    const QTextLine line = s.Layout->lineAt(s.Line);
    // cursorToX takes an index into the line's own layout, so an extra layout's offset is taken
    // off.
    const int at = std::clamp(LaidOutIndex(Position) - s.Offset, 0, static_cast<int>(s.Layout->text().size()));
    return QRectF(FOrigin.x() + line.cursorToX(at), FOrigin.y() + line.y(), FRatio,
                  line.ascent() + line.descent());
}

QRectF TTextEditLayout::CaretRect(int Position) const
{
    const QRectF device = DeviceCaretRect(Position);
    // With ratio 2 a caret at device x 40, 2 wide, becomes x 20, 1 wide.
    return QRectF(device.topLeft() / FRatio, device.size() / FRatio);
}

int TTextEditLayout::LaidOutOnLine(int Line, qreal X) const
{
    const TShownLine& s = FLines[static_cast<std::size_t>(Line)];
    const QTextLine line = s.Layout->lineAt(s.Line);
    const int begin = LineBegin(Line), finish = LineFinish(Line);
    const int index = std::clamp(s.Offset + line.xToCursor(X - FOrigin.x(), QTextLine::CursorBetweenCharacters),
                                 begin, finish);
    // A click past a line's end lands before its wrapping space or line end, so the caret stays on
    // the clicked line.
    return index == finish ? LineEndIndex(Line) : index;
}

int TTextEditLayout::LineEndIndex(int Line) const
{
    // On a line that goes on: before its line end or the space it wraps at,
    // not at the next line's beginning.
    const int begin = LineBegin(Line), finish = LineFinish(Line);
    if (finish > begin && Line + 1 < LineCount()) {
        const QChar last = FDrawn.Text.at(finish - 1);
        if (last == QChar::LineSeparator || last.isSpace())
            return finish - 1;
    }
    return finish;
}

int TTextEditLayout::PositionOnLine(int Line, qreal X) const
{
    if (Line < 0 || Line >= LineCount())
        return 0;
    // X comes in caller pixels and is scaled to device pixels.
    return PositionOf(LaidOutOnLine(Line, X * FRatio));
}

int TTextEditLayout::PositionAt(QPointF Point) const
{
    if (FLines.empty())
        return 0;
    const QPointF device = Point * FRatio;
    int chosen = 0;
    for (int i = 0; i < LineCount(); ++i) {
        const TShownLine& s = FLines[static_cast<std::size_t>(i)];
        if (FOrigin.y() + s.Layout->lineAt(s.Line).y() <= device.y())
            chosen = i;
    }
    return PositionOf(LaidOutOnLine(chosen, device.x()));
}

int TTextEditLayout::LineStart(int Position) const
{
    const int i = LineOf(Position);
    // No lines: start 0, and LineEnd below gives the whole text's length.
    return i < 0 ? 0 : PositionOf(LineBegin(i));
}

int TTextEditLayout::LineEnd(int Position) const
{
    const int i = LineOf(Position);
    if (i < 0)
        return static_cast<int>(FText.size());
    return PositionOf(LineEndIndex(i));
}

QRegion TTextEditLayout::Beyond() const
{
    QRegion beyond;
    for (const TShownLine& s : FLines) {
        const bool extra = s.Layout == FExtra.get();
        if (extra && !FExtraShown)
            continue;
        const QTextLine line = s.Layout->lineAt(s.Line);
        const QRect box = QRectF(line.x(), line.y(), line.width(), line.ascent() + line.descent())
                              .translated(FOrigin)
                              .toAlignedRect()
                              .adjusted(-2, -1, 2, 1);
        // Drawn lines count only where they stick out of the room; extra lines count whole. Boxes
        // grow by 2 device pixels sideways and 1 up and down.
        beyond += extra ? QRegion(box) : QRegion(box).subtracted(QRegion(FRoom));
    }
    return beyond;
}

QRect TTextEditLayout::Room() const
{
    return LogicalRect(FRoom, FRatio);
}

QRectF TTextEditLayout::Extent() const
{
    // Unioned in device pixels, then divided by FRatio for the caller.
    QRectF extent(FRoom);
    for (const TShownLine& s : FLines)
        if (s.Layout != FExtra.get() || FExtraShown) {
            const QTextLine line = s.Layout->lineAt(s.Line);
            extent |= QRectF(line.x(), line.y(), line.width(), line.ascent() + line.descent()).translated(FOrigin);
        }
    return QRectF(extent.topLeft() / FRatio, extent.size() / FRatio);
}

void TTextEditLayout::Draw(QPainter& Painter, const QColor& Colour, const QColor& Backing, int From, int To,
                           const QColor& Highlight, const QColor& HighlightedText) const
{
    // From and To may come in either order; both become laid-out indices.
    const int first = LaidOutIndex(std::min(From, To)), end = LaidOutIndex(std::max(From, To));
    const auto selection = [&](int offset) {
        QList<QTextLayout::FormatRange> ranges;
        // The offset brings the selection into the layout's own indices; start floors at 0, and an
        // empty or negative range gives no format.
        const int start = std::max(first - offset, 0), stop = end - offset;
        if (stop > start) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = stop - start;
            range.format.setBackground(Highlight);
            range.format.setForeground(HighlightedText);
            ranges.append(range);
        }
        return ranges;
    };
    Painter.save();
    // At the layout's device pixels.
    Painter.scale(1 / FRatio, 1 / FRatio);
    Painter.setPen(Colour);
    if (FDrawn.Layout != nullptr && !FRoom.isEmpty()) {
        // Into a transparent image of the room first, as the view draws it
        // (the glyphs' edges blend as they do there), then onto the painter:
        // one pixel of the image on one device pixel where the device has
        // the layout's ratio.
        const qreal ratio = (Painter.device() != nullptr ? Painter.device()->devicePixelRatioF() : 1.0) / FRatio;
        QImage room((QSizeF(FRoom.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        room.setDevicePixelRatio(ratio);
        room.fill(Qt::transparent);
        QPainter roomPainter(&room);
        roomPainter.setPen(Colour);
        // Shifted so the room's top left is the image's origin; glyphs beyond the room fall off
        // the image.
        FDrawn.Layout->draw(&roomPainter, FOrigin - QPointF(FRoom.topLeft()), selection(0));
        roomPainter.end();
        Painter.drawImage(FRoom.topLeft(), room);
    }
    // What the bubble does not show: faint, on the balloon's colour.
    const QRegion beyond = Beyond();
    if (!beyond.isEmpty()) {
        // Clipped to the overflow only, so the faint redraw of the whole layout shows just where
        // the room image did not.
        Painter.setClipRegion(beyond, Qt::IntersectClip);
        QColor backing = Backing;
        // Backing keeps 85% of its alpha, the text half of its own.
        backing.setAlphaF(Backing.alphaF() * 0.85f);
        Painter.fillRect(beyond.boundingRect(), backing);
        QColor faint = Colour;
        faint.setAlphaF(Colour.alphaF() / 2);
        Painter.setPen(faint);
        if (FDrawn.Layout != nullptr)
            FDrawn.Layout->draw(&Painter, FOrigin, selection(0));
        // All extra lines share one offset, read from the last entry, which is an extra line
        // whenever FExtraShown is set.
        if (FExtraShown && !FLines.empty())
            FExtra->draw(&Painter, FOrigin, selection(FLines.back().Offset));
    }
    Painter.restore();
}

void TTextEditLayout::DrawCaret(QPainter& Painter, int Position) const
{
    // Filled in caller pixels with the pen's colour; CaretRect has already divided by FRatio.
    Painter.fillRect(CaretRect(Position), Painter.pen().color());
}

void TTextEditLayout::DrawUnderline(QPainter& Painter, int From, int To) const
{
    const int first = LaidOutIndex(std::min(From, To)), end = LaidOutIndex(std::max(From, To));
    Painter.save();
    Painter.scale(1 / FRatio, 1 / FRatio);
    for (int i = 0; i < LineCount(); ++i) {
        // The part of the selection on this line; lines it misses are skipped.
        const int begin = std::max(first, LineBegin(i)), stop = std::min(end, LineFinish(i));
        if (stop <= begin)
            continue;
        const TShownLine& s = FLines[static_cast<std::size_t>(i)];
        const QTextLine line = s.Layout->lineAt(s.Line);
        const qreal a = line.cursorToX(begin - s.Offset), b = line.cursorToX(stop - s.Offset);
        // One caller pixel below the baseline, in device pixels.
        const qreal y = FOrigin.y() + line.y() + line.ascent() + FRatio;
        Painter.drawLine(QPointF(FOrigin.x() + std::min(a, b), y), QPointF(FOrigin.x() + std::max(a, b), y));
    }
    Painter.restore();
}
