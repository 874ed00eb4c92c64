// Pixel transfers: bitmap records onto a device context (one to one and
// scaled), bitmap records into device bitmaps, and device to device.
#include "PixelTargets.h"
#include "RasterContext.h"
#include "RasterPixels.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

using raster::TDibView;

namespace {

// Carries out four transfers onto 32-bit QImage targets: bitmap records onto a context, one to one
// and scaled, records into device bitmaps, and one context onto another. Each transfer clips the
// destination rectangle against target and source with half-open 64-bit TRange intersections. It
// then converts or copies row by row into target rows with the converters from RasterPixels.
// Unless the operation is SRCCOPY, it goes through a thread-local scratch row that CombineRop
// folds into the target. Streaming writes are closed by one StoreFence after the last row, and the
// call is recorded when the context has a log.
struct TTarget {
    std::uint8_t* Bits = nullptr;
    // The stride is 64-bit, so y * Stride in Row cannot overflow for tall images.
    std::int64_t Stride = 0;
    int Width = 0;
    int Height = 0;

    // y is not checked, so callers clip rows to [0, Height) first.
    std::uint32_t* Row(std::int64_t y) const { return reinterpret_cast<std::uint32_t*>(Bits + y * Stride); }
    // Too big to stay in the caches: written with streaming stores.
    bool Big() const { return Stride * Height >= pixels::StreamingTargetBytes(); }
};

bool targetOf(const QImage* image, TTarget& target)
{
    // Only 32-bit formats are accepted, because every transfer writes one uint32 per pixel.
    if (image == nullptr || image->isNull())
        return false;
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return false;
    }
    // bits() of a shared image detaches it: the context draws into its own copy
    // only if the owner shared it, as QPainter would.
    target.Bits = const_cast<QImage*>(image)->bits();
    target.Stride = image->bytesPerLine();
    target.Width = image->width();
    target.Height = image->height();
    return true;
}

// Scratch rows reused across calls: no allocation once they have grown.
std::vector<std::uint32_t>& scratchPixels(std::size_t n)
{
    // The vector is per thread and only ever grows. Its data pointer stays valid until this thread
    // asks for a larger n.
    thread_local std::vector<std::uint32_t> pixels;
    if (pixels.size() < n)
        pixels.resize(n);
    return pixels;
}

std::vector<std::int32_t>& scratchColumns(std::size_t n)
{
    thread_local std::vector<std::int32_t> columns;
    if (columns.size() < n)
        columns.resize(n);
    return columns;
}

// The half-open range [lo, hi) clamped to [min, max).
struct TRange {
    std::int64_t Lo;
    std::int64_t Hi;
    bool Empty() const { return Lo >= Hi; }
};

TRange intersect(TRange a, TRange b)
{
    // The result may be empty rather than normalised. For example, [0, 5) intersected with [7, 9)
    // gives [7, 5).
    return TRange{std::max(a.Lo, b.Lo), std::min(a.Hi, b.Hi)};
}

void logTransfer(HDC DC, TRasterCallKind kind, TRasterRect dest, TRasterRect src, int startScan, int scanLines,
                 const void* bits, const BITMAPINFO* info, std::uint32_t rop, long long result)
{
    TRasterCall call;
    call.Kind = kind;
    call.DC = DC;
    call.Dest = dest;
    call.Src = src;
    call.StartScan = startScan;
    call.ScanLines = scanLines;
    call.Bits = bits;
    // Source size and depth are recorded only when a header is present.
    if (info != nullptr) {
        call.SourceWidth = info->bmiHeader.biWidth;
        call.SourceHeight = info->bmiHeader.biHeight;
        call.SourceBitCount = info->bmiHeader.biBitCount;
    }
    call.Rop = rop;
    // DC is dereferenced here, so callers pass only a non-null context.
    call.Palette = DC->Palette;
    call.Result = result;
    RecordRasterCall(*DC->Log, call);
}

// The run [Lo, Hi) of destination columns (counted from the destination's
// left edge) that lie inside the target and take a source column inside the
// source; the source columns of the run go to the front of columns.
TRange mapColumns(std::int64_t xDest, int destWidth, std::int64_t xSrc, int srcWidth, int targetWidth,
                  int sourceWidth, std::vector<std::int32_t>*& columns)
{
    // These are the destination offsets i whose device column xDest + i lies in [0, targetWidth).
    const TRange r = intersect(TRange{0, destWidth}, TRange{-xDest, static_cast<std::int64_t>(targetWidth) - xDest});
    if (r.Empty())
        return TRange{0, 0};
    // The scratch is sized for the whole clipped run, which is an upper bound on the valid
    // columns.
    columns = &scratchColumns(static_cast<std::size_t>(r.Hi - r.Lo));
    std::int32_t* out = columns->data();
    // lo starts above and hi below, so if no column is valid, lo < hi fails and the result is
    // empty.
    std::int64_t lo = r.Hi;
    std::int64_t hi = r.Lo;
    std::size_t k = 0;
    for (std::int64_t i = r.Lo; i < r.Hi; ++i) {
        // Sampling is nearest-lower, and since i >= 0, the division truncates downward. For
        // example, destWidth 4, srcWidth 2 and xSrc 0 map i = 0..3 to source columns 0, 0, 1, 1.
        const std::int64_t sx = xSrc + i * srcWidth / destWidth;
        if (sx >= 0 && sx < sourceWidth) {
            // The source column rises with i: the valid ones are one run.
            lo = std::min(lo, i);
            hi = i + 1;
            // Because the valid columns form one run, out[k] belongs to destination column lo + k.
            out[k++] = static_cast<std::int32_t>(sx);
        }
    }
    return lo < hi ? TRange{lo, hi} : TRange{0, 0};
}

} // namespace

int SetDIBitsToDevice(HDC DC, int XDest, int YDest, int Width, int Height, int XSrc, int YSrc, int StartScan,
                      int ScanLines, const void* Bits, const BITMAPINFO* Info, unsigned ColorUse)
{
    if (DC == nullptr)
        return 0;
    int result = 0;
    TDibView dib;
    if (!HasFailure(DC, FailSetDIBitsToDevice) && Width > 0 && Height > 0 && ScanLines > 0 && StartScan >= 0
        && raster::DescribeDib(Bits, Info, ColorUse, dib)) {
        // The scan lines that Bits holds.
        const TRange lines = intersect(TRange{StartScan, static_cast<std::int64_t>(StartScan) + ScanLines},
                                       TRange{0, dib.Height});
        // The result counts the scan lines Bits supplies, even when clipping leaves nothing to
        // draw.
        result = lines.Empty() ? 0 : static_cast<int>(lines.Hi - lines.Lo);
        TTarget target;
        if (result > 0 && targetOf(DC->Target, target)) {
            // The destination's corner in device pixels.
            const std::int64_t xDest = static_cast<std::int64_t>(XDest) + DC->OriginX;
            const std::int64_t yDest = static_cast<std::int64_t>(YDest) + DC->OriginY;
            // Three clips apply: the rectangle width, the target, and the source columns XSrc + i
            // inside [0, dib.Width). For example, XSrc = -2, Width = 5 and dib.Width = 10 give [0,
            // 5) ∩ [2, 12) = [2, 5).
            const TRange cols = intersect(
                intersect(TRange{0, Width}, TRange{-xDest, static_cast<std::int64_t>(target.Width) - xDest}),
                TRange{-static_cast<std::int64_t>(XSrc), static_cast<std::int64_t>(dib.Width) - XSrc});
            // Destination row j shows scan line YSrc + Height - 1 - j of a
            // bottom-up bitmap, YSrc + j of a top-down one.
            TRange rows = intersect(TRange{0, Height}, TRange{-yDest, static_cast<std::int64_t>(target.Height) - yDest});
            const std::int64_t top = dib.BottomUp ? static_cast<std::int64_t>(YSrc) + Height - 1 : YSrc;
            rows = dib.BottomUp ? intersect(rows, TRange{top - lines.Hi + 1, top - lines.Lo + 1})
                                : intersect(rows, TRange{lines.Lo - top, lines.Hi - top});
            if (!cols.Empty() && !rows.Empty()) {
                const bool stream = target.Big();
                const raster::SpanFn span = raster::SpanFor(dib.BitCount, stream);
                const int n = static_cast<int>(cols.Hi - cols.Lo);
                // This is the source column shown at the first visible destination column.
                const int x0 = static_cast<int>(XSrc + cols.Lo);
                for (std::int64_t j = rows.Lo; j < rows.Hi; ++j) {
                    const std::int64_t line = dib.BottomUp ? top - j : top + j;
                    const std::uint8_t* row = dib.Bits + (line - StartScan) * dib.Stride;
                    std::uint32_t* out = target.Row(yDest + j) + xDest + cols.Lo;
                    // The prefetch is skipped for streaming stores, which bypass the cache, and on
                    // the target's last row.
                    if (!stream && yDest + j + 1 < target.Height) {
                        // Rows are mostly written one after the other: prefetch
                        // the row below while this one is written, a piece at a time.
                        const std::uint32_t* below = target.Row(yDest + j + 1) + xDest + cols.Lo;
                        constexpr int Piece = 256; // pixels: 16 cache lines
                        for (int done = 0; done < n; done += Piece) {
                            // Sixteen 4-byte pixels are 64 bytes, so each prefetch covers the next
                            // stretch of the row below. The second argument asks for a prefetch
                            // for writing.
                            for (int k = done; k < std::min(done + Piece, n); k += 16)
                                __builtin_prefetch(below + k, 1);
                            const int count = std::min(Piece, n - done);
                            span(row, x0 + done, count, out + done, dib.Lut);
                        }
                    } else {
                        span(row, x0, n, out, dib.Lut);
                    }
                }
                // One fence after all rows covers every streaming store made above.
                if (stream)
                    raster::StoreFence();
            }
        }
    }
    if (DC->Log != nullptr)
        logTransfer(DC, TRasterCallKind::SetDIBitsToDevice, TRasterRect{XDest, YDest, Width, Height},
                    TRasterRect{XSrc, YSrc, Width, Height}, StartScan, ScanLines, Bits, Info, 0, result);
    return result;
}

int StretchDIBits(HDC DC, int XDest, int YDest, int DestWidth, int DestHeight, int XSrc, int YSrc, int SrcWidth,
                  int SrcHeight, const void* Bits, const BITMAPINFO* Info, unsigned ColorUse, std::uint32_t Rop)
{
    if (DC == nullptr)
        return 0;
    int result = 0;
    TDibView dib;
    if (HasFailure(DC, FailStretchDIBits)) {
        // An injected failure reports GDI_ERROR and draws nothing.
        result = GDI_ERROR;
    } else if (DestWidth > 0 && DestHeight > 0 && SrcWidth > 0 && SrcHeight > 0 && raster::RopSupported(Rop)
               && raster::DescribeDib(Bits, Info, ColorUse, dib)) {
        // The result is DestHeight whenever the arguments are accepted, however much is clipped or
        // skipped.
        result = DestHeight;
        TTarget target;
        if (targetOf(DC->Target, target)) {
            const std::int64_t xDest = static_cast<std::int64_t>(XDest) + DC->OriginX;
            const std::int64_t yDest = static_cast<std::int64_t>(YDest) + DC->OriginY;
            std::vector<std::int32_t>* columns = nullptr;
            const TRange cols = mapColumns(xDest, DestWidth, XSrc, SrcWidth, target.Width, dib.Width, columns);
            // Rows are clipped to the target only, and each mapped source line is checked inside
            // the loop.
            const TRange rows = intersect(TRange{0, DestHeight}, TRange{-yDest, static_cast<std::int64_t>(target.Height) - yDest});
            if (!cols.Empty() && !rows.Empty()) {
                const int n = static_cast<int>(cols.Hi - cols.Lo);
                const bool oneToOne = SrcWidth == DestWidth;
                // Streaming is used only for a one-to-one copy into a big target, because gathers
                // take no stream flag and every other operation goes through CombineRop.
                const bool stream = Rop == SRCCOPY && oneToOne && target.Big();
                const raster::SpanFn span = raster::SpanFor(dib.BitCount, stream);
                const raster::GatherFn gather = raster::GatherFor(dib.BitCount);
                // For an operation other than SRCCOPY, the converted row lands in scratch and is
                // then combined. SRCCOPY writes straight into the target.
                std::uint32_t* scratch = Rop == SRCCOPY ? nullptr : scratchPixels(static_cast<std::size_t>(n)).data();
                for (std::int64_t j = rows.Lo; j < rows.Hi; ++j) {
                    // For example, DestHeight 4 and SrcHeight 2 give t = 0, 0, 1, 1 for j = 0..3.
                    const std::int64_t t = j * SrcHeight / DestHeight; // rows down from the rectangle's top
                    const std::int64_t line = dib.BottomUp ? static_cast<std::int64_t>(YSrc) + SrcHeight - 1 - t
                                                           : static_cast<std::int64_t>(YSrc) + t;
                    // A line outside the bitmap leaves that target row untouched.
                    if (line < 0 || line >= dib.Height)
                        continue;
                    const std::uint8_t* row = dib.Bits + line * dib.Stride;
                    std::uint32_t* out = target.Row(yDest + j) + xDest + cols.Lo;
                    std::uint32_t* dst = scratch != nullptr ? scratch : out;
                    // With equal widths, mapColumns yields consecutive columns, so a span from the
                    // first one matches the gather.
                    if (oneToOne)
                        span(row, (*columns)[0], n, dst, dib.Lut);
                    else
                        gather(row, columns->data(), n, dst, dib.Lut);
                    if (scratch != nullptr)
                        raster::CombineRop(Rop, scratch, out, n);
                }
                if (stream)
                    raster::StoreFence();
            }
        }
    }
    if (DC->Log != nullptr)
        logTransfer(DC, TRasterCallKind::StretchDIBits, TRasterRect{XDest, YDest, DestWidth, DestHeight},
                    TRasterRect{XSrc, YSrc, SrcWidth, SrcHeight}, 0, 0, Bits, Info, Rop, result);
    return result;
}

int SetDIBits(HDC DC, HBITMAP Bitmap, unsigned StartScan, unsigned ScanLines, const void* Bits,
              const BITMAPINFO* Info, unsigned ColorUse)
{
    int result = 0;
    TDibView dib;
    // A stock bitmap, or one selected into a context, is not written.
    if (Bitmap != nullptr && !Bitmap->Stock && Bitmap->SelectedInto == nullptr && !HasFailure(DC, FailSetDIBits)
        && raster::DescribeDib(Bits, Info, ColorUse, dib)) {
        const TRange lines = intersect(TRange{static_cast<std::int64_t>(StartScan),
                                              static_cast<std::int64_t>(StartScan) + ScanLines},
                                       TRange{0, dib.Height});
        TTarget target;
        if (!lines.Empty() && targetOf(&Bitmap->Image, target)) {
            const raster::SpanFn span = raster::SpanFor(dib.BitCount);
            // Columns beyond the narrower of record and bitmap are dropped.
            const int n = std::min(dib.Width, target.Width);
            for (std::int64_t line = lines.Lo; line < lines.Hi; ++line) {
                // The record's top row goes onto the bitmap's top row.
                const std::int64_t y = dib.BottomUp ? dib.Height - 1 - line : line;
                // y is never negative, because line < dib.Height, so only the bottom needs
                // checking.
                if (y >= target.Height)
                    continue;
                span(dib.Bits + (line - StartScan) * dib.Stride, 0, n, target.Row(y), dib.Lut);
            }
            // The result counts every supplied line, including those skipped below the bitmap.
            result = static_cast<int>(lines.Hi - lines.Lo);
        }
    }
    if (DC != nullptr && DC->Log != nullptr)
        logTransfer(DC, TRasterCallKind::SetDIBits, TRasterRect{}, TRasterRect{}, static_cast<int>(StartScan),
                    static_cast<int>(ScanLines), Bits, Info, 0, result);
    return result;
}

bool StretchBlt(HDC DestDC, int XDest, int YDest, int DestWidth, int DestHeight, HDC SrcDC, int XSrc, int YSrc,
                int SrcWidth, int SrcHeight, std::uint32_t Rop)
{
    if (DestDC == nullptr)
        return false;
    bool ok = false;
    TTarget target;
    TTarget source;
    if (!HasFailure(DestDC, FailStretchBlt) && SrcDC != nullptr && DestWidth > 0 && DestHeight > 0 && SrcWidth > 0
        && SrcHeight > 0 && raster::RopSupported(Rop)) {
        // Valid arguments succeed even if either context has no drawable image.
        ok = true;
        if (targetOf(DestDC->Target, target) && targetOf(SrcDC->Target, source)) {
            const std::int64_t xDest = static_cast<std::int64_t>(XDest) + DestDC->OriginX;
            const std::int64_t yDest = static_cast<std::int64_t>(YDest) + DestDC->OriginY;
            // Both corners are in device pixels of their own contexts.
            const std::int64_t xSrc = static_cast<std::int64_t>(XSrc) + SrcDC->OriginX;
            const std::int64_t ySrc = static_cast<std::int64_t>(YSrc) + SrcDC->OriginY;
            std::vector<std::int32_t>* columns = nullptr;
            const TRange cols = mapColumns(xDest, DestWidth, xSrc, SrcWidth, target.Width, source.Width, columns);
            const std::int64_t lo = cols.Lo;
            const std::int64_t hi = cols.Hi;
            const TRange rows = intersect(TRange{0, DestHeight}, TRange{-yDest, static_cast<std::int64_t>(target.Height) - yDest});
            if (lo < hi && !rows.Empty()) {
                const int n = static_cast<int>(hi - lo);
                // Always through a scratch row: source and target may be one image.
                std::uint32_t* scratch = scratchPixels(static_cast<std::size_t>(n)).data();
                for (std::int64_t j = rows.Lo; j < rows.Hi; ++j) {
                    // Source rows are sampled nearest-lower, like the columns.
                    const std::int64_t sy = ySrc + j * SrcHeight / DestHeight;
                    if (sy < 0 || sy >= source.Height)
                        continue;
                    const std::uint32_t* in = source.Row(sy);
                    for (int k = 0; k < n; ++k)
                        scratch[k] = raster::Opaque | in[(*columns)[static_cast<std::size_t>(k)]];
                    raster::CombineRop(Rop, scratch, target.Row(yDest + j) + xDest + lo, n);
                }
            }
        }
    }
    if (DestDC->Log != nullptr) {
        TRasterCall call;
        call.Kind = TRasterCallKind::StretchBlt;
        call.DC = DestDC;
        call.Dest = TRasterRect{XDest, YDest, DestWidth, DestHeight};
        call.Src = TRasterRect{XSrc, YSrc, SrcWidth, SrcHeight};
        if (SrcDC != nullptr && SrcDC->Target != nullptr) {
            call.SourceWidth = SrcDC->Target->width();
            call.SourceHeight = SrcDC->Target->height();
            // The depth comes from the selected bitmap when there is one, otherwise from the
            // context.
            call.SourceBitCount = SrcDC->Bitmap != nullptr ? SrcDC->Bitmap->BitsPixel : SrcDC->BitsPixel;
        }
        call.Rop = Rop;
        call.Palette = DestDC->Palette;
        call.Result = ok ? 1 : 0;
        RecordRasterCall(*DestDC->Log, call);
    }
    return ok;
}

} // namespace platform
