/*
 * Works directly on PNG bytes. It checks the signature, computes chunk CRCs with zlib's crc32,
 * walks the chunks before the image data to find one type, and splices a new chunk in after IHDR.
 * The two local helpers read and write big-endian lengths. Every length read from the data is
 * checked against LargestChunk and against the bytes left before it is used.
 */
#include "PngChunks.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace {

constexpr std::size_t SignatureBytes = 8;
constexpr std::size_t ChunkOverhead = 12; // length, type, CRC
constexpr std::uint32_t LargestChunk = LargestChunkBytes;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

void appendBigEndian32(QByteArray& out, std::uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

} // namespace

bool HasPngSignature(const std::uint8_t* Data, std::size_t Size)
{
    // The eight-byte PNG signature; shorter data never matches.
    return Size >= SignatureBytes && std::memcmp(Data, "\x89PNG\r\n\x1A\n", SignatureBytes) == 0;
}

std::uint32_t ChunkCrc(const char (&Type)[5], const std::uint8_t* Data, std::size_t Size)
{
    // Starts from zlib's initial value and covers the four type letters before the data, as PNG
    // chunk CRCs do.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(Type), 4);
    // zlib takes at most 4 GiB at a time.
    while (Size > 0) {
        // Feeds the data to crc32 in pieces of at most uInt's largest value.
        const uInt part = Size > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max() : uInt(Size);
        crc = crc32(crc, Data, part);
        Data += part;
        Size -= part;
    }
    return static_cast<std::uint32_t>(crc);
}

TChunkSearch FindChunkBeforeImageData(const std::uint8_t* Data, std::size_t Size, const char (&Type)[5],
                                      std::size_t& Offset, std::size_t& Length, bool& CrcSound)
{
    if (!HasPngSignature(Data, Size))
        return TChunkSearch::Broken;
    std::size_t at = SignatureBytes;
    for (;;) {
        // Every chunk needs 12 bytes for length, type and CRC; fewer bytes left means the data
        // breaks off before the image data.
        if (Size - at < ChunkOverhead)
            return TChunkSearch::Broken;
        const std::uint32_t length = bigEndian32(Data + at);
        const std::uint8_t* type = Data + at + 4;
        // Size − at − 12 is the room left for the data: with 100 bytes from at to the end, a
        // length above 88 reaches past the end.
        if (length > LargestChunk || length > Size - at - ChunkOverhead)
            return TChunkSearch::Broken;
        // Only the chunks before the image data are searched; reaching IDAT or IEND ends the
        // search as Absent.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return TChunkSearch::Absent;
        if (std::memcmp(type, Type, 4) == 0) {
            // The data starts 8 bytes into the chunk, after length and type, and the CRC follows
            // it.
            Offset = at + 8;
            Length = length;
            CrcSound = ChunkCrc(Type, Data + Offset, Length) == bigEndian32(Data + Offset + Length);
            return TChunkSearch::Found;
        }
        // Skips to the next chunk.
        at += ChunkOverhead + length;
    }
}

QByteArray InsertChunkAfterHeader(const QByteArray& Png, const char (&Type)[5], const QByteArray& ChunkData)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(Png.constData());
    const auto size = static_cast<std::size_t>(Png.size());
    // IHDR must be the first chunk, so its type letters sit 4 bytes after the signature.
    if (!HasPngSignature(data, size) || size < SignatureBytes + ChunkOverhead
        || std::memcmp(data + SignatureBytes + 4, "IHDR", 4) != 0
        || static_cast<std::uint64_t>(ChunkData.size()) > LargestChunk)
        return QByteArray();
    const std::uint32_t headerLength = bigEndian32(data + SignatureBytes);
    // The end of IHDR: the signature, 12 bytes of overhead and its data; for the usual 13-byte
    // IHDR that is byte 33.
    const std::size_t afterHeader = SignatureBytes + ChunkOverhead + headerLength;
    if (headerLength > size || afterHeader > size)
        return QByteArray();

    QByteArray out;
    out.reserve(Png.size() + ChunkData.size() + qsizetype(ChunkOverhead));
    // Everything up to the end of IHDR, then the new chunk, then the rest of the PNG unchanged.
    out.append(Png.constData(), qsizetype(afterHeader));
    appendBigEndian32(out, static_cast<std::uint32_t>(ChunkData.size()));
    out.append(Type, 4);
    out.append(ChunkData);
    appendBigEndian32(out, ChunkCrc(Type, reinterpret_cast<const std::uint8_t*>(ChunkData.constData()),
                                    static_cast<std::size_t>(ChunkData.size())));
    out.append(Png.constData() + afterHeader, Png.size() - qsizetype(afterHeader));
    return out;
}
