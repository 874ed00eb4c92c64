// Halftoning for screens of at most 256 colours. (First cut.)
#include "Bildkern2.h"

TDib DIBHalftoneDIB(TDib Dib)
{
    return newdib(Dib.Info->bmiHeader.biWidth, Dib.Info->bmiHeader.biHeight, 8, nullptr, 0);
}

TDib DIBHalftoneDIBXY(TDib /*Dib*/, int Width, int Height)
{
    return newdib(Width, Height, 8, nullptr, 0);
}
