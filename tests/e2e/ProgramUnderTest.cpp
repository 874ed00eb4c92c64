/*
 * Starts the program under test as a child QProcess with its own environment and log file, and
 * turns the XDesk and ShotLog it is given into the waits and gestures that the end-to-end steps
 * need. Start must come first. WaitForMainWindow then records the main window's id and geometry,
 * which Client, RequestClose and OtherWindows rely on. SetViewOrigin records the view's screen
 * point, which View, ViewPixels, DragBody and PlaceTipAndText add to. The waits poll the screen or
 * the window list with short pauses and check that the process still runs; on a timeout most of
 * them keep a screenshot in the shot log before they raise E2eFailure.
 */
#include "ProgramUnderTest.h"

#include "E2eFailure.h"
#include "XlibCalls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

// Keeps references only, so the desk and the shot log must outlive this object. Nothing runs until
// Start.
ProgramUnderTest::ProgramUnderTest(XDesk& desk, ShotLog& shots) : FDesk(desk), FShots(shots) {}

ProgramUnderTest::~ProgramUnderTest()
{
    // A kill, not a close request, because a failed test can leave the program in any state. The
    // wait of up to 5000 ms lets QProcess see the end before the object goes away.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

void ProgramUnderTest::Start(const QString& program, const QString& workFolder, const QStringList& arguments)
{
    // mkpath makes each subfolder only if it is missing, so a second Start in the same work folder
    // reuses the config and runtime folders of the first.
    const QDir work(workFolder);
    for (const char* sub : {"config", "runtime"})
        work.mkpath(QString::fromLatin1(sub));
    // Owner-only permissions (read, write, search) on the runtime folder, as the XDG base
    // directory rules require of XDG_RUNTIME_DIR; Qt warns about a runtime folder with other
    // permissions.
    QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xcb makes the program a client of the same X server that XDesk drives and grabs.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Qt's own widget dialogs, whatever desktop the caller runs in.
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING"})
        env.remove(QString::fromLatin1(name));
    // The file dialog keeps its history in the settings: not in the user's.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    // A per-run runtime folder, so nothing from the caller's session is shared with the program.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));

    // Each Start points the log at the same file in the work folder, and Log reads it back.
    FLogPath = work.filePath(QStringLiteral("program.log"));
    FProcess.setProcessEnvironment(env);
    // With merged channels and an output file, standard output and error land in one file in the
    // order they were written, and no pipe has to be drained while the driver sleeps.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.setStandardOutputFile(FLogPath);
    // Relative paths that the program uses resolve inside the work folder.
    FProcess.setWorkingDirectory(workFolder);
    FProcess.setProgram(program);
    FProcess.setArguments(arguments);
    FProcess.start();
    // Ten seconds to start; a missing or non-executable program fails here with QProcess's error
    // string.
    if (!FProcess.waitForStarted(10000))
        throw E2eFailure(QStringLiteral("the program %1 did not start: %2").arg(program, FProcess.errorString()));
}

// Not const because the zero wait can update the process state. A process still Starting counts as
// not running here, since only Running returns true.
bool ProgramUnderTest::IsRunning()
{
    // Without an event loop the process's end is noticed only when asked.
    if (FProcess.state() != QProcess::NotRunning)
        FProcess.waitForFinished(0);
    return FProcess.state() == QProcess::Running;
}

qint64 ProgramUnderTest::Pid() const
{
    // Zero when no process runs, so OtherWindows would then search for windows of pid 0.
    return FProcess.processId();
}

// Reads the whole log file again on each call. The result is empty when Start never ran, because
// the path is then empty and the open fails.
QString ProgramUnderTest::Log() const
{
    QFile file(FLogPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool ProgramUnderTest::WaitForExit(int timeoutMs)
{
    // True at once for a process that has ended or was never started.
    if (FProcess.state() == QProcess::NotRunning)
        return true;
    return FProcess.waitForFinished(timeoutMs);
}

QString ProgramUnderTest::HowItEnded() const
{
    // Exit status and code mean something only once the state is NotRunning.
    if (FProcess.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    // A crash exit covers a signal as well as a crash, and then the error string says more than
    // the exit code would.
    if (FProcess.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed or was killed (%1)").arg(FProcess.errorString());
    return QStringLiteral("exit code %1").arg(FProcess.exitCode());
}

bool ProgramUnderTest::EndedNormallyWith(int exitCode) const
{
    // All three must hold: a crashed process can report any exit code, so the status is checked
    // before the code.
    return FProcess.state() == QProcess::NotRunning && FProcess.exitStatus() == QProcess::NormalExit
           && FProcess.exitCode() == exitCode;
}

// Polls every 100 ms. The first matching window wins, and its geometry is read only here, so
// WindowRect and Client assume that the window neither moves nor resizes afterwards.
XWindowId ProgramUnderTest::WaitForMainWindow(const QString& titleRegex, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // The process is checked first, so an early crash is reported with how it ended rather
        // than as a timeout.
        if (!IsRunning())
            throw E2eFailure(QStringLiteral("the program ended before its window appeared (%1)").arg(HowItEnded()));
        const QList<XWindowId> found = FDesk.VisibleWindows(titleRegex);
        if (!found.isEmpty()) {
            FMain = found.first();
            FWindow = FDesk.Geometry(FMain);
            return FMain;
        }
        XDesk::Pause(100);
    }
    // The screen at the timeout is kept, to show what appeared instead of the window.
    FShots.Keep(QStringLiteral("no main window"), FDesk.Grab());
    throw E2eFailure(QStringLiteral("no window titled /%1/ appeared within %2 ms").arg(titleRegex).arg(timeoutMs));
}

QImage ProgramUnderTest::ViewPixels(const QImage& screen, QSize size) const
{
    // View coordinates index the result from (0, 0). The caller passes the size it expects the
    // picture to have at the current zoom, for example 640 × 400 for 320 × 200 at 200 %.
    return screen.copy(QRect(FViewOrigin, size));
}

// The order in each round is grab, check, timeout, process. A screen that passes on the last grab
// still counts. A passing screen is kept as well as a failing one, so the shot log shows the run's
// history in order.
QImage ProgramUnderTest::PollScreen(const QString& label, int timeoutMs,
                                    const std::function<QStringList(const QImage&)>& check)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QImage screen = FDesk.Grab();
        const QStringList problems = check(screen);
        if (problems.isEmpty()) {
            FShots.Keep(label, screen);
            return screen;
        }
        // At the limit the problems of the last check go into the message, one per indented line,
        // after the elapsed time.
        if (clock.elapsed() > timeoutMs) {
            FShots.Keep(label, screen);
            throw E2eFailure(QStringLiteral("%1 (after %2 ms):\n    %3")
                                 .arg(label)
                                 .arg(clock.elapsed())
                                 .arg(problems.join(QStringLiteral("\n    "))));
        }
        // An ended program raises without keeping a shot, after that round's check has already
        // failed.
        if (!IsRunning())
            throw E2eFailure(QStringLiteral("%1: the program ended (%2)").arg(label, HowItEnded()));
        XDesk::Pause(100);
    }
}

XWindowId ProgramUnderTest::WaitForDialog(const QString& titleRegex, const QString& what, int timeoutMs)
{
    // XDesk::WaitForWindow returns 0, X's None, when nothing appeared; that is the failure value
    // here.
    const XWindowId dialog = FDesk.WaitForWindow(titleRegex, timeoutMs);
    if (dialog == 0) {
        FShots.Keep(QStringLiteral("no ") + what, FDesk.Grab());
        throw E2eFailure(QStringLiteral("the %1 (a window titled /%2/) did not appear within %3 ms")
                             .arg(what, titleRegex)
                             .arg(timeoutMs));
    }
    return dialog;
}

void ProgramUnderTest::WaitUntilClosed(XWindowId window, const QString& what, int timeoutMs)
{
    // The focused window goes into the message, to tell whether the dialog had the keyboard focus
    // when it should have closed.
    if (!FDesk.WaitUntilUnmapped(window, timeoutMs)) {
        FShots.Keep(what + QStringLiteral(" still open"), FDesk.Grab());
        throw E2eFailure(QStringLiteral("the %1 was still open after %2 ms (keyboard focus: %3)")
                             .arg(what)
                             .arg(timeoutMs)
                             .arg(FDesk.DescribeFocus()));
    }
}

// Press and release are separate, with pauses, and the pointer crosses in four equal steps, so the
// program receives motion while the button is held rather than a jump. For example, a press at
// (40,40) and a release at (200,120) move through (80,60), (120,80), (160,100) and (200,120), all
// in view coordinates.
void ProgramUnderTest::DragBody(QPoint pressView, QPoint releaseView)
{
    FDesk.MoveTo(View(pressView));
    XDesk::Pause(50);
    FDesk.Press();
    XDesk::Pause(50);
    for (int i = 1; i <= 4; ++i) {
        FDesk.MoveTo(View(pressView + (releaseView - pressView) * i / 4));
        XDesk::Pause(40);
    }
    // The release comes at the last point of the moves, which is releaseView itself.
    FDesk.Release();
    XDesk::Pause(50);
}

// The click at the tip opens the text dialog. Its size is checked against 510 × 296 before
// anything is clicked inside it, because the OK point is computed from the dialog's top-left
// corner and fits only that layout.
void ProgramUnderTest::PlaceTipAndText(QPoint tipView, const QString& text)
{
    FDesk.MoveTo(View(tipView));
    XDesk::Pause(50);
    FDesk.Click();
    const XWindowId dialog = WaitForDialog(QStringLiteral("^Text eingeben$"), QStringLiteral("text dialog"));
    const QRect geometry = FDesk.Geometry(dialog);
    if (geometry.size() != QSize(510, 296)) {
        throw E2eFailure(QStringLiteral("the text dialog is %1 × %2, expected 510 × 296")
                             .arg(geometry.width())
                             .arg(geometry.height()));
    }
    // Without a window manager the new dialog does not get the keyboard focus by itself.
    FDesk.Focus(dialog);
    FDesk.Type(text);
    // The shot is kept before OK, so a later failure still shows the typed text. The OK point
    // below, (8 + 37, 8 + 12), is the middle of that 75 × 25 button, half its size rounded down.
    // It is measured from the client area, since no frame offsets it.
    FShots.Keep(QStringLiteral("text typed"), FDesk.Grab());
    // OK, BitBtn1, at (8, 8) in the dialog's top panel, 75 × 25.
    FDesk.ClickAt(geometry.topLeft() + QPoint(8 + 37, 8 + 12));
    // Waits the default 10 s for the dialog to unmap and raises otherwise.
    WaitUntilClosed(dialog, QStringLiteral("text dialog"));
}

void ProgramUnderTest::SetZoom(int percent)
{
    // The click places the text cursor in the zoom field. Focus on the main window then makes sure
    // that the keys reach it, Ctrl+A selects the field's text and the number replaces it.
    FDesk.ClickAt(Client(ZoomField()));
    XDesk::Pause(50);
    FDesk.Focus(FMain);
    FDesk.Key(QStringLiteral("ctrl+a"));
    // Nothing is confirmed here; the steps that follow poll the screen until the new zoom shows.
    FDesk.Type(QString::number(percent));
}

void ProgramUnderTest::ChooseFile(QPoint buttonClient, const QString& titleRegex, const QString& what,
                                  const QString& path)
{
    FDesk.ClickAt(Client(buttonClient));
    // The dialog is found by its title regex and raises with a screenshot if it does not appear
    // within 10 s.
    const XWindowId dialog = WaitForDialog(titleRegex, what);
    FDesk.Focus(dialog);
    // The file name field has the focus, its text selected; the completion popup
    // may open while the path is typed and takes the keys on to the field.
    FDesk.Type(path);
    // A short pause before the shot and Return, so the typed path has reached the field.
    XDesk::Pause(100);
    FShots.Keep(what + QStringLiteral(" path typed"), FDesk.Grab());
    // Return accepts the path. WaitUntilClosed then raises if the dialog stayed open, for example
    // because the path was not accepted.
    FDesk.Key(QStringLiteral("Return"));
    WaitUntilClosed(dialog, what);
}

QStringList ProgramUnderTest::OtherWindows()
{
    // Every visible window of the program's pid except the main one. Each entry gives the title
    // and the id in hex, for a failure message.
    QList<XWindowId> others = FDesk.VisibleWindowsOf(Pid());
    others.removeAll(FMain);
    QStringList titles;
    for (XWindowId window : others)
        titles << QStringLiteral("\"%1\" (0x%2)").arg(FDesk.Title(window)).arg(window, 0, 16);
    return titles;
}

void ProgramUnderTest::RequestClose()
{
    QString reason;
    // SendCloseRequest fills reason only on failure, and that text goes into the exception.
    if (!SendCloseRequest(FMain, reason))
        throw E2eFailure(QStringLiteral("could not ask the main window to close: ") + reason);
}
