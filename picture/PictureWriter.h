#pragma once
// Writing the composed picture to a file. The format follows the file name's
// suffix; the file is replaced atomically, so a write that fails leaves an
// existing file as it was.
#include <QImage>
#include <QString>
#include <QStringList>

class TProgress;

struct TSaveFormat {
    QString Filter;     // for the save dialog, e.g. "PNG-Bild (*.png)"
    QString Suffix;     // the suffix added to a name without one
    QByteArray Format;  // the image writer's name for it
};

// The formats that can be written here, PNG first.
QList<TSaveFormat> WritableSaveFormats();

// The suffix that a save-dialog filter adds to a name without one ("png"
// for an unknown filter).
QString SaveSuffixForFilter(const QString& filter);

// The writer format for a file name's suffix (case ignored), empty when none.
QByteArray SaveFormatForFileName(const QString& fileName);

// The name a picture is saved under when the save dialog's filter is chosen:
// a name whose suffix is a picture format stays as it is; any other name
// gets the filter's suffix ("Urlaub 1.5" -> "Urlaub 1.5.png"), a trailing dot
// becoming the suffix's ("bild." -> "bild.png").
QString SaveFileNameFor(const QString& fileName, const QString& filter);

// The reason, in German, for a file that could not be written, after the
// system's error number; 0 (no number known) gives Fallback.
QString SaveErrorReason(int errorNumber, const QString& Fallback);

// Writes the image; on failure returns false and the reason in ErrorText,
// in German. An existing file is replaced only when the whole write
// succeeded.
bool WritePicture(const QImage& image, const QString& fileName, QString* ErrorText);

// As WritePicture, telling Progress (when not null) of the rows written. A
// false answer stops the writing: the target stays as it was, no temporary
// file is left, and the result is false.
bool WritePictureWithProgress(const QImage& image, const QString& fileName, QString* ErrorText, TProgress* Progress);

// The image as the bytes of a PNG file, made by the encoder that saving
// uses; empty when Progress (when not null) stopped it or the encoder failed.
QByteArray PngBytes(const QImage& image, TProgress* Progress = nullptr);

// A chunk of the caller's own in a PNG: its type (four letters, as the PNG
// format names chunks) and its data.
struct TPngChunk {
    char Type[5] = {};
    QByteArray Data;
};

// Writes the image as a PNG whatever the file name's suffix, with Extra (when
// not null) right after the header chunk, replacing an existing file as
// WritePictureWithProgress does, with the same reasons and the same progress.
// 1- and 8-bit images with a colour table (Mono, Indexed8) keep their indices
// and table (a palette PNG of 1 or 8 bits); other images are written as
// WritePictureWithProgress writes them.
bool WritePngWithProgress(const QImage& image, const TPngChunk* Extra, const QString& fileName, QString* ErrorText,
                          TProgress* Progress);

// For tests: the next write of the picture's bytes to its file fails with
// this system error number, as a full disk or a failing drive makes it fail.
void FailNextPictureWrite(int errorNumber);
