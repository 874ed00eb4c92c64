#pragma once
// The built program, started under the test's X server and used through its
// windows only: the pointer and the keyboard go in through XDesk, the screen
// comes back as images.
#include "ShotLog.h"
#include "XDesk.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class ProgramUnderTest {
public:
    ProgramUnderTest(XDesk& desk, ShotLog& shots);
    ~ProgramUnderTest();  // ends the program if it still runs

    // Starts the program with a platform theme of Qt's own (no desktop's
    // native dialogs) and its settings and runtime files in the work folder,
    // with the command line's arguments.
    void Start(const QString& program, const QString& workFolder, const QStringList& arguments = {});
    bool IsRunning();
    qint64 Pid() const;
    // What the program wrote to standard output and error.
    QString Log() const;
    // Waits for the program to end; false when it still runs at the limit.
    bool WaitForExit(int timeoutMs);
    QString HowItEnded() const;
    bool EndedNormallyWith(int exitCode) const;

    // The main window, once it is mapped with a title that matches.
    XWindowId WaitForMainWindow(const QString& titleRegex, int timeoutMs);
    XWindowId MainWindow() const { return FMain; }
    QRect WindowRect() const { return FWindow; }
    // Screen point of a point in the main window's client area.
    QPoint Client(QPoint p) const { return FWindow.topLeft() + p; }

    // The view, once found on the screen.
    void SetViewOrigin(QPoint screenPoint) { FViewOrigin = screenPoint; }
    QPoint ViewOrigin() const { return FViewOrigin; }
    QPoint View(QPoint p) const { return FViewOrigin + p; }
    QImage ViewPixels(const QImage& screen, QSize size) const;

    // Grabs the screen until the check has nothing to complain about; the
    // last screen is kept in the shot log under the label. At the limit it
    // raises with the check's findings.
    QImage PollScreen(const QString& label, int timeoutMs,
                      const std::function<QStringList(const QImage&)>& check);

    XWindowId WaitForDialog(const QString& titleRegex, const QString& what, int timeoutMs = 10000);
    void WaitUntilClosed(XWindowId window, const QString& what, int timeoutMs = 10000);

    // Presses on the view, drags in a few moves and releases.
    void DragBody(QPoint pressView, QPoint releaseView);
    // Moves to the tip and clicks; types the text into the text dialog and
    // confirms it with its OK button. Returns once the dialog has closed.
    void PlaceTipAndText(QPoint tipView, const QString& text);
    // Types the zoom into its field.
    void SetZoom(int percent);
    // Clicks the button, types the path into the file dialog that opens and
    // presses Return once; returns once the dialog has closed.
    void ChooseFile(QPoint buttonClient, const QString& titleRegex, const QString& what, const QString& path);
    // The program's mapped windows other than the main window (popups
    // included), by title.
    QStringList OtherWindows();
    // The close box's request, sent to the main window.
    void RequestClose();

    // Client points of the main window's controls.
    static QPoint OpenButton() { return {8 + 60, 8 + 16}; }
    static QPoint SaveButton() { return {136 + 84, 8 + 16}; }
    static QPoint ZoomField() { return {72 + 28, 48 + 10}; }
    static constexpr int PanelHeight = 129;

private:
    XDesk& FDesk;
    ShotLog& FShots;
    QProcess FProcess;
    QString FLogPath;
    XWindowId FMain = 0;
    QRect FWindow;
    QPoint FViewOrigin;
};
