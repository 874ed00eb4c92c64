// Targa pictures: judging a header, and decoding every kind that is in use:
// colour-mapped (8-bit indices), true colour (15, 16, 24 or 32 bits a
// pixel) and grey (8 bits, or 16 with alpha), each plain or run-length
// encoded, stored from any corner.
//
// The 18-byte header: identification length, colour map type, image type,
// colour map origin and length (16 bits each), colour map entry size, the
// picture's x and y origin, width and height (16 bits each), bits a pixel
// and the descriptor (bits 0-3: alpha bits, bit 4: rows run right to left,
// bit 5: top row first, bits 6-7: interleaving). Then the identification,
// the colour map and the pixels follow. Numbers are little-endian.
//
// Files of version 2.0 end with a footer ("TRUEVISION-XFILE") that may point
// to areas of their own; files of version 1.0, which many programs still
// write, end with the pixels. The header alone describes the picture, so
// both read alike and the areas are not looked at.
#include "Bildkern2.h"
#include "Bildkern2Internal.h"

#include <algorithm>
#include <vector>

namespace bildkern2 {

namespace {

constexpr std::size_t HeaderBytes = 18;

enum ImageType {
    Mapped = 1,
    TrueColour = 2,
    Grey = 3,
    MappedRle = 9,
    TrueColourRle = 10,
    GreyRle = 11,
};

struct TgaHeader {
    std::size_t IdLength;
    int MapType;
    int ImageType;
    int MapFirst;
    int MapLength;
    int MapEntryBits;
    int Width;
    int Height;
    int PixelBits;
    int Descriptor;

    std::uint64_t mapBytes() const { return std::uint64_t(MapType == 1 ? MapLength : 0) * ((MapEntryBits + 7) / 8); }
    std::uint64_t pixelOffset() const { return HeaderBytes + IdLength + mapBytes(); }
    bool mapped() const { return ImageType == Mapped || ImageType == MappedRle; }
    bool runLength() const { return ImageType >= MappedRle; }
    bool grey() const { return ImageType == Grey || ImageType == GreyRle; }
    bool topFirst() const { return (Descriptor & 0x20) != 0; }
    bool rightToLeft() const { return (Descriptor & 0x10) != 0; }
    // The descriptor counts the alpha bits of each pixel (or map entry).
    bool alpha() const { return (Descriptor & 0x0F) != 0; }
    std::size_t pixelBytes() const { return static_cast<std::size_t>((PixelBits + 7) / 8); }
};

int little16(const std::uint8_t* p)
{
    return p[0] | p[1] << 8;
}

TgaHeader headerOf(const std::uint8_t* p)
{
    return TgaHeader{p[0], p[1], p[2], little16(p + 3), little16(p + 5), p[7],
                     little16(p + 12), little16(p + 14), p[16], p[17]};
}

bool validMapEntryBits(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

bool validPixelBits(const TgaHeader& header)
{
    const int bits = header.PixelBits;
    switch (header.ImageType) {
    case Mapped:
    case MappedRle:
        return bits == 8; // 16-bit indices are allowed, but no writer uses them
    case TrueColour:
    case TrueColourRle:
        return bits == 15 || bits == 16 || bits == 24 || bits == 32;
    default: // grey, with or without an alpha byte
        return bits == 8 || bits == 16;
    }
}

bool headerSound(const TgaHeader& header)
{
    switch (header.ImageType) {
    case Mapped: case TrueColour: case Grey: case MappedRle: case TrueColourRle: case GreyRle:
        break;
    default:
        return false;
    }
    if (header.MapType > 1 || (header.mapped() && header.MapType != 1))
        return false;
    if (header.MapType == 1 && (header.MapLength == 0 || !validMapEntryBits(header.MapEntryBits)))
        return false;
    return header.Width > 0 && header.Height > 0 && validPixelBits(header) && (header.Descriptor & 0xC0) == 0;
}

// 5 bits each of red, green and blue from the top; the highest bit is an
// attribute that writers do not use consistently, so it is not taken for
// alpha (a picture stays visible where it is set wrongly).
platform::RGBQUAD fiveBitColour(const std::uint8_t* pixel)
{
    const auto value = static_cast<std::uint32_t>(little16(pixel));
    const auto channel = [value](int shift) {
        return static_cast<std::uint8_t>(platform::FiveBitsToEight(value >> shift & 0x1F));
    };
    return {channel(0), channel(5), channel(10), 0};
}

platform::RGBQUAD mapEntry(const std::uint8_t* entry, const TgaHeader& header)
{
    switch (header.MapEntryBits) {
    case 15:
    case 16:
        return fiveBitColour(entry);
    case 24:
        return {entry[0], entry[1], entry[2], 0};
    default: {
        // Alpha counts only where the descriptor says the picture has it.
        const int alpha = header.alpha() ? entry[3] : 255;
        return {overWhite(entry[0], alpha), overWhite(entry[1], alpha), overWhite(entry[2], alpha), 0};
    }
    }
}

// The pixels one after the other, each of a fixed number of bytes, from
// plain or run-length encoded data. Run-length packets: a byte whose low
// seven bits give the count less one, then one pixel repeated (high bit set)
// or that many pixels. Packets may run on from one row into the next, as
// older writers do.
class PixelStream {
public:
    PixelStream(const std::uint8_t* data, const std::uint8_t* end, std::size_t pixelBytes, bool runLength)
        : m_data(data), m_end(end), m_pixelBytes(pixelBytes), m_runLength(runLength)
    {
    }

    // Fills count pixels; false when the data runs out.
    bool take(std::uint8_t* target, std::size_t count)
    {
        if (!m_runLength)
            return copyPixels(target, count);
        while (count > 0) {
            if (m_left == 0 && !startPacket())
                return false;
            const std::size_t n = std::min(count, m_left);
            if (!m_repeat) {
                copyPixels(target, n);
            } else if (m_pixelBytes == 1) {
                std::fill(target, target + n, m_value[0]);
            } else {
                for (std::size_t i = 0; i < n; ++i)
                    std::copy(m_value, m_value + m_pixelBytes, target + i * m_pixelBytes);
            }
            target += n * m_pixelBytes;
            count -= n;
            m_left -= n;
        }
        return true;
    }

private:
    bool copyPixels(std::uint8_t* target, std::size_t count)
    {
        const std::size_t bytes = count * m_pixelBytes;
        if (static_cast<std::size_t>(m_end - m_data) < bytes)
            return false;
        std::copy(m_data, m_data + bytes, target);
        m_data += bytes;
        return true;
    }

    bool startPacket()
    {
        if (m_data == m_end)
            return false;
        const std::uint8_t packet = *m_data++;
        m_left = (packet & 0x7Fu) + 1u;
        m_repeat = (packet & 0x80) != 0;
        if (!m_repeat)
            return static_cast<std::size_t>(m_end - m_data) >= m_left * m_pixelBytes;
        if (static_cast<std::size_t>(m_end - m_data) < m_pixelBytes)
            return false;
        std::copy(m_data, m_data + m_pixelBytes, m_value);
        m_data += m_pixelBytes;
        return true;
    }

    const std::uint8_t* m_data;
    const std::uint8_t* m_end;
    std::size_t m_pixelBytes;
    bool m_runLength;
    std::size_t m_left = 0;
    bool m_repeat = false;
    std::uint8_t m_value[4] = {};
};

// Whether the bytes after the header can hold the pixels: all of them when
// plain; when run-length encoded, at least one packet for every 128 pixels,
// each with at least one pixel. (Packets thus bound, a picture claims at
// most 96 bytes for each byte of its file, well within claimPlausible.)
bool pixelsFit(const TgaHeader& header, std::uint64_t available)
{
    const std::uint64_t pixels = std::uint64_t(header.Width) * std::uint64_t(header.Height);
    const std::uint64_t needed = header.runLength() ? (pixels + 127) / 128 * (1 + header.pixelBytes())
                                                    : pixels * header.pixelBytes();
    return needed <= available;
}

// One row of file pixels into a picture row, left to right.
void convertRow(const TgaHeader& header, const std::uint8_t* source, int width, std::uint8_t* target)
{
    const std::size_t step = header.pixelBytes();
    const bool reversed = header.rightToLeft();
    const bool alpha = header.alpha();
    auto pixel = [&](int x) { return source + static_cast<std::size_t>(reversed ? width - 1 - x : x) * step; };
    switch (header.PixelBits) {
    case 8: // an index or a grey level, as it is
        for (int x = 0; x < width; ++x)
            target[x] = *pixel(x);
        break;
    case 15:
    case 16:
        if (header.grey()) { // grey, then alpha
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = pixel(x);
                target[x] = alpha ? overWhite(p[0], p[1]) : p[0];
            }
            break;
        }
        for (int x = 0; x < width; ++x, target += 3) {
            const platform::RGBQUAD colour = fiveBitColour(pixel(x));
            target[0] = colour.rgbBlue;
            target[1] = colour.rgbGreen;
            target[2] = colour.rgbRed;
        }
        break;
    default: // blue, green, red and perhaps alpha, as the picture keeps them
        for (int x = 0; x < width; ++x, target += 3) {
            const std::uint8_t* p = pixel(x);
            const int a = step == 4 && alpha ? p[3] : 255;
            if (a == 255) {
                std::copy(p, p + 3, target);
            } else {
                target[0] = overWhite(p[0], a);
                target[1] = overWhite(p[1], a);
                target[2] = overWhite(p[2], a);
            }
        }
        break;
    }
}

} // namespace

bool tgaHeaderPlausible(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize)
{
    if (headSize < HeaderBytes)
        return false;
    const TgaHeader header = headerOf(head);
    return headerSound(header) && header.pixelOffset() <= fileSize && pixelsFit(header, fileSize - header.pixelOffset());
}

TDib decodeTga(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes)
        return TDib{};
    const TgaHeader header = headerOf(data);
    if (!headerSound(header) || header.pixelOffset() > size || refusedAsTooLarge(header.Width, header.Height)
        || !pixelsFit(header, size - header.pixelOffset()))
        return TDib{};

    TDib dib = newdib(header.Width, header.Height, header.mapped() || header.grey() ? 8 : 24, nullptr, 0);
    if (dib.Bits == nullptr)
        return dib;
    if (header.grey()) {
        fillGreyRamp(dib.Info);
    } else if (header.mapped()) {
        // Index i names map entry i - MapFirst; indices outside the map keep
        // the table's zeros (black).
        const std::size_t entryBytes = static_cast<std::size_t>((header.MapEntryBits + 7) / 8);
        const std::uint8_t* entry = data + HeaderBytes + header.IdLength;
        for (int i = 0; i < header.MapLength && header.MapFirst + i < 256; ++i, entry += entryBytes)
            dib.Info->bmiColors[header.MapFirst + i] = mapEntry(entry, header);
    }

    // Rows are stored bottom row first unless the descriptor says otherwise,
    // as the picture's rows are.
    PixelStream pixels(data + header.pixelOffset(), data + size, header.pixelBytes(), header.runLength());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(header.Width) * header.pixelBytes());
    for (int stored = 0; stored < header.Height; ++stored) {
        const int memoryRow = header.topFirst() ? header.Height - 1 - stored : stored;
        if (!pixels.take(row.data(), static_cast<std::size_t>(header.Width))) {
            deldib(dib);
            return TDib{};
        }
        convertRow(header, row.data(), header.Width, dib.Bits + static_cast<std::ptrdiff_t>(memoryRow) * dib.RowBytes);
    }
    return dib;
}

} // namespace bildkern2
