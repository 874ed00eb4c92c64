#include "FigureSpanCache.h"

#include "BubbleFigure.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Figures whose bounds hold more pixels than this are drawn directly: few
// fit on a screen, and a figure that changes from frame to frame (one being
// dragged out at a high zoom) would pay for its image and runs every time.
constexpr std::int64_t kLargestFigure = 1024 * 1024;

// The key: every value the figure's pixels depend on, with the corners
// relative to the figure's own corner.
QByteArray figureKey(const TBubbleGeometry& g, bool roundRect, const QColor& pen, const QColor& brush, int dx,
                     int dy)
{
    const std::int32_t values[] = {
        g.PenWidth,      roundRect ? 1 : 0,
        g.Box.Left + dx, g.Box.Top + dy,   g.Box.Right + dx,   g.Box.Bottom + dy,
        g.Inset.Left + dx, g.Inset.Top + dy, g.Inset.Right + dx, g.Inset.Bottom + dy,
        g.Tip.X + dx,    g.Tip.Y + dy,     g.Base1.X + dx,     g.Base1.Y + dy,
        g.Base2.X + dx,  g.Base2.Y + dy,   static_cast<std::int32_t>(pen.rgba()),
        static_cast<std::int32_t>(brush.rgba())};
    return QByteArray(reinterpret_cast<const char*>(values), sizeof(values));
}

} // namespace

bool TFigureSpanCache::KeepsRunsOf(const TFigureBounds& Bounds, const QColor& Pen, const QColor& Brush)
{
    return Pen.alpha() == 255 && Brush.alpha() == 255 && Bounds.Width() * Bounds.Height() <= kLargestFigure
           && std::max(std::abs(Bounds.Left), std::abs(Bounds.Top)) < (1 << 24);
}

void TFigureSpanCache::Draw(QImage& Buffer, QPainter& Painter, const TBubbleGeometry& Geometry, bool RoundRect,
                            const QColor& Pen, const QColor& Brush, int OffsetX, int OffsetY, QPoint Origin)
{
    const TFigureBounds bounds = BubbleFigureBounds(Geometry, OffsetX, OffsetY);
    if (bounds.Right <= Origin.x() || bounds.Bottom <= Origin.y()
        || bounds.Left >= static_cast<std::int64_t>(Origin.x()) + Buffer.width()
        || bounds.Top >= static_cast<std::int64_t>(Origin.y()) + Buffer.height())
        return; // nothing of it reaches the buffer
    const bool cacheable = Buffer.format() == QImage::Format_RGB32 && KeepsRunsOf(bounds, Pen, Brush);
    if (!cacheable) {
        DrawBubbleFigure(Painter, Geometry, RoundRect, Pen, Brush, OffsetX, OffsetY);
        return;
    }
    const int left = static_cast<int>(bounds.Left);
    const int top = static_cast<int>(bounds.Top);
    // Moves a corner of the geometry (already moved by the offset) to the
    // figure's own coordinates.
    const int dx = OffsetX - left;
    const int dy = OffsetY - top;
    const QByteArray key = figureKey(Geometry, RoundRect, Pen, Brush, dx, dy);

    const TRuns* runs = FFigures.object(key);
    if (runs == nullptr) {
        QImage sprite(static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()),
                      QImage::Format_ARGB32_Premultiplied);
        if (sprite.isNull()) {
            DrawBubbleFigure(Painter, Geometry, RoundRect, Pen, Brush, OffsetX, OffsetY);
            return;
        }
        sprite.fill(0);
        {
            QPainter figure(&sprite);
            figure.setRenderHint(QPainter::Antialiasing, false);
            DrawBubbleFigure(figure, Geometry, RoundRect, Pen, Brush, dx, dy);
        }
        auto* found = new TRuns;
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
        const int kilobytes = static_cast<int>(found->size() * sizeof(TRun) / 1024 + 1);
        if (!FFigures.insert(key, found, kilobytes)) {
            // Too many runs to keep (QCache has deleted them): drawn directly.
            DrawBubbleFigure(Painter, Geometry, RoundRect, Pen, Brush, OffsetX, OffsetY);
            return;
        }
        runs = found; // the cache makes room before it inserts, so it keeps these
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
