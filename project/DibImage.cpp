/*
 * Converts between TDib pictures and QImage. ImageFromDib copies 1-, 4-, 8- and 24-bit rows into a
 * matching QImage format, flipping the bottom-up rows and rebuilding palettes; any other depth is
 * drawn through the view composer at 100 % with no bubbles. DibFromImage always makes a 24-bit
 * TDib and lays any transparency over white.
 */
#include "DibImage.h"

#include "Bildkern2.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <algorithm>
#include <cstring>

namespace {

// Image row 0 is the top, found at the last stored row: with a height of 4, row 0 is stored row 3.
const std::uint8_t* memoryRow(const TDib& picture, int imageRow, int height)
{
    // Rows are stored bottom-up.
    return picture.Bits + static_cast<std::ptrdiff_t>(height - 1 - imageRow) * picture.RowBytes;
}

// The callers pass the full palette for the depth: 2 entries for 1 bit, 16 for 4 bits, 256 for 8
// bits.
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

// What the view shows for the picture at 100 %, without bubbles.
QImage drawnAtFullSize(const TDib& picture)
{
    // An empty bubble list, so only the picture is composed.
    TDynaArray none(sizeof(TBubble), nullptr);
    TViewOptions options;
    options.Zoom = 100;
    TCanvasState canvas;
    TViewCaches caches;
    QImage image;
    try {
        // SizeViewBuffer throws TBufferSizeError for a view too large to allocate, and that
        // becomes a null image.
        SizeViewBuffer(image, ViewSizeFor(picture, 100));
    } catch (const TBufferSizeError&) {
        return QImage();
    }
    ComposeView(image, picture, none, options, canvas, caches);
    return image;
}

std::uint8_t overWhite(int channel, int alpha)
{
    // Lays a channel over white with rounding: channel 0 at alpha 128 gives (0 + 255·127 + 127) /
    // 255 = 127.
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

} // namespace

QImage ImageFromDib(const TDib& Picture)
{
    if (Picture.Bits == nullptr || Picture.Info == nullptr)
        return QImage();
    const auto& header = Picture.Info->bmiHeader;
    const int width = header.biWidth;
    const int height = header.biHeight;
    // A negative height, as a top-down DIB has, is refused like an empty size.
    if (width <= 0 || height <= 0)
        return QImage();

    switch (header.biBitCount) {
    case 1: {
        QImage image(width, height, QImage::Format_Mono);
        if (image.isNull())
            return image;
        image.setColorTable(colourTable(Picture, 2));
        // Copies no more than the shorter of the DIB's padded row and the QImage's row.
        const std::size_t bytes = static_cast<std::size_t>(std::min<qsizetype>(Picture.RowBytes, image.bytesPerLine()));
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), memoryRow(Picture, y, height), bytes);
        return image;
    }
    case 4:
    case 8: {
        const int bits = header.biBitCount;
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return image;
        image.setColorTable(colourTable(Picture, 1 << bits));
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* source = memoryRow(Picture, y, height);
            std::uint8_t* target = image.scanLine(y);
            if (bits == 8) {
                std::memcpy(target, source, static_cast<std::size_t>(width));
            } else {
                for (int x = 0; x < width; ++x)
                    target[x] = x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0x0F;
            }
        }
        return image;
    }
    case 24: {
        // 24-bit DIB rows store blue, green, red, the order of Format_BGR888, so the rows are
        // copied as they are.
        QImage image(width, height, QImage::Format_BGR888);
        if (image.isNull())
            return image;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), memoryRow(Picture, y, height), static_cast<std::size_t>(width) * 3);
        return image;
    }
    default:
        return drawnAtFullSize(Picture);
    }
}

TDib DibFromImage(const QImage& Image)
{
    if (Image.isNull())
        return TDib{};
    const bool alpha = Image.hasAlphaChannel();
    // Converting to 32 bits lets every pixel be read as a QRgb, whatever the input format; the
    // non-premultiplied format gives overWhite straight channels.
    const QImage source = Image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (source.isNull())
        return TDib{};
    const int width = source.width();
    const int height = source.height();
    TDib picture = newdib(width, height, 24, nullptr, 0);
    if (picture.Bits == nullptr)
        return picture;
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        // The DIB was made just above, so its rows are written through a cast of memoryRow's
        // pointer.
        auto* target = const_cast<std::uint8_t*>(memoryRow(picture, y, height));
        for (int x = 0; x < width; ++x, target += 3) {
            const int a = alpha ? qAlpha(pixels[x]) : 255;
            // Blue first, as in the rows of a 24-bit DIB.
            target[0] = overWhite(qBlue(pixels[x]), a);
            target[1] = overWhite(qGreen(pixels[x]), a);
            target[2] = overWhite(qRed(pixels[x]), a);
        }
    }
    return picture;
}
