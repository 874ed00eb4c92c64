#include "ViewComposer.h"

#include "Bildkern.h"
#include "BubbleFont.h"
#include "BubbleGeometry.h"
#include "FigureSpanCache.h"
#include "RasterDevice.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "TextSpriteCache.h"
#include "ZoomRule.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Text boxes of more pixels than this are drawn directly rather than kept.
constexpr qint64 kLargestTextSprite = 4 * 1024 * 1024;
// The largest view buffer we try to hold: 1 GiB of pixels.
constexpr std::int64_t kLargestBufferBytes = std::int64_t(1) << 30;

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
        Buffer = platform::NewFrameImage(static_cast<int>(Size.Width), static_cast<int>(Size.Height),
                                         QImage::Format_RGB32);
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
            Canvas.Figures->Draw(Buffer, painter, g, Options.RoundRect, Qt::black, Qt::black, shadowOffset,
                                 shadowOffset);
        Canvas.Figures->Draw(Buffer, painter, g, Options.RoundRect, Options.Outline, Options.Fill, 0, 0);
        drawText(painter, g, bubble->Text, font, Options.FontColor, *Canvas.Texts);
    }
}
