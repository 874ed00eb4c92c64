#include "SystemMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <utility>

namespace platform {

namespace {
std::function<void(const SystemMessageRecord&)>& messageSink()
{
    static std::function<void(const SystemMessageRecord&)> sink;
    return sink;
}
} // namespace

void ShowSystemMessage(const std::string& text, MessageIcon icon)
{
    if (auto& sink = messageSink()) {
        sink(SystemMessageRecord{text, icon});
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        QApplication::applicationDisplayName(), QString::fromUtf8(text.c_str()),
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void SetSystemMessageSink(std::function<void(const SystemMessageRecord&)> sink)
{
    messageSink() = std::move(sink);
}

} // namespace platform
