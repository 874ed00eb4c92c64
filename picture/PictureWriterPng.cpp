// Writing PNG files with libspng, row by row, straight from the image.
#include "PictureEncoders.h"
#include "PictureRows.h"
#include "PictureWriter.h"
#include "TProgress.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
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
// Pixels are compared as the bytes they take in the row, whatever the
// format; 1-bit pictures count as flat artwork.
double equalNeighbourShare(const QImage& image)
{
    const int pixelBytes = image.depth() / 8;
    if (pixelBytes == 0)
        return 1.0;
    long long equal = 0, compared = 0;
    for (int y = 0; y < image.height(); y += SampleRowStep) {
        const std::uint8_t* row = image.constScanLine(y);
        for (int x = 1; x < image.width(); ++x)
            equal += std::memcmp(row + x * pixelBytes, row + (x - 1) * pixelBytes, pixelBytes) == 0 ? 1 : 0;
        compared += image.width() - 1;
    }
    return compared > 0 ? double(equal) / double(compared) : 0.0;
}

// How the image's rows become PNG rows.
enum class RowKind {
    Packed,  // 1- or 8-bit palette indices, or RGB bytes: the row as it is
    Bgr,     // blue, green, red bytes: swapped into RGB
    Rgb32,   // 32-bit pixels without alpha: into RGB
    Argb32,  // 32-bit pixels with alpha: into RGBA
};

// One image row as PNG samples.
void packRow(const std::uint8_t* row, int width, RowKind kind, std::uint8_t* target, std::size_t bytes)
{
    const auto* source = reinterpret_cast<const QRgb*>(row);
    switch (kind) {
    case RowKind::Packed:
        std::memcpy(target, row, bytes);
        return;
    case RowKind::Bgr:
        for (int x = 0; x < width; ++x, target += 3, row += 3) {
            target[0] = row[2];
            target[1] = row[1];
            target[2] = row[0];
        }
        return;
    case RowKind::Argb32:
    case RowKind::Rgb32:
        PackRgbRow(source, width, kind == RowKind::Argb32, target);
        return;
    }
}

// The image in a format whose rows packRow takes, the PNG header's colour
// type and bit depth, and the kind of its rows.
struct PngLayout {
    QImage Image;
    std::uint8_t ColourType = SPNG_COLOR_TYPE_TRUECOLOR;
    std::uint8_t BitDepth = 8;
    RowKind Kind = RowKind::Rgb32;
    std::size_t RowBytes = 0;
};

PngLayout layoutFor(const QImage& original)
{
    PngLayout layout;
    const auto width = static_cast<std::size_t>(original.width());
    const QImage::Format format = original.format();
    if ((format == QImage::Format_Mono || format == QImage::Format_Indexed8) && original.colorCount() > 0) {
        layout.Image = original;
        layout.ColourType = SPNG_COLOR_TYPE_INDEXED;
        layout.BitDepth = format == QImage::Format_Mono ? 1 : 8;
        layout.Kind = RowKind::Packed;
        layout.RowBytes = format == QImage::Format_Mono ? (width + 7) / 8 : width;
        return layout;
    }
    if (format == QImage::Format_RGB888 || format == QImage::Format_BGR888) {
        layout.Image = original;
        layout.Kind = format == QImage::Format_RGB888 ? RowKind::Packed : RowKind::Bgr;
        layout.RowBytes = width * 3;
        return layout;
    }
    const bool alpha = original.hasAlphaChannel();
    const QImage::Format wanted = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    layout.Image = format == wanted ? original : original.convertToFormat(wanted);
    layout.ColourType = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    layout.Kind = alpha ? RowKind::Argb32 : RowKind::Rgb32;
    layout.RowBytes = width * (alpha ? 4 : 3);
    return layout;
}

// The palette (and the opacity of its entries, when any is not opaque) of an
// indexed image: as many entries as the bit depth can address.
int setPalette(spng_ctx* context, const QImage& image, int bitDepth)
{
    const QList<QRgb> table = image.colorTable();
    const int entries = std::min<int>(static_cast<int>(table.size()), 1 << bitDepth);
    spng_plte palette{};
    spng_trns opacity{};
    bool translucent = false;
    palette.n_entries = static_cast<std::uint32_t>(entries);
    opacity.n_type3_entries = static_cast<std::uint32_t>(entries);
    for (int i = 0; i < entries; ++i) {
        palette.entries[i].red = static_cast<std::uint8_t>(qRed(table[i]));
        palette.entries[i].green = static_cast<std::uint8_t>(qGreen(table[i]));
        palette.entries[i].blue = static_cast<std::uint8_t>(qBlue(table[i]));
        opacity.type3_alpha[i] = static_cast<std::uint8_t>(qAlpha(table[i]));
        translucent = translucent || qAlpha(table[i]) != 255;
    }
    int status = spng_set_plte(context, &palette);
    if (status == 0 && translucent)
        status = spng_set_trns(context, &opacity);
    return status;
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
    return equalNeighbourShare(image) >= 0.5 ? FlatPngSettings() : DefaultPngSettings();
}

TEncodeResult EncodePng(const QImage& original, QIODevice& device, TProgress* progress, QString& reason,
                        std::optional<TPngSettings> chosen, const TPngChunk* extra)
{
    const PngLayout layout = layoutFor(original);
    const QImage& image = layout.Image;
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
    header.bit_depth = layout.BitDepth;
    header.color_type = layout.ColourType;
    int status = context ? 0 : SPNG_EMEM;
    if (status == 0)
        status = spng_set_png_stream(context.get(), writeToDevice, &device);
    if (status == 0)
        status = spng_set_ihdr(context.get(), &header);
    if (status == 0 && layout.ColourType == SPNG_COLOR_TYPE_INDEXED)
        status = setPalette(context.get(), image, layout.BitDepth);
    // libspng keeps the chunk's address until the encoding ends.
    spng_unknown_chunk chunk{};
    if (status == 0 && extra != nullptr) {
        std::memcpy(chunk.type, extra->Type, 4);
        chunk.length = static_cast<std::size_t>(extra->Data.size());
        chunk.data = const_cast<char*>(extra->Data.constData());
        chunk.location = SPNG_AFTER_IHDR;
        status = spng_set_unknown_chunks(context.get(), &chunk, 1);
    }
    if (status == 0)
        status = spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, settings.Level);
    if (status == 0)
        status = spng_set_option(context.get(), SPNG_FILTER_CHOICE, settings.Filters);
    if (status == 0)
        status = spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);

    std::vector<std::uint8_t> row(layout.RowBytes);
    for (int y = 0; status == 0 && y < height; ++y) {
        if (progress != nullptr && !progress->Advance(y, height))
            return TEncodeResult::Stopped;
        packRow(image.constScanLine(y), width, layout.Kind, row.data(), row.size());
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
