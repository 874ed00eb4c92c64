// Writing WebP files with libwebp, straight from the image's pixels.
#include "PictureEncoders.h"
#include "TProgress.h"

#include <webp/encode.h>

namespace {

// libwebp's writer callback. custom_ptr carries the QIODevice, and any short write returns 0,
// which makes WebPEncode fail.
int writeToDevice(const std::uint8_t* data, std::size_t size, const WebPPicture* picture)
{
    auto* device = static_cast<QIODevice*>(picture->custom_ptr);
    const auto length = static_cast<qint64>(size);
    return device->write(reinterpret_cast<const char*>(data), length) == length ? 1 : 0;
}

struct ProgressReport {
    TProgress* Progress;
    int Height;
};

// libwebp reports percent; the progress hears of rows.
int reportProgress(int percent, const WebPPicture* picture)
{
    const auto* report = static_cast<const ProgressReport*>(picture->user_data);
    // Percent becomes rows of the total: 50 % of a 480-row image reports 240 of 480. A false from
    // Advance returns 0, which libwebp turns into VP8_ENC_ERROR_USER_ABORT.
    return report->Progress->Advance(static_cast<long long>(report->Height) * percent / 100, report->Height) ? 1 : 0;
}

} // namespace

TWebpSettings DefaultWebpSettings()
{
    // Quality 75 on libwebp's 0 to 100 scale, and method 0, its fastest.
    return TWebpSettings{75.0f, 0};
}

TEncodeResult EncodeWebp(const QImage& original, QIODevice& device, TProgress* progress, QString& reason,
                         TWebpSettings settings)
{
    if (original.width() > WEBP_MAX_DIMENSION || original.height() > WEBP_MAX_DIMENSION) {
        reason = QStringLiteral("WebP-Bilder sind höchstens %1 × %1 Bildpunkte groß.").arg(WEBP_MAX_DIMENSION);
        return TEncodeResult::Failed;
    }
    // ARGB32 holds each pixel as the 32-bit word that libwebp reads.
    const QImage::Format wanted = original.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // An image already in the wanted format is used as it is. A failed conversion gives a null
    // image, which is caught below.
    const QImage image = original.format() == wanted ? original : original.convertToFormat(wanted);
    WebPConfig config;
    WebPPicture picture;
    if (image.isNull() || !WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        reason = QStringLiteral("Der WebP-Kodierer lässt sich nicht einrichten.");
        return TEncodeResult::Failed;
    }
    config.quality = settings.Quality;
    config.method = settings.Method;
    picture.width = image.width();
    picture.height = image.height();
    picture.use_argb = 1;
    // The encoder leaves ARGB input untouched.
    picture.argb = const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(image.constBits()));
    // The stride counts 32-bit pixels, not bytes.
    picture.argb_stride = static_cast<int>(image.bytesPerLine() / 4);
    picture.writer = writeToDevice;
    picture.custom_ptr = &device;
    // The report must outlive WebPEncode, which reads it through user_data. The hook is set only
    // when there is a progress, so reportProgress never sees a null one.
    ProgressReport report{progress, image.height()};
    if (progress != nullptr) {
        picture.progress_hook = reportProgress;
        picture.user_data = &report;
    }
    const bool written = WebPEncode(&config, &picture) != 0;
    // The error code is taken before the picture is freed.
    const WebPEncodingError error = picture.error_code;
    WebPPictureFree(&picture);
    // A written file still reports its last row. A stop asked for at that point turns it into
    // Stopped.
    if (written)
        return progress == nullptr || progress->Advance(image.height(), image.height()) ? TEncodeResult::Written
                                                                                         : TEncodeResult::Stopped;
    // An abort asked for by the progress counts as a stop, not a failure, and leaves reason
    // untouched.
    if (error == VP8_ENC_ERROR_USER_ABORT)
        return TEncodeResult::Stopped;
    reason = QStringLiteral("Der WebP-Kodierer meldet Fehler %1.").arg(int(error));
    return TEncodeResult::Failed;
}
