/*
 * Shows system messages as modal message boxes, and installs that display as the presenter used by
 * ShowSystemMessage.
 */
#include "SystemMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

namespace platform {

void ShowSystemMessageBox(const SystemMessageRecord& message)
{
    // The cast gives null without an application or with a non-widget one, so console runs fall
    // back to standard error and no widget is built.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox box(message.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        QApplication::applicationDisplayName(), QString::fromUtf8(message.text.c_str()),
                        QMessageBox::Ok);
        // Blocks in a local event loop until OK.
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s\n", message.text.c_str());
}

void UseSystemMessageBox()
{
    SetSystemMessagePresenter(ShowSystemMessageBox);
}

} // namespace platform
