#pragma once
// Bubble figures drawn once and kept as runs of pixels: stroking a curve
// with a wide pen costs far more than filling the runs it leaves, and while
// one bubble follows the pointer every other figure stays the same. A figure
// is kept by its shape relative to its own corner, so a bubble that moves
// (or the shadow beside its body) reuses it.
#include "BubbleFigure.h"
#include "BubbleGeometry.h"

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <vector>

class QPainter;

class TFigureSpanCache {
public:
    // Draws the same pixels as DrawBubbleFigure would draw with Painter,
    // which paints on Buffer (RGB32). Buffer holds the rectangle of the view
    // whose top-left pixel is Origin, and Painter is translated to match (it
    // takes view coordinates). Figures in colours that are not opaque and very
    // large figures are drawn with Painter directly; figures that lie wholly
    // outside the buffer are not drawn at all.
    void Draw(QImage& Buffer, QPainter& Painter, const TBubbleGeometry& Geometry, bool RoundRect, const QColor& Pen,
              const QColor& Brush, int OffsetX, int OffsetY, QPoint Origin = QPoint());

    int Count() const { return FFigures.count(); }

    // Whether figures of these bounds and colours are kept as runs (others
    // are drawn with the painter directly).
    static bool KeepsRunsOf(const TFigureBounds& Bounds, const QColor& Pen, const QColor& Brush);

private:
    struct TRun {
        std::int32_t Y, X, Length; // relative to the figure's corner
        std::uint32_t Colour;      // 0xAARRGGBB, opaque
    };
    using TRuns = std::vector<TRun>;

    // Cost in kilobytes; 32 MB of runs at most.
    QCache<QByteArray, TRuns> FFigures{32 * 1024};
};
