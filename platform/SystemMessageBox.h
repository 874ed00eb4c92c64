#pragma once
// The ownerless message box that shows the low-level routines' messages
// (SystemMessage.h) in the program.
#include "SystemMessage.h"

namespace platform {

// Shows the message in an ownerless message box with one OK button and the
// application's display name as caption when a QApplication exists;
// otherwise the text goes to standard error.
void ShowSystemMessageBox(const SystemMessageRecord& message);

// Makes ShowSystemMessageBox the presenter of the low-level routines'
// messages.
void UseSystemMessageBox();

} // namespace platform
