#include "TProgressDialogAdapter.h"

#include "Bildkern2Progress.h"
#include "PictureWriter.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

int showAfterMs = 500;

std::function<void(QProgressDialog&)>& shownHook()
{
    static std::function<void(QProgressDialog&)> hook;
    return hook;
}

std::function<void(long long, long long)>& workHook()
{
    static std::function<void(long long, long long)> hook;
    return hook;
}

// Whether the event is something the user did: pointer, keys, wheel, the
// shortcuts they trigger, and drops.
bool isInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::Shortcut:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return event.isInputEvent();
    }
}

// The window the receiver of an event belongs to, as a widget (null for
// receivers that are no widget or window of one, such as actions).
QWidget* windowOf(QObject* receiver)
{
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window();
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* topLevel : QApplication::topLevelWidgets())
            if (topLevel->windowHandle() == window)
                return topLevel;
    }
    return nullptr;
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

// Keeps input away from every window but the modal one on top while the
// work runs, and from all windows once it is ended.
class TProgressDialogAdapter::TInputBarrier : public QObject {
public:
    TInputBarrier() { QCoreApplication::instance()->installEventFilter(this); }
    ~TInputBarrier() override { QCoreApplication::instance()->removeEventFilter(this); }
    TInputBarrier(const TInputBarrier&) = delete;
    TInputBarrier& operator=(const TInputBarrier&) = delete;

    void CloseCompletely() { FClosed = true; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!isInput(*event))
            return false;
        if (!FClosed) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && windowOf(receiver) == modal)
                return false;
        }
        // A key's shortcut-override is accepted, as a field that takes the key
        // itself accepts it: no shortcut fires, and the key, dropped next,
        // goes nowhere.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

private:
    bool FClosed = false;
};

void TProgressDialogAdapter::SetShowAfter(int Milliseconds)
{
    showAfterMs = Milliseconds;
}

void TProgressDialogAdapter::SetShownHook(std::function<void(QProgressDialog&)> Hook)
{
    shownHook() = std::move(Hook);
}

void TProgressDialogAdapter::SetWorkHook(std::function<void(long long Done, long long Total)> Hook)
{
    workHook() = std::move(Hook);
}

TProgressDialogAdapter::TProgressDialogAdapter(QWidget* Owner, const QString& Label)
    : FOwner(Owner)
    , FLabel(Label)
    , FBarrier(std::make_unique<TInputBarrier>())
{
    FClock.start();
}

TProgressDialogAdapter::~TProgressDialogAdapter()
{
    FDialog.reset();
    if (FCursorBefore)
        QGuiApplication::changeOverrideCursor(*FCursorBefore);
    // Input made while the work ran and still waiting is taken in now and
    // dropped: sync() hands over everything the window system has, after a
    // round trip to it, and delivers Qt's queued events.
    FBarrier->CloseCompletely();
    QGuiApplication::sync();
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
    if (workHook())
        workHook()(Done, Total);
    // A cancel already made counts at once, whenever events were last
    // handled.
    if (FCancelled || (FDialog && FDialog->wasCanceled())) {
        FCancelled = true;
        return false;
    }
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

TDib OpenDibFromMemoryShowingProgress(const QByteArray& Bytes, QWidget* Window, bool& Cancelled)
{
    TProgressDialogAdapter progress(Window, QStringLiteral("Bild wird geladen..."));
    const TDib picture =
        OpenDibFromMemoryWithProgress(Bytes.constData(), static_cast<std::size_t>(Bytes.size()), nullptr, &progress);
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
