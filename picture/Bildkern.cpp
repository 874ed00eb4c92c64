// Measuring pictures and drawing them scaled into a device context.
#include "Bildkern.h"

#include "Allocation.h"
#include "SystemMessage.h"
#include "TColumnMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

using namespace platform;

namespace {

constexpr std::int64_t IntMax = std::numeric_limits<int>::max();
constexpr std::int64_t IntMin = std::numeric_limits<int>::min();

bool fitsInt(std::int64_t v)
{
    return v >= IntMin && v <= IntMax;
}

// Round(a * b / c): the integer product divided in floating point, rounded
// to the nearest integer, halves to even.
std::int64_t roundRatio(std::int64_t a, std::int64_t b, std::int64_t c)
{
    const double q = std::nearbyint(static_cast<double>(a * b) / static_cast<double>(c));
    return static_cast<std::int64_t>(std::clamp(q, -9.0e15, 9.0e15));
}

int clampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp(v, IntMin, IntMax));
}

// Bytes from one row to the next as GDI computes them from the header.
std::int64_t dibRowBytes(std::int64_t width, int bitCount)
{
    return ((width * bitCount + 31) / 32) * 4;
}

// A picture whose rows can be addressed: pixels and header present, bottom-up,
// and RowBytes the row size that its header implies.
bool addressable(const TDib& dib, int bitCount)
{
    if (dib.Info == nullptr || dib.Bits == nullptr)
        return false;
    const BITMAPINFOHEADER& header = dib.Info->bmiHeader;
    return header.biBitCount == bitCount && header.biWidth > 0 && header.biHeight > 0
           && dib.RowBytes == dibRowBytes(header.biWidth, bitCount);
}

// The colour-table entries that a picture's header really has, up to limit.
int tableEntries(const TDib& dib, int limit)
{
    return std::clamp(DibColourTableEntries(dib.Info->bmiHeader), 0, std::max(limit, 0));
}

// The row stretchers share everything but the pixel size.
template <int PixelBytes>
void stretchRows(HDC DC, int DestX, int DestY, int DestWidth, int DestHeight, const TDib& Dib, int SrcX,
                 int SrcTop, int SrcWidth, int SrcHeight)
{
    static_assert(PixelBytes == 1 || PixelBytes == 3);
    if (DestWidth <= 0 || DestHeight <= 0 || !addressable(Dib, 8 * PixelBytes))
        return;
    const std::int64_t W = Dib.Info->bmiHeader.biWidth;
    const std::int64_t H = Dib.Info->bmiHeader.biHeight;

    // Only the rows and columns of the destination whose pixels reach the
    // device are worked out: a view shows a small part of a large zoom. (A
    // context without pixels goes through the whole destination.)
    int firstColumn = 0, endColumn = DestWidth, firstRow = 0, endRow = DestHeight;
    RECT clip{};
    if (GetClipBox(DC, &clip) == SIMPLEREGION) {
        const auto seen = [](std::int64_t clipFrom, std::int64_t clipTo, int destFrom, int destSize) {
            return std::pair<int, int>(
                static_cast<int>(std::clamp<std::int64_t>(clipFrom - destFrom, 0, destSize)),
                static_cast<int>(std::clamp<std::int64_t>(clipTo - destFrom, 0, destSize)));
        };
        std::tie(firstColumn, endColumn) = seen(clip.left, clip.right, DestX, DestWidth);
        std::tie(firstRow, endRow) = seen(clip.top, clip.bottom, DestY, DestHeight);
        if (firstColumn >= endColumn || firstRow >= endRow)
            return;
    }

    // The row picture: one destination row; its pixels are the row buffer.
    const TDib row = PixelBytes == 3 ? newdib(DestWidth, 1, 24, nullptr, 0)
                                     : newdib(DestWidth, 1, 8, Dib.Info, tableEntries(Dib, 256));
    TColumnMap map;
    if (row.Bits == nullptr
        || !map.Build(DestWidth, SrcX, SrcWidth, W, PixelBytes, Dib.RowBytes, firstColumn, endColumn)) {
        deldib(row);
        return;
    }

    const std::int64_t maxOffset = (H - 1) * Dib.RowBytes;
    // The offset of the source row that destination row y shows; outside the
    // picture when it is below 0 or above maxOffset.
    const auto sourceOffset = [&](std::int64_t y) {
        return (H - 1 - (static_cast<std::int64_t>(SrcHeight) * y / DestHeight + SrcTop)) * Dib.RowBytes;
    };
    // Rows are prefetched this many destination rows ahead.
    constexpr int Ahead = 2;
    std::int64_t previous = -1;
    for (int y = firstRow; y < endRow; ++y) {
        const std::int64_t destRow = static_cast<std::int64_t>(DestY) + y;
        if (!fitsInt(destRow))
            break;
        const std::int64_t offset = sourceOffset(y);
        if (offset < 0 || offset > maxOffset) {
            // The source row lies outside the picture: black (colour index 0),
            // as far as it is seen.
            std::memset(row.Bits + PixelBytes * static_cast<std::ptrdiff_t>(firstColumn), 0,
                        PixelBytes * static_cast<std::size_t>(endColumn - firstColumn));
        } else if (offset != previous) {
            const std::int64_t upcoming = y + Ahead < endRow ? sourceOffset(y + Ahead) : -1;
            const bool fetch = upcoming != offset && upcoming >= 0 && upcoming <= maxOffset;
            map.CopyRow(Dib.Bits + offset, row.Bits, fetch ? Dib.Bits + upcoming : nullptr);
            previous = offset;
        }
        SetDIBitsToDevice(DC, DestX, static_cast<int>(destRow), DestWidth, 1, 0, 0, 0, 1, row.Bits, row.Info,
                          DIB_RGB_COLORS);
    }

    deldib(row);
}

// The source rectangle after clipping, in picture pixels (y from the bottom),
// and the destination that it is drawn onto.
struct TTransfer {
    int DestX, DestY, DestWidth, DestHeight;
    int SrcX, SrcY, SrcWidth, SrcHeight;
};

// Halftoned copy for screens of at most 8 bits per pixel; a picture drawn
// smaller is halftoned at its target size and copied one to one.
void drawHalftoned(HDC DC, const TDib& Dib, const TTransfer& t, std::uint32_t Rop, HPALETTE palette)
{
    const std::int64_t W = DibWidth(Dib);
    const std::int64_t H = DibHeight(Dib);
    const bool shrinking = t.SrcWidth > t.DestWidth || t.SrcHeight > t.DestHeight;
    const TDib halftoned =
        shrinking ? DIBHalftoneDIBXY(Dib, clampToInt(roundRatio(W, t.DestWidth, t.SrcWidth)),
                                     clampToInt(roundRatio(H, t.DestHeight, t.SrcHeight)))
                  : DIBHalftoneDIB(Dib);

    const HPALETTE kept = SelectPalette(DC, palette, false);
    RealizePalette(DC);
    if (halftoned.Info != nullptr && halftoned.Bits != nullptr) {
        if (shrinking) {
            const std::int64_t HW = halftoned.Info->bmiHeader.biWidth;
            const std::int64_t HH = halftoned.Info->bmiHeader.biHeight;
            StretchDIBits(DC, t.DestX, t.DestY, t.DestWidth, t.DestHeight, clampToInt(roundRatio(t.SrcX, HW, W)),
                          clampToInt(roundRatio(t.SrcY, HH, H)), t.DestWidth, t.DestHeight, halftoned.Bits,
                          halftoned.Info, DIB_RGB_COLORS, Rop);
        } else {
            StretchDIBits(DC, t.DestX, t.DestY, t.DestWidth, t.DestHeight, t.SrcX, t.SrcY, t.SrcWidth, t.SrcHeight,
                          halftoned.Bits, halftoned.Info, DIB_RGB_COLORS, Rop);
        }
    }
    SelectPalette(DC, kept, false);
    deldib(halftoned);
}

// Resamples the source rectangle into a new picture of the destination's size
// (first and last pixels of a line on the first and last source pixels) and
// transfers it one to one. True when the device took it.
bool drawResampled(HDC DC, const TDib& Dib, const TTransfer& t)
{
    const int bitCount = DibBitCount(Dib);
    const int colours = DibColors(Dib);
    const TDib scaled = newdib(t.DestWidth, t.DestHeight, bitCount, Dib.Info,
                               tableEntries(Dib, colours <= 256 ? colours : 0));
    if (scaled.Bits == nullptr) {
        deldib(scaled);
        return false;
    }
    // A line one pixel long takes the first source pixel.
    const auto sourceIndex = [](int destIndex, int destSize, int srcStart, int srcSize) {
        if (destSize <= 1)
            return srcStart;
        return static_cast<int>(static_cast<std::int64_t>(srcSize - 1) * destIndex / (destSize - 1) + srcStart);
    };
    for (int y = 0; y < t.DestHeight; ++y) {
        // Memory rows in both pictures (0 = the bottom row).
        const int sy = sourceIndex(y, t.DestHeight, t.SrcY, t.SrcHeight);
        const std::uint8_t* in = Dib.Bits + static_cast<std::int64_t>(sy) * Dib.RowBytes;
        std::uint8_t* out = scaled.Bits + static_cast<std::int64_t>(y) * scaled.RowBytes;
        for (int x = 0; x < t.DestWidth; ++x) {
            const int sx = sourceIndex(x, t.DestWidth, t.SrcX, t.SrcWidth);
            switch (bitCount) {
            case 1:
                setpixel(scaled, x, y, getpixel(Dib, sx, sy));
                break;
            case 4: {
                const std::uint8_t byte = in[sx / 2];
                const int nibble = sx % 2 == 0 ? byte >> 4 : byte & 0x0F;
                out[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? nibble << 4 : nibble);
                break;
            }
            case 8:
                out[x] = in[sx];
                break;
            case 24:
                std::memcpy(out + 3 * static_cast<std::ptrdiff_t>(x), in + 3 * static_cast<std::ptrdiff_t>(sx), 3);
                break;
            default:
                break; // other depths stay as newdib made them
            }
        }
    }
    const int lines = SetDIBitsToDevice(DC, t.DestX, t.DestY, t.DestWidth, t.DestHeight, 0, 0, 0, t.DestHeight,
                                        scaled.Bits, scaled.Info, DIB_RGB_COLORS);
    deldib(scaled);
    return lines != 0;
}

// The whole picture into a device bitmap, then stretched from there.
void drawThroughDeviceBitmap(HDC DC, const TDib& Dib, const TTransfer& t, std::uint32_t Rop)
{
    const int W = DibWidth(Dib);
    const int H = DibHeight(Dib);
    const HBITMAP bitmap = CreateCompatibleBitmap(DC, W, H);
    if (bitmap == nullptr) {
        ShowSystemMessage("Could not create bitmap.", MessageIcon::None);
        return;
    }
    const HDC memory = CreateCompatibleDC(DC);
    if (SetDIBits(memory, bitmap, 0, static_cast<unsigned>(H), Dib.Bits, Dib.Info, DIB_RGB_COLORS) == 0) {
        ShowSystemMessage("The device does not support the Funtkion setdibits!", MessageIcon::None);
    } else {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        // A device bitmap counts rows from the top.
        const int srcTop = H - t.SrcY - t.SrcHeight;
        if (!StretchBlt(DC, t.DestX, t.DestY, t.DestWidth, t.DestHeight, memory, t.SrcX, srcTop, t.SrcWidth,
                        t.SrcHeight, Rop))
            ShowSystemMessage("The device does not support the function StretchBlt!", MessageIcon::None);
        SelectObject(memory, previous);
    }
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// Clips the source rectangle to a W x H picture, shrinking the destination in
// the same proportion; each cut sees the values left by the ones before.
// False when nothing is left to draw.
bool clipToPicture(std::int64_t W, std::int64_t H, std::int64_t destX, std::int64_t destY, std::int64_t destWidth,
                   std::int64_t destHeight, std::int64_t srcX, std::int64_t srcY, std::int64_t srcWidth,
                   std::int64_t srcHeight, TTransfer& out)
{
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    if (srcX >= W || srcX + srcWidth <= 0 || srcY >= H || srcY + srcHeight <= 0)
        return false; // wholly outside the picture

    // Right edge: DestX stays.
    if (srcX + srcWidth > W) {
        const std::int64_t kept = W - srcX;
        destWidth = roundRatio(destWidth, kept, srcWidth);
        srcWidth = kept;
    }
    // Bottom edge: the cut comes off the bottom of the destination; DestY stays.
    if (srcY < 0) {
        const std::int64_t kept = srcHeight + srcY;
        destHeight = roundRatio(kept, destHeight, srcHeight);
        srcHeight = kept;
        srcY = 0;
    }
    // Top edge: the destination's top moves down.
    if (srcY + srcHeight > H) {
        const std::int64_t kept = H - srcY;
        const std::int64_t n = roundRatio(destHeight, kept, srcHeight);
        destY = destY + destHeight - n;
        destHeight = n;
        srcHeight = kept;
    }
    // Left edge: the destination's left moves right.
    if (srcX < 0) {
        const std::int64_t n = roundRatio(srcX + srcWidth, destWidth, srcWidth);
        destX = destX + destWidth - n;
        destWidth = n;
        srcWidth = srcWidth + srcX;
        srcX = 0;
    }

    if (destWidth <= 0 || destHeight <= 0 || !fitsInt(destX) || !fitsInt(destY) || !fitsInt(destWidth)
        || !fitsInt(destHeight))
        return false;
    out = TTransfer{static_cast<int>(destX),    static_cast<int>(destY),    static_cast<int>(destWidth),
                    static_cast<int>(destHeight), static_cast<int>(srcX),   static_cast<int>(srcY),
                    static_cast<int>(srcWidth), static_cast<int>(srcHeight)};
    return true;
}

} // namespace

int DibWidth(TDib Dib)
{
    return Dib.Info != nullptr ? Dib.Info->bmiHeader.biWidth : 0;
}

int DibHeight(TDib Dib)
{
    return Dib.Info != nullptr ? Dib.Info->bmiHeader.biHeight : 0;
}

int DibBitCount(TDib Dib)
{
    return Dib.Info != nullptr ? Dib.Info->bmiHeader.biBitCount : 0;
}

int DibColors(TDib Dib)
{
    const int bitCount = DibBitCount(Dib);
    if (bitCount >= 32)
        return 0; // the doubling has run out of the 32 bits
    return static_cast<int>(std::uint32_t{1} << bitCount);
}

int ScreenBitsPerPixel()
{
    const HDC screen = GetDC(nullptr);
    const HBITMAP probe = CreateCompatibleBitmap(screen, 1, 1);
    BITMAP record{};
    int bits = 0;
    if (probe != nullptr && GetObject(probe, sizeof record, &record) != 0)
        bits = record.bmBitsPixel;
    else
        bits = GetDeviceCaps(screen, BITSPIXEL);
    DeleteObject(probe);
    ReleaseDC(nullptr, screen);
    return bits;
}

void StretchRows24(HDC DC, int DestX, int DestY, int DestWidth, int DestHeight, TDib Dib, int SrcX, int SrcTop,
                   int SrcWidth, int SrcHeight)
{
    stretchRows<3>(DC, DestX, DestY, DestWidth, DestHeight, Dib, SrcX, SrcTop, SrcWidth, SrcHeight);
}

void StretchRows8(HDC DC, int DestX, int DestY, int DestWidth, int DestHeight, TDib Dib, int SrcX, int SrcTop,
                  int SrcWidth, int SrcHeight)
{
    stretchRows<1>(DC, DestX, DestY, DestWidth, DestHeight, Dib, SrcX, SrcTop, SrcWidth, SrcHeight);
}

void StretchDrawDib(HDC DC, int DestX, int DestY, int DestWidth, int DestHeight, TDib Dib, int SrcX, int SrcY,
                    int SrcWidth, int SrcHeight, bool AllowHalftone, std::uint32_t Rop, bool UseDibPalette,
                    HPALETTE CallerPalette)
{
    const bool printer = GetDeviceCaps(DC, TECHNOLOGY) == DT_RASPRINTER;
    SetStretchBltMode(DC, COLORONCOLOR);

    const int bitCount = DibBitCount(Dib);
    if (!addressable(Dib, bitCount))
        return;
    const int W = DibWidth(Dib);
    const int H = DibHeight(Dib);
    TTransfer t{};
    if (!clipToPicture(W, H, DestX, DestY, DestWidth, DestHeight, SrcX, SrcY, SrcWidth, SrcHeight, t))
        return;

    const HPALETTE palette = UseDibPalette ? Dib.Palette : CallerPalette;
    const bool usesPalette = Dib.UsesPalette == 1;
    HPALETTE entryPalette = nullptr;
    if (usesPalette) {
        entryPalette = SelectPalette(DC, palette, false);
        RealizePalette(DC);
    }

    const int srcTop = H - t.SrcY - t.SrcHeight;
    if (bitCount == 24 && ScreenBitsPerPixel() <= 8 && AllowHalftone) {
        drawHalftoned(DC, Dib, t, Rop, palette);
    } else if (bitCount == 24 && !printer) {
        StretchRows24(DC, t.DestX, t.DestY, t.DestWidth, t.DestHeight, Dib, t.SrcX, srcTop, t.SrcWidth, t.SrcHeight);
    } else if (bitCount == 8 && !printer) {
        StretchRows8(DC, t.DestX, t.DestY, t.DestWidth, t.DestHeight, Dib, t.SrcX, srcTop, t.SrcWidth, t.SrcHeight);
    } else if (StretchDIBits(DC, t.DestX, t.DestY, t.DestWidth, t.DestHeight, t.SrcX, t.SrcY, t.SrcWidth,
                             t.SrcHeight, Dib.Bits, Dib.Info, DIB_RGB_COLORS, Rop)
               == GDI_ERROR) {
        const bool resampled = (GetDeviceCaps(DC, RASTERCAPS) & RC_DIBTODEV) != 0 && drawResampled(DC, Dib, t);
        if (!resampled)
            drawThroughDeviceBitmap(DC, Dib, t, Rop);
    }

    if (usesPalette)
        SelectPalette(DC, entryPalette, false);
}
