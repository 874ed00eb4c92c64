// Reading JPEG files with libjpeg, straight into the bottom-up picture rows.
//
// libjpeg reports fatal errors through a callback that must not return; we
// leave with longjmp. The function that calls setjmp (runJpegJob) holds no
// C++ object with a destructor, and everything that must be released after a
// jump lives in the JpegJob that its caller owns, so the jump only ever skips
// libjpeg's own C frames.
#include "Bildkern2Internal.h"
#include "Bildkern2.h"
#include "TProgress.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace bildkern2 {

namespace {

// A progressive JPEG of a few kilobytes can hold thousands of scans, each of
// which makes libjpeg walk every coefficient again; real encoders write at
// most a few dozen.
constexpr int MaxScans = 500;

// Rows decoded per call of jpeg_read_scanlines.
constexpr int StripRows = 16;

struct JpegErrors {
    jpeg_error_mgr Manager; // first member: libjpeg sees only this part
    std::jmp_buf Jump;
    bool ReachedEnd = false; // the data ended before an end marker
};

struct JpegJob {
    jpeg_decompress_struct Info;
    JpegErrors Errors;
    jpeg_progress_mgr Progress;
    TDib Dib;
    std::uint8_t* Strip = nullptr; // rows waiting to be turned (orientations 5 to 8)
    bool NotHandled = false;
    TProgress* Rows = nullptr; // told of the rows decoded, may stop the decoding
};

[[noreturn]] void leaveJpeg(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::longjmp(errors->Jump, 1);
}

// Warnings (level -1) about damaged or missing data end the decoding: a
// truncated or corrupt file gives no picture rather than one padded with grey.
// The few warnings about harmless oddities are ignored, as are trace messages.
//
// When the data ends, libjpeg's memory source warns and makes up an end
// marker. That alone harms nothing: a file that lacks only its end marker
// holds every row. Where data was missing, the decoder warns a second time,
// when it hits that marker while it still needs bits (or a restart marker),
// and that warning ends the decoding. Scans that are missing as a whole
// raise no such warning; scansComplete finds them.
void onJpegMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
        reinterpret_cast<JpegErrors*>(info->err)->ReachedEnd = true;
        return;
    case JWRN_EXTRANEOUS_DATA: // stray bytes between markers, common in camera files
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
        return;
    default:
        leaveJpeg(info);
    }
}

void quietJpegOutput(j_common_ptr) { }

void watchScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > MaxScans)
        leaveJpeg(info);
}

// Whether every component appeared in a scan and, in a progressive file,
// every coefficient was refined to its last bit. Meant for files whose data
// ended early: one that stops between two scans decodes without a warning
// about data, but colourless or blurred.
bool scansComplete(const jpeg_decompress_struct& info)
{
    for (int c = 0; c < info.num_components; ++c) {
        if (info.comp_info[c].quant_table == nullptr) // saved when the component's first scan starts
            return false;
        if (info.progressive_mode) {
            for (int k = 0; k < DCTSIZE2; ++k) {
                if (info.coef_bits[c][k] != 0) // -1: never sent; above 0: bits still to come
                    return false;
            }
        }
    }
    return true;
}

// Tells the progress how many rows are in; leaves when it asks to stop.
void reportRows(JpegJob& job)
{
    if (job.Rows != nullptr && !job.Rows->Advance(job.Info.output_scanline, job.Info.output_height))
        leaveJpeg(reinterpret_cast<j_common_ptr>(&job.Info));
}

int orientationOf(jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        const int orientation = exifOrientation(marker->data, marker->data_length);
        if (orientation != 0)
            return orientation;
    }
    return 1;
}

void reversePixels(std::uint8_t* row, int width, int bytesPerPixel)
{
    if (bytesPerPixel == 1) {
        std::reverse(row, row + width);
        return;
    }
    std::uint8_t* left = row;
    std::uint8_t* right = row + static_cast<std::ptrdiff_t>(width - 1) * 3;
    while (left < right) {
        std::swap(left[0], right[0]);
        std::swap(left[1], right[1]);
        std::swap(left[2], right[2]);
        left += 3;
        right -= 3;
    }
}

// Orientations 1 to 4 keep the row length: each decoded row goes straight to
// its place, mirrored in place where needed.
void readStraight(JpegJob& job, int orientation, int bytesPerPixel)
{
    jpeg_decompress_struct& info = job.Info;
    const int height = static_cast<int>(info.output_height);
    const int width = static_cast<int>(info.output_width);
    // Orientations 1 and 2 keep the top row on top, so the first decoded row
    // is the last one in memory; 3 and 4 turn the picture upside down.
    const bool topFirst = orientation == 3 || orientation == 4;
    const bool mirror = orientation == 2 || orientation == 3;
    JSAMPROW rows[StripRows];
    while (info.output_scanline < info.output_height) {
        reportRows(job);
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min(StripRows, height - first);
        for (int i = 0; i < count; ++i) {
            const int y = first + i;
            const int memoryRow = topFirst ? y : height - 1 - y;
            rows[i] = job.Dib.Bits + static_cast<std::ptrdiff_t>(memoryRow) * job.Dib.RowBytes;
        }
        const auto got = static_cast<int>(jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count)));
        if (got <= 0)
            leaveJpeg(reinterpret_cast<j_common_ptr>(&info));
        if (mirror) {
            for (int i = 0; i < got; ++i)
                reversePixels(rows[i], width, bytesPerPixel);
        }
    }
}

// Orientations 5 to 8 turn rows into columns: a strip of rows is decoded into
// a buffer, then each of its columns becomes a run of pixels in one row.
void readTurned(JpegJob& job, int orientation, int bytesPerPixel)
{
    jpeg_decompress_struct& info = job.Info;
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    const std::size_t stripRowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    job.Strip = static_cast<std::uint8_t*>(std::malloc(stripRowBytes * StripRows));
    if (job.Strip == nullptr)
        leaveJpeg(reinterpret_cast<j_common_ptr>(&info));

    // The turned picture is height wide and width high. Source pixel (x, y)
    // lands in column tx = y (5, 8) or height-1-y (6, 7) and in row ty = x
    // (5, 6) or width-1-x (7, 8), rows counted from the top.
    const bool columnFromBottom = orientation == 6 || orientation == 7;
    const bool rowFromRight = orientation == 7 || orientation == 8;
    const int turnedHeight = width;
    JSAMPROW rows[StripRows];
    for (int i = 0; i < StripRows; ++i)
        rows[i] = job.Strip + stripRowBytes * i;

    while (info.output_scanline < info.output_height) {
        reportRows(job);
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min(StripRows, height - first);
        const auto got = static_cast<int>(jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count)));
        if (got <= 0)
            leaveJpeg(reinterpret_cast<j_common_ptr>(&info));
        for (int x = 0; x < width; ++x) {
            const int ty = rowFromRight ? width - 1 - x : x;
            std::uint8_t* target = job.Dib.Bits + static_cast<std::ptrdiff_t>(turnedHeight - 1 - ty) * job.Dib.RowBytes;
            const std::uint8_t* source = job.Strip + static_cast<std::size_t>(x) * bytesPerPixel;
            for (int i = 0; i < got; ++i, source += stripRowBytes) {
                const int y = first + i;
                const int tx = columnFromBottom ? height - 1 - y : y;
                std::uint8_t* pixel = target + static_cast<std::ptrdiff_t>(tx) * bytesPerPixel;
                pixel[0] = source[0];
                if (bytesPerPixel == 3) {
                    pixel[1] = source[1];
                    pixel[2] = source[2];
                }
            }
        }
    }
}

// Everything that a jump out of libjpeg must not skip is in job; this
// function itself holds nothing that needs releasing.
bool runJpegJob(JpegJob& job, const std::uint8_t* data, std::size_t size)
{
    if (setjmp(job.Errors.Jump) != 0)
        return false;

    jpeg_decompress_struct& info = job.Info;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = MaxDecodedBytes;
    info.progress = &job.Progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);

    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = JCS_EXT_BGR;
        break;
    default:
        job.NotHandled = true;
        return false;
    }
    if (refusedAsTooLarge(info.image_width, info.image_height))
        return false;
    const int orientation = orientationOf(info);

    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    const int bytesPerPixel = info.output_components;
    if (bytesPerPixel != 1 && bytesPerPixel != 3)
        return false;
    const bool turned = orientation >= 5;
    job.Dib = newdib(turned ? height : width, turned ? width : height, bytesPerPixel * 8, nullptr, 0);
    if (job.Dib.Bits == nullptr)
        return false;
    if (bytesPerPixel == 1)
        fillGreyRamp(job.Dib.Info);

    if (turned)
        readTurned(job, orientation, bytesPerPixel);
    else
        readStraight(job, orientation, bytesPerPixel);
    reportRows(job);
    // Every row is in; what follows the image data (if anything) is not read.
    return !job.Errors.ReachedEnd || scansComplete(info);
}

std::uint32_t readTiff16(const std::uint8_t* p, bool littleEndian)
{
    return littleEndian ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8
                        : std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]);
}

std::uint32_t readTiff32(const std::uint8_t* p, bool littleEndian)
{
    return littleEndian ? readTiff16(p, true) | readTiff16(p + 2, true) << 16
                        : readTiff16(p, false) << 16 | readTiff16(p + 2, false);
}

} // namespace

int exifOrientation(const std::uint8_t* payload, std::size_t size)
{
    static const std::uint8_t exifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (payload == nullptr || size < sizeof exifHeader + 8 || std::memcmp(payload, exifHeader, sizeof exifHeader) != 0)
        return 0;
    const std::uint8_t* tiff = payload + sizeof exifHeader;
    const std::size_t length = size - sizeof exifHeader;
    bool littleEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        littleEndian = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        littleEndian = false;
    else
        return 0;
    if (readTiff16(tiff + 2, littleEndian) != 42)
        return 0;
    const std::uint32_t directory = readTiff32(tiff + 4, littleEndian);
    if (directory > length || length - directory < 2)
        return 0;
    const std::uint32_t entries = readTiff16(tiff + directory, littleEndian);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + std::size_t(12) * i;
        if (entry + 12 > length)
            break;
        if (readTiff16(tiff + entry, littleEndian) != 0x0112)
            continue;
        // Orientation is one SHORT, held in the first two bytes of the value.
        if (readTiff16(tiff + entry + 2, littleEndian) != 3)
            return 0;
        const std::uint32_t value = readTiff16(tiff + entry + 8, littleEndian);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
    }
    return 0;
}

TDib decodeJpeg(const std::uint8_t* data, std::size_t size, bool& notHandled, TProgress* progress)
{
    notHandled = false;
    // Value-initialised: libjpeg expects a zeroed record before creation.
    auto job = std::make_unique<JpegJob>();
    job->Info.err = jpeg_std_error(&job->Errors.Manager);
    job->Errors.Manager.error_exit = leaveJpeg;
    job->Errors.Manager.emit_message = onJpegMessage;
    job->Errors.Manager.output_message = quietJpegOutput;
    job->Progress.progress_monitor = watchScans;
    job->Rows = progress;

    const bool ok = runJpegJob(*job, data, size);

    jpeg_destroy_decompress(&job->Info);
    std::free(job->Strip);
    TDib result = job->Dib;
    notHandled = job->NotHandled;
    if (!ok) {
        deldib(result);
        return TDib{};
    }
    return result;
}

} // namespace bildkern2
