// Checking a PNG's chunk list before any decoder sees it.
//
// PNG decoders read ancillary chunks into memory before the picture: Qt's
// reader fills whatever a text chunk claims, gigabytes for a few bytes of
// header, before it gives up (figures in docs/design-choices.md). Walking the
// chunk headers first costs a few microseconds per chunk and settles that,
// for our own decoder (libspng) and for the PNGs inside icon files that Qt's
// readers still decode.
#include "Bildkern2Internal.h"

#include <QImage>

#include <cstring>

namespace bildkern2 {

namespace {

std::uint16_t bigEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

bool isLetter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

PngCheck checkPngChunks(const std::uint8_t* data, std::size_t size, std::vector<ByteRange>& keep, PngColourKey* key)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    keep.clear();
    if (data == nullptr || size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return PngCheck::Broken;

    bool trimmed = false;
    std::size_t keptFrom = 0; // start of the range not yet recorded in keep
    std::size_t position = sizeof signature;
    bool first = true;
    bool deepColour = false; // 16-bit RGB
    if (key != nullptr)
        *key = PngColourKey{};
    for (;;) {
        if (size - position < 12)
            return PngCheck::Broken; // no room for another chunk: truncated
        const std::uint32_t length = bigEndian32(data + position);
        const std::uint8_t* type = data + position + 4;
        if (length > 0x7FFFFFFFu || length > size - position - 12)
            return PngCheck::Broken;
        for (int i = 0; i < 4; ++i) {
            if (!isLetter(type[i]))
                return PngCheck::Broken;
        }
        if (first && std::memcmp(type, "IHDR", 4) != 0)
            return PngCheck::Broken;
        if (first && length >= 13)
            deepColour = data[position + 8 + 8] == 16 && data[position + 8 + 9] == 2;
        first = false;

        const std::size_t next = position + 12 + length;
        const bool ancillary = (type[0] & 0x20) != 0;
        const bool deepKey = key != nullptr && deepColour && length == 6 && std::memcmp(type, "tRNS", 4) == 0;
        if (deepKey) {
            const std::uint8_t* values = data + position + 8;
            *key = PngColourKey{true, bigEndian16(values), bigEndian16(values + 2), bigEndian16(values + 4)};
        }
        if (deepKey || (ancillary && length > MaxAncillaryChunk)) {
            keep.push_back({keptFrom, position - keptFrom});
            keptFrom = next;
            trimmed = true;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            keep.push_back({keptFrom, next - keptFrom});
            return trimmed ? PngCheck::Trimmed : PngCheck::Clean;
        }
        position = next;
    }
}

void applyColourKey(QImage& image, const PngColourKey& key)
{
    image.convertTo(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (pixel[x].red() == key.Red && pixel[x].green() == key.Green && pixel[x].blue() == key.Blue)
                pixel[x] = QRgba64::fromRgba64(0, 0, 0, 0);
        }
    }
}

bool mngSizePlausible(const std::uint8_t* data, std::size_t size)
{
    // Every header chunk counts: the canvas (MHDR) and each embedded
    // picture (IHDR, JHDR), whose pixels the reader makes before it finds
    // that the data runs short; an MNG may also start with a picture and no
    // canvas at all. A chunk is length, type, data, checksum; the walk ends
    // quietly where the data does.
    for (std::size_t position = 8; position + 12 + 8 <= size;) {
        const std::uint32_t length = bigEndian32(data + position);
        const std::uint8_t* type = data + position + 4;
        const bool header = std::memcmp(type, "MHDR", 4) == 0 || std::memcmp(type, "IHDR", 4) == 0
                         || std::memcmp(type, "JHDR", 4) == 0;
        if (header && length >= 8) {
            const std::int64_t width = bigEndian32(data + position + 8);
            const std::int64_t height = bigEndian32(data + position + 12);
            // A size of 0 is unspecified (a canvas) or refused by the reader.
            if (width != 0 && height != 0
                && (pictureTooLarge(width, height) || !claimPlausible(width * height * 4, size)))
                return false;
        }
        if (length > size - position - 12)
            break;
        position += 12 + std::size_t(length);
    }
    return true;
}

bool embeddedPngsSound(const std::uint8_t* data, std::size_t size)
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    std::vector<ByteRange> keep;
    for (std::size_t from = 1; from + sizeof signature <= size;) {
        const void* found = memmem(data + from, size - from, signature, sizeof signature);
        if (found == nullptr)
            return true;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        if (checkPngChunks(data + at, size - at, keep) != PngCheck::Clean)
            return false;
        from = at + 1;
    }
    return true;
}

} // namespace bildkern2
