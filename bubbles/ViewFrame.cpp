#include "ViewFrame.h"

#include "Bildkern.h"
#include "BubbleFigure.h"
#include "BubbleList.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ZoomRule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

QRect boundsExtent(const TFigureBounds& b)
{
    const auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return QRect(QPoint(side(b.Left), side(b.Top)), QPoint(side(b.Right) - 1, side(b.Bottom) - 1));
}

} // namespace

std::int32_t TViewFrame::penOf(const TBubbleLook& Look, std::int32_t PenBefore, const TViewOptions& PageOptions)
{
    // The width rule of ComputeBubbleGeometry, without the rest of the geometry.
    const std::int32_t width = Look.Style.PenW ? *Look.Style.PenW : PageOptions.PenW;
    const std::int64_t scaled = std::clamp<std::int64_t>(ZoomScale(width, PageOptions.Zoom), INT32_MIN, INT32_MAX);
    return scaled < 0 ? PenBefore : static_cast<std::int32_t>(scaled);
}

QRect TViewFrame::extentOf(const TBubbleRecord& Record, std::int32_t PenBefore, const TViewOptions& PageOptions)
{
    TViewOptions scratch;
    const TViewOptions& Options = BubbleOptions(PageOptions, std::span(&Record.Look, 1), 0, scratch);
    const TBubbleGeometry g =
        ComputeBubbleGeometry(Record.Place, Options.Zoom, Options.PenW, Options.Pfeil, Options.Rand, PenBefore);
    const TFigureStamp figure = FigureStampOf(
        g, Options, ComputeLookGeometry(Record.Place, g, Record.Look, Options.Zoom, Options.Pfeil));
    QRect extent = boundsExtent(BubbleFigureBounds(figure.Body));
    if (figure.Shadow)
        extent |= boundsExtent(BubbleFigureBounds(*figure.Shadow));
    if (!Record.Text.isEmpty())
        extent |= QRect(QPoint(g.TextBox.Left, g.TextBox.Top), QPoint(g.TextBox.Right, g.TextBox.Bottom));
    return extent;
}

QRect TViewFrame::Compose(QImage& Buffer, const QRect& Region, const TDib& Picture, const TDynaArray& Bubbles,
                          const TViewOptions& Options, TCanvasState& Canvas, TViewCaches& Caches,
                          std::span<const TBubbleLook> Looks)
{
    const bool sameBuffer = FKey && !Buffer.isNull() && Buffer.size() == Region.size()
                            && Buffer.cacheKey() == FKey->BufferKey && FKey->Region == Region;
    try {
        SizeViewBuffer(Buffer, TViewSize{Region.width(), Region.height()});
    } catch (const TBufferSizeError&) {
        Buffer = QImage();
    }

    // The width rule gives a bubble the pen its width scales to, or (a
    // negative scaled width) keeps the one before it, the first bubble the
    // one carried in. Without own styles every bubble has the pen the rule
    // gives the first; with them the pens are followed through the list,
    // those of the last frame and those of this one.
    const std::int32_t penIn = Canvas.PenWidth;
    const std::int32_t pen =
        ComputeBubbleGeometry(TBubble{}, Options.Zoom, Options.PenW, Options.Pfeil, Options.Rand, penIn).PenWidth;
    const auto count = static_cast<std::size_t>(BubbleCount(Bubbles));
    // The buffer's key is the one it has now, if the frame is kept.
    TFrameKey key{sameBuffer ? FKey->BufferKey : 0, Region, Picture.Info, Picture.Bits, Picture.Palette,
                  DibWidth(Picture), DibHeight(Picture), Options, pen};
    const bool comparing = sameBuffer && FKey == key && FBubbles.size() == count;

    // The records brought up to date in place: a bubble that is as the last
    // frame drew it costs a comparison of its corners and text, nothing
    // more; one that differs adds what it covered then and covers now.
    QRect changed = comparing ? QRect() : Region;
    std::int32_t oldPen = penIn; // the pen before the record, in the last frame
    std::int32_t newPen = penIn; // and in this one
    std::size_t index = 0;
    while (index < count) {
        const TBubble* bubble = &BubbleAt(Bubbles, static_cast<int>(index));
        if (index == FBubbles.size())
            FBubbles.emplace_back();
        TBubbleRecord& record = FBubbles[index];
        const TBubble& place = record.Place;
        const bool hasText = bubble->Text != nullptr && bubble->Text[0] != '\0';
        const bool samePlace = place.Left == bubble->Left && place.Top == bubble->Top && place.Right == bubble->Right
                               && place.Bottom == bubble->Bottom && place.TipX == bubble->TipX
                               && place.TipY == bubble->TipY;
        const bool sameText = hasText ? record.Text == bubble->Text : record.Text.isEmpty();
        const TBubbleLook& look = LookOf(Looks, index);
        const bool sameLook = record.Look == look;
        const std::int32_t oldBefore = oldPen;
        oldPen = penOf(record.Look, oldPen, Options);
        const bool samePen = oldBefore == newPen;
        if (!samePlace || !sameText || !sameLook || !samePen) {
            if (comparing)
                changed |= extentOf(record, oldBefore, Options);
            record.Place = TBubble{bubble->Left, bubble->Top, bubble->Right, bubble->Bottom,
                                   bubble->TipX, bubble->TipY, nullptr};
            if (!sameText)
                record.Text = hasText ? QByteArray(bubble->Text) : QByteArray();
            if (!sameLook)
                record.Look = look;
            if (comparing)
                changed |= extentOf(record, newPen, Options);
        }
        newPen = penOf(record.Look, newPen, Options);
        ++index;
    }
    FBubbles.resize(index);
    if (comparing)
        changed &= Region;
    const std::int32_t penWidthAfter = newPen;

    FKey.reset();
    if (Buffer.isNull())
        return QRect(); // nothing to draw on
    if (changed == Region) {
        ComposeViewRegion(Buffer, Region.topLeft(), Picture, Bubbles, Options, Canvas, Caches, Looks);
    } else if (changed.isEmpty()) {
        // The same frame again: only the pen that composing it leaves.
        Canvas.PenWidth = penWidthAfter;
    } else {
        // The changed part alone, composed in place in the buffer.
        const QPoint at = changed.topLeft() - Region.topLeft();
        uchar* corner = Buffer.bits() + static_cast<qsizetype>(at.y()) * Buffer.bytesPerLine() + 4 * at.x();
        QImage part(corner, changed.width(), changed.height(), Buffer.bytesPerLine(), QImage::Format_RGB32);
        ComposeViewRegion(part, changed.topLeft(), Picture, Bubbles, Options, Canvas, Caches, Looks, Region);
    }

    key.BufferKey = Buffer.cacheKey();
    FKey = key;
    return changed;
}

QRect TViewFrame::BubbleExtent(const TBubble& Place, bool HasText, const TBubbleLook& Look, std::int32_t PenBefore,
                               const TViewOptions& PageOptions)
{
    // Of the text only whether there is one counts.
    return extentOf(TBubbleRecord{Place, HasText ? QByteArray(1, ' ') : QByteArray(), Look}, PenBefore,
                    PageOptions);
}

std::int32_t TViewFrame::BubblePen(const TBubbleLook& Look, std::int32_t PenBefore,
                                   const TViewOptions& PageOptions)
{
    return penOf(Look, PenBefore, PageOptions);
}
