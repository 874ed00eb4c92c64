// Making, releasing and addressing pictures.
#include "Bildkern2.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace platform;

namespace {

bool isSupportedBitCount(int bitCount)
{
    switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

// Each row starts RowBytes after the one before it, and row 0 is the first in memory. The offset
// is computed as ptrdiff_t, so y times RowBytes cannot overflow int.
std::uint8_t* pixelRow(const TDib& dib, int y)
{
    return dib.Bits + static_cast<std::ptrdiff_t>(y) * dib.RowBytes;
}

// A large picture's pixel memory comes fresh from the system, and touching
// it page by page costs more than decoding into it (a 12-megapixel photo has
// 9000 pages of 4 KB). Asking for huge pages where the system gives them on
// request cuts that to a few dozen faults; elsewhere the advice is ignored.
constexpr std::size_t HugePage = std::size_t(2) << 20;

void adviseHugePages(void* memory, std::size_t bytes)
{
    if (bytes < 2 * HugePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    // Only whole 2 MB pages inside the block are advised: the start is rounded up and the end
    // rounded down. Example: a 5 MB block at 1 MB gives first 2 MB and last 6 MB, so 4 MB is
    // advised.
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(HugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// A negative biHeight leaves no row inside, because y must lie in [0, biHeight).
bool insidePicture(const TDib& dib, int x, int y)
{
    if (dib.Bits == nullptr || dib.Info == nullptr)
        return false;
    const auto& header = dib.Info->bmiHeader;
    return x >= 0 && y >= 0 && x < header.biWidth && y < header.biHeight;
}

} // namespace

TDib newdib(int Width, int Height, int BitCount, const BITMAPINFO* ColourSource, int ColourCount)
{
    TDib dib;
    if (Width <= 0 || Height <= 0 || !isSupportedBitCount(BitCount))
        return dib;
    const std::int64_t rowBytes = DibRowBytes(Width, BitCount);
    // The sizes are computed in 64 bits, so the products cannot wrap before they are checked. They
    // must then fit the header's and RowBytes' 32-bit fields.
    const std::int64_t imageBytes = rowBytes * Height;
    if (rowBytes > std::numeric_limits<std::int32_t>::max()
        || imageBytes > std::numeric_limits<std::int32_t>::max())
        return dib;

    // Depths of 8 bits or less get 2^bits table entries: 8 bits gives 256 entries, or 1024 bytes
    // after the header. Deeper pictures still get one RGBQUAD, so bmiColors has memory behind it.
    const int tableEntries = BitCount <= 8 ? (1 << BitCount) : 0;
    const std::size_t infoBytes = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * (tableEntries > 0 ? tableEntries : 1);
    auto* info = static_cast<BITMAPINFO*>(std::calloc(infoBytes, 1));
    // calloc makes every pixel zero, as the header comment promises. Both blocks are later
    // released with free in deldib.
    auto* bits = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(imageBytes), 1));
    // Whichever allocation succeeded is released; free on null does nothing.
    if (info == nullptr || bits == nullptr) {
        std::free(info);
        std::free(bits);
        return dib;
    }

    adviseHugePages(bits, static_cast<std::size_t>(imageBytes));

    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = Width;
    header.biHeight = Height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(BitCount);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<std::uint32_t>(imageBytes);
    header.biClrUsed = static_cast<std::uint32_t>(tableEntries);

    // At most tableEntries colours are copied. For example, 4 bits with 20 source colours copies
    // 16. Entries left over stay zero, and the source is ignored above 8 bits.
    if (ColourSource != nullptr && ColourCount > 0 && tableEntries > 0) {
        const int copied = ColourCount < tableEntries ? ColourCount : tableEntries;
        std::memcpy(info->bmiColors, ColourSource->bmiColors, sizeof(RGBQUAD) * copied);
    }

    dib.Info = info;
    dib.Bits = bits;
    dib.RowBytes = static_cast<std::int32_t>(rowBytes);
    return dib;
}

// The record is taken by value, so the caller's copy still holds the released pointers and must
// not be used or released again.
void deldib(TDib Dib)
{
    std::free(Dib.Bits);
    std::free(Dib.Info);
    DeletePaletteObject(Dib.Palette);
}

int getpixel(TDib Dib, int X, int Y)
{
    if (!insidePicture(Dib, X, Y))
        return 0;
    const std::uint8_t* row = pixelRow(Dib, Y);
    switch (Dib.Info->bmiHeader.biBitCount) {
    case 1:
        // The leftmost pixel is the byte's highest bit. For example, X = 10 reads byte 1, shifted
        // right by 5.
        return (row[X / 8] >> (7 - X % 8)) & 1;
    case 4:
        // Even X is the high nibble, odd X the low one.
        return X % 2 == 0 ? row[X / 2] >> 4 : row[X / 2] & 0x0F;
    case 8:
        return row[X];
    case 16:
        // 16- and 24-bit values are assembled low byte first.
        return row[2 * X] | (row[2 * X + 1] << 8);
    case 24:
        return row[3 * X] | (row[3 * X + 1] << 8) | (row[3 * X + 2] << 16);
    case 32: {
        std::uint32_t value;
        // memcpy reads the value even when row + 4X is unaligned. A value of 2^31 or more comes
        // back negative.
        std::memcpy(&value, row + 4 * X, 4);
        return static_cast<int>(value);
    }
    default:
        return 0;
    }
}

void setpixel(TDib Dib, int X, int Y, int Value)
{
    if (!insidePicture(Dib, X, Y))
        return;
    std::uint8_t* row = pixelRow(Dib, Y);
    switch (Dib.Info->bmiHeader.biBitCount) {
    case 1: {
        // Only Value's lowest bit counts; the other seven pixels in the byte keep their values.
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (X % 8));
        row[X / 8] = (Value & 1) ? (row[X / 8] | mask) : (row[X / 8] & ~mask);
        break;
    }
    case 4:
        if (X % 2 == 0)
            row[X / 2] = static_cast<std::uint8_t>((row[X / 2] & 0x0F) | ((Value & 0x0F) << 4));
        else
            row[X / 2] = static_cast<std::uint8_t>((row[X / 2] & 0xF0) | (Value & 0x0F));
        break;
    case 8:
        row[X] = static_cast<std::uint8_t>(Value);
        break;
    case 16:
        row[2 * X] = static_cast<std::uint8_t>(Value);
        row[2 * X + 1] = static_cast<std::uint8_t>(Value >> 8);
        break;
    case 24:
        row[3 * X] = static_cast<std::uint8_t>(Value);
        row[3 * X + 1] = static_cast<std::uint8_t>(Value >> 8);
        row[3 * X + 2] = static_cast<std::uint8_t>(Value >> 16);
        break;
    case 32: {
        const auto value = static_cast<std::uint32_t>(Value);
        std::memcpy(row + 4 * X, &value, 4);
        break;
    }
    default:
        break;
    }
}
