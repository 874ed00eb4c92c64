#include "TProgressDialogAdapter.h"

#include "Bildkern2Progress.h"
#include "PictureWriter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>

#include <algorithm>

namespace {

int showAfterMs = 500;

std::function<void(QProgressDialog&)>& shownHook()
{
    static std::function<void(QProgressDialog&)> hook;
    return hook;
}

// Events are let through this often while the dialog is up: often enough for
// a smooth bar and a prompt "Abbrechen", rarely enough to cost nothing.
constexpr int EventIntervalMs = 25;

constexpr int Steps = 1000;

int stepOf(long long done, long long total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>(std::clamp(done, 0LL, total) * Steps / total);
}

} // namespace

void TProgressDialogAdapter::SetShowAfter(int Milliseconds)
{
    showAfterMs = Milliseconds;
}

void TProgressDialogAdapter::SetShownHook(std::function<void(QProgressDialog&)> Hook)
{
    shownHook() = std::move(Hook);
}

TProgressDialogAdapter::TProgressDialogAdapter(QWidget* Owner, const QString& Label)
    : FOwner(Owner)
    , FLabel(Label)
{
    FClock.start();
}

TProgressDialogAdapter::~TProgressDialogAdapter()
{
    if (FCursorBefore)
        QGuiApplication::changeOverrideCursor(*FCursorBefore);
}

void TProgressDialogAdapter::Show()
{
    FDialog = std::make_unique<QProgressDialog>(FLabel, QStringLiteral("Abbrechen"), 0, Steps, FOwner);
    FDialog->setWindowTitle(QApplication::applicationDisplayName());
    FDialog->setWindowModality(Qt::ApplicationModal);
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    FDialog->setMinimumDuration(0);
    FDialog->show();
    // Whoever started the work may have set a wait cursor; over the dialog
    // the pointer is needed to reach its button.
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        FCursorBefore = *cursor;
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
    }
    if (shownHook())
        shownHook()(*FDialog);
}

bool TProgressDialogAdapter::Advance(long long Done, long long Total)
{
    if (FCancelled)
        return false;
    if (!FDialog) {
        if (FClock.elapsed() < showAfterMs)
            return true;
        Show();
    } else if (FSinceEvents.isValid() && FSinceEvents.elapsed() < EventIntervalMs) {
        return true;
    }
    FDialog->setValue(stepOf(Done, Total));
    QApplication::processEvents(); // a modal dialog's setValue does too; this also covers the first showing
    FSinceEvents.start();
    if (FDialog->wasCanceled())
        FCancelled = true;
    return !FCancelled;
}

TDib OpenDibShowingProgress(const char* FileName, int Flags, QWidget* Window, bool& Cancelled)
{
    TProgressDialogAdapter progress(Window, QStringLiteral("Bild wird geladen..."));
    const TDib picture = OpenDibWithProgress(FileName, Flags, Window, &progress);
    Cancelled = progress.Cancelled();
    return picture;
}

bool WritePictureShowingProgress(QWidget* Window, const QImage& Image, const QString& FileName, QString* ErrorText,
                                 bool& Cancelled)
{
    TProgressDialogAdapter progress(Window, QStringLiteral("Bild wird gespeichert..."));
    const bool written = WritePictureWithProgress(Image, FileName, ErrorText, &progress);
    Cancelled = progress.Cancelled();
    return written;
}
