/*
 * Turns the image library's failure to open a picture into one German sentence for the user and,
 * for the message's second line, puts the file's name in front of it. OpenFailureDetail builds on
 * OpenFailureReason, so both give the same reason for the same failure.
 */
#include "OpenFailureReason.h"

#include "PictureWriter.h"

#include <QDir>

QString OpenFailureReason(const TOpenDibError& Error)
{
    // Each failure kind has one fixed sentence, except ReadError, which hands the system error and
    // a fallback sentence to SaveErrorReason, and TooLarge, which names the pixel limit; None
    // gives an empty string.
    switch (Error.Failure) {
    case TOpenDibFailure::None:
        return QString();
    case TOpenDibFailure::NoFile:
        return QStringLiteral("Die Datei gibt es nicht.");
    case TOpenDibFailure::Folder:
        return QStringLiteral("Das ist ein Ordner, keine Datei.");
    case TOpenDibFailure::NoPermission:
        return QStringLiteral("Sie haben keine Berechtigung, die Datei zu lesen.");
    case TOpenDibFailure::NotARegularFile:
        return QStringLiteral("Das ist keine gewöhnliche Datei.");
    case TOpenDibFailure::Empty:
        return QStringLiteral("Die Datei ist leer.");
    case TOpenDibFailure::FileTooLarge:
        return QStringLiteral("Die Datei ist größer als jedes Bild, das sich öffnen lässt.");
    case TOpenDibFailure::ReadError:
        // The system's errors of reading are those of writing (a failing
        // drive, a medium gone), and are told alike.
        return SaveErrorReason(Error.SystemError, QStringLiteral("Die Datei lässt sich nicht lesen."));
    case TOpenDibFailure::Changed:
        return QStringLiteral("Die Datei wurde verändert, während sie gelesen wurde.");
    case TOpenDibFailure::UnknownFormat:
        return QStringLiteral("Das ist kein Bild in einem Format, das sich öffnen lässt.");
    case TOpenDibFailure::Damaged:
        return QStringLiteral("Das Bild ist beschädigt oder unvollständig.");
    case TOpenDibFailure::TooLarge:
        // The limit is shown in whole millions by integer division: a limit of 2,500,000 pixels
        // reads as 2.
        return QStringLiteral("Das Bild hat mehr als %1 Millionen Bildpunkte; so große Bilder lassen sich nicht öffnen.")
            .arg(OpenDibMaxPixels / 1000000);
    case TOpenDibFailure::Cancelled:
        return QStringLiteral("Das Laden wurde abgebrochen.");
    }
    // Reached only for a Failure value outside the listed cases, such as one cast from an integer;
    // it gives an empty reason, like None.
    return QString();
}

QString OpenFailureDetail(const QString& FileName, const TOpenDibError& Error)
{
    const QString reason = OpenFailureReason(Error);
    // Without a name the reason stands alone, with no quotes or colon.
    if (FileName.isEmpty())
        return reason;
    // toNativeSeparators shows the path with the platform's own separators, backslashes on
    // Windows.
    return QStringLiteral("„%1“: %2").arg(QDir::toNativeSeparators(FileName), reason);
}
