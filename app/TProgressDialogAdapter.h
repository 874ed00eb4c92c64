#pragma once
// The progress of opening or saving a picture, shown to the user: once the
// work has taken longer than about half a second, a modal progress dialog
// with "Abbrechen" appears, advances with the rows, and lets the user stop.
//
// The work runs on the user-interface thread and calls Advance between rows;
// while the dialog is up, Advance lets pending events through every few
// hundredths of a second. Before the dialog is up no events are handled at
// all. From the start of the work to its end, input (mouse, keys, wheel,
// shortcuts, drops) reaches only the modal window on top, which is the
// progress dialog once it is up; input for any other window is dropped. When
// the work ends, input made during it that still waits in the queues (the
// window system's and Qt's) is taken in and dropped as well, so that no click
// or key made while the program was busy acts afterwards.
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
    // For tests: called with every report of the work before it is answered,
    // as a user's input meets the work (an empty function switches it off).
    static void SetWorkHook(std::function<void(long long Done, long long Total)> Hook);

private:
    class TInputBarrier;
    void Show();

    QWidget* FOwner;
    QString FLabel;
    QElapsedTimer FClock;        // since the work began
    QElapsedTimer FSinceEvents;  // since events were last let through
    std::unique_ptr<QProgressDialog> FDialog;
    bool FCancelled = false;
    std::optional<QCursor> FCursorBefore; // the override cursor the dialog replaced
    std::unique_ptr<TInputBarrier> FBarrier;
};

// OpenDib with the dialog "Bild wird geladen...", which is gone again when
// this returns. Cancelled tells whether the user stopped the reading (the
// result then has no Bits).
TDib OpenDibShowingProgress(const char* FileName, int Flags, QWidget* Window, bool& Cancelled);

// OpenDibFromMemory for a picture's encoded bytes (its format judged from
// them), with the same dialog.
TDib OpenDibFromMemoryShowingProgress(const QByteArray& Bytes, QWidget* Window, bool& Cancelled);

// WritePicture with the dialog "Bild wird gespeichert...". Cancelled tells
// whether the user stopped the writing (the result is then false, and the
// target as it was).
bool WritePictureShowingProgress(QWidget* Window, const QImage& Image, const QString& FileName, QString* ErrorText,
                                 bool& Cancelled);
