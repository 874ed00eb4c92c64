#pragma once
// Record layouts and handle types of the raster layer, written from the
// publicly documented layout of the device-independent bitmap records.
#include <cstdint>
#include <vector>

namespace platform {

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight; // positive: rows stored bottom-up
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

struct RGBQUAD {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};

// The header followed by a colour table; the table really has as many
// entries as the picture needs (biClrUsed, or 2^biBitCount when that is 0,
// none for more than 8 bits per pixel).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
#pragma pack(pop)

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);

constexpr std::uint32_t BI_RGB = 0;

// A logical palette: a list of colours that can be selected into a device
// context.
struct TPaletteObject {
    std::vector<RGBQUAD> Entries;
};
using HPALETTE = TPaletteObject*;

HPALETTE CreatePaletteObject(const RGBQUAD* colours, int count);
void DeletePaletteObject(HPALETTE palette);

// Bytes from one row of a device-independent bitmap to the next: rows are
// padded to whole 32-bit words.
constexpr std::int32_t DibRowBytes(std::int32_t width, int bitCount)
{
    return static_cast<std::int32_t>(((static_cast<std::int64_t>(width) * bitCount + 31) / 32) * 4);
}

// A five-bit channel (of a 16-bit pixel, 5-5-5) as eight bits: the five bits,
// then their top three again, so that 0 and 31 become 0 and 255.
constexpr std::uint32_t FiveBitsToEight(std::uint32_t value)
{
    return (value << 3) | (value >> 2);
}

// The number of colour-table entries that a header describes.
int DibColourTableEntries(const BITMAPINFOHEADER& header);

} // namespace platform
