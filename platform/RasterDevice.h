#pragma once
// The raster layer: a device context over a QImage (Format_RGB32) and the
// handful of GDI-style calls that the picture drawing makes, with their
// documented meaning for device-independent bitmaps of 1, 4, 8, 16, 24 and 32
// bits per pixel (BI_RGB, DIB_RGB_COLORS).
//
// Pixels are always drawn nearest-neighbour, whatever the stretch mode; the
// mode is kept and reported only. Negative sizes (mirroring) are not
// supported: such a transfer draws nothing and fails. Transfers are clipped to
// the target image and to the source; pixels whose source lies outside the
// bitmap are left as they are.
//
// Test support: a device context can report printer technology, lack
// RC_DIBTODEV, report another depth, make chosen calls fail, and record every
// call into a TRasterCallLog. With no log attached a call pays one pointer test.
#include "RasterTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QImage;

namespace platform {

struct TDeviceContext;
using HDC = TDeviceContext*;

// Opaque window handle; only the null window (the screen) is known here.
struct TWindowObject;
using HWND = TWindowObject*;

// GDI objects: only bitmaps exist in this layer.
struct TGdiObject;
struct TBitmapObject;
using HGDIOBJ = TGdiObject*;
using HBITMAP = TBitmapObject*;

// GetDeviceCaps indices
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;

// TECHNOLOGY values
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

// RASTERCAPS bits
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// Stretch modes
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Raster operations that the transfers understand; any other fails.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t SRCERASE = 0x00440328;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Colour-table usage: only RGB colour tables are supported.
constexpr unsigned DIB_RGB_COLORS = 0;

// What StretchDIBits returns when the device cannot do the transfer.
constexpr int GDI_ERROR = -1;

constexpr int OBJ_BITMAP = 7;

// The bitmap record that GetObject fills in.
struct BITMAP {
    std::int32_t bmType;
    std::int32_t bmWidth;
    std::int32_t bmHeight;
    std::int32_t bmWidthBytes;
    std::uint16_t bmPlanes;
    std::uint16_t bmBitsPixel;
    void* bmBits;
};

// ---------------------------------------------------------------- test support

// Calls that a device context can be made to fail (bit flags).
enum TRasterFailure : unsigned {
    FailNone = 0,
    FailStretchDIBits = 1u << 0,      // returns GDI_ERROR
    FailSetDIBitsToDevice = 1u << 1,  // returns 0
    FailCreateCompatibleBitmap = 1u << 2, // returns null
    FailSetDIBits = 1u << 3,          // returns 0
    FailStretchBlt = 1u << 4,         // returns 0
};

enum class TRasterCallKind {
    SetStretchBltMode,
    SelectPalette,
    RealizePalette,
    SetDIBitsToDevice,
    StretchDIBits,
    CreateCompatibleBitmap,
    CreateCompatibleDC,
    SetDIBits,
    SelectObject,
    StretchBlt,
    DeleteDC,
    DeleteObject,
};

struct TRasterRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TRasterRect&, const TRasterRect&) = default;
};

// One recorded call, as the caller made it.
struct TRasterCall {
    TRasterCallKind Kind{};
    HDC DC = nullptr;
    TRasterRect Dest;            // transfers; CreateCompatibleBitmap: its size
    TRasterRect Src;             // transfers: the source rectangle as given
    int StartScan = 0;           // SetDIBitsToDevice, SetDIBits
    int ScanLines = 0;           // SetDIBitsToDevice, SetDIBits
    const void* Bits = nullptr;  // transfers from a bitmap record: its pixels
    int SourceWidth = 0;         // of the bitmap record's header (or source image)
    int SourceHeight = 0;
    int SourceBitCount = 0;
    std::uint32_t Rop = 0;       // StretchDIBits, StretchBlt
    // SelectPalette: the palette asked for; every other call: the palette
    // selected into DC while it ran.
    HPALETTE Palette = nullptr;
    int Value = 0;               // SetStretchBltMode: the mode; SelectPalette: forceBackground
    HGDIOBJ Object = nullptr;    // SelectObject, DeleteObject: the object
    long long Result = 0;        // what the call returned (handles as their address)
};

struct TRasterCallLog {
    std::vector<TRasterCall> Calls;
    // Runs after each call has been recorded and done.
    std::function<void(const TRasterCall&)> AfterCall;

    std::size_t Count(TRasterCallKind kind) const;
    std::vector<TRasterCall> Of(TRasterCallKind kind) const;
};

struct TDeviceSetup {
    int Technology = DT_RASDISPLAY; // or DT_RASPRINTER
    bool DibToDevice = true;        // RC_DIBTODEV in RASTERCAPS
    int BitsPerPixel = 0;           // reported depth; 0: the target's (32)
    unsigned Failures = FailNone;   // TRasterFailure bits
    TRasterCallLog* Log = nullptr;  // not owned
};

// ------------------------------------------------------------ device contexts

// A device context that draws into target (Format_RGB32; the ARGB32 formats
// are accepted and get opaque pixels). Cheap: one small allocation. The image
// must outlive the context. Null for a null target or another format.
HDC CreateImageDC(QImage* target);
HDC CreateImageDC(QImage* target, const TDeviceSetup& setup);

// A new image of that size and format (uninitialised pixels) for drawing
// frames into: large images are backed by huge pages where the system has
// them, so that walking a whole frame row by row does not miss the address
// cache every 4 KiB. A null image when its memory cannot be had.
QImage NewFrameImage(int width, int height, int format);

// A memory context like DC (its technology, capabilities, depth, failure
// switches and log), with a 1 x 1 stock bitmap selected. A null DC means the
// screen.
HDC CreateCompatibleDC(HDC DC);

// Deletes any context. A memory context's selected bitmap is deselected, not
// deleted.
bool DeleteDC(HDC DC);

// The screen's context: no pixels, the depth of the primary screen (or the
// one a test has set). Only the null window is known.
HDC GetDC(HWND Window);
int ReleaseDC(HWND Window, HDC DC);

// Test hooks on a live context.
void SetDeviceFailures(HDC DC, unsigned failures);
void SetCallLog(HDC DC, TRasterCallLog* log);
// The palette selected into DC now.
HPALETTE GetCurrentPalette(HDC DC);

// Test hook: the screen depth that GetDC reports; 0 restores the real one
// (QGuiApplication::primaryScreen()->depth(), 32 without a GUI application).
void SetScreenBitsPerPixel(int bitsPerPixel);

// The palette that every context starts with. Never deleted.
HPALETTE DefaultPalette();

int GetDeviceCaps(HDC DC, int Index);

// Returns the previous mode, 0 for an unknown mode.
int SetStretchBltMode(HDC DC, int Mode);
int GetStretchBltMode(HDC DC);

// Returns the previously selected palette, null (and no change) when Palette
// or DC is null.
HPALETTE SelectPalette(HDC DC, HPALETTE Palette, bool ForceBackground);
// The number of entries of the selected palette.
unsigned RealizePalette(HDC DC);

// ------------------------------------------------------------- coordinates

struct POINT {
    std::int32_t x;
    std::int32_t y;
};

struct RECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;  // exclusive
    std::int32_t bottom; // exclusive
};

// What GetClipBox returns.
constexpr int REGION_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// Sets the viewport origin: the device pixel that logical point (0, 0) of
// every later transfer onto DC lands on. A context starts with (0, 0). The
// origin in force before goes to Previous when it is given. False for a null
// context.
bool SetViewportOrgEx(HDC DC, int X, int Y, POINT* Previous);

// The logical rectangle whose pixels reach the device: the target image
// moved by the viewport origin (empty for a context without pixels).
// NULLREGION when it is empty, SIMPLEREGION otherwise, REGION_ERROR for a
// null context.
int GetClipBox(HDC DC, RECT* Rect);

// ---------------------------------------------------------------- transfers

// Destination rectangles of the transfers are logical: the viewport origin
// is added to them (and to StretchBlt's source rectangle, by the source
// context's origin).

// Copies a w x h rectangle one to one. XSrc, YSrc give the rectangle's
// lower-left pixel of a bottom-up bitmap (upper-left of a top-down one);
// Bits holds ScanLines rows beginning with row StartScan. Returns the
// number of scan lines given, 0 on failure.
int SetDIBitsToDevice(HDC DC, int XDest, int YDest, int Width, int Height, int XSrc, int YSrc,
                      int StartScan, int ScanLines, const void* Bits, const BITMAPINFO* Info,
                      unsigned ColorUse);

// Scales the source rectangle (lower-left pixel XSrc, YSrc of a bottom-up
// bitmap) onto the destination rectangle. Returns the number of destination
// scan lines, 0 on invalid arguments, GDI_ERROR when the device fails.
int StretchDIBits(HDC DC, int XDest, int YDest, int DestWidth, int DestHeight, int XSrc, int YSrc,
                  int SrcWidth, int SrcHeight, const void* Bits, const BITMAPINFO* Info,
                  unsigned ColorUse, std::uint32_t Rop);

// ------------------------------------------------------------ device bitmaps

// A bitmap of the device's depth; null for a size of 0 or less.
HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height);

// Puts rows StartScan .. StartScan + ScanLines - 1 of a bitmap record into
// Bitmap (the record's top row on the bitmap's top row). The bitmap must not
// be selected into a context. Returns the number of rows copied, 0 on failure.
int SetDIBits(HDC DC, HBITMAP Bitmap, unsigned StartScan, unsigned ScanLines, const void* Bits,
              const BITMAPINFO* Info, unsigned ColorUse);

// A bitmap as a GDI object, e.g. to compare it with what SelectObject returns.
HGDIOBJ AsObject(HBITMAP Bitmap);

// Selects a bitmap into a memory context; returns the one selected before,
// null on failure (not a memory context, or the bitmap is selected elsewhere).
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object);
HGDIOBJ SelectObject(HDC DC, HBITMAP Bitmap);

// Fails for an object that is still selected into a context.
bool DeleteObject(HGDIOBJ Object);
bool DeleteObject(HBITMAP Bitmap);

// Fills a BITMAP record; returns the bytes written, or the bytes needed when
// Buffer is null, 0 on failure.
int GetObject(HGDIOBJ Object, int BufferSize, void* Buffer);
int GetObject(HBITMAP Bitmap, int BufferSize, void* Buffer);

// Scales a rectangle of the source context (y downwards) onto the
// destination. Returns nonzero on success.
bool StretchBlt(HDC DestDC, int XDest, int YDest, int DestWidth, int DestHeight, HDC SrcDC, int XSrc,
                int YSrc, int SrcWidth, int SrcHeight, std::uint32_t Rop);

} // namespace platform
