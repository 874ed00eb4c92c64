#include "ViewComposer.h"

#include "Bildkern.h"
#include "BubbleFigure.h"
#include "BubbleFont.h"
#include "BubbleGeometry.h"
#include "BubbleList.h"
#include "BubbleText.h"
#include "FigureSpanCache.h"
#include "RasterDevice.h"
#include "SmoothFigure.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "TextSpriteCache.h"
#include "ZoomRule.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Text boxes of more pixels than this are drawn directly rather than cached.
constexpr qint64 kLargestTextSprite = 4 * 1024 * 1024;
// The largest view buffer we try to hold: 1 GiB of pixels.
constexpr std::int64_t kLargestBufferBytes = std::int64_t(1) << 30;

// Draws a bubble's text; the painter paints on the buffer that holds the
// view's rectangle `shown`, translated so that it takes view coordinates.
// The text is cached as the rectangle `frame` (that holds `shown`) shows it.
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
        // A text box filling much of a large view: drawn directly, not cached.
        painter.save();
        painter.setClipRect(rect);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(rect, Qt::TextWordWrap | Qt::TextShowMnemonic, content);
        painter.restore();
        return;
    }
    const QImage sprite = sprites.Sprite(content, font, colour, rect.size(), visible.translated(-rect.topLeft()));
    const QRect drawn = visible.intersected(shown);
    painter.drawImage(drawn.topLeft(), sprite, drawn.translated(-visible.topLeft()));
}

// How far the shadow lies beside the body, both ways, in view pixels.
std::int32_t shadowDistance(const TViewOptions& Options)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(ZoomScale(Options.Schatten, Options.Zoom), -1000000, 1000000));
}

// The body and tails of a bubble with this geometry and look, in the
// options' colours.
TBubbleFigure bodyOf(const TBubbleGeometry& Geometry, const TLookGeometry& Look, const TViewOptions& Options)
{
    TBubbleFigure body = BubbleFigureOf(Geometry, Look, Options.RoundRect, Options.Outline.rgba(),
                                        Options.Fill.rgba());
    body.Smooth = Options.Smooth ? 1 : 0;
    return body;
}

// How far the shadow's blur reaches, in view pixels (0: a hard shadow).
std::int32_t shadowBlur(const TViewOptions& Options)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(ZoomScale(Options.ShadowBlur, Options.Zoom), 0, 10000));
}

// The shadow, when the options show one, added to a stamp that has its body.
void addShadow(TFigureStamp& Stamp, const TBubbleGeometry& Geometry, const TLookGeometry& Look,
               const TViewOptions& Options)
{
    if (!Options.Shadow)
        return;
    const std::int32_t distance = shadowDistance(Options);
    // The shadow's colour opaque; its alpha fades the shadow as a whole.
    const QRgb colour = Options.ShadowColor.rgb();
    Stamp.Shadow = BubbleFigureOf(Geometry, Look, Options.RoundRect, colour, colour, {distance, distance});
    Stamp.Shadow->Smooth = Options.Smooth ? 1 : 0;
    Stamp.Shadow->Opacity = Options.ShadowColor.alpha();
    Stamp.Shadow->Blur = shadowBlur(Options);
}

// Whether anything of a bubble whose body has these bounds can reach the
// rectangle `shown`: its body, its shadow or its text box. Asked of every
// bubble before its shadow and text, so that one outside the view costs no
// more than its body's figure.
bool reaches(const TFigureBounds& body, const TBubbleGeometry& g, const TViewOptions& Options, bool hasText,
             const QRect& shown)
{
    std::int64_t left = body.Left, top = body.Top, right = body.Right, bottom = body.Bottom;
    if (Options.Shadow) {
        const std::int32_t distance = shadowDistance(Options);
        const std::int32_t blur = shadowBlur(Options);
        left = std::min(left, left + distance) - blur;
        top = std::min(top, top + distance) - blur;
        right = std::max(right, right + distance) + blur;
        bottom = std::max(bottom, bottom + distance) + blur;
    }
    if (hasText) {
        const TViewBox& box = g.TextBox;
        left = std::min<std::int64_t>(left, box.Left);
        top = std::min<std::int64_t>(top, box.Top);
        right = std::max<std::int64_t>(right, box.Right);
        bottom = std::max<std::int64_t>(bottom, box.Bottom);
    }
    return left <= shown.right() && top <= shown.bottom() && right > shown.left() && bottom > shown.top();
}

} // namespace

TFigureStamp FigureStampOf(const TBubbleGeometry& Geometry, const TViewOptions& Options, const TLookGeometry& Look)
{
    TFigureStamp stamp{std::nullopt, bodyOf(Geometry, Look, Options)};
    addShadow(stamp, Geometry, Look, Options);
    return stamp;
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

void ComposeViewRegion(QImage& Buffer, QPoint Origin, const TDib& Picture, const TDynaArray& Bubbles,
                       const TViewOptions& Options, TCanvasState& Canvas, TViewCaches& Caches,
                       std::span<const TBubbleLook> Looks, const QRect& Frame)
{
    if (Buffer.isNull())
        return; // nothing to draw on
    const std::int32_t zoom = Options.Zoom;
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

    const QFont pageFont = ZoomedFont(Options.Font, zoom);
    TViewOptions styled; // the options of a bubble with a style of its own
    QPainter painter(&Buffer);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-Origin);
    // The bubbles read in place, oldest first; the list's cursor stays.
    const auto count = static_cast<std::size_t>(BubbleCount(Bubbles));
    std::size_t index = 0;
    while (index < count) {
        const TBubble* bubble = &BubbleAt(Bubbles, static_cast<int>(index));
        const TViewOptions& o = BubbleOptions(Options, Looks, index, styled);
        const TBubbleGeometry g =
            ComputeBubbleGeometry(*bubble, zoom, o.PenW, o.Pfeil, o.Rand, Canvas.PenWidth);
        Canvas.PenWidth = g.PenWidth;
        const bool hasText = bubble->Text != nullptr && bubble->Text[0] != '\0';
        const TLookGeometry look = ComputeLookGeometry(*bubble, g, LookOf(Looks, index), zoom, o.Pfeil);
        // The body is made once: first for the bounds test, then drawn.
        TFigureStamp figures{std::nullopt, bodyOf(g, look, o)};
        if (!reaches(BubbleFigureBounds(figures.Body), g, o, hasText, shown)) {
            // Nothing of it to draw. Its last figures stay as they were drawn
            // (they only choose how a figure is drawn, never its pixels).
            if (index == Caches.LastFigures.size())
                Caches.LastFigures.emplace_back();
            ++index;
            continue;
        }
        addShadow(figures, g, look, o);
        const bool steady = index < Caches.LastFigures.size() && Caches.LastFigures[index] == figures;
        if (index < Caches.LastFigures.size())
            Caches.LastFigures[index] = figures;
        else
            Caches.LastFigures.push_back(figures);
        ++index;
        Caches.Figures->DrawPair(Buffer, painter, figures.Shadow, figures.Body, Origin, steady);
        const QFont font = SmoothedFont(o.Font == Options.Font ? pageFont : ZoomedFont(o.Font, zoom), o.Smooth);
        const QRect frame = Frame.isEmpty() ? shown : Frame | shown;
        bool cut = false;
        const bool askCut = o.ShowOverflow && OverflowMarkRect(g).intersects(shown);
        if (DefaultTextLayout(o)) {
            drawText(painter, shown, frame, g, bubble->Text, font, o.FontColor, *Caches.Texts);
            const TViewBox& box = g.TextBox;
            // Only where the mark would be drawn is it asked whether the text is cut.
            cut = askCut && hasText
                && Caches.Texts->CutInBox(bubble->Text, font, QSize(std::max(0, box.Right - box.Left),
                                                                    std::max(0, box.Bottom - box.Top)));
        } else {
            cut = DrawPlacedText(painter, shown, frame, TextPlacementOf(g, o, look.Kind), bubble->Text, font,
                                 o.FontColor, *Caches.Texts, askCut);
        }
        if (cut && askCut)
            DrawOverflowMark(painter, g);
    }
    Caches.LastFigures.resize(index);
}

void ComposeView(QImage& Buffer, const TDib& Picture, const TDynaArray& Bubbles, const TViewOptions& Options,
                 TCanvasState& Canvas, TViewCaches& Caches, std::span<const TBubbleLook> Looks)
{
    ComposeViewRegion(Buffer, QPoint(0, 0), Picture, Bubbles, Options, Canvas, Caches, Looks);
}
