#pragma once
// The few things the project container needs from the PNG file layout: the
// signature, walking the chunks that come before the image data, and adding
// a chunk right after the header chunk. A chunk is its data's length (4
// bytes, big-endian), its type (4 letters), the data and a CRC-32 over type
// and data.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A chunk's data holds at most this many bytes (31 bits).
constexpr std::uint32_t LargestChunkBytes = 0x7FFFFFFFu;

bool HasPngSignature(const std::uint8_t* Data, std::size_t Size);

enum class TChunkSearch {
    Found,   // the chunk is there, whole, before the first IDAT
    Absent,  // a well-formed start of a PNG without that chunk before IDAT
    Broken,  // no PNG, or a chunk that reaches past the end of the data
};

// Looks for the first chunk of the type before the first IDAT chunk.
// On Found, Offset and Length give its data and CrcSound tells whether its
// CRC matches.
TChunkSearch FindChunkBeforeImageData(const std::uint8_t* Data, std::size_t Size, const char (&Type)[5],
                                      std::size_t& Offset, std::size_t& Length, bool& CrcSound);

// The PNG with one chunk of the type and data added right after its header
// chunk (IHDR). Empty when the data is no PNG that starts with IHDR or the
// chunk data is longer than a chunk can be.
QByteArray InsertChunkAfterHeader(const QByteArray& Png, const char (&Type)[5], const QByteArray& ChunkData);

// The CRC-32 that PNG chunks carry.
std::uint32_t ChunkCrc(const char (&Type)[5], const std::uint8_t* Data, std::size_t Size);
