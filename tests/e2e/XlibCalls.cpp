/*
 * Makes two requests straight to the X server through Xlib, each over its own display connection
 * that is opened and closed within the call. Both install an error handler that stores the last
 * error code in a file-wide variable. The variable is reset before the request and read after an
 * XSync, so a bad window id shows as a false result instead of reaching Xlib's default handler,
 * which ends the process.
 */
#include "XlibCalls.h"

// Xlib last: its macros (None, Bool, Status …) clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Shared by both calls and not guarded, so the calls must not run at the same time on different
// threads.
int lastXError = 0;

int rememberXError(Display*, XErrorEvent* event)
{
    // Only the code is kept. Xlib ignores the handler's return value.
    lastXError = event->error_code;
    return 0;
}

} // namespace

bool SendCloseRequest(unsigned long window, QString& reason)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        reason = QStringLiteral("cannot open the X display");
        return false;
    }
    lastXError = 0;
    // The previous handler is put back before the display is closed, on every path through the
    // function.
    XErrorHandler previous = XSetErrorHandler(rememberXError);

    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    // A window manager sends the message only to windows that ask for it.
    bool takesPart = false;
    Atom* listed = nullptr;
    int count = 0;
    // A zero result means that the window has no WM_PROTOCOLS property; takesPart then stays
    // false.
    if (XGetWMProtocols(display, window, &listed, &count) != 0) {
        for (int i = 0; i < count; ++i)
            takesPart = takesPart || listed[i] == deleteWindow;
        XFree(listed);
    }

    bool sent = false;
    if (!takesPart) {
        reason = QStringLiteral("window 0x%1 does not list WM_DELETE_WINDOW in WM_PROTOCOLS")
                     .arg(window, 0, 16);
    } else {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        // An empty event mask with no propagation sends the event to the client that created the
        // window, which is the program under test.
        sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
        // XSync waits until the server has handled the request, so an error such as BadWindow has
        // reached the handler before lastXError is read.
        XSync(display, False);
        if (!sent || lastXError != 0) {
            reason = QStringLiteral("XSendEvent failed (X error %1)").arg(lastXError);
            sent = false;
        }
    }

    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return sent;
}

bool WindowIsViewable(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    lastXError = 0;
    XErrorHandler previous = XSetErrorHandler(rememberXError);
    XWindowAttributes attributes{};
    // A window that does not exist raises a BadWindow error that the handler catches. attributes
    // then stay zeroed, and known or lastXError rules them out.
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    // IsViewable requires the window and all its ancestors to be mapped, so a mapped child of an
    // unmapped window counts as not viewable.
    const bool viewable = known && lastXError == 0 && attributes.map_state == IsViewable;
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return viewable;
}
