// Opening photos. The pictures are made at start: smooth gradients with noise,
// like a photo, written as JPEG of quality 90 with QImageWriter.
//
//   BM_OpenDib/jpeg12mp        OpenDib of a 4000 x 3000 JPEG, released again
//   BM_LibjpegTurbo/jpeg12mp   libjpeg-turbo alone: the same file, already in
//                              memory, decoded to BGR rows into a buffer made
//                              once outside the loop
//   BM_QImageReader/jpeg12mp   QImageReader::read of the same file
//   BM_OpenDib/jpeg48mp        OpenDib of an 8000 x 6000 JPEG
//
// Run with --benchmark_repetitions=5 for medians; the ratios of the medians
// (or of the single runs) are printed at the end.
#include "Bildkern2.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString makePhoto(int width, int height)
{
    const QString path = folder().filePath(QString("photo-%1x%2.jpg").arg(width).arg(height));
    if (QFile::exists(path))
        return path;
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 27) - 16; // -16 .. 15
            const int r = int(128 + 90 * std::sin(3.1 * u + 1.3 * v)) + n;
            const int g = int(120 + 80 * std::cos(2.3 * v - 1.7 * u)) + n / 2;
            const int b = int(110 + 70 * std::sin(4.0 * u * v + 0.5)) - n;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image)) {
        std::fprintf(stderr, "bench_open: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

const std::string& photo12()
{
    static const std::string path = QFile::encodeName(makePhoto(4000, 3000)).toStdString();
    return path;
}

const std::string& photo48()
{
    static const std::string path = QFile::encodeName(makePhoto(8000, 6000)).toStdString();
    return path;
}

void openDib(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        const TDib dib = OpenDib(path.c_str(), 0, nullptr);
        if (dib.Bits == nullptr) {
            state.SkipWithError("OpenDib failed");
            break;
        }
        benchmark::DoNotOptimize(dib.Bits);
        deldib(dib);
    }
}

void libjpegTurbo(benchmark::State& state)
{
    QFile file(QString::fromStdString(photo12()));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    std::vector<unsigned char> pixels(4000 * 3000 * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        const std::size_t stride = std::size_t(info.output_width) * 3;
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[4];
            for (int i = 0; i < 4; ++i)
                rows[i] = pixels.data() + std::min<std::size_t>(info.output_scanline + i, info.output_height - 1) * stride;
            jpeg_read_scanlines(&info, rows, 4);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void qImageReader(benchmark::State& state)
{
    const QString path = QString::fromStdString(photo12());
    for (auto _ : state) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError("QImageReader failed");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Prints the ratios of OpenDib's time to the others' once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                const std::string name = run.run_name.function_name;
                if (median || m_times.count(name) == 0 || !m_fromMedian[name]) {
                    m_times[name] = run.GetAdjustedRealTime();
                    m_fromMedian[name] = median;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        auto ratio = [&](const char* a, const char* b) {
            const auto x = m_times.find(a), y = m_times.find(b);
            if (x != m_times.end() && y != m_times.end() && y->second > 0)
                std::printf("%s / %s = %.2f\n", a, b, x->second / y->second);
        };
        ratio("BM_OpenDib/jpeg12mp", "BM_LibjpegTurbo/jpeg12mp");
        ratio("BM_QImageReader/jpeg12mp", "BM_LibjpegTurbo/jpeg12mp");
        ratio("BM_OpenDib/jpeg12mp", "BM_QImageReader/jpeg12mp");
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, bool> m_fromMedian;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("BM_OpenDib/jpeg12mp", [](benchmark::State& s) { openDib(s, photo12()); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_LibjpegTurbo/jpeg12mp", libjpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_QImageReader/jpeg12mp", qImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_OpenDib/jpeg48mp", [](benchmark::State& s) { openDib(s, photo48()); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
