// The whole composition of the view on a 12-megapixel photo, beside a plain
// copy of the frame's bytes.
#include "Bildkern2.h"
#include "RasterDevice.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photo-like picture: smooth gradients with some noise.
const TDib& photo()
{
    static TDib dib = [] {
        TDib p = newdib(kWidth, kHeight, 24, nullptr, 0);
        std::mt19937 random(7);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = p.Bits + static_cast<std::ptrdiff_t>(y) * p.RowBytes;
            for (int x = 0; x < kWidth; ++x) {
                const int noise = static_cast<int>(random() % 16);
                row[3 * x] = static_cast<std::uint8_t>((x * 255 / kWidth + noise) & 0xFF);
                row[3 * x + 1] = static_cast<std::uint8_t>((y * 255 / kHeight + noise) & 0xFF);
                row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) * 127 / (kWidth + kHeight) + noise) & 0xFF);
            }
        }
        return p;
    }();
    return dib;
}

const char* kText = "Heute ist ein schöner Tag, und wir gehen alle zusammen an den See, "
                    "um dort zu baden und ein Eis zu essen. Wer kommt mit?";

void BM_ComposeView(benchmark::State& state)
{
    const int zoom = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    PBubble current = nullptr;
    TDynaArray bubbles(sizeof(TBubble), reinterpret_cast<void**>(&current));
    for (int i = 0; i < count; ++i) {
        auto* b = static_cast<PBubble>(bubbles.Add());
        const int x = 100 + (i % 10) * 380;
        const int y = 100 + (i / 10) * 290;
        *b = TBubble{x, y, x + 200, y + 100, x + 250, y + 180, nullptr};
        b->Text = static_cast<char*>(std::malloc(std::strlen(kText) + 1));
        std::strcpy(b->Text, kText);
    }
    TViewOptions options;
    options.Zoom = zoom;
    options.Font = QFont(QStringLiteral("Comic Sans MS"));
    options.Font.setPixelSize(19);
    TCanvasState canvas;
    QImage buffer;
    SizeViewBuffer(buffer, ViewSizeFor(photo(), zoom)); // once, as the view's buffer
    for (auto _ : state) {
        ComposeView(buffer, photo(), bubbles, options, canvas);
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    bubbles.First();
    while (bubbles.Next())
        std::free(current->Text);
}

void BM_Memcpy(benchmark::State& state)
{
    // Two frames made as the view makes its buffer.
    const int width = kWidth * static_cast<int>(state.range(0)) / 100;
    const int height = kHeight * static_cast<int>(state.range(0)) / 100;
    QImage from = platform::NewFrameImage(width, height, QImage::Format_RGB32);
    QImage to = platform::NewFrameImage(width, height, QImage::Format_RGB32);
    from.fill(0xFF102030u);
    to.fill(0xFF000000u);
    for (auto _ : state) {
        std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(to.sizeInBytes()));
        benchmark::DoNotOptimize(to.constBits());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_ComposeView)->Args({100, 0})->Args({100, 10})->Args({100, 100})->Args({25, 100})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deldib(photo());
    return 0;
}
