// StretchDrawDib beside two baselines, case by case: QPainter::drawImage of
// the same picture (RGB888, fast transformation) onto the same kind of RGB32
// buffer, and a plain copy of the destination frame's bytes.
//
// Times are wall-clock: QPainter converts images on worker threads, which the
// main thread's CPU time would not show. Every picture and buffer is made as
// the view makes its buffer (NewFrameImage), so all three draw on the same
// kind of memory.
//
//   bench_stretch --variant=best --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// --variant= chooses the pixel kernels: best, plain or a target (AVX2, ...).
#include "Bildkern.h"
#include "VariantArgument.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    int srcWidth, srcHeight, bitCount;
    int destWidth, destHeight;
};

const Case cases[] = {
    {"100", 4000, 3000, 24, 4000, 3000},
    {"50", 4000, 3000, 24, 2000, 1500},
    {"200", 1000, 750, 24, 2000, 1500},
    {"8bit", 4000, 3000, 8, 4000, 3000},
};

// The colour of pixel (x, row from the top): a smooth pattern that no
// transfer can skip.
std::uint32_t colourAt(int x, int top)
{
    return (static_cast<std::uint32_t>(x * 7 + top) & 0xFF) << 16 | (static_cast<std::uint32_t>(top * 3) & 0xFF) << 8
           | (static_cast<std::uint32_t>(x ^ top) & 0xFF);
}

// One picture per case, made once: the library's record and the same
// pixels as an RGB888 image.
struct Pictures {
    TDib dib{};
    QImage rgb888;
    ~Pictures() { deldib(dib); }
};

const Pictures& picturesFor(const Case& c)
{
    static std::map<std::string, std::unique_ptr<Pictures>> made;
    auto& slot = made[c.name];
    if (slot)
        return *slot;
    slot = std::make_unique<Pictures>();
    Pictures& p = *slot;
    p.rgb888 = platform::NewFrameImage(c.srcWidth, c.srcHeight, QImage::Format_RGB888);
    if (c.bitCount == 24) {
        p.dib = newdib(c.srcWidth, c.srcHeight, 24, nullptr, 0);
        for (int top = 0; top < c.srcHeight; ++top) {
            std::uint8_t* row = p.dib.Bits + static_cast<std::ptrdiff_t>(c.srcHeight - 1 - top) * p.dib.RowBytes;
            std::uint8_t* out = p.rgb888.scanLine(top);
            for (int x = 0; x < c.srcWidth; ++x) {
                const std::uint32_t v = colourAt(x, top);
                row[3 * x] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                out[3 * x] = static_cast<std::uint8_t>(v >> 16);
                out[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                out[3 * x + 2] = static_cast<std::uint8_t>(v);
            }
        }
    } else {
        // A grey ramp with a tint: entry k of the table.
        std::vector<std::uint8_t> info(sizeof(platform::BITMAPINFOHEADER) + 256 * 4);
        auto* table = reinterpret_cast<platform::RGBQUAD*>(info.data() + sizeof(platform::BITMAPINFOHEADER));
        for (int k = 0; k < 256; ++k)
            table[k] = platform::RGBQUAD{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                                         static_cast<std::uint8_t>(k / 2), 0};
        p.dib = newdib(c.srcWidth, c.srcHeight, 8, reinterpret_cast<const platform::BITMAPINFO*>(info.data()), 256);
        for (int top = 0; top < c.srcHeight; ++top) {
            std::uint8_t* row = p.dib.Bits + static_cast<std::ptrdiff_t>(c.srcHeight - 1 - top) * p.dib.RowBytes;
            std::uint8_t* out = p.rgb888.scanLine(top);
            for (int x = 0; x < c.srcWidth; ++x) {
                const int k = static_cast<int>(colourAt(x, top) & 0xFF);
                row[x] = static_cast<std::uint8_t>(k);
                out[3 * x] = table[k].rgbRed;
                out[3 * x + 1] = table[k].rgbGreen;
                out[3 * x + 2] = table[k].rgbBlue;
            }
        }
    }
    return p;
}

void setBytes(benchmark::State& state, const QImage& buffer)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * buffer.sizeInBytes());
}

void stretchDrawDib(benchmark::State& state, const Case& c)
{
    const Pictures& p = picturesFor(c);
    QImage buffer = platform::NewFrameImage(c.destWidth, c.destHeight, QImage::Format_RGB32);
    buffer.fill(0xFF000000u);
    for (auto _ : state) {
        // A context per frame, as the view's composition makes it.
        platform::HDC dc = platform::CreateImageDC(&buffer);
        StretchDrawDib(dc, 0, 0, c.destWidth, c.destHeight, p.dib, 0, 0, c.srcWidth, c.srcHeight, false,
                       platform::SRCCOPY, false, nullptr);
        platform::DeleteDC(dc);
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    setBytes(state, buffer);
}

void qpainterDrawImage(benchmark::State& state, const Case& c)
{
    const Pictures& p = picturesFor(c);
    QImage buffer = platform::NewFrameImage(c.destWidth, c.destHeight, QImage::Format_RGB32);
    buffer.fill(0xFF000000u);
    for (auto _ : state) {
        QPainter painter(&buffer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(0, 0, c.destWidth, c.destHeight), p.rgb888, QRect(0, 0, c.srcWidth, c.srcHeight));
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    setBytes(state, buffer);
}

void memcpyFrame(benchmark::State& state, const Case& c)
{
    QImage source = platform::NewFrameImage(c.destWidth, c.destHeight, QImage::Format_RGB32);
    source.fill(0xFF102030u);
    QImage buffer = platform::NewFrameImage(c.destWidth, c.destHeight, QImage::Format_RGB32);
    buffer.fill(0xFF000000u);
    for (auto _ : state) {
        std::memcpy(buffer.bits(), source.constBits(), static_cast<std::size_t>(buffer.sizeInBytes()));
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    setBytes(state, buffer);
}

} // namespace

int main(int argc, char** argv)
{
    std::string variant;
    if (!TakeVariantArgument(argc, argv, variant))
        return 1;
    benchmark::AddCustomContext("variant", variant);
    for (const Case& c : cases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("BM_StretchDrawDib/" + name).c_str(), stretchDrawDib, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_QPainterDrawImage/" + name).c_str(), qpainterDrawImage, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Memcpy/" + name).c_str(), memcpyFrame, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
