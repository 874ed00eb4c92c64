#pragma once
// The few calls that the test makes straight to the X server.
#include <QString>

// Asks a top-level window to close the way a window manager's close box
// does: a WM_DELETE_WINDOW client message (ICCCM WM_PROTOCOLS). Xvfb runs
// without a window manager, so the test sends the message itself. False with
// a reason when the display cannot be opened, the window does not take part
// in the WM_DELETE_WINDOW protocol or the message cannot be sent.
bool SendCloseRequest(unsigned long window, QString& reason);

// Whether the window exists and is mapped with all its ancestors.
bool WindowIsViewable(unsigned long window);
