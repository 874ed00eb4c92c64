/*
 * Copying starts the PNG encoding at once on a thread of its own. The worker reports its rows into
 * FRowsDone and reads FStop. Png() hands the bytes to retrieveData, waiting first if they are not
 * ready, and shows the dialog only while the window exists. The destructor raises FStop and waits,
 * because the worker holds references to those members.
 */
#include "TPictureMimeData.h"

#include "PictureWriter.h"
#include "TProgress.h"
#include "TProgressDialogAdapter.h"

#include <chrono>

namespace {

const QString PngType = QStringLiteral("image/png");
const QString ImageType = QStringLiteral("application/x-qt-image");

// The worker's progress: counts the rows for whoever waits, and stops when
// the clipboard has let go of the picture.
class TWorkerProgress : public TProgress {
public:
    TWorkerProgress(const std::atomic<bool>& stop, std::atomic<long long>& done) : FStop(stop), FDone(done) { }
    // Stores the rows done for the waiting dialog, and answers false once the destructor has
    // raised FStop.
    bool Advance(long long Done, long long) override
    {
        FDone = Done;
        return !FStop;
    }

private:
    const std::atomic<bool>& FStop;
    std::atomic<long long>& FDone;
};

} // namespace

TPictureMimeData::TPictureMimeData(const QImage& Picture, QWidget* Window)
    : FPicture(Picture)
    , FWindow(Window)
{
    // The lambda captures its own copy of the picture, and this for FStop and FRowsDone.
    FPng = std::async(std::launch::async, [picture = FPicture, this] {
               TWorkerProgress progress(FStop, FRowsDone);
               return PngBytes(picture, &progress);
           }).share();
}

TPictureMimeData::~TPictureMimeData()
{
    FStop = true;
    FPng.wait();
}

QStringList TPictureMimeData::formats() const
{
    return {PngType, ImageType};
}

bool TPictureMimeData::hasFormat(const QString& MimeType) const
{
    return MimeType == PngType || MimeType == ImageType;
}

QByteArray TPictureMimeData::Png() const
{
    using namespace std::chrono_literals;
    if (FWindow.isNull()) {
        FPng.wait(); // the program is ending: no window for a dialog
    } else if (FPng.wait_for(0s) != std::future_status::ready) {
        TProgressDialogAdapter progress(FWindow, QStringLiteral("Bild wird kopiert..."));
        while (FPng.wait_for(10ms) != std::future_status::ready) {
            // Polls every 10 ms. On "Abbrechen" it returns empty bytes while the encoding goes on,
            // so a later call waits again.
            if (!progress.Advance(FRowsDone, FPicture.height()))
                return {};
        }
    }
    return FPng.get();
}

QVariant TPictureMimeData::retrieveData(const QString& MimeType, QMetaType Type) const
{
    // The program's own paste asks for a QImage and gets the picture unencoded. A request for
    // bytes gets the PNG.
    if (MimeType == ImageType && Type.id() != QMetaType::QByteArray)
        return FPicture;
    if (MimeType == PngType || MimeType == ImageType)
        return Png();
    return QMimeData::retrieveData(MimeType, Type);
}
