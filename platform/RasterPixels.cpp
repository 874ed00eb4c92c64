// Pixel rows of device-independent bitmaps as 0xFFRRGGBB, and raster
// operations. The row converters are the hot loops of every picture transfer:
// no branching per pixel, no allocation.
#include "RasterPixels.h"

#include "PixelTargets.h"
#include "RasterDevice.h"
#include "RasterKernels.h"

#include <hwy/cache_control.h>

#include <algorithm>
#include <bit>
#include <limits>


namespace platform::raster {

namespace {

// Converts rows of uncompressed device-independent bitmaps at 1, 4, 8, 16, 24 and 32 bits per
// pixel into 0xFFRRGGBB words, and merges such words into a destination by raster operation.
// DescribeDib checks a header and fills a TDibView, turning any colour table of up to 8 bits into
// a thread-local lookup of ready pixels. PlainSpan, SpanFor and GatherFor hand out converters that
// callers apply row by row with the view's Lut. Spans read a run of columns from x0 onward, and
// gathers read the columns listed one by one. SpanFor prefers vector kernels for 8 and 24 bits,
// and a streaming span must be followed by StoreFence before its pixels are used. CombineRop then
// folds a converted row into the target.
inline std::uint32_t pixel16(const std::uint8_t* p)
{
    // The two bytes are read little-endian, so the order does not depend on the host. Red is in
    // bits 10 to 14, green in 5 to 9 and blue in 0 to 4, and bit 15 is ignored. For example, bytes
    // 0x1F, 0x7C give v = 0x7C1F, which is red 31, green 0 and blue 31, so the result is
    // 0xFFFF00FF.
    const std::uint32_t v = p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
    return Opaque | (FiveBitsToEight((v >> 10) & 31) << 16) | (FiveBitsToEight((v >> 5) & 31) << 8)
           | FiveBitsToEight(v & 31);
}

inline std::uint32_t pixel24(const std::uint8_t* p)
{
    // The stored byte order is blue, green, red, so p[0] becomes the low byte.
    return Opaque | p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

inline std::uint32_t pixel32(const std::uint8_t* p)
{
    // The fourth stored byte is dropped, and the top byte is always set opaque.
    return Opaque | p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    // memcpy reads four bytes from any alignment in native byte order.
    std::memcpy(&v, p, 4);
    return v;
}

// ---------------------------------------------------------------- spans

void span1(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        // Pixel x is in byte x >> 3, with the most significant bit first. For example, x = 10
        // reads byte 1 shifted right by 5.
        dst[i] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
    }
}

void span4(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        // Two pixels share each byte, and the even column is in the high nibble. (~x & 1) << 2
        // gives a shift of 4 for even x and 0 for odd x, so x = 3 reads the low nibble of byte 1.
        dst[i] = lut[(row[x >> 1] >> ((~x & 1) << 2)) & 15];
    }
}

void span8(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t* lut)
{
    const std::uint8_t* s = row + x0;
    int i = 0;
    // The loop is unrolled by four, and the tail loop below handles the last n % 4 pixels.
    for (; i + 4 <= n; i += 4) {
        dst[i] = lut[s[i]];
        dst[i + 1] = lut[s[i + 1]];
        dst[i + 2] = lut[s[i + 2]];
        dst[i + 3] = lut[s[i + 3]];
    }
    for (; i < n; ++i)
        dst[i] = lut[s[i]];
}

void span16(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t*)
{
    // The offset is widened before multiplying, so a large x0 cannot overflow int.
    const std::uint8_t* s = row + 2 * static_cast<std::ptrdiff_t>(x0);
    for (int i = 0; i < n; ++i)
        dst[i] = pixel16(s + 2 * i);
}

void span24(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t*)
{
    const std::uint8_t* s = row + 3 * static_cast<std::ptrdiff_t>(x0);
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels from three words; the top byte of each result is forced
        // opaque, so the neighbour's byte that a shift leaves there is harmless.
        for (; i + 4 <= n; i += 4, s += 12) {
            const std::uint32_t a = load32(s);
            const std::uint32_t b = load32(s + 4);
            const std::uint32_t c = load32(s + 8);
            // In a little-endian load, a holds B0 G0 R0 B1, so the stray B1 lands in the top byte.
            dst[i] = Opaque | a;
            // Pixel 1 is byte 3, the top of a, followed by bytes 4 and 5, the low half of b.
            dst[i + 1] = Opaque | (a >> 24) | (b << 8);
            // Pixel 2 is bytes 6 and 7, the top half of b, followed by byte 8, the low byte of c.
            dst[i + 2] = Opaque | (b >> 16) | (c << 16);
            dst[i + 3] = Opaque | (c >> 8);
        }
    }
    // This loop handles the last n % 4 pixels, or every pixel on a big-endian host. Each group of
    // four above reads exactly 12 bytes, so it reads nothing past pixel n - 1.
    for (; i < n; ++i, s += 3)
        dst[i] = pixel24(s);
}

void span32(const std::uint8_t* row, int x0, int n, std::uint32_t* dst, const std::uint32_t*)
{
    const std::uint8_t* s = row + 4 * static_cast<std::ptrdiff_t>(x0);
    if constexpr (std::endian::native == std::endian::little) {
        // A little-endian load yields 0xXXRRGGBB directly, and OR-ing with Opaque replaces the
        // unused byte.
        for (int i = 0; i < n; ++i)
            dst[i] = Opaque | load32(s + 4 * i);
    } else {
        for (int i = 0; i < n; ++i)
            dst[i] = pixel32(s + 4 * i);
    }
}


// ---------------------------------------------------------------- gathers

void gather1(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
             const std::uint32_t* lut)
{
    // Columns are not range-checked here, so each must lie inside the row. mapColumns produces
    // only such columns.
    for (int i = 0; i < n; ++i) {
        const int x = columns[i];
        dst[i] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
    }
}

void gather4(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
             const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const int x = columns[i];
        dst[i] = lut[(row[x >> 1] >> ((~x & 1) << 2)) & 15];
    }
}

void gather8(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
             const std::uint32_t* lut)
{
    for (int i = 0; i < n; ++i)
        dst[i] = lut[row[columns[i]]];
}

void gather16(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
              const std::uint32_t*)
{
    for (int i = 0; i < n; ++i)
        dst[i] = pixel16(row + 2 * static_cast<std::ptrdiff_t>(columns[i]));
}

void gather24(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
              const std::uint32_t*)
{
    for (int i = 0; i < n; ++i)
        dst[i] = pixel24(row + 3 * static_cast<std::ptrdiff_t>(columns[i]));
}

void gather32(const std::uint8_t* row, const std::int32_t* columns, int n, std::uint32_t* dst,
              const std::uint32_t*)
{
    for (int i = 0; i < n; ++i)
        dst[i] = pixel32(row + 4 * static_cast<std::ptrdiff_t>(columns[i]));
}

} // namespace

bool DescribeDib(const void* bits, const BITMAPINFO* info, unsigned colorUse, TDibView& view)
{
    // Only RGB colour tables are drawn, so tables of palette indexes are refused.
    if (bits == nullptr || info == nullptr || colorUse != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // biSize may exceed the 40-byte header, and the colour table is read from biSize onward.
    // Compressed records are refused.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB)
        return false;
    switch (header.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return false;
    }
    // INT32_MIN is rejected because negating it for a top-down height would overflow.
    if (header.biWidth <= 0 || header.biHeight == 0
        || header.biHeight == std::numeric_limits<std::int32_t>::min())
        return false;

    view.Bits = static_cast<const std::uint8_t*>(bits);
    view.Width = header.biWidth;
    view.BottomUp = header.biHeight > 0;
    view.Height = view.BottomUp ? header.biHeight : -header.biHeight;
    view.BitCount = header.biBitCount;
    // Each row is padded to a multiple of 4 bytes, computed in 64 bits. For example, width 3 at 24
    // bits gives 72 + 31 = 103 bits, then 103 / 32 = 3 words, which is 12 bytes.
    view.Stride = ((static_cast<std::int64_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    view.Lut = nullptr;

    if (header.biBitCount <= 8) {
        // The table as pixels; a picture drawn row by row hands in the same
        // table for every row, so the last one is cached.
        struct TLutCache {
            int Size = -1;
            int Entries = -1;
            RGBQUAD Table[256];
            std::uint32_t Lut[256];
        };
        // The cache is per thread, so view.Lut stays valid only until this thread's next
        // DescribeDib call of up to 8 bits.
        thread_local TLutCache cache;
        // This is the number of indexes a pixel can hold, for example 16 at 4 bits. It never falls
        // below entries, because DibColourTableEntries caps entries at this count.
        const int size = 1 << header.biBitCount;
        const int entries = DibColourTableEntries(header);
        const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(info)
                                                             + header.biSize);
        const std::size_t tableBytes = sizeof(RGBQUAD) * static_cast<std::size_t>(entries);
        // The memcmp is reached only when size and entries match, so it compares exactly the
        // entries table bytes.
        if (cache.Size != size || cache.Entries != entries || std::memcmp(cache.Table, table, tableBytes) != 0) {
            std::memcpy(cache.Table, table, tableBytes);
            for (int k = 0; k < entries; ++k)
                cache.Lut[k] = Opaque | (static_cast<std::uint32_t>(table[k].rgbRed) << 16)
                               | (static_cast<std::uint32_t>(table[k].rgbGreen) << 8) | table[k].rgbBlue;
            // Indexes past the table map to opaque black.
            for (int k = entries; k < size; ++k)
                cache.Lut[k] = Opaque;
            cache.Size = size;
            cache.Entries = entries;
        }
        view.Lut = cache.Lut;
    }
    return true;
}

SpanFn PlainSpan(int bitCount)
{
    switch (bitCount) {
    case 1: return span1;
    case 4: return span4;
    case 8: return span8;
    case 16: return span16;
    case 24: return span24;
    case 32: return span32;
    default: return nullptr;
    }
}

SpanFn SpanFor(int bitCount, bool stream)
{
    // The vector kernels cover only 8 and 24 bits. Other depths, and the plain target, get the
    // scalar span whatever stream says.
    if ((bitCount == 24 || bitCount == 8) && pixels::Target() != pixels::Plain) {
        const TRowKernels kernels = VectorKernels();
        if (bitCount == 24)
            return stream ? kernels.Span24Stream : kernels.Span24;
        return stream ? kernels.Span8Stream : kernels.Span8;
    }
    return PlainSpan(bitCount);
}

void StoreFence()
{
    // This orders the streaming stores of earlier span calls before later memory accesses.
    hwy::FlushStream();
}

GatherFn GatherFor(int bitCount)
{
    switch (bitCount) {
    case 1: return gather1;
    case 4: return gather4;
    case 8: return gather8;
    case 16: return gather16;
    case 24: return gather24;
    case 32: return gather32;
    default: return nullptr;
    }
}

bool RopSupported(std::uint32_t rop)
{
    // These are the eleven operations CombineRop implements. Callers check here first, because
    // CombineRop leaves dst untouched for any other code.
    switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case SRCERASE: case NOTSRCCOPY:
    case NOTSRCERASE: case MERGEPAINT: case DSTINVERT: case BLACKNESS: case WHITENESS:
        return true;
    default:
        return false;
    }
}

namespace {
template <typename Op>
void combineWith(const std::uint32_t* src, std::uint32_t* dst, int n, Op op)
{
    // The top byte is forced opaque after the operation, so ~ or ^ cannot leave alpha at zero. For
    // example, ~0xFF112233 gives 0x00EEDDCC, which becomes 0xFFEEDDCC.
    for (int i = 0; i < n; ++i)
        dst[i] = Opaque | op(src[i], dst[i]);
}
} // namespace

void CombineRop(std::uint32_t rop, const std::uint32_t* src, std::uint32_t* dst, int n)
{
    switch (rop) {
    case SRCCOPY:
        // src is copied unchanged, so its own top byte is kept rather than forced.
        std::memcpy(dst, src, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
        break;
    case SRCPAINT: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s | d; }); break;
    case SRCAND: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s & d; }); break;
    case SRCINVERT: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s ^ d; }); break;
    case SRCERASE: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return s & ~d; }); break;
    case NOTSRCCOPY: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t) { return ~s; }); break;
    case NOTSRCERASE: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return ~(s | d); }); break;
    case MERGEPAINT: combineWith(src, dst, n, [](std::uint32_t s, std::uint32_t d) { return ~s | d; }); break;
    case DSTINVERT: combineWith(src, dst, n, [](std::uint32_t, std::uint32_t d) { return ~d; }); break;
    case BLACKNESS: combineWith(src, dst, n, [](std::uint32_t, std::uint32_t) { return 0u; }); break;
    // OR-ing with Opaque turns this into 0xFFFFFFFF, which is opaque white.
    case WHITENESS: combineWith(src, dst, n, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }); break;
    default:
        break;
    }
}

} // namespace platform::raster
