#include "ViewComposer.h"

#include "Bildkern.h"
#include "BubbleFigure.h"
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

// Draws a bubble's text; the painter paints on the buffer that holds the
// view's rectangle `shown`, translated so that it takes view coordinates.
// The text is kept as the rectangle `frame` (that holds `shown`) shows it.
void drawText(QPainter& painter, const QRect& shown, const QRect& frame, const TBubbleGeometry& g, const char* text,
              const QFont& font, const QColor& colour, TTextSpriteCache& sprites)
{
    if (text == nullptr || text[0] == '\0')
        return;
    const TViewBox& box = g.TextBox;
    if (box.Right <= box.Left || box.Bottom <= box.Top)
        return; // the margin has crossed the edges: no room for text
    const QRect rect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
    if (!rect.intersects(shown))
        return;
    const QRect visible = rect.intersected(frame);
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
    const QRect drawn = visible.intersected(shown);
    painter.drawImage(drawn.topLeft(), sprite, drawn.translated(-visible.topLeft()));
}

// Draws a figure from kept runs when it is steady. One that has just
// changed is drawn whole into an image of its own, as the kept runs are
// made, and copied over: the same pixels, without keeping runs that the next
// frame will not use. Figures the kept runs leave to the painter (very large
// ones, colours that are not opaque) go to it here too.
void drawFigure(TFigureSpanCache& figures, bool steady, QImage& buffer, QPainter& painter, const QRect& shown,
                const TBubbleGeometry& g, bool roundRect, const QColor& pen, const QColor& brush, int offset)
{
    if (steady) {
        figures.Draw(buffer, painter, g, roundRect, pen, brush, offset, offset, shown.topLeft());
        return;
    }
    const TFigureBounds bounds = BubbleFigureBounds(g, offset, offset);
    if (bounds.Right <= shown.left() || bounds.Bottom <= shown.top() || bounds.Left > shown.right()
        || bounds.Top > shown.bottom())
        return; // nothing of it is seen
    if (!TFigureSpanCache::KeepsRunsOf(bounds, pen, brush)) {
        DrawBubbleFigure(painter, g, roundRect, pen, brush, offset, offset);
        return;
    }
    QImage figure(static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()),
                  QImage::Format_ARGB32_Premultiplied);
    if (figure.isNull()) {
        DrawBubbleFigure(painter, g, roundRect, pen, brush, offset, offset);
        return;
    }
    figure.fill(0);
    {
        QPainter own(&figure);
        own.setRenderHint(QPainter::Antialiasing, false);
        DrawBubbleFigure(own, g, roundRect, pen, brush, static_cast<int>(offset - bounds.Left),
                         static_cast<int>(offset - bounds.Top));
    }
    // Every pixel of the figure is opaque, every other one transparent.
    const QPoint corner(static_cast<int>(bounds.Left), static_cast<int>(bounds.Top));
    const QRect drawn = QRect(corner, figure.size()) & shown;
    painter.drawImage(drawn.topLeft(), figure, drawn.translated(-corner));
}

} // namespace

bool SameFigure(const TFigureStamp& a, const TFigureStamp& b)
{
    const TBubbleGeometry& g = a.Geometry;
    const TBubbleGeometry& h = b.Geometry;
    return g.PenWidth == h.PenWidth && g.Box == h.Box && g.Tip == h.Tip && g.Base1 == h.Base1 && g.Base2 == h.Base2
           && g.Inset == h.Inset && a.RoundRect == b.RoundRect && a.Outline == b.Outline && a.Fill == b.Fill
           && a.Shadow == b.Shadow && a.ShadowOffset == b.ShadowOffset;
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
        throw TBufferSizeError(QStringLiteral("Nicht genügend Speicher für ein Bild von %1 × %2 Pixeln.")
                                   .arg(Size.Width)
                                   .arg(Size.Height)
                                   .toStdString());
}

void ComposeViewRegion(QImage& Buffer, QPoint Origin, const TDib& Picture, TDynaArray& Bubbles,
                       const TViewOptions& Options, TCanvasState& Canvas, const QRect& Frame)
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
    const QRect shown(Origin, Buffer.size());

    // The picture onto the whole view, whose origin lies up and left of the
    // buffer by Origin; the drawing works out only what the buffer holds.
    const TViewSize view = ViewSizeFor(Picture, zoom);
    const auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
    platform::HDC dc = platform::CreateImageDC(&Buffer);
    platform::SetViewportOrgEx(dc, -Origin.x(), -Origin.y(), nullptr);
    StretchDrawDib(dc, 0, 0, side(view.Width), side(view.Height), Picture, 0, 0, DibWidth(Picture),
                   DibHeight(Picture), false, platform::SRCCOPY, false, nullptr);
    platform::DeleteDC(dc);

    Bubbles.First();
    const QFont font = ZoomedFont(Options.Font, zoom);
    QPainter painter(&Buffer);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-Origin);
    std::size_t index = 0;
    while (Bubbles.Next()) {
        const auto* bubble = static_cast<const TBubble*>(Bubbles.Item());
        const TBubbleGeometry g = ComputeBubbleGeometry(*bubble, zoom, Options.PenW, Options.Pfeil, Options.Rand,
                                                        Canvas.PenWidth);
        Canvas.PenWidth = g.PenWidth;
        const TFigureStamp stamp{g, Options.RoundRect, Options.Outline.rgba(), Options.Fill.rgba(), Options.Shadow,
                                 shadowOffset};
        const bool steady = index < Canvas.LastFigures.size() && SameFigure(Canvas.LastFigures[index], stamp);
        if (index < Canvas.LastFigures.size())
            Canvas.LastFigures[index] = stamp;
        else
            Canvas.LastFigures.push_back(stamp);
        ++index;
        if (Options.Shadow)
            drawFigure(*Canvas.Figures, steady, Buffer, painter, shown, g, Options.RoundRect, Qt::black, Qt::black,
                       shadowOffset);
        drawFigure(*Canvas.Figures, steady, Buffer, painter, shown, g, Options.RoundRect, Options.Outline,
                   Options.Fill, 0);
        drawText(painter, shown, Frame.isEmpty() ? shown : Frame | shown, g, bubble->Text, font, Options.FontColor,
                 *Canvas.Texts);
    }
    Canvas.LastFigures.resize(index);
}

void ComposeView(QImage& Buffer, const TDib& Picture, TDynaArray& Bubbles, const TViewOptions& Options,
                 TCanvasState& Canvas)
{
    ComposeViewRegion(Buffer, QPoint(0, 0), Picture, Bubbles, Options, Canvas);
}
