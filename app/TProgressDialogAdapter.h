#pragma once
// The progress of opening or saving a picture, shown to the user: once the
// work has taken longer than about half a second, a modal progress dialog
// with "Abbrechen" appears, advances with the rows, and lets the user stop.
//
// The work runs on the user-interface thread and calls Advance between rows;
// while the dialog is up, Advance lets pending events through every few
// hundredths of a second. Before the dialog is up no events are handled at
// all, so no click can reach the main window while its picture is at work.
#include "TDib.h"
#include "TProgress.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

class TProgressDialogAdapter : public TProgress {
public:
    // Label: what is going on ("Bild wird geladen..."); Owner: the window the
    // dialog belongs to.
    TProgressDialogAdapter(QWidget* Owner, const QString& Label);
    ~TProgressDialogAdapter() override;
    TProgressDialogAdapter(const TProgressDialogAdapter&) = delete;
    TProgressDialogAdapter& operator=(const TProgressDialogAdapter&) = delete;

    bool Advance(long long Done, long long Total) override;

    // Whether Advance has answered false: the user stopped the work.
    bool Cancelled() const { return FCancelled; }

    // How long the work runs before the dialog appears (500 ms); tests make
    // it appear at once.
    static void SetShowAfter(int Milliseconds);
    // For tests: called with each progress dialog right after it appeared,
    // as the user sees it (an empty function switches it off).
    static void SetShownHook(std::function<void(QProgressDialog&)> Hook);

private:
    void Show();

    QWidget* FOwner;
    QString FLabel;
    QElapsedTimer FClock;        // since the work began
    QElapsedTimer FSinceEvents;  // since events were last let through
    std::unique_ptr<QProgressDialog> FDialog;
    bool FCancelled = false;
    std::optional<QCursor> FCursorBefore; // the override cursor the dialog replaced
};

// OpenDib with the dialog "Bild wird geladen...", which is gone again when
// this returns. Cancelled tells whether the user stopped the reading (the
// result then has no Bits).
TDib OpenDibShowingProgress(const char* FileName, int Flags, QWidget* Window, bool& Cancelled);

// WritePicture with the dialog "Bild wird gespeichert...". Cancelled tells
// whether the user stopped the writing (the result is then false, and the
// target as it was).
bool WritePictureShowingProgress(QWidget* Window, const QImage& Image, const QString& FileName, QString* ErrorText,
                                 bool& Cancelled);
