/*
 * Creates and deletes palette objects and counts the colour-table entries a bitmap header
 * describes. DeletePaletteObject never frees the shared default palette.
 */
#include "RasterTypes.h"

#include "RasterDevice.h"

namespace platform {

HPALETTE CreatePaletteObject(const RGBQUAD* colours, int count)
{
    auto* palette = new TPaletteObject;
    if (colours != nullptr && count > 0)
        palette->Entries.assign(colours, colours + count);
    return palette;
}

void DeletePaletteObject(HPALETTE palette)
{
    if (palette == DefaultPalette())
        return; // the stock palette of every device context stays
    delete palette;
}

int DibColourTableEntries(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount > 8)
        return 0;
    // An out-of-range biClrUsed falls back to the full table. For example, 8 bits with 300 gives
    // 256.
    if (header.biClrUsed != 0 && header.biClrUsed <= (1u << header.biBitCount))
        return static_cast<int>(header.biClrUsed);
    return 1 << header.biBitCount;
}

} // namespace platform
