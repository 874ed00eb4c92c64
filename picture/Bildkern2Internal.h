#pragma once
// Pieces of the image library shared between its source files; not part of
// the library's interface.
#include "Bildkern2.h"
#include "Bildkern2File.h"
#include "TDib.h"

class TProgress;

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QImage;

namespace bildkern2 {

// The largest picture the library opens: its pixels, at four bytes each while
// being decoded, must fit into 1 GiB (268 megapixels).
constexpr std::int64_t MaxDecodedBytes = OpenDibMaxPixels * 4;

inline bool pictureTooLarge(std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t maxPixels = MaxDecodedBytes / 4;
    // Compared by division: headers can claim sizes whose product overflows.
    return width <= 0 || height <= 0 || width > maxPixels || height > maxPixels / width;
}

// Tells the open under way why it is about to give no picture, where a
// reader knows better than "damaged" (TooLarge).
void noteOpenFailure(TOpenDibFailure failure);

// pictureTooLarge for a picture that is to be read: a size within the file
// format's bounds but beyond our limit is noted as the reason.
inline bool refusedAsTooLarge(std::int64_t width, std::int64_t height)
{
    if (!pictureTooLarge(width, height))
        return false;
    if (width > 0 && height > 0)
        noteOpenFailure(TOpenDibFailure::TooLarge);
    return true;
}

// A picture that claims far more pixels than its file could describe is a
// decompression bomb, whether crafted or not: several of Qt's readers make
// and fill the whole picture before they find that the data runs short (a
// 100-byte MNG may claim 16000 x 16000 pixels). Up to
// 16 MiB of decoded pixels are always allowed; beyond that every byte of the
// file may stand for at most 4 KiB of them (1024 pixels of four bytes),
// which the best compressors only reach on pictures of one colour.
constexpr std::int64_t FreeDecodedBytes = std::int64_t(16) << 20;
constexpr std::int64_t DecodedBytesPerFileByte = 4096;

inline bool claimPlausible(std::int64_t decodedBytes, std::size_t fileBytes)
{
    return decodedBytes <= FreeDecodedBytes
        || decodedBytes / DecodedBytesPerFileByte <= static_cast<std::int64_t>(fileBytes);
}

// The canvas of an MNG or JNG and the size of every picture inside it, which
// Qt's reader does not report before reading: each plausible for the file's
// size and within our limit.
bool mngSizePlausible(const std::uint8_t* data, std::size_t size);

// --- reading files (Bildkern2File.cpp, Bildkern2Sniff.cpp) ---

// Our largest picture, stored plainly at eight bytes a pixel (16-bit RGBA),
// takes 2 GiB; files of more than twice that are not read.
constexpr std::uint64_t MaxFileBytes = std::uint64_t(MaxDecodedBytes) * 4;

// The format that a file's first bytes name, or null. Head holds the first
// headSize bytes of a file of fileSize bytes. Formats without a signature
// (Targa, WAP bitmaps) are judged by their header's fields.
const char* pictureFormatOf(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize);

// --- Targa (Bildkern2Tga.cpp) ---

// Whether a Targa header's fields are those of a picture we read, and the
// file is long enough for its pixels: all of them when uncompressed, or at
// the least the run-length packets that could hold them.
bool tgaHeaderPlausible(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize);

// Decodes a Targa picture: colour-mapped with 8-bit indices into an 8-bit
// picture with the file's colour map as its table, grey into an 8-bit
// picture with a grey ramp, true colour into a 24-bit picture; alpha, where
// the header says the pixels carry it, laid onto white. Bits is null when
// the file is damaged or of a kind we do not read.
TDib decodeTga(const std::uint8_t* data, std::size_t size);

// A channel of a pixel whose opacity is Alpha (0 to 255), laid onto white.
inline std::uint8_t overWhite(int channel, int alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The memory of the picture's row y counted from the top (rows are stored
// bottom-up).
inline std::uint8_t* dibRowFromTop(const TDib& dib, int y)
{
    return dib.Bits + static_cast<std::ptrdiff_t>(dib.Info->bmiHeader.biHeight - 1 - y) * dib.RowBytes;
}

// A grey ramp (entry i = grey level i) for 8-bit pictures.
void fillGreyRamp(platform::BITMAPINFO* info);

// Decodes a JPEG held in memory with libjpeg straight into a bottom-up 24-bit
// (or, for grey JPEGs, 8-bit) picture, turned upright by the EXIF orientation.
// Bits is null on failure. NotHandled is set when the JPEG is fine but uses a
// colour space this decoder leaves to Qt's reader (CMYK, YCCK).
// Progress, when not null, hears of every strip of rows; a false answer
// stops the decoding and gives no picture.
TDib decodeJpeg(const std::uint8_t* data, std::size_t size, bool& notHandled, TProgress* progress = nullptr);

// Decodes a PNG held in memory with libspng into a bottom-up 1-, 8- or 24-bit
// picture (Bildkern2PngRead.cpp), after checkPngChunks has passed it. Bits is
// null on failure or when Progress asked to stop.
TDib decodePng(const std::uint8_t* data, std::size_t size, TProgress* progress);

// Decodes a WebP held in memory with libwebp into a bottom-up 24-bit picture
// (Bildkern2WebpRead.cpp). NotHandled is set for animations, which are left
// to Qt's reader.
TDib decodeWebp(const std::uint8_t* data, std::size_t size, bool& notHandled, TProgress* progress);

// The EXIF orientation (1 to 8) in a JPEG APP1 segment's payload (starting with
// "Exif\0\0"), or 0 when there is none.
int exifOrientation(const std::uint8_t* payload, std::size_t size);

// A part of a file, by offset and length.
struct ByteRange {
    std::size_t Offset;
    std::size_t Length;
};

enum class PngCheck {
    Clean,       // read it as it is
    Trimmed,     // read the ranges given: oversized ancillary chunks left out
    Broken,      // truncated or malformed: refuse
};

// Walks a PNG's chunks before anyone decodes it. Every chunk must lie wholly
// inside the data and the stream must end with IEND. Ancillary chunks longer
// than MaxAncillaryChunk are cut out (libpng would drop them anyway, but only
// after Qt has read them slowly into memory); Keep then lists the ranges that
// make up the rest of the file.
//
// Qt's reader (6.4) misreads 16-bit RGB PNGs with a transparent colour
// (tRNS): libpng hands it three channels a pixel where it expects four, so
// every row comes out shifted and its last quarter is never written. When
// key is given, such a tRNS chunk is cut out too and its colour stored in
// key, to be applied after reading (applyColourKey).
constexpr std::size_t MaxAncillaryChunk = 8000000;
struct PngColourKey {
    bool Present = false;
    std::uint16_t Red = 0, Green = 0, Blue = 0;
};
PngCheck checkPngChunks(const std::uint8_t* data, std::size_t size, std::vector<ByteRange>& keep,
                        PngColourKey* key = nullptr);

// Makes every pixel of the key's colour transparent; the picture becomes
// 16-bit RGBA.
void applyColourKey(QImage& image, const PngColourKey& key);

// Qt's icon readers (ICO, ICNS) hand PNGs inside their files to the same PNG
// reader. False when data holds, anywhere after its start, a PNG signature
// whose chunks are broken or hold an oversized ancillary chunk.
bool embeddedPngsSound(const std::uint8_t* data, std::size_t size);

// Qt's GIF reader paints its whole canvas pixel by pixel before decoding,
// and the canvas can be far larger than the file could fill. False when the
// logical screen or any frame claims more pixels than is plausible.
bool gifSizePlausible(const std::uint8_t* data, std::size_t size);

// Qt's ICNS reader allocates the lengths that an Apple icon file claims.
// False when one of them reaches beyond the file.
bool icnsLengthsPlausible(const std::uint8_t* data, std::size_t size);

// Qt's BMP reader makes a picture of the claimed size whatever the file
// holds. False when the file cannot hold the pixels it claims.
bool bmpSizePlausible(const std::uint8_t* data, std::size_t size);

} // namespace bildkern2
