// Reading picture files. (First cut: reads nothing yet.)
#include "Bildkern2.h"

TDib OpenDib(const char* /*FileName*/, int /*Flags*/, void* /*Window*/)
{
    return TDib{};
}

const char* GetDIBOpenFilter()
{
    return "Alle Dateien|*.*";
}
