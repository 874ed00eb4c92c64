// Writing JPEG files with libjpeg-turbo, row by row, straight from the
// image's 32-bit pixels. libjpeg reports errors through error_exit, which
// must not return: it leaves with longjmp. The function that calls setjmp
// (compress) makes no object with a destructor after it.
#include "PictureEncoders.h"
#include "PictureRows.h"
#include "TProgress.h"

#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <csetjmp>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr std::size_t BufferBytes = 64 * 1024;

struct JpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void leaveJpeg(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// The compressed bytes go to the device through a buffer of our own.
struct DeviceTarget {
    jpeg_destination_mgr Manager;
    QIODevice* Device;
    JOCTET Buffer[BufferBytes];
    bool Failed = false;
};

void startTarget(j_compress_ptr info)
{
    auto* target = reinterpret_cast<DeviceTarget*>(info->dest);
    target->Manager.next_output_byte = target->Buffer;
    target->Manager.free_in_buffer = BufferBytes;
}

bool flushTarget(DeviceTarget& target, std::size_t length)
{
    const auto size = static_cast<qint64>(length);
    if (target.Device->write(reinterpret_cast<const char*>(target.Buffer), size) != size)
        target.Failed = true;
    target.Manager.next_output_byte = target.Buffer;
    target.Manager.free_in_buffer = BufferBytes;
    return !target.Failed;
}

boolean emptyTarget(j_compress_ptr info)
{
    auto* target = reinterpret_cast<DeviceTarget*>(info->dest);
    if (!flushTarget(*target, BufferBytes))
        ERREXIT(info, JERR_FILE_WRITE);
    return TRUE;
}

void endTarget(j_compress_ptr info)
{
    auto* target = reinterpret_cast<DeviceTarget*>(info->dest);
    if (!flushTarget(*target, BufferBytes - target->Manager.free_in_buffer))
        ERREXIT(info, JERR_FILE_WRITE);
}

// The work between setjmp and its end; the image is RGB32.
TEncodeResult compress(jpeg_compress_struct& info, JpegErrors& errors, DeviceTarget& target, const QImage& image,
                       int quality, TProgress* progress)
{
    if (setjmp(errors.Jump) != 0)
        return TEncodeResult::Failed;
    jpeg_create_compress(&info);
    info.dest = &target.Manager;
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX; // a QRgb word's bytes in memory, on a little-endian machine
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The picture's resolution, as Qt's writer records it.
    info.density_unit = 1; // dots per inch
    info.X_density = static_cast<UINT16>(qBound(1, qRound(image.dotsPerMeterX() * 0.0254), 65535));
    info.Y_density = static_cast<UINT16>(qBound(1, qRound(image.dotsPerMeterY() * 0.0254), 65535));
    jpeg_start_compress(&info, TRUE);
    const JDIMENSION height = info.image_height;
    while (info.next_scanline < height) {
        if (progress != nullptr && !progress->Advance(info.next_scanline, height))
            return TEncodeResult::Stopped;
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return TEncodeResult::Written;
}

} // namespace

TEncodeResult EncodeJpeg(const QImage& original, QIODevice& device, TProgress* progress, QString& reason, int quality)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the rows are handed to libjpeg as BGRX bytes");
    // JPEG keeps no transparency: the colours are written as they are.
    const QImage image = OpaqueRgb32(original);
    if (image.isNull()) {
        reason = QStringLiteral("Das Bild ist leer.");
        return TEncodeResult::Failed;
    }
    if (image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION) {
        reason = QStringLiteral("JPEG-Bilder sind höchstens %1 × %1 Bildpunkte groß.").arg(JPEG_MAX_DIMENSION);
        return TEncodeResult::Failed;
    }
    jpeg_compress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = leaveJpeg;
    auto target = std::make_unique<DeviceTarget>();
    target->Manager.init_destination = startTarget;
    target->Manager.empty_output_buffer = emptyTarget;
    target->Manager.term_destination = endTarget;
    target->Device = &device;
    const TEncodeResult result = compress(info, errors, *target, image, quality, progress);
    jpeg_destroy_compress(&info);
    if (result == TEncodeResult::Failed && !target->Failed)
        reason = QStringLiteral("Der JPEG-Kodierer meldet: %1").arg(QString::fromLocal8Bit(errors.Message));
    if (result == TEncodeResult::Written && progress != nullptr && !progress->Advance(image.height(), image.height()))
        return TEncodeResult::Stopped;
    return result;
}
