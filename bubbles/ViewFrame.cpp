#include "ViewFrame.h"

#include "Bildkern.h"
#include "BubbleFigure.h"
#include "TBubble.h"
#include "TDynaArray.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

QRect extentOf(const TFigureBounds& b)
{
    const auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return QRect(QPoint(side(b.Left), side(b.Top)), QPoint(side(b.Right) - 1, side(b.Bottom) - 1));
}

bool sameOptions(const TViewOptions& a, const TViewOptions& b)
{
    return a.Zoom == b.Zoom && a.PenW == b.PenW && a.Pfeil == b.Pfeil && a.Schatten == b.Schatten && a.Rand == b.Rand
           && a.Shadow == b.Shadow && a.RoundRect == b.RoundRect && a.Fill == b.Fill && a.Outline == b.Outline
           && a.Font == b.Font && a.FontColor == b.FontColor;
}

} // namespace

void TViewFrame::recordBubbles(TDynaArray& Bubbles, const TViewOptions& Options, std::int32_t PenWidth,
                               std::vector<TBubbleRecord>& Records, std::int32_t& PenWidthAfter) const
{
    const std::int32_t zoom = Options.Zoom;
    Records.clear();
    Bubbles.First();
    while (Bubbles.Next()) {
        const auto* bubble = static_cast<const TBubble*>(Bubbles.Item());
        const TBubbleGeometry g =
            ComputeBubbleGeometry(*bubble, zoom, Options.PenW, Options.Pfeil, Options.Rand, PenWidth);
        PenWidth = g.PenWidth;
        TBubbleRecord record;
        record.Figure = FigureStampOf(g, Options);
        record.HasText = bubble->Text != nullptr && bubble->Text[0] != '\0';
        if (record.HasText)
            record.Text = QByteArray(bubble->Text);
        record.Extent = extentOf(BubbleFigureBounds(record.Figure.Body));
        if (record.Figure.Shadow)
            record.Extent |= extentOf(BubbleFigureBounds(*record.Figure.Shadow));
        if (record.HasText)
            record.Extent |= QRect(QPoint(g.TextBox.Left, g.TextBox.Top), QPoint(g.TextBox.Right, g.TextBox.Bottom));
        Records.push_back(std::move(record));
    }
    PenWidthAfter = PenWidth;
}

QRect TViewFrame::Compose(QImage& Buffer, const QRect& Region, const TDib& Picture, TDynaArray& Bubbles,
                          const TViewOptions& Options, TCanvasState& Canvas, TViewCaches& Caches)
{
    const bool sameBuffer = FValid && !Buffer.isNull() && Buffer.size() == Region.size()
                            && Buffer.cacheKey() == FBufferKey && FRegion == Region;
    try {
        SizeViewBuffer(Buffer, TViewSize{Region.width(), Region.height()});
    } catch (const TBufferSizeError&) {
        Buffer = QImage();
    }

    std::vector<TBubbleRecord> records;
    std::int32_t penWidthAfter = Canvas.PenWidth;
    recordBubbles(Bubbles, Options, Canvas.PenWidth, records, penWidthAfter);

    QRect changed = Region;
    if (sameBuffer && FPictureInfo == Picture.Info && FPictureBits == Picture.Bits
        && FPicturePalette == Picture.Palette && FPictureWidth == DibWidth(Picture)
        && FPictureHeight == DibHeight(Picture) && sameOptions(FOptions, Options)
        && FBubbles.size() == records.size()) {
        // The pen carried in from the frame before shows in the records of
        // the bubbles that use it.
        changed = QRect();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TBubbleRecord& before = FBubbles[i];
            const TBubbleRecord& now = records[i];
            if (before.Figure != now.Figure || before.HasText != now.HasText || before.Text != now.Text)
                changed |= before.Extent | now.Extent;
        }
        changed &= Region;
    }

    FValid = false;
    if (Buffer.isNull()) {
        ComposeViewRegion(Buffer, Region.topLeft(), Picture, Bubbles, Options, Canvas, Caches);
        return QRect();
    }
    if (changed == Region) {
        ComposeViewRegion(Buffer, Region.topLeft(), Picture, Bubbles, Options, Canvas, Caches);
    } else if (changed.isEmpty()) {
        // The same frame again: only the walk and the pen it leaves.
        Bubbles.First();
        while (Bubbles.Next()) {
        }
        Canvas.PenWidth = penWidthAfter;
    } else {
        // The changed part alone, composed in place in the buffer.
        const QPoint at = changed.topLeft() - Region.topLeft();
        uchar* corner = Buffer.bits() + static_cast<qsizetype>(at.y()) * Buffer.bytesPerLine() + 4 * at.x();
        QImage part(corner, changed.width(), changed.height(), Buffer.bytesPerLine(), QImage::Format_RGB32);
        ComposeViewRegion(part, changed.topLeft(), Picture, Bubbles, Options, Canvas, Caches, Region);
    }

    FValid = true;
    FBufferKey = Buffer.cacheKey();
    FRegion = Region;
    FPictureInfo = Picture.Info;
    FPictureBits = Picture.Bits;
    FPicturePalette = Picture.Palette;
    FPictureWidth = DibWidth(Picture);
    FPictureHeight = DibHeight(Picture);
    FOptions = Options;
    FBubbles = std::move(records);
    return changed;
}
