// Checking a Windows bitmap's claimed size against its file before Qt's
// reader sees it.
//
// Qt's BMP reader makes the whole picture and reads rows until the file
// ends, handing out what it has, however little of it the file held (see
// docs/design-choices.md for what that costs). Uncompressed pixels must all be
// in the file (anything less is a truncated file). Run-length encoded ones
// can legitimately cover more than their bytes (a run of 2 bytes paints up
// to 255 pixels), but not arbitrarily more: we allow 1024 pixels a byte plus
// a megapixel.
#include "Bildkern2Internal.h"

#include <cstdlib>

namespace bildkern2 {

namespace {

std::uint32_t little32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint32_t little16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

} // namespace

bool bmpSizePlausible(const std::uint8_t* data, std::size_t size)
{
    if (size < 14 + 4)
        return false; // not even the header's size is there
    const std::int64_t pixelOffset = little32(data + 10);
    const std::uint32_t headerSize = little32(data + 14);
    std::int64_t width, height, bitCount;
    std::uint32_t compression = Rgb;
    // A header that claims more bytes than the file holds is damaged; Qt's
    // reader would take its size fields from whatever follows.
    if (headerSize > size - 14)
        return false;
    if (headerSize == 12) { // OS/2 core header
        width = little16(data + 18);
        height = little16(data + 20);
        bitCount = little16(data + 24);
    } else if (headerSize >= 40) {
        width = static_cast<std::int32_t>(little32(data + 18));
        height = std::llabs(static_cast<std::int32_t>(little32(data + 22))); // negative: rows top-down
        bitCount = little16(data + 28);
        compression = little32(data + 30);
    } else {
        return true; // a header Qt's reader does not know
    }
    if (width <= 0 || height <= 0 || bitCount <= 0)
        return true;

    const auto bytes = static_cast<std::int64_t>(size);
    switch (compression) {
    case Rgb:
    case BitFields:
    case AlphaBitFields: {
        const std::int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
        const std::int64_t room = bytes - pixelOffset;
        return room > 0 && height <= room / rowBytes;
    }
    case Rle8:
    case Rle4:
        return width <= (1'000'000 + 1024 * bytes) / height;
    default:
        return true;
    }
}

} // namespace bildkern2
