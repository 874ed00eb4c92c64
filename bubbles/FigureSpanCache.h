#pragma once
// A cache of bubble figures as runs of pixels: stroking a curve with a wide
// pen costs far more than filling the runs it leaves, and while one bubble
// follows the pointer every other figure stays the same. A figure drawn as
// one layer (smooth, blurred or faded: SmoothFigure.h) is kept as that
// layer, its coverage, and laid over the buffer. The key is the
// figure's whole description moved to the figure's own corner, so a bubble
// that moves (or the shadow beside its body) hits the same entry, and the
// runs are made by drawing that key itself.
#include "BubbleFigure.h"

#include <QCache>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

class TFigureSpanCache {
public:
    // Draws the same pixels as DrawBubbleFigure would draw with Painter,
    // which paints on Buffer (RGB32). Buffer holds the rectangle of the view
    // whose top-left pixel is Origin, and Painter is translated to match (it
    // takes view coordinates). With Cache the figure's runs are looked up and
    // made and stored when missing; without, the figure is drawn alone into
    // an image of its own and copied over, nothing stored (for a figure that
    // has just changed and is likely to change again). Figures in colours
    // that are not opaque and very large figures are drawn with Painter
    // directly; figures that lie wholly outside the buffer are not drawn at
    // all.
    void Draw(QImage& Buffer, QPainter& Painter, const TBubbleFigure& Figure, QPoint Origin = QPoint(),
              bool Cache = true);

    // A bubble's shadow (when it has one) and then its body, as Draw draws
    // each. A smooth shadow that has the body's shape takes its coverage
    // from the body's layer, made once for both (SharesCoverage); when the
    // pair is not kept, the shadow is laid on from that coverage with the
    // body in one pass (LayShadowAndBody): the same pixels.
    void DrawPair(QImage& Buffer, QPainter& Painter, const std::optional<TBubbleFigure>& Shadow,
                  const TBubbleFigure& Body, QPoint Origin = QPoint(), bool Cache = true);

    int Count() const { return static_cast<int>(FFigures.count()); }
    // How many of them are kept as layers rather than runs.
    int LayerCount() const;
    // Every byte the cache holds, counted as it keeps them within its 32 MB:
    // each figure's runs or layer, its key and what an entry costs besides.
    qsizetype Bytes() const { return FFigures.totalCost(); }

private:
    struct TRun {
        std::int32_t Y, X, Length; // relative to the figure's corner
        std::uint32_t Colour;      // 0xAARRGGBB, opaque
    };
    using TRuns = std::vector<TRun>;
    // A figure's runs, or its layer (premultiplied ARGB32).
    struct TEntry {
        TRuns Runs;
        QImage Layer;
    };

    // The cached layer of a figure at its own corner, or a null image.
    QImage cachedLayer(const TBubbleFigure& Own) const;
    void keepLayer(const TBubbleFigure& Own, const QImage& Layer);
    // DrawPair for a shadow that shares its body's coverage; false when it
    // cannot (too large, no image to be had) and nothing was drawn.
    bool drawSharedPair(QImage& Buffer, QPainter& Painter, const TBubbleFigure& Shadow, const TBubbleFigure& Body,
                        QPoint Origin, bool Cache);
    void drawLayer(QImage& Buffer, QPainter& Painter, const TBubbleFigure& Figure, const TFigureBounds& Bounds,
                   QPoint Origin, bool Cache);

    // Cost in bytes; 32 MB at most.
    QCache<TBubbleFigure, TEntry> FFigures{qsizetype(32) * 1024 * 1024};
};
