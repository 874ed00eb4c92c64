#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#ifdef PLAUDERWOLKE_HAVE_XCB
#include <QElapsedTimer>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

#ifdef PLAUDERWOLKE_HAVE_XCB

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// The 32-bit values of a window's property, empty when it has none.
QList<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    QList<uint32_t> values;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            values << data[i];
    }
    std::free(reply);
    return values;
}

// Asks a running window manager for the frame it will give the window. The
// window exists on the server but is not mapped yet.
QMargins askWindowManager(QWidget* window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return {};
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    // Only a window manager that announces the request answers it.
    const QList<uint32_t> supported = cardinals(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (request == XCB_ATOM_NONE || !supported.contains(request))
        return {};

    if (window->windowHandle() == nullptr)
        return {};
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The answer is a property on the window; window managers set it at once.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
        const QList<uint32_t> frame = cardinals(connection, id, extents, XCB_ATOM_CARDINAL);
        if (frame.size() >= 4) // left, right, top, bottom
            return QMargins(int(frame[0]), int(frame[2]), int(frame[1]), int(frame[3]));
        QThread::msleep(5);
    }
    return {};
}

#endif

} // namespace

QMargins ExpectedFrameMargins(QWidget* window)
{
    // The platform's window, made before it is shown: some platforms know
    // its frame from then on, and it is the window the window manager is
    // asked about.
    // Asking for the window's id would also make every widget of its parent
    // window a platform window of its own, but for the attribute that keeps
    // them as they are.
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        const bool siblingsKept = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
        window->winId();
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblingsKept);
    }
    if (const QWindow* handle = window->windowHandle(); handle != nullptr && !handle->frameMargins().isNull())
        return handle->frameMargins();
#ifdef PLAUDERWOLKE_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The window manager measures in the screen's pixels, the window in
        // its own, which are larger under a scale factor.
        const QMargins native = askWindowManager(window);
        const qreal ratio = window->devicePixelRatio();
        return QMargins(qRound(native.left() / ratio), qRound(native.top() / ratio), qRound(native.right() / ratio),
                        qRound(native.bottom() / ratio));
    }
#endif
    return {};
}

QSize FittingOuterSize(const QWidget* window, QSize OuterSize)
{
    const QScreen* screen = window->screen();
    return screen != nullptr ? OuterSize.boundedTo(screen->availableGeometry().size()) : OuterSize;
}

void PlaceCentred(QWidget* window, QSize OuterSize)
{
    const QMargins frame = ExpectedFrameMargins(window);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize wanted = OuterSize.isValid() ? OuterSize : window->size() + frameSize;
    const QSize fitting = FittingOuterSize(window, wanted);
    if (OuterSize.isValid() || fitting != wanted)
        window->resize(fitting - frameSize);
    const QScreen* screen = window->screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    QRect outer(QPoint(0, 0), window->size() + frameSize);
    outer.moveCenter(available.center());
    // A window that could not shrink enough keeps its title and its left
    // edge on the screen.
    if (outer.width() > available.width())
        outer.moveLeft(available.left());
    if (outer.height() > available.height())
        outer.moveTop(available.top());
    // The window itself inside its frame.
    window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}
