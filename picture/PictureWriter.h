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

// Writes the image; on failure returns false and the system's reason in
// ErrorText (German where we word it ourselves).
bool WritePicture(const QImage& image, const QString& fileName, QString* ErrorText);

// As WritePicture, telling Progress (when not null) of the rows written. A
// false answer stops the writing: the target stays as it was, no temporary
// file is left, and the result is false.
bool WritePictureWithProgress(const QImage& image, const QString& fileName, QString* ErrorText, TProgress* Progress);
