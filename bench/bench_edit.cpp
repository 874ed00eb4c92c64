// One frame of the whole view (every pixel of it composed, not only a
// visible part as bench_compose's BM_DragFrame does) while the pointer
// drags, on a 12-megapixel picture with 100 bubbles: a new bubble being
// placed (its body grows by a pixel at every frame), beside one of the
// bubbles moved in the edit mode (by a pixel at every frame, its handles
// drawn over the frame).
#include "Bildkern2.h"
#include "BubbleHandles.h"
#include "BubbleList.h"
#include "BubbleDrag.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <string>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Diagonal bands of colour, 24 bits.
const TDib& bands()
{
    static TDib dib = [] {
        TDib p = newdib(kWidth, kHeight, 24, nullptr, 0);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = p.Bits + static_cast<std::ptrdiff_t>(y) * p.RowBytes;
            for (int x = 0; x < kWidth; ++x) {
                const int band = (x + y) / 64;
                row[3 * x] = static_cast<std::uint8_t>(band * 37);
                row[3 * x + 1] = static_cast<std::uint8_t>(band * 91 + y);
                row[3 * x + 2] = static_cast<std::uint8_t>(200 - band * 13);
            }
        }
        return p;
    }();
    return dib;
}

const std::string kSaying = "Wer im Glashaus sitzt, sollte nicht mit Steinen werfen, "
                            "sagt meine Großmutter, und sie muss es wissen.";

void BM_WholeViewDrag(benchmark::State& state)
{
    const bool moving = state.range(0) == 1;
    PBubble current = nullptr;
    TDynaArray bubbles(sizeof(TBubble), reinterpret_cast<void**>(&current));
    for (int i = 0; i < 100; ++i) {
        const int x = 120 + (i % 10) * 370, y = 90 + (i / 10) * 280;
        InsertBubble(bubbles, i, {{x, y, x + 210, y + 110, x + 240, y + 190}, kSaying});
    }
    TViewOptions options;
    options.Font = QFont(QStringLiteral("Comic Sans MS"));
    options.Font.setPixelSize(19);
    TCanvasState canvas;
    TViewCaches caches;
    QImage buffer;
    SizeViewBuffer(buffer, ViewSizeFor(bands(), options.Zoom));

    // Moving: bubble 55 taken by its body. Placing: one more bubble, last.
    const TViewPoint press{5 * 370 + 225, 5 * 280 + 145};
    const TPointerDrag drag(GrabAt(bubbles, 55, options, canvas.PenWidth, press), ShapeOf(BubbleAt(bubbles, 55)),
                            press, options.Zoom);
    if (!moving) {
        InsertBubble(bubbles, 100, {{1500, 1200, 1500, 1200, 1500, 1200}, std::nullopt});
    }
    ComposeView(buffer, bands(), bubbles, options, canvas, caches); // the frame before the drag

    int step = 0;
    for (auto _ : state) {
        ++step;
        if (moving) {
            SetShape(BubbleAt(bubbles, 55),
                     drag.ShapeAt({press.X + step % 1000, press.Y + (step / 2) % 500}, options.Zoom));
        } else {
            TBubble& placed = BubbleAt(bubbles, 100);
            placed.Right = placed.TipX = 1500 + 60 + step % 1000;
            placed.Bottom = placed.TipY = 1200 + 40 + (step / 2) % 500;
        }
        ComposeView(buffer, bands(), bubbles, options, canvas, caches);
        if (moving) {
            QPainter painter(&buffer);
            DrawBubbleHandles(painter, HandlesOf(BubbleAt(bubbles, 55), options.Zoom));
        }
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    ClearBubbles(bubbles);
}

} // namespace

BENCHMARK(BM_WholeViewDrag)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deldib(bands());
    return 0;
}
