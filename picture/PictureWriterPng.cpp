// Writing PNG files with libspng, row by row, straight from the image.
#include "PictureEncoders.h"
#include "PictureRows.h"
#include "TProgress.h"

#include <spng.h>

#include <memory>
#include <vector>

namespace {

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

int writeToDevice(spng_ctx*, void* user, void* data, std::size_t length)
{
    auto* device = static_cast<QIODevice*>(user);
    const auto size = static_cast<qint64>(length);
    return device->write(static_cast<const char*>(data), size) == size ? 0 : SPNG_IO_ERROR;
}

// Every this many rows one is looked at to tell flat artwork from photos.
constexpr int SampleRowStep = 16;

// The share of pixels, in every sixteenth row, that equal their left
// neighbour. Photos have almost none (noise: 3 % on the synthetic photo);
// screenshots and drawings, mostly areas of one colour, most (89 to 99 %).
double equalNeighbourShare(const QImage& image)
{
    long long equal = 0, compared = 0;
    for (int y = 0; y < image.height(); y += SampleRowStep) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 1; x < image.width(); ++x)
            equal += row[x] == row[x - 1] ? 1 : 0;
        compared += image.width() - 1;
    }
    return compared > 0 ? double(equal) / double(compared) : 0.0;
}

} // namespace

TPngSettings DefaultPngSettings()
{
    return TPngSettings{1, SPNG_FILTER_CHOICE_UP};
}

TPngSettings FlatPngSettings()
{
    return TPngSettings{4, SPNG_FILTER_CHOICE_NONE};
}

TPngSettings PngSettingsFor(const QImage& image)
{
    const QImage pixels = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    return equalNeighbourShare(pixels) >= 0.5 ? FlatPngSettings() : DefaultPngSettings();
}

TEncodeResult EncodePng(const QImage& original, QIODevice& device, TProgress* progress, QString& reason,
                        std::optional<TPngSettings> chosen)
{
    const bool alpha = original.hasAlphaChannel();
    const QImage::Format wanted = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage image = original.format() == wanted ? original : original.convertToFormat(wanted);
    if (image.isNull()) {
        reason = QStringLiteral("Das Bild ist leer.");
        return TEncodeResult::Failed;
    }
    const int width = image.width();
    const int height = image.height();
    const TPngSettings settings = chosen ? *chosen : PngSettingsFor(image);

    std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    int status = context ? 0 : SPNG_EMEM;
    if (status == 0)
        status = spng_set_png_stream(context.get(), writeToDevice, &device);
    if (status == 0)
        status = spng_set_ihdr(context.get(), &header);
    if (status == 0)
        status = spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, settings.Level);
    if (status == 0)
        status = spng_set_option(context.get(), SPNG_FILTER_CHOICE, settings.Filters);
    if (status == 0)
        status = spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);

    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
    for (int y = 0; status == 0 && y < height; ++y) {
        if (progress != nullptr && !progress->Advance(y, height))
            return TEncodeResult::Stopped;
        PackRgbRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), width, alpha, row.data());
        status = spng_encode_row(context.get(), row.data(), row.size());
    }
    if (status != SPNG_EOI) {
        reason = QStringLiteral("Der PNG-Kodierer meldet: %1").arg(QString::fromLatin1(spng_strerror(status)));
        return TEncodeResult::Failed;
    }
    if (progress != nullptr && !progress->Advance(height, height))
        return TEncodeResult::Stopped;
    return TEncodeResult::Written;
}
