#pragma once
// Plain message boxes without an owner window, used by the low-level picture
// routines and the record array for their rare failures.
#include <functional>
#include <string>

namespace platform {

enum class MessageIcon { None, Error };

struct SystemMessageRecord {
    std::string text;
    MessageIcon icon;
};

// Shows an ownerless message box with one OK button and the application's
// display name as caption when a QApplication exists; otherwise the text goes
// to standard error.
void ShowSystemMessage(const std::string& text, MessageIcon icon);

// Test hook: while set, messages go to this function instead of the screen.
void SetSystemMessageSink(std::function<void(const SystemMessageRecord&)> sink);

} // namespace platform
