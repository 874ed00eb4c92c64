#pragma once
// The screenshots of a run, kept with a label each, so that a failed run can
// leave them behind for whoever reads the log.
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

class ShotLog {
public:
    void Keep(const QString& label, const QImage& screen) { FShots.append({label, screen}); }
    // Writes every shot as NN-label.png into the folder; the files written.
    QStringList WriteTo(const QString& folder) const;

private:
    QList<QPair<QString, QImage>> FShots;
};
