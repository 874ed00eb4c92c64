/*
 * Saves the kept screenshots as numbered PNG files, with every character that is not a letter or
 * digit in a label turned into '-'. For example, the third shot, "no main window", becomes
 * 03-no-main-window.png.
 */
#include "ShotLog.h"

#include <QDir>

QStringList ShotLog::WriteTo(const QString& folder) const
{
    QStringList written;
    QDir().mkpath(folder);
    int number = 0;
    for (const auto& [label, image] : FShots) {
        QString name = label;
        for (QChar& c : name) {
            if (!c.isLetterOrNumber())
                c = u'-';
        }
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1-%2.png").arg(++number, 2, 10, QLatin1Char('0')).arg(name));
        // A shot that cannot be saved is left out of the returned list, but its number is still
        // used up.
        if (image.save(path, "PNG"))
            written << path;
    }
    return written;
}
