#pragma once
// Plain messages without an owner window, used by the low-level picture
// routines and the record array for their rare failures. Shown by the
// presenter the program sets at start-up (an ownerless message box,
// SystemMessageBox.h); without one they go to standard error. No widgets
// here, so that the libraries below the windows need none.
#include <functional>
#include <string>

namespace platform {

enum class MessageIcon { None, Error };

struct SystemMessageRecord {
    std::string text;
    MessageIcon icon;
};

// Hands the message to the sink when one is set, else to the presenter when
// one is set, else writes the text to standard error.
void ShowSystemMessage(const std::string& text, MessageIcon icon);

// Test hook: while set, messages go to this function instead of the screen.
void SetSystemMessageSink(std::function<void(const SystemMessageRecord&)> sink);

// How messages are shown while no sink is set; an empty function: on
// standard error.
void SetSystemMessagePresenter(std::function<void(const SystemMessageRecord&)> presenter);

} // namespace platform
