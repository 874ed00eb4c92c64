/*
 * Saves an image to a file whose format follows from the name's suffix, and maps system error
 * numbers to German messages. WritePictureWithProgress checks the format, and writeAtomically then
 * opens a QSaveFile and wraps its handle in a TFileBytes device. The encoder chosen by encode
 * writes to that device, and the result is synced and committed only if neither the device nor the
 * encoder failed. The device's first error number is checked before the encoder's answer, so a
 * failed write is reported as the system's error. FailNextPictureWrite sets a shared error number
 * that the next write on any such device reports instead of writing.
 */
#include "PictureWriter.h"

#include "PictureEncoders.h"
#include "TProgress.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Quality passed to EncodeJpeg for every JPEG that WritePicture saves.
constexpr int kJpegQuality = 92;

// Shared by all devices, and consumed by the first writeData that finds it non-zero.
int failNextWrite = 0;

QString stoppedReason()
{
    return QStringLiteral("Das Speichern wurde abgebrochen.");
}

// The bytes of the file being saved, written with the system's own calls so
// that a failure keeps the error number of the call that failed. Writes at
// the device's position: some encoders go back to fill in sizes.
class TFileBytes : public QIODevice {
public:
    // Opened unbuffered, so every write reaches writeData at once. The handle stays the
    // QSaveFile's, and nothing here closes it.
    explicit TFileBytes(int handle) : FHandle(handle) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    // The system's error number of the write that failed, 0 if none did.
    int Error() const { return FError; }

    // The file's current length from fstat, or 0 when fstat fails.
    qint64 size() const override
    {
        struct stat status {};
        return ::fstat(FHandle, &status) == 0 ? static_cast<qint64>(status.st_size) : 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    // Each chunk goes to pos() + done, so a device seeked back overwrites in place. Short writes
    // continue from where they stopped, and EINTR is retried. Once FError is set, every later
    // write returns -1 at once and Error keeps the first number.
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 done = 0;
        while (FError == 0 && done < length) {
            if (failNextWrite != 0) {
                // The injected number is reported as this write's failure, and nothing of this
                // chunk is written.
                FError = std::exchange(failNextWrite, 0);
                break;
            }
            const ssize_t written =
                ::pwrite(FHandle, data + done, static_cast<std::size_t>(length - done), static_cast<off_t>(pos() + done));
            if (written < 0 && errno != EINTR)
                FError = errno;
            else if (written > 0)
                done += written;
        }
        return FError == 0 ? done : -1;
    }

private:
    int FHandle;
    int FError = 0;
};

// Each entry holds the dialog filter, the suffix given to new names, and Qt's format name.
// WritableSaveFormats keeps this order.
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

// Every format goes through its encoder (PictureEncoders.h), which reports
// the rows as it writes them. False when the encoding failed or was stopped;
// Reason then says why.
bool encode(const QImage& image, const QByteArray& format, QIODevice& device, TProgress* progress, QString& reason)
{
    TEncodeResult result;
    // Any name other than the four listed goes to the TIFF encoder.
    if (format == "png")
        result = EncodePng(image, device, progress, reason);
    else if (format == "webp")
        result = EncodeWebp(image, device, progress, reason);
    else if (format == "jpeg")
        result = EncodeJpeg(image, device, progress, reason, kJpegQuality);
    else if (format == "bmp")
        result = EncodeBmp(image, device, progress, reason);
    else
        result = EncodeTiff(image, device, progress, reason);
    if (result == TEncodeResult::Stopped)
        reason = stoppedReason();
    return result == TEncodeResult::Written;
}

// Writes the file with Encode, which writes the bytes to the device it is
// given and tells whether it succeeded (a reason when not). An existing file
// is replaced only when everything succeeded; otherwise it stays as it was,
// no temporary file is left, and ErrorText says why in German. The error
// number is taken right after each call that failed.
bool writeAtomically(const QString& fileName, QString* ErrorText,
                     const std::function<bool(QIODevice&, QString&)>& Encode)
{
    auto fail = [ErrorText](const QString& reason) {
        if (ErrorText != nullptr)
            *ErrorText = reason;
        return false;
    };
    QSaveFile file(fileName);
    // Cleared so that an open failing without errno gives 0, and SaveErrorReason then falls back
    // to Qt's errorString. The same holds before commit.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        return fail(SaveErrorReason(error, file.errorString()));
    }
    TFileBytes bytes(file.handle());
    QString encoderReason;
    const bool encoded = Encode(bytes, encoderReason);
    if (bytes.Error() != 0 || !encoded) {
        // Discards the temporary file, so an existing file stays as it was.
        file.cancelWriting();
        return fail(bytes.Error() != 0 ? SaveErrorReason(bytes.Error(), QString()) : encoderReason);
    }
    // A file system that allocates late reports a full disk here.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        const int error = errno;
        file.cancelWriting();
        return fail(SaveErrorReason(error, QString()));
    }
    errno = 0;
    // The only step that replaces the target file.
    if (!file.commit()) {
        const int error = errno;
        return fail(SaveErrorReason(error, file.errorString()));
    }
    return true;
}

} // namespace

QList<TSaveFormat> WritableSaveFormats()
{
    // Only formats Qt can write are offered, although the encoders here do the writing.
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

// Case does not matter: "Bild.JPEG" gives "jpeg". jpg, jpeg, tif and tiff are named even without a
// Qt writer. Other suffixes count only when writable, and anything else gives an empty array.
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

// Trailing dots are dropped before the filter's suffix is added: "Fotos/Urlaub." with the PNG
// filter gives "Fotos/Urlaub.png". A name of only dots is kept whole, and "Bild.gif" becomes
// "Bild.gif.png". Without a slash, the folder is empty.
QString SaveFileNameFor(const QString& fileName, const QString& filter)
{
    if (!SaveFormatForFileName(fileName).isEmpty())
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString folder = fileName.left(slash + 1);
    const QString name = fileName.mid(slash + 1);
    QString stem = name;
    while (stem.endsWith(u'.'))
        stem.chop(1);
    if (stem.isEmpty())
        stem = name;
    return folder + stem + u'.' + SaveSuffixForFilter(filter);
}

QString SaveErrorReason(int errorNumber, const QString& Fallback)
{
    switch (errorNumber) {
    case 0:
        // The fallback may be empty, as after a failed write.
        return Fallback;
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger ist nicht genügend Platz.");
    case EROFS:
        return QStringLiteral("Auf den Datenträger kann nur gelesen, nicht geschrieben werden.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Sie haben keine Berechtigung, hier zu speichern.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Den Ordner gibt es nicht.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case EISDIR:
        return QStringLiteral("Unter diesem Namen gibt es schon einen Ordner.");
    case EFBIG:
        return QStringLiteral("Die Datei wäre für den Datenträger zu groß.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.");
    default:
        return QStringLiteral("Das System meldet den Fehler %1 (%2).")
            .arg(errorNumber)
            .arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

QByteArray PngBytes(const QImage& image, TProgress* Progress)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    if (EncodePng(image, buffer, Progress, reason) != TEncodeResult::Written)
        return {};
    return bytes;
}

void FailNextPictureWrite(int errorNumber)
{
    failNextWrite = errorNumber;
}

bool WritePicture(const QImage& image, const QString& fileName, QString* ErrorText)
{
    return WritePictureWithProgress(image, fileName, ErrorText, nullptr);
}

bool WritePictureWithProgress(const QImage& image, const QString& fileName, QString* ErrorText, TProgress* Progress)
{
    const QByteArray format = SaveFormatForFileName(fileName);
    // jpg and tif names pass SaveFormatForFileName even without a Qt writer, and they are refused
    // here.
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        if (ErrorText != nullptr)
            *ErrorText = QStringLiteral("Für die Endung „%1“ gibt es kein Bildformat.").arg(QFileInfo(fileName).suffix());
        return false;
    }
    return writeAtomically(fileName, ErrorText, [&](QIODevice& device, QString& reason) {
        return encode(image, format, device, Progress, reason);
    });
}

bool WritePngWithProgress(const QImage& image, const TPngChunk* Extra, const QString& fileName, QString* ErrorText,
                          TProgress* Progress)
{
    // Always PNG with the photo settings, whatever the suffix, and Extra is written after the
    // header chunk.
    return writeAtomically(fileName, ErrorText, [&](QIODevice& device, QString& reason) {
        const TEncodeResult result = EncodePng(image, device, Progress, reason, DefaultPngSettings(), Extra);
        if (result == TEncodeResult::Stopped)
            reason = stoppedReason();
        return result == TEncodeResult::Written;
    });
}
