// Reading PNG files with libspng, straight into the bottom-up picture rows.
//
// libspng inflates and unfilters; every scanline comes out in the file's own
// layout (samples of 1 to 16 bits, host-endian), and we turn it into the
// picture's pixels ourselves:
//
//   grey or palette of 1 bit          1-bit picture, the two colours in its table
//   grey or palette of 2, 4, 8 bits   8-bit picture: the palette, the grey levels
//                                     of the depth, or for 8 bits the grey ramp
//   grey of 16 bits                   8-bit picture with the grey ramp
//   everything else                   24-bit picture
//
// Sixteen-bit samples are rounded to the nearest 8-bit value. Transparency,
// from an alpha channel or a tRNS chunk, is laid onto white; in a table it
// changes the entry, so a transparent colour key turns that entry white.
// Gamma and colour-space chunks leave the pixels alone.
//
// Interlaced files arrive pass by pass; each pass's pixels are put in their
// places as they come.
#include "Bildkern2Internal.h"
#include "Bildkern2.h"
#include "TProgress.h"

#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace bildkern2 {

namespace {

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngFree>;

// What the picture becomes, and how a scanline gets there.
enum class Conversion {
    Packed1,     // 1-bit samples, kept packed
    Indices,     // samples of up to 8 bits as table indices
    Grey16,      // 16-bit grey rounded to 8 bits (grey ramp)
    Rgb8,        // 8-bit colour, reordered to blue, green, red
    Rgb8Key,     // ... with a transparent colour key
    Rgb16,       // 16-bit colour, with or without a colour key
    Grey16Key,   // 16-bit grey with a transparent key: colour picture
    GreyAlpha8,
    GreyAlpha16,
    Rgba8,
    Rgba16,
};

struct PngInfo {
    spng_ihdr Header{};
    bool HasKey = false;
    spng_trns Transparency{};
    spng_plte Palette{};
    Conversion Kind = Conversion::Rgb8;
    int BitCount = 24;
};

constexpr std::uint32_t Max16 = 65535;

std::uint16_t sample16(const std::uint8_t* p)
{
    std::uint16_t value;
    std::memcpy(&value, p, 2); // libspng gives 16-bit samples in host order
    return value;
}

std::uint8_t round16(std::uint32_t value)
{
    return static_cast<std::uint8_t>((value * 255 + Max16 / 2) / Max16);
}

// A 16-bit channel with a 16-bit alpha, laid onto white and rounded to 8 bits.
std::uint8_t overWhite16(std::uint32_t channel, std::uint32_t alpha)
{
    constexpr std::uint64_t whole = std::uint64_t(Max16) * Max16;
    const std::uint64_t mixed = std::uint64_t(channel) * alpha + std::uint64_t(Max16) * (Max16 - alpha);
    return static_cast<std::uint8_t>((mixed * 255 + whole / 2) / whole);
}

// Sample i of a row of 1-, 2-, 4- or 8-bit samples, most significant first.
int packedSample(const std::uint8_t* row, int i, int depth)
{
    if (depth == 8)
        return row[i];
    const int perByte = 8 / depth;
    const int shift = 8 - depth * (i % perByte + 1);
    return (row[i / perByte] >> shift) & ((1 << depth) - 1);
}

bool chooseConversion(PngInfo& png)
{
    const int depth = png.Header.bit_depth;
    switch (png.Header.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        if (depth == 16) {
            png.Kind = png.HasKey ? Conversion::Grey16Key : Conversion::Grey16;
            png.BitCount = png.HasKey ? 24 : 8;
        } else {
            png.Kind = depth == 1 ? Conversion::Packed1 : Conversion::Indices;
            png.BitCount = depth == 1 ? 1 : 8;
        }
        return true;
    case SPNG_COLOR_TYPE_INDEXED:
        png.Kind = depth == 1 ? Conversion::Packed1 : Conversion::Indices;
        png.BitCount = depth == 1 ? 1 : 8;
        return true;
    case SPNG_COLOR_TYPE_TRUECOLOR:
        png.Kind = depth == 16 ? Conversion::Rgb16 : png.HasKey ? Conversion::Rgb8Key : Conversion::Rgb8;
        return true;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        png.Kind = depth == 16 ? Conversion::GreyAlpha16 : Conversion::GreyAlpha8;
        return true;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        png.Kind = depth == 16 ? Conversion::Rgba16 : Conversion::Rgba8;
        return true;
    default:
        return false;
    }
}

// The colour table of a 1- or 8-bit picture.
void fillTable(const PngInfo& png, platform::BITMAPINFO* info)
{
    const int depth = png.Header.bit_depth;
    if (png.Header.color_type == SPNG_COLOR_TYPE_INDEXED) {
        const std::uint32_t count = std::min<std::uint32_t>(png.Palette.n_entries, 1u << depth);
        for (std::uint32_t i = 0; i < count; ++i) {
            const spng_plte_entry& entry = png.Palette.entries[i];
            const int alpha = png.HasKey && i < png.Transparency.n_type3_entries ? png.Transparency.type3_alpha[i] : 255;
            info->bmiColors[i] = platform::RGBQUAD{overWhite(entry.blue, alpha), overWhite(entry.green, alpha),
                                                   overWhite(entry.red, alpha), 0};
        }
        return;
    }
    // Grey: the levels of the depth (for 8 and 16 bits the ramp), the
    // transparent level, if any, white.
    const int levels = depth >= 8 ? 256 : 1 << depth;
    for (int i = 0; i < levels; ++i) {
        const auto level = static_cast<std::uint8_t>(i * 255 / (levels - 1));
        info->bmiColors[i] = platform::RGBQUAD{level, level, level, 0};
    }
    if (png.HasKey && depth <= 8 && png.Transparency.gray < levels)
        info->bmiColors[png.Transparency.gray] = platform::RGBQUAD{255, 255, 255, 0};
}

void swapRedBlue(std::uint8_t* row, int width)
{
    for (int x = 0; x < width; ++x, row += 3)
        std::swap(row[0], row[2]);
}

// Turns one scanline of Count pixels into picture pixels in Target: packed
// bits (1-bit pictures), one byte per pixel (8-bit) or blue, green, red.
void convertScanline(const PngInfo& png, const std::uint8_t* source, int count, std::uint8_t* target)
{
    const int depth = png.Header.bit_depth;
    const spng_trns& key = png.Transparency;
    switch (png.Kind) {
    case Conversion::Packed1:
        if (target != source)
            std::memcpy(target, source, static_cast<std::size_t>(count + 7) / 8);
        return;
    case Conversion::Indices:
        if (depth == 8) {
            if (target != source)
                std::memcpy(target, source, static_cast<std::size_t>(count));
            return;
        }
        for (int x = 0; x < count; ++x)
            target[x] = static_cast<std::uint8_t>(packedSample(source, x, depth));
        return;
    case Conversion::Grey16:
        for (int x = 0; x < count; ++x)
            target[x] = round16(sample16(source + 2 * x));
        return;
    case Conversion::Rgb8:
        if (target != source)
            std::memcpy(target, source, static_cast<std::size_t>(count) * 3);
        swapRedBlue(target, count);
        return;
    case Conversion::Rgb8Key:
        for (int x = 0; x < count; ++x, source += 3, target += 3) {
            const bool clear = source[0] == key.red && source[1] == key.green && source[2] == key.blue;
            target[0] = clear ? 255 : source[2];
            target[1] = clear ? 255 : source[1];
            target[2] = clear ? 255 : source[0];
        }
        return;
    case Conversion::Rgb16:
        for (int x = 0; x < count; ++x, source += 6, target += 3) {
            const std::uint16_t r = sample16(source), g = sample16(source + 2), b = sample16(source + 4);
            const bool clear = png.HasKey && r == key.red && g == key.green && b == key.blue;
            target[0] = clear ? 255 : round16(b);
            target[1] = clear ? 255 : round16(g);
            target[2] = clear ? 255 : round16(r);
        }
        return;
    case Conversion::Grey16Key:
        for (int x = 0; x < count; ++x, source += 2, target += 3) {
            const std::uint16_t v = sample16(source);
            const std::uint8_t grey = v == key.gray ? 255 : round16(v);
            target[0] = target[1] = target[2] = grey;
        }
        return;
    case Conversion::GreyAlpha8:
        for (int x = 0; x < count; ++x, source += 2, target += 3)
            target[0] = target[1] = target[2] = overWhite(source[0], source[1]);
        return;
    case Conversion::GreyAlpha16:
        for (int x = 0; x < count; ++x, source += 4, target += 3)
            target[0] = target[1] = target[2] = overWhite16(sample16(source), sample16(source + 2));
        return;
    case Conversion::Rgba8:
        for (int x = 0; x < count; ++x, source += 4, target += 3) {
            const int a = source[3];
            target[0] = overWhite(source[2], a);
            target[1] = overWhite(source[1], a);
            target[2] = overWhite(source[0], a);
        }
        return;
    case Conversion::Rgba16:
        for (int x = 0; x < count; ++x, source += 8, target += 3) {
            const std::uint32_t a = sample16(source + 6);
            target[0] = overWhite16(sample16(source + 4), a);
            target[1] = overWhite16(sample16(source + 2), a);
            target[2] = overWhite16(sample16(source), a);
        }
        return;
    }
}

// Puts the Count pixels of a converted pass row into the picture row, the
// first at column First, the others Step apart.
void placePassPixels(const std::uint8_t* pixels, int count, int bitCount, std::uint8_t* row, int first, int step)
{
    for (int i = 0, x = first; i < count; ++i, x += step) {
        switch (bitCount) {
        case 1: {
            const int bit = (pixels[i / 8] >> (7 - i % 8)) & 1;
            const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
            row[x / 8] = static_cast<std::uint8_t>(bit ? row[x / 8] | mask : row[x / 8] & ~mask);
            break;
        }
        case 8:
            row[x] = pixels[i];
            break;
        default:
            std::memcpy(row + 3 * static_cast<std::ptrdiff_t>(x), pixels + 3 * static_cast<std::ptrdiff_t>(i), 3);
            break;
        }
    }
}

// Where the pixels of each interlace pass lie.
constexpr int PassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int PassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int PassFirstRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int PassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};

int passWidth(int width, int pass)
{
    const int first = PassFirstColumn[pass];
    return width > first ? (width - first + PassColumnStep[pass] - 1) / PassColumnStep[pass] : 0;
}

long long scanlineCount(const spng_ihdr& header)
{
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    if (header.interlace_method == SPNG_INTERLACE_NONE)
        return height;
    long long count = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (passWidth(width, pass) == 0 || height <= PassFirstRow[pass])
            continue;
        count += (height - PassFirstRow[pass] + PassRowStep[pass] - 1) / PassRowStep[pass];
    }
    return count;
}

bool readHeader(spng_ctx* context, PngInfo& png, std::size_t fileSize)
{
    if (spng_get_ihdr(context, &png.Header) != 0)
        return false;
    if (refusedAsTooLarge(png.Header.width, png.Header.height))
        return false;
    png.HasKey = spng_get_trns(context, &png.Transparency) == 0;
    if (png.Header.color_type == SPNG_COLOR_TYPE_INDEXED && spng_get_plte(context, &png.Palette) != 0)
        return false;
    if (!chooseConversion(png))
        return false;
    // The picture's pixels as the general readers count them, four bytes for
    // colour, against what the file could hold.
    const int decodedBits = png.BitCount == 24 ? 32 : png.BitCount;
    const std::int64_t decodedBytes = std::int64_t(png.Header.width) * png.Header.height * decodedBits / 8;
    return claimPlausible(decodedBytes, fileSize);
}

bool readRows(spng_ctx* context, const PngInfo& png, TDib& dib, TProgress* progress)
{
    const int width = static_cast<int>(png.Header.width);
    const int height = static_cast<int>(png.Header.height);
    const bool interlaced = png.Header.interlace_method != SPNG_INTERLACE_NONE;
    std::size_t scanlineBytes = 0;
    if (spng_decoded_image_size(context, SPNG_FMT_PNG, &scanlineBytes) != 0)
        return false;
    scanlineBytes /= static_cast<std::size_t>(height);
    // A scanline goes straight into its picture row where the row can hold
    // it and nothing in it moves; otherwise through this buffer (and, for
    // interlaced files, the converted pixels through its second half).
    const bool inPlace = !interlaced
        && (png.Kind == Conversion::Rgb8 || png.Kind == Conversion::Packed1
            || (png.Kind == Conversion::Indices && png.Header.bit_depth == 8));
    std::vector<std::uint8_t> buffer;
    if (!inPlace)
        buffer.resize(scanlineBytes + (interlaced ? static_cast<std::size_t>(width) * 3 : 0));
    std::uint8_t* converted = interlaced ? buffer.data() + scanlineBytes : nullptr;

    const long long total = scanlineCount(png.Header);
    for (long long done = 0;; ++done) {
        if (progress != nullptr && !progress->Advance(done, total))
            return false;
        spng_row_info where{};
        if (spng_get_row_info(context, &where) != 0)
            return false;
        if (where.row_num >= png.Header.height || where.pass < 0 || where.pass > 6)
            return false;
        std::uint8_t* row = dib.Bits + static_cast<std::ptrdiff_t>(height - 1 - static_cast<int>(where.row_num)) * dib.RowBytes;
        std::uint8_t* into = inPlace ? row : buffer.data();
        const int status = spng_decode_scanline(context, into, scanlineBytes);
        if (status != 0 && status != SPNG_EOI)
            return false;
        if (interlaced) {
            const int count = passWidth(width, where.pass);
            convertScanline(png, into, count, converted);
            placePassPixels(converted, count, png.BitCount, row, PassFirstColumn[where.pass], PassColumnStep[where.pass]);
        } else {
            convertScanline(png, into, width, row);
        }
        if (status == SPNG_EOI) {
            if (progress != nullptr && !progress->Advance(total, total))
                return false;
            return true;
        }
    }
}

} // namespace

TDib decodePng(const std::uint8_t* data, std::size_t size, TProgress* progress)
{
    SpngContext context(spng_ctx_new(0));
    if (!context)
        return TDib{};
    // Our chunk walk has already cut out ancillary chunks above this size;
    // the cache limit bounds what many smaller ones may take together.
    spng_set_chunk_limits(context.get(), MaxAncillaryChunk, 8 * MaxAncillaryChunk);
    if (spng_set_png_buffer(context.get(), data, size) != 0)
        return TDib{};

    PngInfo png;
    if (!readHeader(context.get(), png, size))
        return TDib{};
    if (spng_decode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) != 0)
        return TDib{};

    TDib dib = newdib(static_cast<int>(png.Header.width), static_cast<int>(png.Header.height), png.BitCount, nullptr, 0);
    if (dib.Bits == nullptr)
        return TDib{};
    if (png.BitCount <= 8)
        fillTable(png, dib.Info);
    if (!readRows(context.get(), png, dib, progress)) {
        deldib(dib);
        return TDib{};
    }
    return dib;
}

} // namespace bildkern2
