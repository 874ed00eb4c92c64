#include "FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Waits for the view's next paint; reports after it, from the message loop,
// so that the painted frame has been flushed to the window.
class TFirstFrameWatch : public QObject {
public:
    explicit TFirstFrameWatch(QWidget* view) : QObject(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !FPainted) {
            FPainted = true;
            QMetaObject::invokeMethod(this, [] {
                timespec used{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
                std::printf("first frame %lld\n",
                            static_cast<long long>(used.tv_sec) * 1000000 + used.tv_nsec / 1000);
                std::fflush(stdout);
                // Not quit(): that would close the windows, which may ask first.
                QCoreApplication::exit(0);
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool FPainted = false;
};

} // namespace

bool FirstFrameWanted()
{
    return std::getenv("PLAUDERWOLKE_FIRST_FRAME") != nullptr;
}

void ReportFirstFrame(QWidget* View)
{
    if (!FirstFrameWanted())
        return;
    new TFirstFrameWatch(View);
    View->update();
}
