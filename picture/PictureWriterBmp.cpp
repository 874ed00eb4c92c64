// Writing BMP files row by row: 24-bit colour, no compression, the bottom
// row first, each row filled up to a multiple of four bytes.
#include "PictureEncoders.h"
#include "PictureRows.h"
#include "TProgress.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The file header holds the signature BM, the file's size and the offset of the pixels.
constexpr int FileHeaderBytes = 14;
// The info header follows the file header, so the pixels begin 54 bytes into the file.
constexpr int InfoHeaderBytes = 40;

} // namespace

// Writes both headers in one piece, then the rows in blocks. A short write to the device returns
// Failed without setting reason, and a false answer from progress returns Stopped.
TEncodeResult EncodeBmp(const QImage& original, QIODevice& device, TProgress* progress, QString& reason)
{
    // BMP keeps no transparency here: the colours are written as they are.
    const QImage image = OpaqueRgb32(original);
    if (image.isNull()) {
        reason = QStringLiteral("Das Bild ist leer.");
        return TEncodeResult::Failed;
    }
    const int width = image.width();
    const int height = image.height();
    // Each row takes 3 bytes per pixel, rounded up to a multiple of four: a width of 5 gives 15
    // bytes, stored as 16.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    const std::uint64_t fileBytes = FileHeaderBytes + InfoHeaderBytes + rowBytes * static_cast<std::uint64_t>(height);
    // The header's size field holds only 32 bits, so a larger file cannot be described.
    if (fileBytes > std::numeric_limits<std::uint32_t>::max()) {
        reason = QStringLiteral("Das Bild ist für eine BMP-Datei zu groß (höchstens 4 GB).");
        return TEncodeResult::Failed;
    }

    std::array<std::uint8_t, FileHeaderBytes + InfoHeaderBytes> header{};
    header[0] = 'B';
    header[1] = 'M';
    PutLittle32(&header[2], static_cast<std::uint32_t>(fileBytes));
    PutLittle32(&header[10], FileHeaderBytes + InfoHeaderBytes); // where the pixels begin
    std::uint8_t* info = header.data() + FileHeaderBytes;
    PutLittle32(info, InfoHeaderBytes);
    PutLittle32(info + 4, static_cast<std::uint32_t>(width));
    PutLittle32(info + 8, static_cast<std::uint32_t>(height)); // positive: the bottom row comes first
    PutLittle16(info + 12, 1);                                  // planes
    PutLittle16(info + 14, 24);                                 // bits per pixel
    PutLittle32(info + 16, 0);                                  // no compression
    PutLittle32(info + 20, static_cast<std::uint32_t>(rowBytes * static_cast<std::uint64_t>(height)));
    // A negative resolution is written as 0.
    PutLittle32(info + 24, static_cast<std::uint32_t>(qMax(0, image.dotsPerMeterX())));
    PutLittle32(info + 28, static_cast<std::uint32_t>(qMax(0, image.dotsPerMeterY())));
    if (device.write(reinterpret_cast<const char*>(header.data()), header.size()) != qint64(header.size()))
        return TEncodeResult::Failed;

    // Rows are gathered into blocks of about 1 MB before they are written.
    const int rowsPerBlock = static_cast<int>(qBound<std::uint64_t>(1, (1u << 20) / rowBytes, 64));
    // The block's zero bytes become each row's padding, because only width × 3 bytes of a row are
    // ever filled. A width of 1000 gives 3000-byte rows, which is 349 rows per MB, capped at 64.
    // Rows wider than 1 MB still get one row per block.
    std::vector<std::uint8_t> block(rowBytes * static_cast<std::size_t>(rowsPerBlock));
    for (int done = 0; done < height;) {
        if (progress != nullptr && !progress->Advance(done, height))
            return TEncodeResult::Stopped;
        const int rows = qMin(rowsPerBlock, height - done);
        for (int i = 0; i < rows; ++i) {
            // The file's first row is the image's last: with a height of 10, the block at done 0
            // takes image rows 9, 8, and so on upward.
            const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - (done + i)));
            std::uint8_t* target = block.data() + rowBytes * static_cast<std::size_t>(i);
            for (int x = 0; x < width; ++x, target += 3) {
                // BMP stores each pixel's bytes as blue, green, red.
                target[0] = static_cast<std::uint8_t>(qBlue(source[x]));
                target[1] = static_cast<std::uint8_t>(qGreen(source[x]));
                target[2] = static_cast<std::uint8_t>(qRed(source[x]));
            }
        }
        const auto length = static_cast<qint64>(rowBytes * static_cast<std::uint64_t>(rows));
        if (device.write(reinterpret_cast<const char*>(block.data()), length) != length)
            return TEncodeResult::Failed;
        done += rows;
    }
    // Every row has been written by now, yet a false answer here still gives Stopped.
    if (progress != nullptr && !progress->Advance(height, height))
        return TEncodeResult::Stopped;
    return TEncodeResult::Written;
}
