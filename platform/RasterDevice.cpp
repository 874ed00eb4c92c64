// Device contexts, their capabilities, stretch mode and palette, and device
// bitmaps.
#include "Allocation.h"
#include "RasterContext.h"
#include "RasterPixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Zero means the real screen depth. It is read by CreateCompatibleDC without a context, by GetDC
// and by CreateCompatibleBitmap without a context.
int screenBitsOverride = 0;

// Only the 32-bit-per-pixel formats are accepted, and CreateImageDC refuses any other target.
bool isTargetFormat(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

TBitmapObject* stockBitmap()
{
    // One shared 1×1 black bitmap, built on first use and never freed. Because it is Stock,
    // DeleteObject keeps it and SelectObject never claims it, so any number of memory contexts can
    // hold it at once.
    static TBitmapObject* bitmap = [] {
        auto* b = new TBitmapObject;
        b->Image = QImage(1, 1, QImage::Format_RGB32);
        b->Image.fill(0xFF000000u);
        b->BitsPixel = 1;
        b->Stock = true;
        return b;
    }();
    return bitmap;
}

int realScreenBits()
{
    // The primary screen's depth is used only when a QGuiApplication exists and has a screen;
    // otherwise the result is 32.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->depth();
    }
    return 32;
}

long long handleValue(const void* handle)
{
    // The handle's address as a number, used for the log's Result and Value fields.
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(handle));
}

} // namespace

std::size_t TRasterCallLog::Count(TRasterCallKind kind) const
{
    return static_cast<std::size_t>(
        std::count_if(Calls.begin(), Calls.end(), [kind](const TRasterCall& c) { return c.Kind == kind; }));
}

std::vector<TRasterCall> TRasterCallLog::Of(TRasterCallKind kind) const
{
    std::vector<TRasterCall> result;
    for (const TRasterCall& c : Calls)
        if (c.Kind == kind)
            result.push_back(c);
    return result;
}

void RecordRasterCall(TRasterCallLog& log, const TRasterCall& call)
{
    // The call is appended before AfterCall runs, so the hook already finds it in Calls.
    log.Calls.push_back(call);
    if (log.AfterCall)
        log.AfterCall(call);
}

HPALETTE DefaultPalette()
{
    // Built once and never freed, so the returned handle stays valid. Every new context starts
    // with it selected.
    static TPaletteObject palette = [] {
        // The sixteen colours of the classic VGA set.
        static const std::uint8_t rgb[16][3] = {
            {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
            {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        TPaletteObject p;
        for (const auto& c : rgb)
            p.Entries.push_back(RGBQUAD{c[2], c[1], c[0], 0});
        return p;
    }();
    return &palette;
}

QImage NewFrameImage(int width, int height, int format)
{
    QImage image(width, height, static_cast<QImage::Format>(format));
    // A null image, from a failed allocation or a zero size, gets no hint.
    if (!image.isNull())
        PreferHugePages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
    return image;
}

HDC CreateImageDC(QImage* target)
{
    return CreateImageDC(target, TDeviceSetup{});
}

HDC CreateImageDC(QImage* target, const TDeviceSetup& setup)
{
    // A null or non-32-bit target gives a null handle, and nothing is allocated.
    if (target == nullptr || !isTargetFormat(*target))
        return nullptr;
    auto* dc = new TDeviceContext;
    dc->Target = target;
    dc->Technology = setup.Technology;
    dc->DibToDevice = setup.DibToDevice;
    // A depth of zero or less means 32.
    dc->BitsPixel = setup.BitsPerPixel > 0 ? setup.BitsPerPixel : 32;
    dc->Failures = setup.Failures;
    dc->Log = setup.Log;
    dc->Palette = DefaultPalette();
    return dc;
}

HDC CreateCompatibleDC(HDC DC)
{
    auto* dc = new TDeviceContext;
    // A new memory context inherits the given context's capabilities, failures and log. Without
    // one, it takes the screen depth.
    if (DC != nullptr) {
        dc->Technology = DC->Technology;
        dc->DibToDevice = DC->DibToDevice;
        dc->BitsPixel = DC->BitsPixel;
        dc->Failures = DC->Failures;
        dc->Log = DC->Log;
    } else {
        dc->BitsPixel = screenBitsOverride > 0 ? screenBitsOverride : realScreenBits();
    }
    dc->Memory = true;
    // It starts with the stock bitmap selected, so Target is that 1×1 image until SelectObject
    // picks another bitmap.
    dc->Bitmap = stockBitmap();
    dc->Target = &dc->Bitmap->Image;
    dc->Palette = DefaultPalette();
    if (DC != nullptr && DC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::CreateCompatibleDC;
        call.DC = DC;
        call.Palette = DC->Palette;
        call.Result = handleValue(dc);
        RecordRasterCall(*DC->Log, call);
    }
    return dc;
}

bool DeleteDC(HDC DC)
{
    if (DC == nullptr)
        return false;
    // The call is logged before the delete, so AfterCall can still read the context.
    if (DC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::DeleteDC;
        call.DC = DC;
        call.Palette = DC->Palette;
        call.Result = 1;
        RecordRasterCall(*DC->Log, call);
    }
    // Only this context's claim on its bitmap is dropped. The bitmap itself lives on until
    // DeleteObject.
    if (DC->Bitmap != nullptr && DC->Bitmap->SelectedInto == DC)
        DC->Bitmap->SelectedInto = nullptr;
    delete DC;
    return true;
}

HDC GetDC(HWND Window)
{
    // Only the screen, a null window, gets a context. A real window handle yields null.
    if (Window != nullptr)
        return nullptr;
    auto* dc = new TDeviceContext;
    dc->BitsPixel = screenBitsOverride > 0 ? screenBitsOverride : realScreenBits();
    dc->Palette = DefaultPalette();
    return dc;
}

int ReleaseDC(HWND /*Window*/, HDC DC)
{
    // Memory contexts are refused with 0 and must go through DeleteDC.
    if (DC == nullptr || DC->Memory)
        return 0;
    delete DC;
    return 1;
}

void SetDeviceFailures(HDC DC, unsigned failures)
{
    if (DC != nullptr)
        DC->Failures = failures;
}

void SetCallLog(HDC DC, TRasterCallLog* log)
{
    if (DC != nullptr)
        DC->Log = log;
}

HPALETTE GetCurrentPalette(HDC DC)
{
    return DC != nullptr ? DC->Palette : nullptr;
}

void SetScreenBitsPerPixel(int bitsPerPixel)
{
    screenBitsOverride = bitsPerPixel > 0 ? bitsPerPixel : 0;
}

int GetDeviceCaps(HDC DC, int Index)
{
    if (DC == nullptr)
        return 0;
    switch (Index) {
    case TECHNOLOGY:
        return DC->Technology;
    case RASTERCAPS: {
        int caps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
        if (DC->DibToDevice)
            caps |= RC_DIBTODEV;
        if (DC->BitsPixel <= 8)
            caps |= RC_PALETTE;
        return caps;
    }
    case BITSPIXEL:
        return DC->BitsPixel;
    case PLANES:
        return 1;
    case HORZRES:
        // A screen context without a target reports size 0.
        return DC->Target != nullptr ? DC->Target->width() : 0;
    case VERTRES:
        return DC->Target != nullptr ? DC->Target->height() : 0;
    case NUMCOLORS:
        // Palette sizes exist only at 8 bits or fewer. For example, 8 bits gives 256 and 4 bits
        // gives 16, while deeper contexts report -1 colours and a palette size of 0.
        return DC->BitsPixel <= 8 ? (1 << DC->BitsPixel) : -1;
    case SIZEPALETTE:
        return DC->BitsPixel <= 8 ? (1 << DC->BitsPixel) : 0;
    default:
        return 0;
    }
}

int SetStretchBltMode(HDC DC, int Mode)
{
    int previous = 0;
    // An out-of-range mode changes nothing and returns 0, yet it is still logged with the mode
    // asked for.
    if (DC != nullptr && Mode >= BLACKONWHITE && Mode <= HALFTONE) {
        previous = DC->StretchMode;
        DC->StretchMode = Mode;
    }
    if (DC != nullptr && DC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::SetStretchBltMode;
        call.DC = DC;
        call.Value = Mode;
        call.Palette = DC->Palette;
        call.Result = previous;
        RecordRasterCall(*DC->Log, call);
    }
    return previous;
}

int GetStretchBltMode(HDC DC)
{
    return DC != nullptr ? DC->StretchMode : 0;
}

bool SetViewportOrgEx(HDC DC, int X, int Y, POINT* Previous)
{
    if (DC == nullptr)
        return false;
    if (Previous != nullptr)
        *Previous = POINT{DC->OriginX, DC->OriginY};
    DC->OriginX = X;
    DC->OriginY = Y;
    return true;
}

int GetClipBox(HDC DC, RECT* Rect)
{
    if (DC == nullptr || Rect == nullptr)
        return REGION_ERROR;
    const bool pixels = DC->Target != nullptr && !DC->Target->isNull();
    const std::int64_t width = pixels ? DC->Target->width() : 0;
    const std::int64_t height = pixels ? DC->Target->height() : 0;
    // Device coordinates become logical ones clamped to int32. A 640×480 target with origin (100,
    // 50) gives the rectangle -100, -50, 540, 430.
    const auto logical = [](std::int64_t device, int origin) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(device - origin, INT32_MIN, INT32_MAX));
    };
    *Rect = RECT{logical(0, DC->OriginX), logical(0, DC->OriginY), logical(width, DC->OriginX),
                 logical(height, DC->OriginY)};
    // A missing or empty target still fills Rect, but reports NULLREGION.
    return width > 0 && height > 0 ? SIMPLEREGION : NULLREGION;
}

HPALETTE SelectPalette(HDC DC, HPALETTE Palette, bool ForceBackground)
{
    if (DC == nullptr)
        return nullptr;
    HPALETTE previous = nullptr;
    // A null palette keeps the current one and returns null. ForceBackground is only recorded in
    // the log.
    if (Palette != nullptr) {
        previous = DC->Palette;
        DC->Palette = Palette;
    }
    if (DC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::SelectPalette;
        call.DC = DC;
        call.Palette = Palette;
        call.Value = ForceBackground ? 1 : 0;
        call.Result = handleValue(previous);
        RecordRasterCall(*DC->Log, call);
    }
    return previous;
}

unsigned RealizePalette(HDC DC)
{
    if (DC == nullptr)
        return 0;
    // Returns the entry count of the selected palette, which is 16 for the default one.
    const unsigned entries = DC->Palette != nullptr ? static_cast<unsigned>(DC->Palette->Entries.size()) : 0;
    if (DC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::RealizePalette;
        call.DC = DC;
        call.Palette = DC->Palette;
        call.Result = entries;
        RecordRasterCall(*DC->Log, call);
    }
    return entries;
}

HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height)
{
    TBitmapObject* bitmap = nullptr;
    // A null result comes from an injected failure, a non-positive size or a QImage that cannot be
    // allocated. Each case is still logged, with Result 0.
    if (!HasFailure(DC, FailCreateCompatibleBitmap) && Width > 0 && Height > 0) {
        QImage image(Width, Height, QImage::Format_RGB32);
        if (!image.isNull()) {
            // New bitmaps are opaque black and stored as Format_RGB32, whatever depth they report.
            image.fill(0xFF000000u);
            bitmap = new TBitmapObject;
            bitmap->Image = std::move(image);
            bitmap->BitsPixel = DC != nullptr ? DC->BitsPixel
                                              : (screenBitsOverride > 0 ? screenBitsOverride : realScreenBits());
            bitmap->CreatedBy = DC;
            // The creating context's log is kept so DeleteObject can log even after that context
            // is deleted.
            bitmap->Log = DC != nullptr ? DC->Log : nullptr;
        }
    }
    if (DC != nullptr && DC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::CreateCompatibleBitmap;
        call.DC = DC;
        call.Dest = TRasterRect{0, 0, Width, Height};
        call.Palette = DC->Palette;
        call.Result = handleValue(bitmap);
        RecordRasterCall(*DC->Log, call);
    }
    return bitmap;
}

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object)
{
    if (DC == nullptr)
        return nullptr;
    HGDIOBJ previous = nullptr;
    // Only memory contexts take bitmaps. A bitmap already claimed by another context is refused,
    // and the call returns null.
    if (DC->Memory && Object != nullptr && Object->Type == OBJ_BITMAP) {
        auto* bitmap = static_cast<TBitmapObject*>(Object);
        const bool elsewhere = bitmap->SelectedInto != nullptr && bitmap->SelectedInto != DC;
        if (!elsewhere) {
            previous = DC->Bitmap;
            // The old bitmap's claim is dropped only if that claim belongs to this context.
            if (DC->Bitmap != nullptr && DC->Bitmap->SelectedInto == DC)
                DC->Bitmap->SelectedInto = nullptr;
            DC->Bitmap = bitmap;
            DC->Target = &bitmap->Image;
            if (!bitmap->Stock)
                bitmap->SelectedInto = DC;
        }
    }
    if (DC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::SelectObject;
        call.DC = DC;
        call.Object = Object;
        call.Palette = DC->Palette;
        call.Result = handleValue(previous);
        RecordRasterCall(*DC->Log, call);
    }
    return previous;
}

HGDIOBJ AsObject(HBITMAP Bitmap)
{
    return Bitmap;
}

HGDIOBJ SelectObject(HDC DC, HBITMAP Bitmap)
{
    return SelectObject(DC, static_cast<HGDIOBJ>(Bitmap));
}

bool DeleteObject(HBITMAP Bitmap)
{
    return DeleteObject(static_cast<HGDIOBJ>(Bitmap));
}

int GetObject(HBITMAP Bitmap, int BufferSize, void* Buffer)
{
    return GetObject(static_cast<HGDIOBJ>(Bitmap), BufferSize, Buffer);
}

bool DeleteObject(HGDIOBJ Object)
{
    if (Object == nullptr)
        return false;
    auto* bitmap = Object->Type == OBJ_BITMAP ? static_cast<TBitmapObject*>(Object) : nullptr;
    // The stock bitmap reports success but is never deleted.
    if (bitmap != nullptr && bitmap->Stock)
        return true;
    // An object still selected into a context is not deleted.
    const bool deleted = bitmap == nullptr || bitmap->SelectedInto == nullptr;
    if (bitmap != nullptr && bitmap->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::DeleteObject;
        call.DC = bitmap->CreatedBy;
        call.Object = Object;
        call.Result = deleted ? 1 : 0;
        RecordRasterCall(*bitmap->Log, call);
    }
    if (deleted)
        delete Object;
    return deleted;
}

int GetObject(HGDIOBJ Object, int BufferSize, void* Buffer)
{
    if (Object == nullptr || Object->Type != OBJ_BITMAP)
        return 0;
    // A null buffer asks only for the size needed.
    if (Buffer == nullptr)
        return static_cast<int>(sizeof(BITMAP));
    if (BufferSize < static_cast<int>(sizeof(BITMAP)))
        return 0;
    const auto* bitmap = static_cast<const TBitmapObject*>(Object);
    BITMAP record{};
    record.bmType = 0;
    record.bmWidth = bitmap->Image.width();
    record.bmHeight = bitmap->Image.height();
    // Rows round up to a multiple of 2 bytes at the reported depth. For example, width 3 at 1 bit
    // gives 2 bytes, and width 10 at 24 bits gives 30 bytes.
    record.bmWidthBytes = ((bitmap->Image.width() * bitmap->BitsPixel + 15) / 16) * 2;
    record.bmPlanes = 1;
    record.bmBitsPixel = static_cast<std::uint16_t>(bitmap->BitsPixel);
    // The pixels are not exposed through the record.
    record.bmBits = nullptr;
    std::memcpy(Buffer, &record, sizeof record);
    return static_cast<int>(sizeof record);
}

} // namespace platform
