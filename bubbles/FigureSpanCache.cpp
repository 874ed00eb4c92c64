#include "FigureSpanCache.h"

#include "LayerOver.h"
#include "SmoothFigure.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <utility>
#include <cstdlib>

namespace {

// Figures whose bounds hold more pixels than this are drawn directly: few
// fit on a screen, and a figure that changes from frame to frame (one being
// dragged out at a high zoom) would pay for its image and runs every time.
constexpr std::int64_t kLargestFigure = 1024 * 1024;
// What an entry costs besides its runs or layer: key, records.
constexpr qsizetype kEntryBytes = sizeof(TBubbleFigure) + sizeof(std::vector<int>) + sizeof(QImage) + 64;

// Whether a figure of these bounds is drawn through a layer or its runs.
bool fits(const TFigureBounds& b)
{
    return b.Width() * b.Height() <= kLargestFigure && std::max(std::abs(b.Left), std::abs(b.Top)) < (1 << 24);
}

// Whether figures of these bounds and colours go through the cache (others
// are drawn with the painter directly).
bool cacheable(const TBubbleFigure& figure, const TFigureBounds& bounds)
{
    return qAlpha(figure.Pen) == 255 && qAlpha(figure.Brush) == 255 && fits(bounds);
}

// The figure alone in a transparent image of its bounds' size (null when no
// image that large can be had); every pixel it sets is opaque.
QImage drawnAlone(const TBubbleFigure& own, const TFigureBounds& bounds)
{
    QImage image(static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawBubbleFigure(painter, own);
    return image;
}

QRect rectOf(const TFigureBounds& b)
{
    return QRect(static_cast<int>(b.Left), static_cast<int>(b.Top), static_cast<int>(b.Width()),
                 static_cast<int>(b.Height()));
}

} // namespace

void TFigureSpanCache::Draw(QImage& Buffer, QPainter& Painter, const TBubbleFigure& Figure, QPoint Origin,
                            bool Cache)
{
    const TFigureBounds bounds = BubbleFigureBounds(Figure);
    if (bounds.Right <= Origin.x() || bounds.Bottom <= Origin.y()
        || bounds.Left >= static_cast<std::int64_t>(Origin.x()) + Buffer.width()
        || bounds.Top >= static_cast<std::int64_t>(Origin.y()) + Buffer.height())
        return; // nothing of it reaches the buffer
    if (DrawsAsSprite(Figure)) {
        drawLayer(Buffer, Painter, Figure, bounds, Origin, Cache);
        return;
    }
    if (Buffer.format() != QImage::Format_RGB32 || !cacheable(Figure, bounds)) {
        DrawBubbleFigure(Painter, Figure);
        return;
    }
    const int left = static_cast<int>(bounds.Left);
    const int top = static_cast<int>(bounds.Top);
    const TBubbleFigure own = FigureAtCorner(Figure, bounds);

    if (!Cache) {
        const QImage image = drawnAlone(own, bounds);
        if (image.isNull()) {
            DrawBubbleFigure(Painter, Figure);
            return;
        }
        const QRect figure(QPoint(left, top), image.size());
        const QRect drawn = figure & QRect(Origin, Buffer.size());
        Painter.drawImage(drawn.topLeft(), image, drawn.translated(-figure.topLeft()));
        return;
    }

    const TEntry* entry = FFigures.object(own);
    const TRuns* runs = entry != nullptr ? &entry->Runs : nullptr;
    if (runs == nullptr) {
        const QImage sprite = drawnAlone(own, bounds);
        if (sprite.isNull()) {
            DrawBubbleFigure(Painter, Figure);
            return;
        }
        auto* made = new TEntry;
        TRuns* found = &made->Runs;
        for (int y = 0; y < sprite.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(sprite.constScanLine(y));
            for (int x = 0; x < sprite.width();) {
                const std::uint32_t colour = row[x];
                int end = x + 1;
                while (end < sprite.width() && row[end] == colour)
                    ++end;
                if (colour != 0)
                    found->push_back({y, x, end - x, colour});
                x = end;
            }
        }
        const auto bytes = static_cast<qsizetype>(found->capacity() * sizeof(TRun)) + kEntryBytes;
        if (!FFigures.insert(own, made, bytes)) {
            // Too many runs to store (QCache has deleted them): drawn directly.
            DrawBubbleFigure(Painter, Figure);
            return;
        }
        runs = found; // the cache makes room before it inserts, so it holds these
    }

    // The runs, clipped to the buffer, whose pixel (0, 0) is view pixel Origin.
    const int width = Buffer.width();
    const int height = Buffer.height();
    auto* bits = Buffer.bits();
    const qsizetype stride = Buffer.bytesPerLine();
    const std::int64_t figureLeft = static_cast<std::int64_t>(left) - Origin.x();
    const std::int64_t figureTop = static_cast<std::int64_t>(top) - Origin.y();
    for (const TRun& run : *runs) {
        const std::int64_t y = figureTop + run.Y;
        if (y < 0 || y >= height)
            continue;
        const std::int64_t x0 = std::max<std::int64_t>(figureLeft + run.X, 0);
        const std::int64_t x1 = std::min<std::int64_t>(figureLeft + run.X + run.Length, width);
        if (x0 < x1)
            std::fill(reinterpret_cast<std::uint32_t*>(bits + y * stride) + x0,
                      reinterpret_cast<std::uint32_t*>(bits + y * stride) + x1, run.Colour);
    }
}

int TFigureSpanCache::LayerCount() const
{
    int count = 0;
    for (const TBubbleFigure& key : FFigures.keys())
        count += FFigures.object(key)->Layer.isNull() ? 0 : 1;
    return count;
}

void TFigureSpanCache::drawLayer(QImage& Buffer, QPainter& Painter, const TBubbleFigure& Figure,
                                 const TFigureBounds& Bounds, QPoint Origin, bool Cache)
{
    if (!fits(Bounds)) {
        DrawFigureSprite(Painter, Figure); // makes the visible part alone
        return;
    }
    if (Figure.Opacity <= 0)
        return;
    const TBubbleFigure own = FigureAtCorner(Figure, Bounds);
    const QRect figure(static_cast<int>(Bounds.Left), static_cast<int>(Bounds.Top),
                       static_cast<int>(Bounds.Width()), static_cast<int>(Bounds.Height()));
    // A figure that has just changed is looked up all the same: one that
    // only moves (the bubble being dragged) is the same key.
    QImage layer = cachedLayer(own);
    if (layer.isNull()) {
        layer = FigureSprite(own, QRect(QPoint(0, 0), figure.size()));
        if (layer.isNull()) {
            DrawFigureSprite(Painter, Figure);
            return;
        }
        if (Cache)
            keepLayer(own, layer);
    }
    const QRect drawn = figure & QRect(Origin, Buffer.size());
    Painter.drawImage(drawn.topLeft(), layer, drawn.translated(-figure.topLeft()));
}

QImage TFigureSpanCache::cachedLayer(const TBubbleFigure& Own) const
{
    const TEntry* entry = FFigures.object(Own);
    return entry != nullptr ? entry->Layer : QImage();
}

void TFigureSpanCache::keepLayer(const TBubbleFigure& Own, const QImage& Layer)
{
    FFigures.insert(Own, new TEntry{{}, Layer}, Layer.sizeInBytes() + kEntryBytes);
}

bool TFigureSpanCache::drawSharedPair(QImage& Buffer, QPainter& Painter, const TBubbleFigure& Shadow,
                                      const TBubbleFigure& Body, QPoint Origin, bool Cache)
{
    const TFigureBounds shadowBounds = BubbleFigureBounds(Shadow);
    const TFigureBounds bodyBounds = BubbleFigureBounds(Body);
    if (!fits(shadowBounds) || !fits(bodyBounds))
        return false;
    const QRect buffer(Origin, Buffer.size());
    const QRect bodyRect = rectOf(bodyBounds);
    if (!(rectOf(shadowBounds).intersects(buffer) || bodyRect.intersects(buffer)))
        return true; // nothing of either reaches the buffer
    const TBubbleFigure shadowOwn = FigureAtCorner(Shadow, shadowBounds);
    const TBubbleFigure bodyOwn = FigureAtCorner(Body, bodyBounds);
    const QPoint shadowAt(static_cast<int>(shadowBounds.Left), static_cast<int>(shadowBounds.Top));
    // Both layers drawn by the painter, which blends them fastest.
    const auto drawLayers = [&](const QImage& shadowLayer, const QImage& bodyLayer) {
        for (const auto& [at, layer] : {std::pair(shadowAt, shadowLayer), std::pair(bodyRect.topLeft(), bodyLayer)}) {
            const QRect rect(at, layer.size());
            const QRect drawn = rect & buffer;
            if (!drawn.isEmpty())
                Painter.drawImage(drawn.topLeft(), layer, drawn.translated(-rect.topLeft()));
        }
    };
    QImage bodyLayer = cachedLayer(bodyOwn);
    const QImage keptShadow = cachedLayer(shadowOwn);
    if (!bodyLayer.isNull() && !keptShadow.isNull()) {
        drawLayers(keptShadow, bodyLayer);
        return true;
    }
    if (bodyLayer.isNull()) {
        bodyLayer = FigureSprite(bodyOwn, QRect(QPoint(0, 0), bodyRect.size()));
        if (bodyLayer.isNull())
            return false;
    }
    const QImage coverage = ShadowCoverage(Shadow, bodyLayer);
    if (coverage.isNull())
        return false;
    const std::array<QRgb, 256> shades = ShadowShades(Shadow);
    if (!Cache && Buffer.format() == QImage::Format_RGB32 && !Painter.hasClipping()) {
        // A figure that has just changed, likely to change again: its shadow
        // is laid on from the coverage with the body, in one pass, without a
        // layer of its own.
        LayShadowAndBody(Buffer, Origin, coverage, shadowAt, shades, bodyLayer, bodyRect.topLeft());
        return true;
    }
    const QImage shadowLayer = ShadedCoverage(coverage, shades);
    if (shadowLayer.isNull())
        return false;
    if (Cache) {
        keepLayer(shadowOwn, shadowLayer);
        keepLayer(bodyOwn, bodyLayer);
    }
    drawLayers(shadowLayer, bodyLayer);
    return true;
}

void TFigureSpanCache::DrawPair(QImage& Buffer, QPainter& Painter, const std::optional<TBubbleFigure>& Shadow,
                                const TBubbleFigure& Body, QPoint Origin, bool Cache)
{
    if (Shadow && Shadow->Opacity > 0 && SharesCoverage(*Shadow, Body)
        && drawSharedPair(Buffer, Painter, *Shadow, Body, Origin, Cache))
        return;
    if (Shadow)
        Draw(Buffer, Painter, *Shadow, Origin, Cache);
    Draw(Buffer, Painter, Body, Origin, Cache);
}
