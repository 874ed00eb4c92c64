// Checking the sizes that a GIF claims before Qt's reader sees it.
//
// Qt's GIF reader makes a canvas as large as the logical screen, or as the
// first frame where that reaches further, and paints all of it pixel by
// pixel; it reports only one of those sizes beforehand, so a GIF of sixty
// bytes can claim 16000 x 16000 and cost seconds. We walk
// the blocks and refuse a canvas that the file could not fill: one LZW code
// of at most 12 bits stands for at most 4096 pixels, so a file of n bytes
// covers at most about 2730 n pixels (we allow 4096 n plus a megapixel of
// background). GIFs larger than 40 megapixels, which no one makes, are
// refused outright.
#include "Bildkern2Internal.h"

#include <algorithm>

namespace bildkern2 {

namespace {

constexpr std::int64_t MaxGifPixels = 40'000'000;

int little16(const std::uint8_t* p)
{
    return p[0] | p[1] << 8;
}

// Skips a chain of data sub-blocks; the position after its terminator, or
// size when the chain runs past the end.
std::size_t skipSubBlocks(const std::uint8_t* data, std::size_t size, std::size_t position)
{
    while (position < size) {
        const std::size_t length = data[position];
        position += 1 + length;
        if (length == 0)
            return position;
    }
    return size;
}

} // namespace

bool gifSizePlausible(const std::uint8_t* data, std::size_t size)
{
    if (size < 13)
        return true; // too short for Qt's reader to make anything of
    std::int64_t width = little16(data + 6);
    std::int64_t height = little16(data + 8);
    const std::int64_t budget = std::min<std::int64_t>(MaxGifPixels, 1'000'000 + 4096 * static_cast<std::int64_t>(size));
    std::size_t position = 13;
    if (data[10] & 0x80)
        position += 3 * (std::size_t(2) << (data[10] & 0x07)); // global colour table
    while (position < size) {
        if (width * height > budget)
            return false;
        switch (data[position]) {
        case 0x21: // extension: label, then sub-blocks
            position = skipSubBlocks(data, size, position + 2);
            break;
        case 0x2C: { // image: descriptor, local table, code size, sub-blocks
            if (size - position < 10)
                return true;
            const std::uint8_t* descriptor = data + position + 1;
            width = std::max<std::int64_t>(width, little16(descriptor) + little16(descriptor + 4));
            height = std::max<std::int64_t>(height, little16(descriptor + 2) + little16(descriptor + 6));
            position += 10;
            if (descriptor[8] & 0x80)
                position += 3 * (std::size_t(2) << (descriptor[8] & 0x07));
            position = skipSubBlocks(data, size, position + 1);
            break;
        }
        default: // the trailer, or something Qt's reader stops at
            return width * height <= budget;
        }
    }
    return width * height <= budget;
}

} // namespace bildkern2
