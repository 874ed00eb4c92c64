// Library pictures to and from Qt images.
#include "DibImage.h"

#include "Bildkern2.h"
#include "Bildkern2Internal.h"
#include "RasterPixels.h"

#include <algorithm>
#include <cstring>

using bildkern2::dibRowFromTop;

namespace {

// Copies the first entries of the picture's table as opaque colours. The callers pass 2, 16 or
// 256, and the record's table must hold that many.
QList<QRgb> colourTable(const TDib& picture, int entries)
{
    QList<QRgb> table;
    table.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        const platform::RGBQUAD& entry = picture.Info->bmiColors[i];
        table.append(qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
    }
    return table;
}

// 16- and 32-bit pictures as their colours, row by row through the raster
// layer's converter for the depth, the one that transfers them to a device.
QImage coloursOf(const TDib& picture, int width, int height, int bits)
{
    if (picture.RowBytes != platform::DibRowBytes(width, bits))
        return QImage(); // rows that cannot be addressed are not drawn either
    // SpanFor gives null for a depth with no converter, and that is checked with the image's
    // allocation.
    const platform::raster::SpanFn convert = platform::raster::SpanFor(bits);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() || convert == nullptr)
        return QImage();
    // Source rows are taken from the top, as dibRowFromTop turns the bottom-up storage. Each call
    // converts pixels 0 to width into one RGB32 scanline.
    for (int y = 0; y < height; ++y)
        convert(dibRowFromTop(picture, y), 0, width, reinterpret_cast<std::uint32_t*>(image.scanLine(y)), nullptr);
    return image;
}

} // namespace

QImage ImageFromDib(const TDib& Picture)
{
    if (Picture.Bits == nullptr || Picture.Info == nullptr)
        return QImage();
    const auto& header = Picture.Info->bmiHeader;
    const int width = header.biWidth;
    const int height = header.biHeight;
    // A negative height, as in a top-down record, gives a null image as well.
    if (width <= 0 || height <= 0)
        return QImage();

    switch (header.biBitCount) {
    case 1: {
        QImage image(width, height, QImage::Format_Mono);
        if (image.isNull())
            return image;
        image.setColorTable(colourTable(Picture, 2));
        // Both layouts keep bits most significant first, so rows are copied whole. Only as many
        // bytes as both rows hold are copied.
        const std::size_t bytes = static_cast<std::size_t>(std::min<qsizetype>(Picture.RowBytes, image.bytesPerLine()));
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), dibRowFromTop(Picture, y), bytes);
        return image;
    }
    case 4:
    case 8: {
        const int bits = header.biBitCount;
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return image;
        // 4-bit pictures also become Indexed8, with a table of 16 entries.
        image.setColorTable(colourTable(Picture, 1 << bits));
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* source = dibRowFromTop(Picture, y);
            std::uint8_t* target = image.scanLine(y);
            if (bits == 8) {
                std::memcpy(target, source, static_cast<std::size_t>(width));
            } else {
                // The high nibble is the left pixel: byte 0x3A at x = 0 and 1 gives indices 3 and
                // 10.
                for (int x = 0; x < width; ++x)
                    target[x] = x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0x0F;
            }
        }
        return image;
    }
    case 24: {
        // BGR888 keeps blue, green, red as the 24-bit rows do, so width * 3 bytes are copied and
        // the row padding is left behind.
        QImage image(width, height, QImage::Format_BGR888);
        if (image.isNull())
            return image;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), dibRowFromTop(Picture, y), static_cast<std::size_t>(width) * 3);
        return image;
    }
    case 16:
    case 32:
        return coloursOf(Picture, width, height, header.biBitCount);
    default:
        return QImage();
    }
}

TDib DibFromImage(QImage Image)
{
    if (Image.isNull())
        return TDib{};
    // Taken before conversion, which decides between ARGB32 and RGB32.
    const bool alpha = Image.hasAlphaChannel();
    // Converted in place: a large picture is not held twice meanwhile.
    Image.convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (Image.isNull())
        return TDib{};
    const int width = Image.width();
    const int height = Image.height();
    TDib picture = newdib(width, height, 24, nullptr, 0);
    if (picture.Bits == nullptr)
        return picture;
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
        // Image row y goes to the picture's row y from the top, because the picture is stored
        // bottom-up.
        std::uint8_t* target = dibRowFromTop(picture, y);
        if (alpha) {
            for (int x = 0; x < width; ++x, target += 3) {
                // ARGB32 is not premultiplied, so each straight channel is laid onto white with
                // the pixel's own alpha.
                const int a = qAlpha(source[x]);
                target[0] = bildkern2::overWhite(qBlue(source[x]), a);
                target[1] = bildkern2::overWhite(qGreen(source[x]), a);
                target[2] = bildkern2::overWhite(qRed(source[x]), a);
            }
        } else {
            for (int x = 0; x < width; ++x, target += 3) {
                // Opaque images copy channels as they are, and RGB32's alpha byte is ignored.
                target[0] = static_cast<std::uint8_t>(qBlue(source[x]));
                target[1] = static_cast<std::uint8_t>(qGreen(source[x]));
                target[2] = static_cast<std::uint8_t>(qRed(source[x]));
            }
        }
    }
    return picture;
}
