#pragma once
// bildkern2: the image library. It reads picture files, makes pictures and
// owns all picture memory. Every picture it hands out (newdib, the halftone
// functions, a successful OpenDib) is released with deldib exactly once.
#include "TDib.h"

#include <cstddef>
#include <cstdint>

// A new picture with every pixel byte zero. ColourSource, when not null, gives
// the colour table (ColourCount entries) that the picture takes. A size of 0
// or less, or a bit count other than 1, 4, 8, 16, 24, 32, gives a record whose
// Bits is null.
TDib newdib(int Width, int Height, int BitCount, const platform::BITMAPINFO* ColourSource,
            int ColourCount);

// Releases all that the picture owns. A record without Bits and Info is ignored.
void deldib(TDib Dib);

// Reads a picture file. On any failure the result's Bits is null and the
// record needs no release.
TDib OpenDib(const char* FileName, int Flags, void* Window);

// Reads a picture held in memory, with every check that OpenDib makes.
// FormatHint, a file suffix such as "png", picks the reader tried first;
// without one (null), the first bytes must name the format, as a file's do.
// On any failure the result's Bits is null.
TDib OpenDibFromMemory(const void* Data, std::size_t Size, const char* FormatHint);

// The most pixels a picture may have to be opened (268 megapixels).
constexpr std::int64_t OpenDibMaxPixels = std::int64_t(1) << 28;

// Why an open gave no picture.
enum class TOpenDibFailure {
    None,            // it gave one
    NoFile,          // there is no file of that name
    Folder,          // the name is a folder's
    NoPermission,    // the file may not be read
    NotARegularFile, // a device, a pipe or a socket
    Empty,           // the file or the data holds no byte
    FileTooLarge,    // larger than any picture that can be opened could be
    ReadError,       // the system reported an error while reading (SystemError)
    Changed,         // the file changed while it was read
    UnknownFormat,   // the first bytes name no format that is read
    Damaged,         // of a known format, but damaged, cut short or of a kind not read
    TooLarge,        // more pixels than OpenDibMaxPixels
    Cancelled,       // the caller's progress asked to stop
};

struct TOpenDibError {
    TOpenDibFailure Failure = TOpenDibFailure::None;
    int SystemError = 0; // the system's error number, for ReadError
};

// Why the last OpenDib or OpenDibFromMemory (or their variants with
// progress) called on this thread gave no picture; Failure is None after one
// that gave a picture.
TOpenDibError OpenDibLastError();

// The open-dialog filter: descriptions and patterns alternating, separated by
// vertical bars. The text lives as long as the program.
const char* GetDIBOpenFilter();

// An 8-bit copy of a 24-bit picture, dithered onto a fixed palette for
// screens of at most 256 colours.
TDib DIBHalftoneDIB(TDib Dib);
// The same, scaled to Width x Height first.
TDib DIBHalftoneDIBXY(TDib Dib, int Width, int Height);

// The raw value of one pixel: the colour index for 1, 4 and 8 bits, the packed
// value for 16, 24 and 32 bits. Rows are numbered as stored (0 = first row in
// memory). Outside the picture getpixel gives 0 and setpixel does nothing.
int getpixel(TDib Dib, int X, int Y);
void setpixel(TDib Dib, int X, int Y, int Value);
