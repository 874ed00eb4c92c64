// Writing TIFF files row by row: baseline TIFF, little-endian, 8-bit RGB
// samples (RGBA when the image has alpha), no compression, in strips of
// rows. Header, directory and its tables come first, so that the rows can
// follow one after the other.
#include "PictureEncoders.h"
#include "PictureRows.h"
#include "TProgress.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// These are TIFF field types: Short is 16 bits, Long is 32 bits, and Rational is two Longs, a
// numerator and a denominator.
enum : std::uint16_t { Short = 3, Long = 4, Rational = 5 };

// The header holds the byte order II (little-endian), the number 42 and the directory's offset.
constexpr std::uint32_t HeaderBytes = 8;
// A directory entry holds the tag, type and count, then either the value itself or the offset of
// its values.
constexpr std::uint32_t EntryBytes = 12;
// Strips of at most this many bytes and rows: small enough for steady
// progress, large enough for few writes.
constexpr std::uint64_t StripBytes = 256u << 10;
constexpr std::uint64_t StripRows = 64;

// Writes directory entries one after another into bytes, starting at offset at. The bytes must
// already be large enough, and the number of entries added must match the count written before
// them.
class TDirectory {
public:
    explicit TDirectory(std::vector<std::uint8_t>& bytes, std::uint32_t at) : FBytes(bytes), FAt(at) { }
    void Add(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        std::uint8_t* entry = FBytes.data() + FAt;
        PutLittle16(entry, tag);
        PutLittle16(entry + 2, type);
        PutLittle32(entry + 4, count);
        PutLittle32(entry + 8, value); // a short value lies in the first two bytes
        FAt += EntryBytes;
    }

private:
    std::vector<std::uint8_t>& FBytes;
    std::uint32_t FAt;
};

} // namespace

TEncodeResult EncodeTiff(const QImage& original, QIODevice& device, TProgress* progress, QString& reason)
{
    // With alpha, the pixels stay unpremultiplied (ARGB32), which matches the extra-sample kind 2
    // recorded below.
    const bool alpha = original.hasAlphaChannel();
    const QImage image = alpha ? original.convertToFormat(QImage::Format_ARGB32) : OpaqueRgb32(original);
    if (image.isNull()) {
        reason = QStringLiteral("Das Bild ist leer.");
        return TEncodeResult::Failed;
    }
    const int width = image.width();
    const int height = image.height();
    const std::uint32_t samples = alpha ? 4 : 3;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * samples;
    // A strip gets as many rows as fit in StripBytes, at least 1 and at most 64 or the height. A
    // width of 1000 in RGB gives 3000-byte rows and 87 rows, cut to 64; a 10-row image gets one
    // strip of 10 rows.
    const std::uint32_t rowsPerStrip = static_cast<std::uint32_t>(qBound<std::uint64_t>(1, StripBytes / rowBytes, qMin<std::uint64_t>(StripRows, height)));
    // The count is rounded up: 100 rows at 64 per strip make 2 strips.
    const std::uint32_t strips = (static_cast<std::uint32_t>(height) + rowsPerStrip - 1) / rowsPerStrip;

    // Header, directory, then its tables: bits per sample, the two
    // resolutions, the strips' places and lengths.
    const std::uint16_t entries = alpha ? 14 : 13;
    const std::uint32_t directory = HeaderBytes;
    // After the entry count (2 bytes) come the entries, then the next-directory offset (4 bytes,
    // left zero, so there is no further directory). With 13 entries, bitsAt is 8 + 2 + 156 + 4 =
    // 170.
    const std::uint32_t bitsAt = directory + 2 + entries * EntryBytes + 4;
    const std::uint32_t resolutionAt = bitsAt + samples * 2;
    const std::uint32_t offsetsAt = resolutionAt + 16;
    const std::uint32_t countsAt = offsetsAt + strips * 4;
    const std::uint32_t pixelsAt = countsAt + strips * 4;
    // Every offset and length in the file is a 32-bit Long.
    const std::uint64_t fileBytes = pixelsAt + rowBytes * static_cast<std::uint64_t>(height);
    if (fileBytes > std::numeric_limits<std::uint32_t>::max()) {
        reason = QStringLiteral("Das Bild ist für eine TIFF-Datei zu groß (höchstens 4 GB).");
        return TEncodeResult::Failed;
    }

    // The buffer is sized up to the pixels and zero-filled, so every byte not set below stays
    // zero.
    std::vector<std::uint8_t> head(pixelsAt);
    head[0] = 'I';
    head[1] = 'I';
    PutLittle16(&head[2], 42);
    PutLittle32(&head[4], directory);
    PutLittle16(&head[directory], entries);
    TDirectory entry(head, directory + 2);
    entry.Add(256, Long, 1, static_cast<std::uint32_t>(width));
    entry.Add(257, Long, 1, static_cast<std::uint32_t>(height));
    entry.Add(258, Short, samples, bitsAt);
    entry.Add(259, Short, 1, 1); // no compression
    entry.Add(262, Short, 1, 2); // RGB
    // A single strip's offset fits in the entry itself; with several strips, the entry points to
    // the table at offsetsAt. The table's space is reserved either way and stays zero for one
    // strip.
    entry.Add(273, Long, strips, strips == 1 ? pixelsAt : offsetsAt);
    entry.Add(277, Short, 1, samples);
    entry.Add(278, Long, 1, rowsPerStrip);
    const std::uint64_t fullStrip = rowBytes * rowsPerStrip;
    // The last strip holds the rows left over: 100 rows at 64 per strip leave 36, so its length is
    // 36 × rowBytes.
    const std::uint64_t lastStrip = rowBytes * (static_cast<std::uint64_t>(height) - std::uint64_t(strips - 1) * rowsPerStrip);
    entry.Add(279, Long, strips, strips == 1 ? static_cast<std::uint32_t>(lastStrip) : countsAt);
    entry.Add(282, Rational, 1, resolutionAt);
    entry.Add(283, Rational, 1, resolutionAt + 8);
    entry.Add(284, Short, 1, 1); // samples of a pixel together
    entry.Add(296, Short, 1, 3); // resolution per centimetre
    if (alpha)
        entry.Add(338, Short, 1, 2); // the fourth sample is alpha, not premultiplied
    // Three or four Shorts of 8 need more than an entry's four value bytes, so they live in the
    // table at bitsAt.
    for (std::uint32_t i = 0; i < samples; ++i)
        PutLittle16(&head[bitsAt + i * 2], 8);
    // Dots per metre over 100 gives dots per centimetre, the unit set by tag 296; the numerator is
    // at least 1.
    PutLittle32(&head[resolutionAt], static_cast<std::uint32_t>(qMax(1, image.dotsPerMeterX())));
    PutLittle32(&head[resolutionAt + 4], 100);
    PutLittle32(&head[resolutionAt + 8], static_cast<std::uint32_t>(qMax(1, image.dotsPerMeterY())));
    PutLittle32(&head[resolutionAt + 12], 100);
    // Strip i starts i full strips after pixelsAt, and every strip but the last is full.
    for (std::uint32_t i = 0; strips > 1 && i < strips; ++i) {
        PutLittle32(&head[offsetsAt + i * 4], static_cast<std::uint32_t>(pixelsAt + fullStrip * i));
        PutLittle32(&head[countsAt + i * 4], static_cast<std::uint32_t>(i + 1 < strips ? fullStrip : lastStrip));
    }
    if (device.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) != qint64(head.size()))
        return TEncodeResult::Failed;

    // The buffer is filled from its start for each strip, so the last strip may use only its first
    // rows.
    std::vector<std::uint8_t> strip(fullStrip);
    for (int done = 0; done < height;) {
        if (progress != nullptr && !progress->Advance(done, height))
            return TEncodeResult::Stopped;
        const int rows = qMin(static_cast<int>(rowsPerStrip), height - done);
        for (int i = 0; i < rows; ++i)
            PackRgbRow(reinterpret_cast<const QRgb*>(image.constScanLine(done + i)), width, alpha,
                       strip.data() + rowBytes * static_cast<std::size_t>(i));
        const auto length = static_cast<qint64>(rowBytes * static_cast<std::uint64_t>(rows));
        if (device.write(reinterpret_cast<const char*>(strip.data()), length) != length)
            return TEncodeResult::Failed;
        done += rows;
    }
    // This is reached only after all rows are written, yet a false answer still gives Stopped.
    if (progress != nullptr && !progress->Advance(height, height))
        return TEncodeResult::Stopped;
    return TEncodeResult::Written;
}
