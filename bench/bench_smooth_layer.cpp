// The parts of a smooth bubble's frame while it is being dragged out: its
// figure (body and tail) drawn anti-aliased into a layer of its own, its
// soft shadow made from that layer's coverage and blurred, and both layers
// laid over the view's buffer. The body is 640 x 450 view pixels, the size
// a bubble being dragged out has in BM_DragFrameSmooth; the blur and the pen
// are those of 4 and 2 picture pixels at the zoom (BM_SmoothLayerBody/pen:<pen>,
// BM_SmoothLayerShadow/<blur>, BM_SmoothLayerPair/blur:<blur>/pen:<pen>).
// Built into bench_compose, beside BM_ViewMemcpy:
//
//   bench_compose --benchmark_filter='BM_SmoothLayer|BM_ViewMemcpy' --benchmark_repetitions=5
#include "BubbleFigure.h"
#include "BubbleGeometry.h"
#include "FigureSpanCache.h"
#include "SmoothFigure.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <optional>
#include <string>

namespace {

// The body from (100, 100) to (740, 550), its tip below right; each
// iteration a pixel wider, as while dragging out.
TBubbleGeometry dragged(int step, int pen = 3)
{
    TBubbleGeometry g;
    g.PenWidth = pen;
    g.HalfPen = pen / 2;
    g.Box = {100, 100, 740 + step % 8, 550};
    g.Tip = {800, 640};
    g.Centre = {(g.Box.Left + g.Box.Right) / 2, (g.Box.Top + g.Box.Bottom) / 2};
    g.Base1 = {g.Centre.X - 40, g.Centre.Y};
    g.Base2 = {g.Centre.X + 40, g.Centre.Y};
    g.Inset = {g.Box.Left + 1, g.Box.Top + 1, g.Box.Right - 1, g.Box.Bottom - 1};
    return g;
}

TBubbleFigure body(int step, int pen = 3)
{
    TBubbleFigure f = BubbleFigureOf(dragged(step, pen), false, 0xFF000000u, 0xFFFFFFFFu);
    f.Smooth = 1;
    return f;
}

TBubbleFigure shadow(int step, int blur, int pen = 3)
{
    TBubbleFigure f = BubbleFigureOf(dragged(step, pen), false, 0xFF000000u, 0xFF000000u, {15, 15});
    f.Smooth = 1;
    f.Opacity = 153;
    f.Blur = blur;
    return f;
}

QRect boundsRect(const TBubbleFigure& f)
{
    const TFigureBounds b = BubbleFigureBounds(f);
    return QRect(static_cast<int>(b.Left), static_cast<int>(b.Top), static_cast<int>(b.Width()),
                 static_cast<int>(b.Height()));
}

// The body's layer alone.
void BM_SmoothLayerBody(benchmark::State& state)
{
    const int pen = static_cast<int>(state.range(0));
    int step = 0;
    for (auto _ : state) {
        const TBubbleFigure f = body(step++, pen);
        const QImage layer = FigureSprite(f, boundsRect(f));
        benchmark::DoNotOptimize(layer.constBits());
    }
}

// The shadow's layer made from the body's coverage.
void BM_SmoothLayerShadow(benchmark::State& state)
{
    const int blur = static_cast<int>(state.range(0));
    const TBubbleFigure f = body(0);
    const QImage layer = FigureSprite(f, boundsRect(f));
    for (auto _ : state) {
        const QImage made = CoverageLayer(shadow(0, blur), layer);
        benchmark::DoNotOptimize(made.constBits());
    }
}

// Both layers laid over a 1280 x 900 buffer.
void BM_SmoothLayerOver(benchmark::State& state)
{
    const int blur = static_cast<int>(state.range(0));
    const TBubbleFigure f = body(0);
    const QImage layer = FigureSprite(f, boundsRect(f));
    const QImage shadowLayer = CoverageLayer(shadow(0, blur), layer);
    QImage buffer(1280, 900, QImage::Format_RGB32);
    buffer.fill(0xFF808080u);
    for (auto _ : state) {
        QPainter painter(&buffer);
        painter.drawImage(boundsRect(shadow(0, blur)).topLeft(), shadowLayer);
        painter.drawImage(boundsRect(f).topLeft(), layer);
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}

// The whole frame's part: as the view draws a figure that has just changed.
void BM_SmoothLayerPair(benchmark::State& state)
{
    const int blur = static_cast<int>(state.range(0));
    const int pen = static_cast<int>(state.range(1));
    QImage buffer(1280, 900, QImage::Format_RGB32);
    buffer.fill(0xFF808080u);
    TFigureSpanCache cache;
    int step = 0;
    for (auto _ : state) {
        QPainter painter(&buffer);
        cache.DrawPair(buffer, painter, shadow(step, blur, pen), body(step, pen), QPoint(), false);
        ++step;
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}

} // namespace

BENCHMARK(BM_SmoothLayerBody)->ArgName("pen")->Arg(3)->Arg(6)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothLayerShadow)->Arg(1)->Arg(4)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothLayerOver)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);
// Blur and pen as at 25, 100, 300 and 1000 % (and blur 4 with the pen of 3).
BENCHMARK(BM_SmoothLayerPair)
    ->ArgNames({"blur", "pen"})
    ->Args({1, 1})
    ->Args({4, 3})
    ->Args({4, 2})
    ->Args({12, 6})
    ->Args({40, 20})
    ->Unit(benchmark::kMillisecond);
