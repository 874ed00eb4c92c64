/*
 * Drives the X display through xdotool, one short-lived process per call, and reads the screen
 * through Qt's primary screen. Xdotool is the single runner: it starts the process, enforces the
 * time limit and turns a failed run into E2eFailure. Searching, geometry, focus, pointer and keys
 * are each one xdotool command built on it. Window searches yield decimal ids parsed from
 * xdotool's output, and the waiting methods poll those searches, or the Xlib viewability check,
 * every 50 ms.
 */
#include "XDesk.h"

#include "E2eFailure.h"
#include "XlibCalls.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

// The path is resolved once from PATH. When it is empty no call could work, so construction fails
// instead.
XDesk::XDesk() : FXdotool(QStandardPaths::findExecutable(QStringLiteral("xdotool")))
{
    if (FXdotool.isEmpty())
        throw E2eFailure(QStringLiteral("xdotool is not installed (Debian package xdotool)"));
}

QString XDesk::Xdotool(const QStringList& args, bool mustSucceed, int timeoutMs)
{
    QProcess process;
    process.setProgram(FXdotool);
    process.setArguments(args);
    process.start();
    // A program that does not start raises even when mustSucceed is false.
    if (!process.waitForStarted(timeoutMs))
        throw E2eFailure(QStringLiteral("xdotool did not start: ") + process.errorString());
    if (!process.waitForFinished(timeoutMs)) {
        // The hung xdotool is killed and reaped for up to 1000 ms before the raise, so it does not
        // linger.
        process.kill();
        process.waitForFinished(1000);
        throw E2eFailure(QStringLiteral("xdotool %1 did not finish within %2 ms")
                             .arg(args.join(u' ')).arg(timeoutMs));
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // With mustSucceed false the output is returned whatever the exit, so a search that finds
    // nothing yields an empty listing rather than a raise.
    if (mustSucceed && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        throw E2eFailure(QStringLiteral("xdotool %1 failed (exit %2): %3")
                             .arg(args.join(u' '))
                             .arg(process.exitCode())
                             .arg(QString::fromUtf8(process.readAllStandardError()).trimmed()));
    }
    return out;
}

namespace {

// Expects one decimal id per line. Lines that do not parse are skipped rather than failing, so
// "1234\n\n5678\n" gives [1234, 5678].
QList<XWindowId> windowIds(const QString& listing)
{
    QList<XWindowId> result;
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const XWindowId id = line.trimmed().toULong(&ok);
        if (ok)
            result << id;
    }
    return result;
}

} // namespace

QList<XWindowId> XDesk::VisibleWindows(const QString& titleRegex)
{
    // xdotool search exits with 1 when it finds nothing.
    return windowIds(Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), titleRegex},
                             false));
}

QList<XWindowId> XDesk::VisibleWindowsOf(qint64 pid)
{
    // --onlyvisible leaves out unmapped windows, so a closed dialog of the program no longer
    // counts.
    return windowIds(Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(pid)},
                             false));
}

XWindowId XDesk::WaitForWindow(const QString& titleRegex, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The search runs before the clock is read, so a window that is already there is found
        // even with a limit of 0; the first id listed is returned.
        const QList<XWindowId> found = VisibleWindows(titleRegex);
        if (!found.isEmpty())
            return found.first();
        if (clock.elapsed() > timeoutMs)
            return 0;
        Pause(50);
    }
}

bool XDesk::IsMapped(XWindowId window)
{
    // False also for an id that no longer exists, since the Xlib check reports an error as not
    // viewable.
    return WindowIsViewable(window);
}

// True at once for a window that was never mapped or has been destroyed.
bool XDesk::WaitUntilUnmapped(XWindowId window, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (IsMapped(window)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        Pause(50);
    }
    return true;
}

QString XDesk::Title(XWindowId window)
{
    QString title = Xdotool({QStringLiteral("getwindowname"), QString::number(window)});
    // getwindowname ends its output with one newline. Only that newline is removed, so spaces at
    // the ends of a title stay.
    if (title.endsWith(u'\n'))
        title.chop(1);
    return title;
}

QRect XDesk::Geometry(XWindowId window)
{
    // --shell prints KEY=value lines. For example, X=100, Y=50, WIDTH=870 and HEIGHT=640 give
    // QRect(100, 50, 870, 640).
    const QString shell = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                   QString::number(window)});
    // Width and height start at -1 so that a missing WIDTH or HEIGHT line is noticed; a missing X
    // or Y stays 0.
    int x = 0, y = 0, width = -1, height = -1;
    for (const QString& line : shell.split(u'\n', Qt::SkipEmptyParts)) {
        const QString key = line.section(u'=', 0, 0);
        // Everything after the first '=' is the value; a value that is not a number reads as 0.
        const int value = line.section(u'=', 1).toInt();
        if (key == QLatin1String("X"))
            x = value;
        else if (key == QLatin1String("Y"))
            y = value;
        else if (key == QLatin1String("WIDTH"))
            width = value;
        else if (key == QLatin1String("HEIGHT"))
            height = value;
    }
    if (width < 0 || height < 0)
        throw E2eFailure(QStringLiteral("no geometry for window %1: %2").arg(window).arg(shell));
    return QRect(x, y, width, height);
}

void XDesk::Focus(XWindowId window)
{
    // --sync makes xdotool wait until the focus change has taken effect, so keys sent right after
    // go to this window.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

QString XDesk::DescribeFocus()
{
    // mustSucceed is false because the result only feeds a failure message. An empty answer reads
    // as "none", and an answer that is not a number is returned as xdotool gave it.
    QString id = Xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, false).trimmed();
    if (id.isEmpty())
        return QStringLiteral("none");
    bool isNumber = false;
    const XWindowId window = id.toULong(&isNumber);
    return isNumber ? QStringLiteral("window %1 \"%2\"").arg(id, Title(window)) : id;
}

void XDesk::MoveTo(QPoint p)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

void XDesk::Press()
{
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

void XDesk::Release()
{
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void XDesk::Click()
{
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void XDesk::RightClick()
{
    Xdotool({QStringLiteral("click"), QStringLiteral("3")});
}

void XDesk::ClickAt(QPoint p)
{
    // The short pause between move and click lets the program see the pointer over the target
    // before the button goes down.
    MoveTo(p);
    Pause(30);
    Click();
}

void XDesk::Type(const QString& text)
{
    // 25 ms between keys, and the limit is raised to 30 s because long text takes a while; a
    // 100-character path needs about 2.5 s of delays alone.
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), text}, true, 30000);
}

void XDesk::Key(const QString& keys)
{
    // The same 25 ms delay between the keys of a sequence, with the default 10 s limit.
    Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("25"), keys});
}

QImage XDesk::Grab()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        throw E2eFailure(QStringLiteral("no screen to grab"));
    // grabWindow(0) grabs the root window, the whole screen. The conversion gives every grab the
    // same RGB32 format for the pixel comparisons.
    const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        throw E2eFailure(QStringLiteral("the screen could not be grabbed"));
    return image;
}

void XDesk::Pause(int ms)
{
    // Blocks the thread. The driver runs no event loop, so nothing of its own is processed
    // meanwhile.
    QThread::msleep(static_cast<unsigned long>(ms));
}
