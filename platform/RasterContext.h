#pragma once
// Inside of the raster layer: the objects behind its handles. Only the raster
// layer's own sources include this.
#include "RasterDevice.h"

#include <QImage>

namespace platform {

struct TGdiObject {
    explicit TGdiObject(int type) : Type(type) {}
    virtual ~TGdiObject() = default;
    int Type;
};

struct TBitmapObject : TGdiObject {
    TBitmapObject() : TGdiObject(OBJ_BITMAP) {}
    QImage Image;                        // Format_RGB32 whatever BitsPixel says
    int BitsPixel = 32;                  // the depth the bitmap reports
    TDeviceContext* SelectedInto = nullptr;
    bool Stock = false;                  // never deleted
    HDC CreatedBy = nullptr;             // for the log only; may be gone
    TRasterCallLog* Log = nullptr;       // the creating context's log
};

struct TDeviceContext {
    QImage* Target = nullptr;            // where pixels go; null: nowhere (screen)
    bool Memory = false;                 // made by CreateCompatibleDC
    TBitmapObject* Bitmap = nullptr;     // memory context: the selected bitmap
    int Technology = DT_RASDISPLAY;
    bool DibToDevice = true;
    int BitsPixel = 32;
    unsigned Failures = FailNone;
    TRasterCallLog* Log = nullptr;
    int StretchMode = BLACKONWHITE;
    HPALETTE Palette = nullptr;
    int OriginX = 0;                     // viewport origin: device = logical + origin
    int OriginY = 0;
};

// Records a finished call into the context's log and runs the log's hook.
// Callers test DC->Log first so that an unlogged call builds nothing.
void RecordRasterCall(TRasterCallLog& log, const TRasterCall& call);

inline bool HasFailure(const TDeviceContext* dc, unsigned failure)
{
    return dc != nullptr && (dc->Failures & failure) != 0;
}

} // namespace platform
