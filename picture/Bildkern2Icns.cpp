// Checking the lengths in an Apple icon file before Qt's reader sees it.
//
// Qt's ICNS reader allocates whatever length an element or the table of
// contents claims before reading it: a file of 200 bytes can make it ask for
// 2 GB. Every length must lie within the file and hold its own header.
#include "Bildkern2Internal.h"

namespace bildkern2 {

namespace {

std::uint32_t big32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

} // namespace

bool icnsLengthsPlausible(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return true; // too short for Qt's reader to make anything of
    const std::size_t total = big32(data + 4);
    if (total < 8 || total > size)
        return false;
    std::size_t position = 8;
    while (total - position >= 8) {
        const std::uint8_t* element = data + position;
        const std::size_t length = big32(element + 4);
        if (length < 8 || length > total - position)
            return false;
        if (element[0] == 'T' && element[1] == 'O' && element[2] == 'C' && element[3] == ' ') {
            // Each entry names an element's length, which counts the
            // element's own 8 header bytes: less would make the reader ask
            // for nearly 4 GB.
            for (std::size_t entry = 8; entry + 8 <= length; entry += 8) {
                const std::size_t entryLength = big32(element + entry + 4);
                if (entryLength < 8 || entryLength > total)
                    return false;
            }
        }
        position += length;
    }
    return true;
}

} // namespace bildkern2
