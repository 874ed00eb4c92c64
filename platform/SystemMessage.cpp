/*
 * Routes each message to the sink if one is set, otherwise to the presenter, otherwise to standard
 * error. The two hooks are independent statics with their own setters.
 */
#include "SystemMessage.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {
using Receiver = std::function<void(const SystemMessageRecord&)>;

// A function-local static is built on its first call, so a setter run during another file's static
// initialisation still finds its hook ready.
Receiver& messageSink()
{
    static Receiver sink;
    return sink;
}

Receiver& messagePresenter()
{
    static Receiver presenter;
    return presenter;
}
} // namespace

void ShowSystemMessage(const std::string& text, MessageIcon icon)
{
    // The early returns keep a message from reaching more than one place.
    if (auto& sink = messageSink()) {
        sink(SystemMessageRecord{text, icon});
        return;
    }
    if (auto& presenter = messagePresenter()) {
        presenter(SystemMessageRecord{text, icon});
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void SetSystemMessageSink(std::function<void(const SystemMessageRecord&)> sink)
{
    messageSink() = std::move(sink);
}

void SetSystemMessagePresenter(std::function<void(const SystemMessageRecord&)> presenter)
{
    messagePresenter() = std::move(presenter);
}

} // namespace platform
