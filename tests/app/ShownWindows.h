#pragma once
// Records every window that is shown while it lives: dialogs, message boxes,
// menus. A test asks it, right after the event that could have opened one,
// whether any was shown, instead of waiting a while for a dialog that does
// not come: a dialog opens while its event is handled (modal ones run their
// own loop there), and what was merely queued for later is delivered by
// Settle().
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

class ShownWindows : public QObject {
public:
    ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownWindows() override { QCoreApplication::instance()->removeEventFilter(this); }
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;

    // Delivers what is queued (a call made later, a zero timer), then tells
    // the windows shown so far: object name, else title, else class.
    QStringList Settle()
    {
        QCoreApplication::sendPostedEvents();
        return FShown;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(watched);
            if (widget->isWindow()) {
                FShown << (!widget->objectName().isEmpty()    ? widget->objectName()
                           : !widget->windowTitle().isEmpty() ? widget->windowTitle()
                                                              : QString::fromLatin1(widget->metaObject()->className()));
            }
        }
        return false;
    }

private:
    QStringList FShown;
};
