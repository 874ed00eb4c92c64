#pragma once
// Bildkern: measuring a picture and drawing it, or a rectangle of it, scaled
// into a device context. No routine keeps state between calls.
#include "Bildkern2.h"
#include "RasterDevice.h"

#include <cstdint>

// biWidth, biHeight and biBitCount of the picture's header (0 without one).
int DibWidth(TDib Dib);
int DibHeight(TDib Dib);
int DibBitCount(TDib Dib);

// 2 to the power of the bit count, by doubling from 1 in a 32-bit integer
// (so 32 bits give 0).
int DibColors(TDib Dib);

// Bits per pixel of the screen, probed afresh on every call.
int ScreenBitsPerPixel();

// Nearest-neighbour row stretchers for 24- and 8-bit pictures. SrcTop is the
// source rectangle's top row counted from the top of the picture. Each
// destination row goes to DC with one one-row SetDIBitsToDevice; a source
// row is copied into the row buffer once however often it repeats. Source
// pixels outside the picture are never read: such rows come out black
// (colour index 0), such columns keep the row buffer's zero bytes.
void StretchRows24(platform::HDC DC, int DestX, int DestY, int DestWidth, int DestHeight, TDib Dib, int SrcX,
                   int SrcTop, int SrcWidth, int SrcHeight);
void StretchRows8(platform::HDC DC, int DestX, int DestY, int DestWidth, int DestHeight, TDib Dib, int SrcX,
                  int SrcTop, int SrcWidth, int SrcHeight);

// Draws the source rectangle (SrcX, SrcY: its lower-left pixel, y from the
// picture's bottom edge) scaled onto the destination rectangle of DC. The
// source is clipped to the picture first, shrinking the destination in
// proportion. A size of 0 or less, or a source wholly outside the picture,
// draws nothing. The palette (the picture's own when UseDibPalette, else
// CallerPalette) is selected while drawing when the picture asks for one;
// the palette selected before is selected again. Leaves DC in COLORONCOLOR.
void StretchDrawDib(platform::HDC DC, int DestX, int DestY, int DestWidth, int DestHeight, TDib Dib, int SrcX,
                    int SrcY, int SrcWidth, int SrcHeight, bool AllowHalftone, std::uint32_t Rop,
                    bool UseDibPalette, platform::HPALETTE CallerPalette);
