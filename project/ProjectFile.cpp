#include "ProjectFile.h"

#include "Bildkern2.h"
#include "DibImage.h"
#include "PngChunks.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {

TProjectReading failed(TProjectError error, std::uint32_t version = 0)
{
    TProjectReading reading;
    reading.Error = error;
    reading.Message = ProjectErrorMessage(error, version);
    return reading;
}

QSize pictureSize(const TDib& picture)
{
    return QSize(picture.Info->bmiHeader.biWidth, picture.Info->bmiHeader.biHeight);
}

// The whole file in memory, mapped where possible; calls Use with the bytes.
template <class Use>
auto withFileBytes(const QString& fileName, Use use) -> decltype(use(nullptr, 0))
{
    const QFileInfo info(fileName);
    QFile file(fileName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return use(nullptr, 0);
    const qint64 size = file.size();
    if (uchar* mapped = file.map(0, size)) {
        auto result = use(mapped, static_cast<std::size_t>(size));
        file.unmap(mapped);
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != size)
        return use(nullptr, 0);
    return use(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
}

} // namespace

QString ProjectErrorMessage(TProjectError Error, std::uint32_t Version)
{
    switch (Error) {
    case TProjectError::None:
        return QString();
    case TProjectError::CannotRead:
        return QStringLiteral("Die Datei lässt sich nicht lesen.");
    case TProjectError::NotAProject:
        return QStringLiteral("Die Datei ist keine Plauderwolke-Projektdatei.");
    case TProjectError::Damaged:
        return QStringLiteral("Die Projektdatei ist beschädigt oder unvollständig.");
    case TProjectError::NewerVersion:
        return QStringLiteral("Die Projektdatei stammt von einer neueren Version von Plauderwolke (Format %1); "
                              "diese Version liest Projekte bis Format %2.")
            .arg(Version)
            .arg(ProjectFormatVersion);
    case TProjectError::BadText:
        return QStringLiteral("Ein Text in der Projektdatei ist kein gültiger UTF-8-Text.");
    case TProjectError::Picture:
        return QStringLiteral("Das Bild in der Projektdatei ist beschädigt oder zu groß.");
    case TProjectError::TooLarge:
        return QStringLiteral("Das Projekt ist zu groß für eine Projektdatei.");
    }
    return QString();
}

bool WriteProjectFile(const QString& FileName, const TDib& Picture, const TProject& Content, QString* ErrorText)
{
    auto fail = [ErrorText](const QString& reason) {
        if (ErrorText != nullptr)
            *ErrorText = reason;
        return false;
    };
    const QImage image = ImageFromDib(Picture);
    if (image.isNull())
        return fail(ProjectErrorMessage(TProjectError::TooLarge));

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return fail(writer.errorString());
    }
    const QByteArray data = EncodeProject(Content, image.size());
    const QByteArray project = InsertChunkAfterHeader(png, ProjectChunkType, data);
    if (project.isEmpty())
        return fail(ProjectErrorMessage(TProjectError::TooLarge));

    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(project) != project.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

TProjectReading ReadProjectBytes(const std::uint8_t* Data, std::size_t Size)
{
    if (Data == nullptr || Size == 0)
        return failed(TProjectError::CannotRead);
    std::size_t offset = 0, length = 0;
    bool crcSound = false;
    switch (FindChunkBeforeImageData(Data, Size, ProjectChunkType, offset, length, crcSound)) {
    case TChunkSearch::Broken:
        // A file that begins like a PNG but breaks off is a damaged project.
        return failed(HasPngSignature(Data, Size) ? TProjectError::Damaged : TProjectError::NotAProject);
    case TChunkSearch::Absent:
        return failed(TProjectError::NotAProject);
    case TChunkSearch::Found:
        break;
    }
    if (!crcSound)
        return failed(TProjectError::Damaged);

    TProjectReading reading;
    QSize size;
    std::uint32_t version = 0;
    const TProjectError error = DecodeProject(Data + offset, length, reading.Content, size, version);
    if (error != TProjectError::None)
        return failed(error, version);

    // The picture goes through every check that any picture file meets.
    const TDib picture = OpenDibFromMemory(Data, Size, "png");
    if (picture.Bits == nullptr)
        return failed(TProjectError::Picture);
    if (pictureSize(picture) != size) {
        deldib(picture);
        return failed(TProjectError::Damaged);
    }
    reading.Picture = picture;
    return reading;
}

TProjectReading ReadProjectFile(const QString& FileName)
{
    return withFileBytes(FileName, [](const std::uint8_t* data, std::size_t size) {
        return ReadProjectBytes(data, size);
    });
}

bool IsProjectFile(const QString& FileName)
{
    if (QFileInfo(FileName).suffix().compare(QLatin1String(ProjectSuffix), Qt::CaseInsensitive) == 0)
        return true;
    return withFileBytes(FileName, [](const std::uint8_t* data, std::size_t size) {
        std::size_t offset = 0, length = 0;
        bool crcSound = false;
        return data != nullptr
               && FindChunkBeforeImageData(data, size, ProjectChunkType, offset, length, crcSound) == TChunkSearch::Found;
    });
}
