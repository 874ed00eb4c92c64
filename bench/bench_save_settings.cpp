// The encoder settings that saving uses, measured: the PNG encoder at zlib
// levels 1 to 4 with the "up" filter, with no filter and with the adaptive
// choice of every filter, Qt's PNG writer with its defaults, and the WebP encoder's methods 0 to 4 at quality 75 (Qt's), on a
// 12-megapixel synthetic photo and on 12-megapixel flat artwork. Each
// encodes into memory; the counter "bytes" is the size of the result.
//
//   BM_Png/<photo|flat>/<level>/<up|none|adaptive>
//   BM_QtPng/<photo|flat>
//   BM_Webp/<photo|flat>/<method>
#include "PhotoFixtures.h"
#include "PictureEncoders.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>

#include <spng.h>

#include <string>
#include <utility>

namespace {

const QImage& picture(bool flat)
{
    static const QImage photo = syntheticPhoto(4000, 3000);
    static const QImage artwork = flatArtwork(4000, 3000);
    return flat ? artwork : photo;
}

template <typename Encode>
void measure(benchmark::State& state, bool flat, Encode encode)
{
    const QImage& image = picture(flat);
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString reason;
        if (encode(image, buffer, reason) != TEncodeResult::Written) {
            state.SkipWithError(qPrintable(reason));
            break;
        }
        bytes = buffer.size();
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // the artwork's text needs fonts
    for (bool flat : {false, true}) {
        const std::string kind = flat ? "flat" : "photo";
        for (int level = 1; level <= 4; ++level) {
            for (const auto& [filters, filterName] : {std::pair{int(SPNG_FILTER_CHOICE_UP), "/up"},
                                                      std::pair{int(SPNG_FILTER_CHOICE_NONE), "/none"},
                                                      std::pair{int(SPNG_FILTER_CHOICE_ALL), "/adaptive"}}) {
                const TPngSettings settings{level, filters};
                const std::string name = "BM_Png/" + kind + "/" + std::to_string(level) + filterName;
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                    measure(s, flat, [&](const QImage& i, QIODevice& d, QString& r) {
                        return EncodePng(i, d, nullptr, r, settings);
                    });
                })->Unit(benchmark::kMillisecond)->UseRealTime();
            }
        }
        benchmark::RegisterBenchmark(("BM_QtPng/" + kind).c_str(), [=](benchmark::State& s) {
            measure(s, flat, [&](const QImage& i, QIODevice& d, QString& r) {
                QImageWriter writer(&d, "png");
                if (writer.write(i))
                    return TEncodeResult::Written;
                r = writer.errorString();
                return TEncodeResult::Failed;
            });
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        for (int method = 0; method <= 4; ++method) {
            const TWebpSettings settings{75.0f, method};
            const std::string name = "BM_Webp/" + kind + "/" + std::to_string(method);
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                measure(s, flat, [&](const QImage& i, QIODevice& d, QString& r) {
                    return EncodeWebp(i, d, nullptr, r, settings);
                });
            })->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
