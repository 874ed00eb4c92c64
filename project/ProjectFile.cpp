/*
 * Reads and writes project files: a PNG of the picture that carries the project data in a chunk of
 * ProjectChunkType. Writing checks that the looks fit, turns the TDib into a QImage, encodes the
 * project with the image's size and hands both to WritePngWithProgress. Reading finds the chunk
 * before the image data, checks its CRC, decodes it, then decodes the picture itself and requires
 * its size to match the recorded size. IsProjectFile decides by suffix or by reading only as much
 * of the file's start as the chunk search needs. Each failure becomes a TProjectError with a
 * German message.
 */
#include "ProjectFile.h"

#include "Bildkern2.h"
#include "Bildkern2File.h"
#include "Bildkern2Progress.h"
#include "DibImage.h"
#include "PictureWriter.h"
#include "PngChunks.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstring>

namespace {

// A reading with only Error and its message set; Content and Picture keep their defaults.
TProjectReading failed(TProjectError error, std::uint32_t version = 0)
{
    TProjectReading reading;
    reading.Error = error;
    reading.Message = ProjectErrorMessage(error, version);
    return reading;
}

QSize pictureSize(const TDib& picture)
{
    // Called only on a picture whose Bits were found non-null.
    return QSize(picture.Info->bmiHeader.biWidth, picture.Info->bmiHeader.biHeight);
}

// The chunks before the image data are read in parts of this size, doubled
// while a chunk reaches past what has been read.
constexpr qint64 FirstPartBytes = qint64(64) << 10;

} // namespace

// Version is used only in the NewerVersion message.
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
    case TProjectError::LookTooLarge:
        return QStringLiteral("Eine Blase hat mehr als %1 Pfeile oder einen Pfeil, der um mehr als %2 Pixel "
                              "gebogen ist; so lässt sie sich nicht in einer Projektdatei speichern.")
            .arg(ProjectMostTails + 1)
            .arg(QLocale(QLocale::German).toString(ProjectLargestBow));
    case TProjectError::Changed:
        return QStringLiteral("Die Datei wurde verändert, während sie gelesen wurde.");
    }
    return QString();
}

bool WriteProjectFile(const QString& FileName, const TDib& Picture, const TProject& Content, QString* ErrorText,
                      TProgress* Progress)
{
    const auto refused = [ErrorText](TProjectError error) {
        if (ErrorText != nullptr)
            *ErrorText = ProjectErrorMessage(error);
        return false;
    };
    const auto tooLarge = [&refused] { return refused(TProjectError::TooLarge); };
    // Checked first, so that an unsavable look is reported as LookTooLarge rather than as a
    // general failure.
    if (!ProjectLooksFit(Content))
        return refused(TProjectError::LookTooLarge);
    const QImage image = ImageFromDib(Picture);
    // A picture that cannot become a QImage is reported as too large.
    if (image.isNull())
        return tooLarge();
    TPngChunk chunk;
    std::memcpy(chunk.Type, ProjectChunkType, sizeof chunk.Type);
    // The project data records the image's size, which reading compares with the decoded picture.
    chunk.Data = EncodeProject(Content, image.size());
    if (static_cast<std::uint64_t>(chunk.Data.size()) > LargestChunkBytes)
        return tooLarge();
    return WritePngWithProgress(image, &chunk, FileName, ErrorText, Progress);
}

TProjectReading ReadProjectBytes(const std::uint8_t* Data, std::size_t Size, TProgress* Progress)
{
    // No data at all is reported as unreadable rather than as something that is not a project.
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
    // A chunk whose CRC does not match is damaged, even if its bytes would decode.
    if (!crcSound)
        return failed(TProjectError::Damaged);

    TProjectReading reading;
    QSize size;
    std::uint32_t version = 0;
    // Version is passed to failed as well, so that the NewerVersion message can name the file's
    // format.
    const TProjectError error = DecodeProject(Data + offset, length, reading.Content, size, version);
    if (error != TProjectError::None)
        return failed(error, version);

    // The picture goes through every check that any picture file meets.
    const TDib picture = OpenDibFromMemoryWithProgress(Data, Size, "png", Progress);
    if (picture.Bits == nullptr)
        return failed(TProjectError::Picture);
    // The picture is freed before failing; on success the reading takes it over.
    if (pictureSize(picture) != size) {
        deldib(picture);
        return failed(TProjectError::Damaged);
    }
    reading.Picture = picture;
    return reading;
}

TProjectReading ReadProjectFile(const QString& FileName, TProgress* Progress)
{
    bildkern2::PictureFile file;
    // encodeName gives the file name in the file system's encoding.
    switch (bildkern2::readWholeFile(QFile::encodeName(FileName).constData(), file)) {
    case bildkern2::FileReading::Read:
        return ReadProjectBytes(file.data(), file.size(), Progress);
    case bildkern2::FileReading::NoPicture:
        return failed(TProjectError::NotAProject);
    case bildkern2::FileReading::Changed:
        return failed(TProjectError::Changed);
    case bildkern2::FileReading::Unreadable:
        break;
    }
    return failed(TProjectError::CannotRead);
}

bool IsProjectFile(const QString& FileName)
{
    // A matching suffix decides alone, without opening the file.
    if (QFileInfo(FileName).suffix().compare(QLatin1String(ProjectSuffix), Qt::CaseInsensitive) == 0)
        return true;
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // Read, not mapped: a mapped file cut short meanwhile would end the program.
    QByteArray head;
    // Asks for 64 KiB, then 128 KiB, 256 KiB and so on, each time reading only the missing bytes,
    // until the search settles.
    for (qint64 wanted = FirstPartBytes;; wanted *= 2) {
        const QByteArray more = file.read(wanted - head.size());
        head += more;
        std::size_t offset = 0, length = 0;
        bool crcSound = false;
        switch (FindChunkBeforeImageData(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                         static_cast<std::size_t>(head.size()), ProjectChunkType, offset, length,
                                         crcSound)) {
        case TChunkSearch::Found:
            return true;
        case TChunkSearch::Absent:
            return false;
        case TChunkSearch::Broken:
            // Broken within the whole file, or no PNG at all.
            if (head.size() < wanted || !HasPngSignature(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                                         static_cast<std::size_t>(head.size())))
                return false;
            // A PNG start whose chunk reaches past the part read so far: read twice as much and
            // search again.
            break;
        }
    }
}
