#include "PictureWriter.h"

#include "PictureEncoders.h"
#include "TProgress.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {
constexpr int kJpegQuality = 92;

QList<TSaveFormat> allSaveFormats()
{
    return {
        {QStringLiteral("PNG-Bild (*.png)"), QStringLiteral("png"), "png"},
        {QStringLiteral("JPEG-Bild (*.jpg *.jpeg)"), QStringLiteral("jpg"), "jpeg"},
        {QStringLiteral("BMP-Bild (*.bmp)"), QStringLiteral("bmp"), "bmp"},
        {QStringLiteral("WebP-Bild (*.webp)"), QStringLiteral("webp"), "webp"},
        {QStringLiteral("TIFF-Bild (*.tif *.tiff)"), QStringLiteral("tif"), "tiff"},
    };
}

// PNG and WebP go through their libraries directly (PictureEncoders.h), the
// other formats through Qt's writers. False when the encoding failed or was
// stopped; Reason then says why.
bool encode(const QImage& image, const QByteArray& format, QIODevice& device, TProgress* progress, QString& reason)
{
    TEncodeResult result;
    if (format == "png") {
        result = EncodePng(image, device, progress, reason);
    } else if (format == "webp") {
        result = EncodeWebp(image, device, progress, reason);
    } else {
        QImageWriter writer(&device, format);
        if (format == "jpeg")
            writer.setQuality(kJpegQuality);
        if (progress != nullptr && !progress->Advance(0, image.height())) {
            result = TEncodeResult::Stopped;
        } else if (!writer.write(image)) {
            result = TEncodeResult::Failed;
            reason = writer.errorString();
        } else if (progress != nullptr && !progress->Advance(image.height(), image.height())) {
            result = TEncodeResult::Stopped;
        } else {
            result = TEncodeResult::Written;
        }
    }
    if (result == TEncodeResult::Stopped)
        reason = QStringLiteral("Das Speichern wurde abgebrochen.");
    return result == TEncodeResult::Written;
}

} // namespace

QList<TSaveFormat> WritableSaveFormats()
{
    const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
    QList<TSaveFormat> formats;
    for (const TSaveFormat& format : allSaveFormats())
        if (supported.contains(format.Format))
            formats.append(format);
    return formats;
}

QString SaveSuffixForFilter(const QString& filter)
{
    for (const TSaveFormat& format : allSaveFormats())
        if (format.Filter == filter)
            return format.Suffix;
    return QStringLiteral("png");
}

QByteArray SaveFormatForFileName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return "tiff";
    for (const TSaveFormat& format : WritableSaveFormats())
        if (format.Suffix == suffix)
            return format.Format;
    return {};
}

bool WritePicture(const QImage& image, const QString& fileName, QString* ErrorText)
{
    return WritePictureWithProgress(image, fileName, ErrorText, nullptr);
}

bool WritePictureWithProgress(const QImage& image, const QString& fileName, QString* ErrorText, TProgress* Progress)
{
    auto fail = [ErrorText](const QString& reason) {
        if (ErrorText != nullptr)
            *ErrorText = reason;
        return false;
    };
    const QByteArray format = SaveFormatForFileName(fileName);
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return fail(QStringLiteral("Für die Endung „%1“ gibt es kein Bildformat.").arg(QFileInfo(fileName).suffix()));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QString encoderReason;
    if (!encode(image, format, file, Progress, encoderReason)) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : encoderReason;
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
