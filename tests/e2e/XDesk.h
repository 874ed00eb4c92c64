#pragma once
// The X display as a person sees and uses it: windows found by their title,
// the pointer and the keyboard driven through xdotool (XTEST), the screen
// read back as an image. Every call that waits has a time limit and raises
// E2eFailure when it runs out.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

using XWindowId = unsigned long;

class XDesk {
public:
    // xdotool is looked up in PATH.
    XDesk();

    // Runs xdotool with the arguments; its standard output. A run that does
    // not end within the limit, or fails when mustSucceed, raises.
    QString Xdotool(const QStringList& args, bool mustSucceed = true, int timeoutMs = 10000);

    // Mapped top-level windows whose title matches the regular expression
    // (POSIX extended, as xdotool takes it).
    QList<XWindowId> VisibleWindows(const QString& titleRegex);
    // Mapped windows that a process owns (by _NET_WM_PID), popups included.
    QList<XWindowId> VisibleWindowsOf(qint64 pid);
    // Polls until a window with a matching title is mapped; 0 when none
    // appeared within the limit.
    XWindowId WaitForWindow(const QString& titleRegex, int timeoutMs);
    // Polls until the window is no longer mapped; false at the limit.
    bool WaitUntilUnmapped(XWindowId window, int timeoutMs);
    bool IsMapped(XWindowId window);

    QString Title(XWindowId window);
    // Position on the screen and size; without a window manager this is the
    // client area.
    QRect Geometry(XWindowId window);
    // Gives the window the keyboard focus and waits until the server reports it.
    void Focus(XWindowId window);
    // The window that has the keyboard focus now, with its title, for a
    // failure's message ("none" when xdotool cannot tell).
    QString DescribeFocus();

    void MoveTo(QPoint screenPoint);
    void Press();    // left button
    void Release();
    void Click();    // press and release where the pointer is
    void RightClick(); // the right button, where the pointer is
    void ClickAt(QPoint screenPoint);
    // Types the text into the focused window, key by key.
    void Type(const QString& text);
    // Presses and releases keys by their X names ("Return", "ctrl+a").
    void Key(const QString& keys);

    // The whole screen, 32-bit RGB.
    QImage Grab();

    // Waits a little without spinning.
    static void Pause(int ms);

private:
    QString FXdotool;
};
