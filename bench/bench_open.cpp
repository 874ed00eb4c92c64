// Opening and saving photos, beside the format libraries' own work.
//
//   BM_OpenDib/<fmt><mp>        OpenDib of the file, released again
//   BM_Reference/<fmt><mp>      the format's library alone: the same file,
//                               already in memory, decoded to 24-bit rows into
//                               a picture made with newdib on every iteration,
//                               as OpenDib makes its own (libjpeg-turbo to BGR,
//                               libspng to RGB, libwebp to BGR)
//   BM_QImageReader/jpeg12mp    QImageReader::read of the JPEG
//   BM_WritePicture/<fmt>12mp   saving the 12-megapixel photo (PNG, WebP,
//                               JPEG, BMP, TIFF)
//   BM_WritePicture/pngflat12mp saving 12-megapixel flat artwork as PNG
//   BM_QImageWriter<Fmt>/...    Qt's writer with its defaults (JPEG at the
//                               program's quality, 92), the same picture
//   BM_OpenDib/jpeg12mpNoEnd    OpenDib of the 12-megapixel JPEG without its
//                               end marker (against the whole file)
//   BM_RefuseNonPicture/1GiB    OpenDib of a 1 GiB file that is no picture
//                               (text, then zeros; sparse), refused after its
//                               first bytes (against opening an empty file)
//
// for jpeg, png and webp at 12 megapixels (4000 x 3000) and 48 (8000 x 6000).
// The files are made at start from a synthetic photo: JPEG with Qt's writer
// at quality 90, PNG with libspng's defaults, WebP with libwebp at quality 90.
// Writers report the file size as the counter "bytes". The flat artwork is
// the one of bench_save_settings (PhotoFixtures.h).
//
// Run with --benchmark_repetitions=5 for medians; the ratios of the medians
// (or of the single runs) are printed at the end.
#include "Bildkern2.h"
#include "PhotoFixtures.h"
#include "PictureWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <unistd.h>

#include <cctype>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <spng.h>
#include <webp/decode.h>
#include <webp/encode.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QImage& photo(int megapixels)
{
    static std::map<int, QImage> made;
    auto found = made.find(megapixels);
    if (found == made.end())
        found = made.emplace(megapixels, megapixels == 12 ? syntheticPhoto(4000, 3000) : syntheticPhoto(8000, 6000)).first;
    return found->second;
}

[[noreturn]] void giveUp(const char* what)
{
    std::fprintf(stderr, "bench_open: %s\n", what);
    std::abort();
}

QByteArray encodeFixture(const QImage& image, const std::string& format)
{
    QByteArray bytes;
    const int width = image.width(), height = image.height();
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = rgb.data() + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = std::uint8_t(qRed(line[x]));
            out[1] = std::uint8_t(qGreen(line[x]));
            out[2] = std::uint8_t(qBlue(line[x]));
        }
    }
    if (format == "png") {
        spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
        spng_ihdr header{std::uint32_t(width), std::uint32_t(height), 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
        spng_set_ihdr(context, &header);
        if (spng_encode_image(context, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
            giveUp("cannot encode the PNG");
        std::size_t size = 0;
        int error = 0;
        void* png = spng_get_png_buffer(context, &size, &error);
        bytes = QByteArray(static_cast<const char*>(png), qsizetype(size));
        std::free(png);
        spng_ctx_free(context);
    } else {
        std::uint8_t* webp = nullptr;
        const std::size_t size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 90, &webp);
        if (size == 0)
            giveUp("cannot encode the WebP");
        bytes = QByteArray(reinterpret_cast<const char*>(webp), qsizetype(size));
        WebPFree(webp);
    }
    return bytes;
}

// The photo of the given size as a file of the given format.
const std::string& photoFile(const std::string& format, int megapixels)
{
    static std::map<std::string, std::string> made;
    const std::string key = format + std::to_string(megapixels);
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    const QString path = folder().filePath(QString::fromStdString("photo-" + key + "." + format));
    if (format == "jpeg") {
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        if (!writer.write(photo(megapixels)))
            giveUp("cannot write the JPEG");
    } else {
        QFile file(path);
        const QByteArray bytes = encodeFixture(photo(megapixels), format);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            giveUp("cannot write a picture file");
    }
    return made.emplace(key, QFile::encodeName(path).toStdString()).first->second;
}

QByteArray contentOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        giveUp("cannot read a picture file");
    return file.readAll();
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

// A file made once from the given bytes; extendTo > 0 makes it that long,
// the rest zeros that take no room on the disk.
const std::string& madeFile(const QString& name, const QByteArray& bytes, qint64 extendTo = 0)
{
    static std::map<QString, std::string> made;
    auto found = made.find(name);
    if (found != made.end())
        return found->second;
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        giveUp("cannot write a file");
    file.close();
    const std::string encoded = QFile::encodeName(path).toStdString();
    if (extendTo > 0 && truncate(encoded.c_str(), extendTo) != 0)
        giveUp("cannot make the large file");
    return made.emplace(name, encoded).first->second;
}

// Opens a file that gives no picture.
void refuse(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        const TDib dib = OpenDib(path.c_str(), 0, nullptr);
        if (dib.Bits != nullptr) {
            deldib(dib);
            state.SkipWithError("the file was opened as a picture");
            break;
        }
    }
}

bool decodeJpegInto(const QByteArray& bytes, TDib& dib)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        for (int i = 0; i < 16; ++i)
            rows[i] = dib.Bits + std::ptrdiff_t(std::min(info.output_scanline + i, info.output_height - 1)) * dib.RowBytes;
        jpeg_read_scanlines(&info, rows, 16);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodePngInto(const QByteArray& bytes, TDib& dib)
{
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, bytes.constData(), std::size_t(bytes.size()));
    std::size_t size = 0;
    const bool ok = spng_decoded_image_size(context, SPNG_FMT_RGB8, &size) == 0
        && size == std::size_t(dib.RowBytes) * std::size_t(dib.Info->bmiHeader.biHeight)
        && spng_decode_image(context, dib.Bits, size, SPNG_FMT_RGB8, 0) == 0;
    spng_ctx_free(context);
    return ok;
}

bool decodeWebpInto(const QByteArray& bytes, TDib& dib)
{
    const std::size_t size = std::size_t(dib.RowBytes) * std::size_t(dib.Info->bmiHeader.biHeight);
    return WebPDecodeBGRInto(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), dib.Bits,
                             size, dib.RowBytes)
        != nullptr;
}

void reference(benchmark::State& state, const std::string& format, int megapixels)
{
    const QByteArray bytes = contentOf(photoFile(format, megapixels));
    const QImage& image = photo(megapixels);
    for (auto _ : state) {
        TDib dib = newdib(image.width(), image.height(), 24, nullptr, 0);
        const bool ok = format == "jpeg" ? decodeJpegInto(bytes, dib)
                      : format == "png"  ? decodePngInto(bytes, dib)
                                         : decodeWebpInto(bytes, dib);
        if (!ok) {
            deldib(dib);
            state.SkipWithError("the library failed");
            break;
        }
        benchmark::DoNotOptimize(dib.Bits);
        deldib(dib);
    }
}

void qImageReader(benchmark::State& state)
{
    const QString path = QString::fromStdString(photoFile("jpeg", 12));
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

const QImage& picture12(bool flat)
{
    static const QImage artwork = flatArtwork(4000, 3000);
    return flat ? artwork : photo(12);
}

void writePicture(benchmark::State& state, const char* suffix, bool flat)
{
    const QImage& image = picture12(flat);
    const QString path = folder().filePath(QStringLiteral("saved.") + QLatin1String(suffix));
    for (auto _ : state) {
        QString error;
        if (!WritePicture(image, path, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void qImageWriter(benchmark::State& state, const char* format, bool flat)
{
    const QImage& image = picture12(flat);
    const QString path = folder().filePath(QStringLiteral("qt.") + QLatin1String(format));
    for (auto _ : state) {
        QImageWriter writer(path, format);
        if (std::string(format) == "jpeg")
            writer.setQuality(92);
        if (!writer.write(image)) {
            state.SkipWithError(qPrintable(writer.errorString()));
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// Prints the ratios of the medians (or single runs) once all have run.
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
                    m_cpuTimes[name] = run.GetAdjustedCPUTime();
                    m_fromMedian[name] = median;
                    const auto bytes = run.counters.find("bytes");
                    if (bytes != run.counters.end())
                        m_bytes[name] = bytes->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        auto ratio = [&](const std::string& a, const std::string& b) {
            const auto x = m_times.find(a), y = m_times.find(b);
            if (x == m_times.end() || y == m_times.end() || y->second <= 0)
                return;
            // On a machine shared with other work the processor time is the
            // steadier figure; both are printed.
            std::printf("%s / %s = %.2f (processor time %.2f)", a.c_str(), b.c_str(), x->second / y->second,
                        m_cpuTimes.at(a) / m_cpuTimes.at(b));
            const auto p = m_bytes.find(a), q = m_bytes.find(b);
            if (p != m_bytes.end() && q != m_bytes.end() && q->second > 0)
                std::printf(", file %.0f / %.0f bytes = %.3f", p->second, q->second, p->second / q->second);
            std::printf("\n");
        };
        for (const char* format : {"jpeg", "png", "webp"})
            for (const char* size : {"12mp", "48mp"})
                ratio(std::string("BM_OpenDib/") + format + size, std::string("BM_Reference/") + format + size);
        ratio("BM_OpenDib/jpeg12mp", "BM_QImageReader/jpeg12mp");
        ratio("BM_OpenDib/jpeg12mpNoEnd", "BM_OpenDib/jpeg12mp");
        ratio("BM_RefuseNonPicture/1GiB", "BM_RefuseNonPicture/empty");
        for (const char* format : {"png", "pngflat", "webp", "jpeg", "bmp", "tiff"}) {
            std::string writer = format == std::string("pngflat") ? "Png" : format;
            writer[0] = char(std::toupper(writer[0]));
            ratio(std::string("BM_WritePicture/") + format + "12mp", "BM_QImageWriter" + writer + "/" + format + "12mp");
        }
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_cpuTimes;
    std::map<std::string, bool> m_fromMedian;
    std::map<std::string, double> m_bytes;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // Qt finds its image plugins through it
    for (const char* format : {"jpeg", "png", "webp"}) {
        for (int megapixels : {12, 48}) {
            const std::string size = std::to_string(megapixels) + "mp";
            benchmark::RegisterBenchmark(("BM_OpenDib/" + std::string(format) + size).c_str(),
                                         [=](benchmark::State& s) { openDib(s, photoFile(format, megapixels)); })
                ->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(("BM_Reference/" + std::string(format) + size).c_str(),
                                         [=](benchmark::State& s) { reference(s, format, megapixels); })
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("BM_QImageReader/jpeg12mp", qImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_OpenDib/jpeg12mpNoEnd", [](benchmark::State& s) {
        const QByteArray whole = contentOf(photoFile("jpeg", 12));
        if (!whole.endsWith("\xFF\xD9"))
            giveUp("the JPEG does not end with its end marker");
        openDib(s, madeFile(QStringLiteral("no-end.jpg"), whole.chopped(2)));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_RefuseNonPicture/1GiB", [](benchmark::State& s) {
        refuse(s, madeFile(QStringLiteral("letter.png"), "This is a long letter, not a picture.\n", qint64(1) << 30));
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_RefuseNonPicture/empty", [](benchmark::State& s) {
        refuse(s, madeFile(QStringLiteral("empty.png"), QByteArray()));
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
    struct Written {
        const char* name;   // format, "pngflat" for the flat artwork as PNG
        const char* suffix; // of the saved file
        const char* format; // Qt's writer
        const char* writer; // its benchmark's name
        bool flat;
    };
    for (const Written& w : {Written{"png", "png", "png", "Png", false}, Written{"pngflat", "png", "png", "Png", true},
                             Written{"webp", "webp", "webp", "Webp", false}, Written{"jpeg", "jpg", "jpeg", "Jpeg", false},
                             Written{"bmp", "bmp", "bmp", "Bmp", false}, Written{"tiff", "tif", "tiff", "Tiff", false}}) {
        benchmark::RegisterBenchmark(("BM_WritePicture/" + std::string(w.name) + "12mp").c_str(),
                                     [w](benchmark::State& s) { writePicture(s, w.suffix, w.flat); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("BM_QImageWriter" + std::string(w.writer) + "/" + w.name + "12mp").c_str(),
                                     [w](benchmark::State& s) { qImageWriter(s, w.format, w.flat); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
