// Reading picture files.
//
// A file is read into memory (Bildkern2File.cpp) and its first bytes decide
// the way: JPEG, PNG and WebP go through their own libraries straight into
// the picture rows (Bildkern2Jpeg.cpp, Bildkern2PngRead.cpp,
// Bildkern2WebpRead.cpp), Targa through our own decoder (Bildkern2Tga.cpp);
// everything else, JPEGs in colour spaces that our decoder leaves alone and
// WebP animations, is read by Qt's image readers and converted. Pictures
// held in memory (pasted ones) take the same way as files.
//
// Every open notes why it gave no picture, for the caller to tell the user
// (OpenDibLastError).
//
// Some of Qt's readers trust what a file claims and spend seconds and
// gigabytes on a few hostile bytes, so before they see a file we check what
// they would trust: a PNG's chunk list, also of PNGs inside other files
// (Bildkern2Png.cpp), a GIF's canvas (Bildkern2Gif.cpp), a Windows bitmap's size
// (Bildkern2Bmp.cpp), an Apple icon
// file's lengths (Bildkern2Icns.cpp), an MNG's canvas, and every reader's
// reported size against our limit and the file's size (Bildkern2Internal.h). Each check was measured against
// Qt 6.4; the files that need it are in the tests.
#include "Bildkern2.h"
#include "Bildkern2Internal.h"
#include "Bildkern2Progress.h"
#include "DibImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>

#include <algorithm>
#include <cstring>
#include <string>

using namespace platform;

namespace bildkern2 {

namespace {

// Qt's readers refuse images of more than 128 MB by default, which is 32
// megapixels; our own limit is checked from the header before reading, so
// for the read itself Qt's limit goes up to ours.
class RaisedAllocationLimit {
public:
    RaisedAllocationLimit()
        : m_previous(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(static_cast<int>(MaxDecodedBytes >> 20));
    }
    ~RaisedAllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
    RaisedAllocationLimit(const RaisedAllocationLimit&) = delete;
    RaisedAllocationLimit& operator=(const RaisedAllocationLimit&) = delete;

private:
    int m_previous;
};

RGBQUAD tableEntry(QRgb colour)
{
    const int alpha = qAlpha(colour);
    return RGBQUAD{overWhite(qBlue(colour), alpha), overWhite(qGreen(colour), alpha), overWhite(qRed(colour), alpha), 0};
}

// 1- and 8-bit pictures keep their index bytes and take the colour table,
// with any transparency in it laid onto white.
TDib fromIndexed(const QImage& image, int bitCount)
{
    const int width = image.width();
    const int height = image.height();
    TDib dib = newdib(width, height, bitCount, nullptr, 0);
    if (dib.Bits == nullptr)
        return dib;
    const QList<QRgb> table = image.colorTable();
    const int entries = std::min<int>(static_cast<int>(table.size()), 1 << bitCount);
    for (int i = 0; i < entries; ++i)
        dib.Info->bmiColors[i] = tableEntry(table[i]);
    const std::size_t rowBytes = std::min<std::size_t>(static_cast<std::size_t>(dib.RowBytes),
                                                       static_cast<std::size_t>(image.bytesPerLine()));
    for (int y = 0; y < height; ++y)
        std::memcpy(dibRowFromTop(dib, y), image.constScanLine(y), rowBytes);
    return dib;
}

TDib fromGrey(const QImage& image)
{
    TDib dib = newdib(image.width(), image.height(), 8, nullptr, 0);
    if (dib.Bits == nullptr)
        return dib;
    fillGreyRamp(dib.Info);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(dibRowFromTop(dib, y), image.constScanLine(y), static_cast<std::size_t>(image.width()));
    return dib;
}

// Qt's GIF reader hands out 32-bit images; a picture of at most 256 colours
// becomes an 8-bit picture again, its table in the order colours first
// appear. Null when there are more colours.
TDib fromFewColours(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    const bool alpha = image.hasAlphaChannel();
    TDib dib = newdib(width, height, 8, nullptr, 0);
    if (dib.Bits == nullptr)
        return dib;
    QHash<QRgb, int> indexOf;
    int used = 0;
    QRgb last = 0;
    int lastIndex = -1;
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* target = dibRowFromTop(dib, y);
        for (int x = 0; x < width; ++x) {
            const QRgb colour = alpha ? source[x] : source[x] | 0xFF000000u;
            if (lastIndex < 0 || colour != last) {
                auto found = indexOf.constFind(colour);
                if (found == indexOf.constEnd()) {
                    if (used == 256) {
                        deldib(dib);
                        return TDib{};
                    }
                    dib.Info->bmiColors[used] = tableEntry(colour);
                    found = indexOf.insert(colour, used++);
                }
                last = colour;
                lastIndex = found.value();
            }
            target[x] = static_cast<std::uint8_t>(lastIndex);
        }
    }
    return dib;
}

TDib fromImage(QImage image, bool paletteFormat)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        if (image.colorCount() == 0)
            break;
        if (image.format() == QImage::Format_MonoLSB)
            image.convertTo(QImage::Format_Mono);
        return fromIndexed(image, 1);
    case QImage::Format_Indexed8:
        if (image.colorCount() == 0)
            break;
        return fromIndexed(image, 8);
    case QImage::Format_Grayscale8:
        return fromGrey(image);
    case QImage::Format_Grayscale16:
        return fromGrey(image.convertToFormat(QImage::Format_Grayscale8));
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        if (paletteFormat) {
            TDib dib = fromFewColours(image);
            if (dib.Bits != nullptr)
                return dib;
        }
        break;
    default:
        break;
    }
    return DibFromImage(std::move(image));
}

// Vector drawings are not opened: Qt's SVG reader draws without any bound on
// time, and hands pictures embedded in a drawing to the PNG reader without
// the chunk check above (a crafted one costs seconds and gigabytes).
bool refusedFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

// Some readers leave pixels unwritten: Qt's BMP reader those that a
// run-length encoded bitmap skips or never reaches, which would show
// whatever the memory held before. Readers write into a picture of the size
// and format they make when they are given one, so they are given one that
// starts as the first colour of its table (index 0), or as white where there
// is no table.
QImage blankPicture(QSize size, QImage::Format format)
{
    if (!size.isValid() || format == QImage::Format_Invalid)
        return QImage();
    QImage image(size, format);
    if (image.isNull())
        return image;
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        image.fill(0u);
        break;
    default:
        image.fill(Qt::white);
        break;
    }
    return image;
}

// Reads the bytes with a reader for the given format, or one found from the
// content when the format is empty. False when no reader takes the data.
// A colour key, when given, makes the pixels of that colour transparent.
bool readWith(const QByteArray& bytes, const QByteArray& format, TDib& dib, const PngColourKey* key)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return false;
    if (refusedFormat(reader.format()))
        return true;
    const QSize size = reader.size();
    if (size.isValid()) {
        if (refusedAsTooLarge(size.width(), size.height()))
            return true;
        const int depth = reader.imageFormat() == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
        const std::int64_t decodedBytes = std::int64_t(size.width()) * size.height() * std::max(depth, 1) / 8;
        if (!claimPlausible(decodedBytes, static_cast<std::size_t>(bytes.size())))
            return true;
    }
    QImage image = blankPicture(size, reader.imageFormat());
    {
        RaisedAllocationLimit limit;
        if (!reader.read(&image))
            return true;
    }
    if (image.isNull() || pictureTooLarge(image.width(), image.height()))
        return true;
    if (key != nullptr)
        applyColourKey(image, *key);
    dib = fromImage(std::move(image), reader.format() == "gif");
    return true;
}

// The hint (the format that the file's first bytes name) picks the reader to
// try first; Qt's own look at the content decides when that reader cannot
// read the data.
TDib readWithQt(const QByteArray& bytes, const QByteArray& formatHint, const PngColourKey* key = nullptr)
{
    TDib dib;
    if (!readWith(bytes, formatHint, dib, key) && !formatHint.isEmpty())
        readWith(bytes, QByteArray(), dib, key);
    return dib;
}

bool startsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t magicSize)
{
    return size >= magicSize && std::memcmp(data, magic, magicSize) == 0;
}

TDib openBytes(const std::uint8_t* data, std::size_t size, const QByteArray& formatHint, TProgress* progress)
{
    // Wraps the bytes without copying them; they outlive every reader below.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (startsWith(data, size, "\xFF\xD8\xFF", 3)) {
        bool notHandled = false;
        TDib dib = decodeJpeg(data, size, notHandled, progress);
        if (dib.Bits != nullptr || !notHandled)
            return dib;
        return readWithQt(bytes, "jpeg");
    }

    if (startsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) {
        // libspng reads every colour type's transparent colour itself.
        std::vector<ByteRange> keep;
        switch (checkPngChunks(data, size, keep)) {
        case PngCheck::Broken:
            return TDib{};
        case PngCheck::Clean:
            return decodePng(data, size, progress);
        case PngCheck::Trimmed: {
            QByteArray trimmed;
            for (const ByteRange& range : keep)
                trimmed.append(reinterpret_cast<const char*>(data) + range.Offset, static_cast<qsizetype>(range.Length));
            return decodePng(reinterpret_cast<const std::uint8_t*>(trimmed.constData()),
                             static_cast<std::size_t>(trimmed.size()), progress);
        }
        }
    }

    if (startsWith(data, size, "RIFF", 4) && size >= 12 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        bool notHandled = false;
        TDib dib = decodeWebp(data, size, notHandled, progress);
        if (dib.Bits != nullptr || !notHandled)
            return dib;
        return readWithQt(bytes, "webp");
    }

    if (startsWith(data, size, "GIF8", 4) && !gifSizePlausible(data, size))
        return TDib{};
    if (startsWith(data, size, "BM", 2) && !bmpSizePlausible(data, size))
        return TDib{};
    if ((startsWith(data, size, "\x8AMNG", 4) || startsWith(data, size, "\x8BJNG", 4)) && !mngSizePlausible(data, size))
        return TDib{};
    if (startsWith(data, size, "icns", 4) && !icnsLengthsPlausible(data, size))
        return TDib{};
    if (!embeddedPngsSound(data, size))
        return TDib{};
    if (formatHint == "tga")
        return decodeTga(data, size);
    return readWithQt(bytes, formatHint);
}

// Why the last open on this thread gave no picture, and what a reader noted
// during the open under way.
thread_local TOpenDibError lastError;
thread_local TOpenDibFailure noted = TOpenDibFailure::None;

// Passes the answers of the caller's progress on and remembers a refusal.
class StopWatch : public TProgress {
public:
    explicit StopWatch(TProgress* progress) : m_progress(progress) { }
    bool Advance(long long done, long long total) override
    {
        if (!m_progress->Advance(done, total))
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    TProgress* m_progress;
    bool m_stopped = false;
};

TDib failed(TOpenDibError error)
{
    lastError = error;
    return TDib{};
}

// openBytes, noting why it gave no picture.
TDib openNoting(const std::uint8_t* data, std::size_t size, const QByteArray& formatHint, TProgress* progress)
{
    noted = TOpenDibFailure::None;
    StopWatch watch(progress);
    const TDib dib = openBytes(data, size, formatHint, progress != nullptr ? &watch : nullptr);
    if (dib.Bits != nullptr) {
        lastError = TOpenDibError{};
        return dib;
    }
    const TOpenDibFailure why = watch.stopped()                ? TOpenDibFailure::Cancelled
                                : noted != TOpenDibFailure::None ? noted
                                                                 : TOpenDibFailure::Damaged;
    return failed(TOpenDibError{why, 0});
}

// Families of formats for the open dialog, in the order shown. A suffix is
// offered when Qt's readers on this machine read it; the JPEG suffixes
// always, as JPEG is read by our own decoder.
struct FormatFamily {
    const char* Description;
    const char* Suffixes[6];
};

const FormatFamily Families[] = {
    {"JPEG-Bilder", {"jpg", "jpeg", "jpe", "jfif"}},
    {"PNG-Bilder", {"png"}},
    {"Windows-Bitmaps", {"bmp", "dib"}},
    {"GIF-Bilder", {"gif"}},
    {"WebP-Bilder", {"webp"}},
    {"TIFF-Bilder", {"tif", "tiff"}},
    {"Portable Anymaps (PBM, PGM, PPM)", {"pbm", "pgm", "ppm", "pnm"}},
    {"Windows-Symbole und -Mauszeiger", {"ico", "cur"}},
    {"Targa-Bilder", {"tga"}},
    {"X11-Bitmaps und -Pixmaps", {"xbm", "xpm"}},
    {"Apple-Symbole", {"icns"}},
    {"MNG-Animationen", {"mng"}},
    {"WAP-Bitmaps", {"wbmp"}},
};

// Suffixes that belong to a family but that no Qt reader names; they are
// offered when the family's main format is readable.
bool extraSuffix(const char* suffix)
{
    for (const char* extra : {"jpe", "jfif", "dib", "pnm"}) {
        if (std::strcmp(suffix, extra) == 0)
            return true;
    }
    return false;
}

std::string buildOpenFilter()
{
    QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (QByteArray& format : readable)
        format = format.toLower();
    readable.removeIf(refusedFormat);
    for (const char* jpeg : {"jpg", "jpeg"}) {
        if (!readable.contains(jpeg))
            readable.append(jpeg);
    }

    std::string all;
    std::string entries;
    QList<QByteArray> covered;
    auto addEntry = [&](const std::string& description, const std::string& patterns) {
        entries += '|' + description + '|' + patterns;
        all += (all.empty() ? "" : ";") + patterns;
    };

    for (const FormatFamily& family : Families) {
        std::string patterns;
        bool mainReadable = false;
        for (const char* suffix : family.Suffixes) {
            if (suffix == nullptr)
                break;
            const bool named = readable.contains(suffix);
            if (named) {
                covered.append(suffix);
                mainReadable = true;
            }
            if (named || (mainReadable && extraSuffix(suffix)))
                patterns += (patterns.empty() ? "*." : ";*.") + std::string(suffix);
        }
        if (!patterns.empty())
            addEntry(family.Description, patterns);
    }
    for (const QByteArray& format : readable) {
        if (covered.contains(format))
            continue;
        addEntry(format.toUpper().toStdString() + "-Bilder", "*." + format.toStdString());
    }
    return "Alle Bilddateien|" + all + entries + "|Alle Dateien|*.*";
}

} // namespace

void noteOpenFailure(TOpenDibFailure failure)
{
    noted = failure;
}

void fillGreyRamp(BITMAPINFO* info)
{
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        info->bmiColors[i] = RGBQUAD{level, level, level, 0};
    }
}

} // namespace bildkern2

TDib OpenDib(const char* FileName, int Flags, void* Window)
{
    return OpenDibWithProgress(FileName, Flags, Window, nullptr);
}

TDib OpenDibWithProgress(const char* FileName, int /*Flags*/, void* /*Window*/, TProgress* Progress)
{
    if (FileName == nullptr || FileName[0] == '\0')
        return bildkern2::failed(TOpenDibError{TOpenDibFailure::NoFile, 0});
    bildkern2::PictureFile file;
    const TOpenDibError read = bildkern2::readPictureFile(FileName, file);
    if (read.Failure != TOpenDibFailure::None)
        return bildkern2::failed(read);
    return bildkern2::openNoting(file.data(), file.size(), QByteArray(file.format()), Progress);
}

TDib OpenDibFromMemory(const void* Data, std::size_t Size, const char* FormatHint)
{
    return OpenDibFromMemoryWithProgress(Data, Size, FormatHint, nullptr);
}

TDib OpenDibFromMemoryWithProgress(const void* Data, std::size_t Size, const char* FormatHint, TProgress* Progress)
{
    if (Data == nullptr || Size == 0)
        return bildkern2::failed(TOpenDibError{TOpenDibFailure::Empty, 0});
    if (Size > bildkern2::MaxFileBytes)
        return bildkern2::failed(TOpenDibError{TOpenDibFailure::FileTooLarge, 0});
    const auto* bytes = static_cast<const std::uint8_t*>(Data);
    QByteArray format;
    if (FormatHint != nullptr) {
        format = QByteArray(FormatHint).toLower();
    } else {
        // Judged as a file's first bytes are (Bildkern2File.cpp).
        format = bildkern2::pictureFormatOf(bytes, std::min(Size, bildkern2::HeadBytes), Size);
        if (format.isEmpty())
            return bildkern2::failed(TOpenDibError{TOpenDibFailure::UnknownFormat, 0});
    }
    return bildkern2::openNoting(bytes, Size, format, Progress);
}

TOpenDibError OpenDibLastError()
{
    return bildkern2::lastError;
}

const char* GetDIBOpenFilter()
{
    static const std::string filter = bildkern2::buildOpenFilter();
    return filter.c_str();
}
