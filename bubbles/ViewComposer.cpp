#include "ViewComposer.h"

#include "Bildkern.h"
#include "BubbleFont.h"
#include "BubbleGeometry.h"
#include "RasterDevice.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "TextSpriteCache.h"
#include "ZoomRule.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Corner ellipse of a rounded body: 20 x 20 view pixels at every zoom.
constexpr qreal kCornerRadius = 10.0;
// Text boxes of more pixels than this are drawn directly rather than kept.
constexpr qint64 kLargestTextSprite = 4 * 1024 * 1024;
// The largest view buffer we try to hold: 1 GiB of pixels.
constexpr std::int64_t kLargestBufferBytes = std::int64_t(1) << 30;

// The box spanned by two corners, whichever way round, shifted.
QRectF spannedBox(const TViewBox& box, int ox, int oy)
{
    const qreal left = std::min(box.Left, box.Right);
    const qreal top = std::min(box.Top, box.Bottom);
    return QRectF(left + ox, top + oy, std::abs(qreal(box.Right) - box.Left), std::abs(qreal(box.Bottom) - box.Top));
}

void drawShape(QPainter& painter, bool roundRect, const QRectF& box, qreal cornerRadius = kCornerRadius)
{
    if (roundRect)
        painter.drawRoundedRect(box, cornerRadius, cornerRadius, Qt::AbsoluteSize);
    else
        painter.drawEllipse(box);
}

// Body, tail and covering shape in one pen colour and one brush colour.
//
// In one colour (the shadow) the body is the shape grown by half the pen
// width and filled: the same pixels as stroking and filling it, at a
// fraction of the cost of stroking a curve with a wide pen; and the covering
// shape would change nothing.
void drawFigure(QPainter& painter, const TBubbleGeometry& g, bool roundRect, const QColor& penColour,
                const QColor& brushColour, int ox, int oy)
{
    const bool oneColour = penColour == brushColour;
    if (oneColour) {
        const qreal halfPen = std::max<qreal>(g.PenWidth, 1) / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(penColour);
        drawShape(painter, roundRect, spannedBox(g.Box, ox, oy).adjusted(-halfPen, -halfPen, halfPen, halfPen),
                  kCornerRadius + halfPen);
    } else {
        painter.setPen(QPen(penColour, g.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(brushColour);
        drawShape(painter, roundRect, spannedBox(g.Box, ox, oy));
    }

    // The tail is one closed path, stroked and filled in one operation.
    painter.setPen(QPen(penColour, g.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(brushColour);
    const QPointF tail[] = {QPointF(g.Base1.X + ox, g.Base1.Y + oy), QPointF(g.Tip.X + ox, g.Tip.Y + oy),
                            QPointF(g.Base2.X + ox, g.Base2.Y + oy)};
    painter.drawPolygon(tail, 3);

    // The covering shape hides the part of the tail inside the body, so that
    // body and tail show one outline. Its area reaches half a pixel less far
    // than the inset box, so a hairline outline stays visible on every side.
    const QRectF cover = spannedBox(g.Inset, ox, oy);
    if (!oneColour && cover.width() >= 1 && cover.height() >= 1) {
        painter.setPen(Qt::NoPen);
        drawShape(painter, roundRect, cover.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void drawText(QPainter& painter, const TBubbleGeometry& g, const char* text, const QFont& font,
              const QColor& colour, TTextSpriteCache& sprites)
{
    if (text == nullptr || text[0] == '\0')
        return;
    const TViewBox& box = g.TextBox;
    if (box.Right <= box.Left || box.Bottom <= box.Top)
        return; // the margin has crossed the edges: no room for text
    const QRect rect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
    const QRect visible = rect.intersected(QRect(0, 0, painter.device()->width(), painter.device()->height()));
    if (visible.isEmpty())
        return;
    QString content = QString::fromUtf8(text);
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (static_cast<qint64>(visible.width()) * visible.height() > kLargestTextSprite) {
        // A text box filling much of a large view: drawn directly, not kept.
        painter.save();
        painter.setClipRect(rect);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(rect, Qt::TextWordWrap | Qt::TextShowMnemonic, content);
        painter.restore();
        return;
    }
    const QImage& sprite = sprites.Sprite(content, font, colour, rect.size(), visible.translated(-rect.topLeft()));
    painter.drawImage(visible.topLeft(), sprite);
}

} // namespace

std::string BufferSizeMessage(std::int64_t Width, std::int64_t Height)
{
    return QStringLiteral("Nicht genügend Speicher, um das Bild in %1 × %2 Pixeln darzustellen. "
                          "Bitte wählen Sie einen kleineren Zoom.")
        .arg(Width)
        .arg(Height)
        .toStdString();
}

TViewSize ViewSizeFor(const TDib& Picture, std::int32_t Zoom)
{
    return {ZoomScale(DibWidth(Picture), Zoom), ZoomScale(DibHeight(Picture), Zoom)};
}

void SizeViewBuffer(QImage& Buffer, const TViewSize& Size)
{
    if (Size.IsEmpty()) {
        Buffer = QImage();
        return;
    }
    if (Buffer.width() == Size.Width && Buffer.height() == Size.Height && !Buffer.isNull())
        return;
    Buffer = QImage();
    const bool tooLarge = Size.Width > kLargestBufferBytes / 4 || Size.Height > kLargestBufferBytes / 4
        || Size.Width * Size.Height > kLargestBufferBytes / 4;
    // QImage reports memory it cannot have with a null image, not an error.
    if (!tooLarge)
        Buffer = QImage(static_cast<int>(Size.Width), static_cast<int>(Size.Height), QImage::Format_RGB32);
    if (Buffer.isNull())
        throw TBufferSizeError(BufferSizeMessage(Size.Width, Size.Height));
}

void ComposeView(QImage& Buffer, const TDib& Picture, TDynaArray& Bubbles, const TViewOptions& Options,
                 TCanvasState& Canvas)
{
    if (Buffer.isNull()) {
        // Nothing to draw on; the walk still ends on the last bubble.
        Bubbles.First();
        while (Bubbles.Next()) {
        }
        return;
    }
    const std::int32_t zoom = Options.Zoom;
    const auto shadowOffset = static_cast<int>(std::clamp<std::int64_t>(ZoomScale(Options.Schatten, zoom), -1000000, 1000000));

    platform::HDC dc = platform::CreateImageDC(&Buffer);
    StretchDrawDib(dc, 0, 0, Buffer.width(), Buffer.height(), Picture, 0, 0, DibWidth(Picture), DibHeight(Picture),
                   false, platform::SRCCOPY, false, nullptr);
    platform::DeleteDC(dc);

    Bubbles.First();
    const QFont font = ZoomedFont(Options.Font, zoom);
    QPainter painter(&Buffer);
    painter.setRenderHint(QPainter::Antialiasing, false);
    while (Bubbles.Next()) {
        const auto* bubble = static_cast<const TBubble*>(Bubbles.Item());
        const TBubbleGeometry g = ComputeBubbleGeometry(*bubble, zoom, Options.PenW, Options.Pfeil, Options.Rand,
                                                        Canvas.PenWidth);
        Canvas.PenWidth = g.PenWidth;
        if (Options.Shadow)
            drawFigure(painter, g, Options.RoundRect, Qt::black, Qt::black, shadowOffset, shadowOffset);
        drawFigure(painter, g, Options.RoundRect, Options.Outline, Options.Fill, 0, 0);
        drawText(painter, g, bubble->Text, font, Options.FontColor, *Canvas.Texts);
    }
}
