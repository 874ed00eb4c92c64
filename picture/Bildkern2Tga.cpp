// Targa pictures: judging a header, and decoding colour-mapped pictures,
// which Qt's reader does not read (true-colour and grey ones go to Qt).
//
// The 18-byte header: identification length, colour map type, image type,
// colour map origin and length (16 bits each), colour map entry size, the
// picture's x and y origin, width and height (16 bits each), bits a pixel
// and the descriptor (bits 0-3: alpha bits, bit 4: rows run right to left,
// bit 5: top row first, bits 6-7: interleaving). Then the identification,
// the colour map and the pixels follow. Numbers are little-endian.
#include "Bildkern2.h"
#include "Bildkern2Internal.h"

#include <algorithm>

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
    bool topFirst() const { return (Descriptor & 0x20) != 0; }
    bool rightToLeft() const { return (Descriptor & 0x10) != 0; }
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
        return bits == 8 || bits == 16;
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

std::uint8_t fiveBitsToEight(int value)
{
    return static_cast<std::uint8_t>(value << 3 | value >> 2);
}

platform::RGBQUAD mapEntry(const std::uint8_t* entry, const TgaHeader& header)
{
    switch (header.MapEntryBits) {
    case 15:
    case 16: {
        // 5 bits each of red, green and blue from the top; the highest bit
        // is an attribute that writers do not use consistently.
        const int value = little16(entry);
        return {fiveBitsToEight(value & 0x1F), fiveBitsToEight(value >> 5 & 0x1F), fiveBitsToEight(value >> 10 & 0x1F), 0};
    }
    case 24:
        return {entry[0], entry[1], entry[2], 0};
    default: {
        // Alpha counts only where the descriptor says the picture has it.
        const int alpha = (header.Descriptor & 0x0F) != 0 ? entry[3] : 255;
        return {overWhite(entry[0], alpha), overWhite(entry[1], alpha), overWhite(entry[2], alpha), 0};
    }
    }
}

// The colour indices one after the other, from plain or run-length encoded
// pixels. Run-length packets: a byte whose low seven bits give the count
// less one, then one index repeated (high bit set) or that many indices.
// Packets may run on from one row into the next, as older writers do.
class IndexStream {
public:
    IndexStream(const std::uint8_t* data, const std::uint8_t* end, bool runLength)
        : m_data(data), m_end(end), m_runLength(runLength)
    {
    }

    // Fills count indices; false when the data runs out.
    bool take(std::uint8_t* target, std::size_t count)
    {
        if (!m_runLength) {
            if (static_cast<std::size_t>(m_end - m_data) < count)
                return false;
            std::copy(m_data, m_data + count, target);
            m_data += count;
            return true;
        }
        while (count > 0) {
            if (m_left == 0 && !startPacket())
                return false;
            const std::size_t n = std::min(count, m_left);
            if (m_repeat) {
                std::fill(target, target + n, m_value);
            } else {
                std::copy(m_data, m_data + n, target);
                m_data += n;
            }
            target += n;
            count -= n;
            m_left -= n;
        }
        return true;
    }

private:
    bool startPacket()
    {
        if (m_data == m_end)
            return false;
        const std::uint8_t packet = *m_data++;
        m_left = (packet & 0x7Fu) + 1u;
        m_repeat = (packet & 0x80) != 0;
        if (m_repeat) {
            if (m_data == m_end)
                return false;
            m_value = *m_data++;
        } else if (static_cast<std::size_t>(m_end - m_data) < m_left) {
            return false;
        }
        return true;
    }

    const std::uint8_t* m_data;
    const std::uint8_t* m_end;
    bool m_runLength;
    std::size_t m_left = 0;
    bool m_repeat = false;
    std::uint8_t m_value = 0;
};

} // namespace

bool tgaHeaderPlausible(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize)
{
    if (headSize < HeaderBytes)
        return false;
    const TgaHeader header = headerOf(head);
    if (!headerSound(header) || header.pixelOffset() > fileSize)
        return false;
    if (header.runLength())
        return true;
    const std::uint64_t pixelBytes = std::uint64_t(header.Width) * header.Height * ((header.PixelBits + 7) / 8);
    return pixelBytes <= fileSize - header.pixelOffset();
}

bool tgaColourMapped(const std::uint8_t* data, std::size_t size)
{
    return size >= HeaderBytes && headerOf(data).mapped();
}

TDib decodeColourMappedTga(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes)
        return TDib{};
    const TgaHeader header = headerOf(data);
    if (!headerSound(header) || !header.mapped() || header.PixelBits != 8 || header.pixelOffset() > size
        || pictureTooLarge(header.Width, header.Height)
        || !claimPlausible(std::int64_t(header.Width) * header.Height, size))
        return TDib{};

    TDib dib = newdib(header.Width, header.Height, 8, nullptr, 0);
    if (dib.Bits == nullptr)
        return dib;
    // Index i names map entry i - MapFirst; indices outside the map keep
    // the table's zeros (black).
    const std::size_t entryBytes = static_cast<std::size_t>((header.MapEntryBits + 7) / 8);
    const std::uint8_t* entry = data + HeaderBytes + header.IdLength;
    for (int i = 0; i < header.MapLength && header.MapFirst + i < 256; ++i, entry += entryBytes)
        dib.Info->bmiColors[header.MapFirst + i] = mapEntry(entry, header);

    // Rows are stored bottom row first unless the descriptor says otherwise,
    // as the picture's rows are.
    IndexStream indices(data + header.pixelOffset(), data + size, header.runLength());
    const auto width = static_cast<std::size_t>(header.Width);
    for (int row = 0; row < header.Height; ++row) {
        const int memoryRow = header.topFirst() ? header.Height - 1 - row : row;
        std::uint8_t* target = dib.Bits + static_cast<std::ptrdiff_t>(memoryRow) * dib.RowBytes;
        if (!indices.take(target, width)) {
            deldib(dib);
            return TDib{};
        }
        if (header.rightToLeft())
            std::reverse(target, target + width);
    }
    return dib;
}

} // namespace bildkern2
