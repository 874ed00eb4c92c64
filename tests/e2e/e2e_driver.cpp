// Drives the real program in an X server (Xvfb) as a person would: through
// its windows, with the pointer and the keyboard (xdotool), and checks what
// the screen and the saved file show by sampling pixels.
//
//   e2e_driver --program <plauderwolke> --failures <folder>
//       the end-to-end test; a failed run leaves its screenshots in <folder>
//   e2e_driver --program <plauderwolke> --screenshot <file.png> [--screenshot-edit]
//       places a few bubbles on a painted landscape and saves the window
//       (with --screenshot-edit in the edit mode, a bubble selected)
//
// Run it under xvfb-run with a 1280 × 1024 screen; there is no window manager,
// so windows are focused with xdotool and closed with the WM_DELETE_WINDOW
// message that a close box sends.
#include "BubblePixels.h"
#include "E2eFailure.h"
#include "Landscape.h"
#include "ProgramUnderTest.h"
#include "ShotLog.h"
#include "XDesk.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <optional>

namespace {

// Anchored, with the dot escaped, so only this exact title matches. MainCaption is the same text
// in plain form, compared with what xdotool reports.
const QString MainTitle = QStringLiteral("^NOR-VEL Foto-Plauderwolke 1\\.0$");
const QString MainCaption = QStringLiteral("NOR-VEL Foto-Plauderwolke 1.0");
const int FontPixels = 19;  // the bubble font at 100 %

// Flushes each line so that progress shows at once, even when standard output is a pipe or a file.
void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The step in progress, for the failure message.
QString currentStep;

void step(int number, const QString& what)
{
    // Set before the step starts, so main's catch can name the step in which the exception rose.
    currentStep = QStringLiteral("step %1 (%2)").arg(number).arg(what);
    say(QStringLiteral("e2e: ") + currentStep);
}

// A step between two numbered ones.
void step(const QString& label, const QString& what)
{
    currentStep = QStringLiteral("step %1 (%2)").arg(label, what);
    say(QStringLiteral("e2e: ") + currentStep);
}

QRgb pixelAt(const QImage& image, QPoint p)
{
    // A point off the image yields magenta (255, 0, 255) instead of reading outside the image. A
    // check on such a point then reports that colour in its message.
    if (p.x() < 0 || p.y() < 0 || p.x() >= image.width() || p.y() >= image.height())
        return qRgb(255, 0, 255);
    return image.pixel(p);
}

// The view: the black picture right below the panel, at the client area's
// left edge. Finds its top-left corner and size on the screen.
QStringList findBlackView(const QImage& screen, const QRect& window, QPoint& origin, QSize& size)
{
    // Scans the window's rows from the top for the first row that is black all along x = left +
    // 280 to left + 300. The width is then counted along the row 100 below that top, and the
    // height down the column 100 right of the left edge. Each count stops at the first pixel that
    // is not black or at the window's edge.
    QStringList problems;
    int top = -1;
    for (int y = window.top(); y <= window.bottom() && top < 0; ++y) {
        bool black = true;
        for (int x = window.left() + 280; x <= window.left() + 300 && black; ++x)
            black = IsBlack(pixelAt(screen, {x, y}));
        if (black)
            top = y;
    }
    // Without a black row there is no origin, and origin and size keep what the caller passed in.
    if (top < 0) {
        problems << QStringLiteral("no black picture anywhere in the window");
        return problems;
    }
    // The origin is set even when the top is not where expected, so the message can say where the
    // picture begins.
    origin = QPoint(window.left(), top);
    // For example, with the window at y 100 the black picture must begin at y 229, right below the
    // 129-pixel panel.
    if (top != window.top() + ProgramUnderTest::PanelHeight) {
        problems << QStringLiteral("the black picture begins at y %1, expected right below the %2-pixel panel at y %3")
                        .arg(top)
                        .arg(ProgramUnderTest::PanelHeight)
                        .arg(window.top() + ProgramUnderTest::PanelHeight);
    }
    int width = 0;
    while (origin.x() + width <= window.right() && IsBlack(pixelAt(screen, origin + QPoint(width, 100))))
        ++width;
    int height = 0;
    while (top + height <= window.bottom() && IsBlack(pixelAt(screen, origin + QPoint(100, height))))
        ++height;
    size = QSize(width, height);
    // The start picture is 320 × 200. A count that runs on into other black pixels, or stops at a
    // dark spot, shows up as a different size.
    if (size != QSize(320, 200))
        problems << QStringLiteral("the black picture is %1 × %2, expected 320 × 200").arg(width).arg(height);
    return problems;
}

// The view shows exactly a picture of this size: its last row and column
// are not the workspace's colour, the row and column after them are.
QStringList checkViewSize(const QImage& screen, const ProgramUnderTest& app, QSize size, QRgb workspace)
{
    // Samples three rows and three columns. Each sample needs the picture's last pixel to differ
    // from the workspace colour and the next pixel to be that colour. At 320 × 200 the rows are 2,
    // 100 and 197, tested at x 319 and x 320. Each loop stops at its first failure, so there are
    // at most two messages.
    QStringList problems;
    const auto isWorkspace = [&](QPoint view) { return pixelAt(screen, app.View(view)) == workspace; };
    for (int y : {2, size.height() / 2, size.height() - 3}) {
        if (isWorkspace({size.width() - 1, y}) || !isWorkspace({size.width(), y})) {
            problems << QStringLiteral("view: the picture does not end at x %1 (row %2: %3 | %4)")
                            .arg(size.width())
                            .arg(y)
                            .arg(Describe(pixelAt(screen, app.View({size.width() - 1, y}))),
                                 Describe(pixelAt(screen, app.View({size.width(), y}))));
            break;
        }
    }
    for (int x : {2, size.width() / 2, size.width() - 3}) {
        if (isWorkspace({x, size.height() - 1}) || !isWorkspace({x, size.height()})) {
            problems << QStringLiteral("view: the picture does not end at y %1 (column %2: %3 | %4)")
                            .arg(size.height())
                            .arg(x)
                            .arg(Describe(pixelAt(screen, app.View({x, size.height() - 1}))),
                                 Describe(pixelAt(screen, app.View({x, size.height()}))));
            break;
        }
    }
    return problems;
}

// A point in picture coordinates, at 100 %, and the colour expected there.
struct ColourSample {
    QPoint Picture;
    QColor Colour;
};

// The two-colour test picture: a yellow block in the top-left corner of a
// blue picture, so that a mirrored or flipped picture shows.
const QColor Blue(40, 110, 200);
const QColor Yellow(240, 200, 40);
const QSize TestPictureSize(300, 200);
// Smaller than the two-colour picture, so the second open in step 5 must change the view's size.
const QSize FirstPictureSize(150, 90);

// Yellow covers x 0 to 99 and y 0 to 79; the rest is blue.
QImage paintTestPicture()
{
    QImage image(TestPictureSize, QImage::Format_RGB32);
    image.fill(Blue);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 100, 80), Yellow);
    return image;
}

// Clear of the bubble that the test puts on it.
const ColourSample SavedPictureSamples[] = {
    {{5, 5}, Yellow},  {{99, 5}, Yellow}, {{5, 79}, Yellow}, {{100, 5}, Blue},
    {{5, 80}, Blue},   {{295, 5}, Blue},  {{5, 195}, Blue},  {{150, 195}, Blue},
    {{295, 120}, Blue},
};

// Pairs such as (99,79) yellow beside (100,79) and (99,80) blue pin the block's corner to the
// exact pixel, so a shift or scale of even one pixel is caught.
const ColourSample TestPictureSamples[] = {
    {{5, 5}, Yellow},    {{99, 79}, Yellow}, {{50, 40}, Yellow}, {{100, 79}, Blue},
    {{99, 80}, Blue},    {{150, 40}, Blue},  {{50, 150}, Blue},  {{295, 5}, Blue},
    {{5, 195}, Blue},    {{295, 195}, Blue},
};

// At zoom z a picture pixel maps to view point (x·z/100, y·z/100) and covers z/100 pixels each
// way, at least 1, and every one is checked. At 200 the sample (99,79) tests view pixels x 198 to
// 199 and y 158 to 159. Below 100, only the one mapped pixel is checked.
QStringList checkSamples(const QImage& image, int zoom, const ColourSample* samples, int count,
                         const QString& where)
{
    QStringList problems;
    for (int i = 0; i < count; ++i) {
        const ColourSample& s = samples[i];
        // Every view pixel that the picture pixel covers.
        for (int dy = 0; dy < std::max(1, zoom / 100); ++dy) {
            for (int dx = 0; dx < std::max(1, zoom / 100); ++dx) {
                const QPoint p(s.Picture.x() * zoom / 100 + dx, s.Picture.y() * zoom / 100 + dy);
                const QRgb pixel = pixelAt(image, p);
                if (!IsColour(pixel, s.Colour)) {
                    problems << QStringLiteral("%1: %2 at (%3,%4) for picture pixel (%5,%6), expected %7")
                                    .arg(where, Describe(pixel))
                                    .arg(p.x())
                                    .arg(p.y())
                                    .arg(s.Picture.x())
                                    .arg(s.Picture.y())
                                    .arg(s.Colour.name());
                }
            }
        }
    }
    return problems;
}

// A file that exists but does not yet decode is tried again every 100 ms, so a half-written file
// is not read as a failure.
QImage waitForPictureFile(const QString& path, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (QFileInfo::exists(path)) {
            QImageReader reader(path);
            const QImage image = reader.read();
            if (!image.isNull())
                return image.convertToFormat(QImage::Format_RGB32);
        }
        // Raises only after a round in which the file was missing or unreadable, and the elapsed
        // time is past the limit.
        if (clock.elapsed() > timeoutMs)
            throw E2eFailure(QStringLiteral("no readable picture was written to %1 within %2 ms").arg(path).arg(timeoutMs));
        XDesk::Pause(100);
    }
}

// Every file below the folder, with its path.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and system files too, in every subfolder, so any file the program writes below the
    // folder is found.
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << walk.next();
    return files;
}

// With cancelFirst, asks the program to close, dismisses the "Beenden" question with Escape and
// checks that the program and its main window survive. It then asks again and confirms with
// Return, expecting exit code 0 within 10 s.
void closeProgram(XDesk& desk, ProgramUnderTest& app, ShotLog& shots, bool cancelFirst)
{
    if (cancelFirst) {
        app.RequestClose();
        const XWindowId question = app.WaitForDialog(QStringLiteral("^Beenden$"), QStringLiteral("closing question"));
        shots.Keep(QStringLiteral("closing question"), desk.Grab());
        desk.Focus(question);
        desk.Key(QStringLiteral("Escape"));  // Abbrechen
        app.WaitUntilClosed(question, QStringLiteral("closing question"));
        // 300 ms for a program that wrongly ends on Cancel to go, before the checks look at it.
        XDesk::Pause(300);
        shots.Keep(QStringLiteral("closing cancelled"), desk.Grab());
        if (!app.IsRunning())
            throw E2eFailure(QStringLiteral("Cancel in the closing question ended the program (%1)").arg(app.HowItEnded()));
        // The main window must still be mapped, not merely the process alive.
        if (!desk.IsMapped(app.MainWindow()))
            throw E2eFailure(QStringLiteral("Cancel in the closing question took the main window away"));
    }
    app.RequestClose();
    const XWindowId question = app.WaitForDialog(QStringLiteral("^Beenden$"), QStringLiteral("closing question"));
    shots.Keep(QStringLiteral("closing question again"), desk.Grab());
    desk.Focus(question);
    // Return triggers the default button, which is OK.
    desk.Key(QStringLiteral("Return"));  // OK, the default button
    if (!app.WaitForExit(10000))
        throw E2eFailure(QStringLiteral("the program still runs 10 s after OK in the closing question"));
    if (!app.EndedNormallyWith(0))
        throw E2eFailure(QStringLiteral("the program ended with %1, expected exit code 0").arg(app.HowItEnded()));
}

// Step 1: the window and the black picture; the view's origin and the
// workspace colour for the steps that follow.
QRgb startAndFindView(XDesk& desk, ProgramUnderTest& app, const QString& program, const QString& work)
{
    // Waits up to 20 s for the window, then checks its exact caption and its 870 × 640 size before
    // it looks for the view.
    app.Start(program, work);
    const XWindowId main = app.WaitForMainWindow(MainTitle, 20000);
    const QString title = desk.Title(main);
    if (title != MainCaption)
        throw E2eFailure(QStringLiteral("the main window's caption is \"%1\"").arg(title));
    if (app.WindowRect().size() != QSize(870, 640)) {
        throw E2eFailure(QStringLiteral("the main window is %1 × %2, expected 870 × 640")
                             .arg(app.WindowRect().width())
                             .arg(app.WindowRect().height()));
    }
    QPoint origin;
    QSize size;
    // findBlackView writes origin and size on every grab; the values from the grab that passed are
    // the ones kept.
    const QImage screen = app.PollScreen(QStringLiteral("window with the black picture"), 15000, [&](const QImage& s) {
        return findBlackView(s, app.WindowRect(), origin, size);
    });
    app.SetViewOrigin(origin);
    // The scroll box's workspace, to the right of the view.
    const QRgb workspace = pixelAt(screen, app.Client({860, 400}));
    if (IsBlack(workspace) || IsWhite(workspace))
        throw E2eFailure(QStringLiteral("the workspace around the view is %1, too close to black or white to tell the view's edge")
                             .arg(Describe(workspace)));
    // Leaves the keyboard focus on the main window for the steps that type shortcuts.
    desk.Focus(main);
    return workspace;
}

// The edit mode on the bubble of step 2, on the black 320 × 200 picture at
// 100 %: Ctrl+E, a drag of the bubble's body, Ctrl+Z brings it back, Ctrl+Y
// moves it again. A last Ctrl+Z and Ctrl+E leave the bubble and the mode as
// the steps after this one expect them.
void stepEditDragUndoRedo(XDesk& desk, ProgramUnderTest& app, const TExpectedBubble& bubble)
{
    // "2b" is the step's label; the numbered steps stay 1 to 8.
    step(QStringLiteral("2b"), QStringLiteral("Ctrl+E, a drag moves the bubble, Ctrl+Z brings it back, Ctrl+Y moves it again"));
    const QSize size(320, 200);
    // Moved 30 pixels left and up. The first bubble's body of 40,40 to 200,120 becomes 10,10 to
    // 170,90, and its tip moves from (260,180) to (230,150).
    const QPoint by(-30, -30);
    TExpectedBubble moved = bubble;
    moved.Left += by.x();
    moved.Right += by.x();
    moved.TipX += by.x();
    moved.Top += by.y();
    moved.Bottom += by.y();
    moved.TipY += by.y();
    // Inside the bubble where it is, outside where it is moved to.
    const QPoint leftBehind(bubble.R() - 10, bubble.Centre().y());
    // Builds a check for PollScreen. The expected bubble is copied into each check, while app and
    // size are captured by reference and stay alive until the step returns.
    const auto shows = [&](const TExpectedBubble& expected, bool leftBehindWhite) {
        return [&app, &size, expected, leftBehind, leftBehindWhite](const QImage& s) {
            const QImage view = app.ViewPixels(s, size);
            QStringList problems = CheckBubble(view, expected, std::nullopt, FontPixels);
            const QRgb spot = pixelAt(view, leftBehind);
            // The spot is the bubble's white where the bubble is now, and the black picture where
            // it was moved away from.
            if (leftBehindWhite ? !IsWhite(spot) : !IsBlack(spot))
                problems << QStringLiteral("view: %1 at (%2,%3), expected %4")
                                .arg(Describe(spot))
                                .arg(leftBehind.x())
                                .arg(leftBehind.y())
                                .arg(leftBehindWhite ? QStringLiteral("the bubble's white") : QStringLiteral("the black picture"));
            return problems;
        };
    };

    // The shortcut needs the main window's focus, and the pause gives the mode time to switch
    // before the drag.
    desk.Focus(app.MainWindow());
    desk.Key(QStringLiteral("ctrl+e"));
    XDesk::Pause(200);
    // The drag starts on the body's centre, so it moves the bubble in the edit mode.
    app.DragBody(bubble.Centre(), bubble.Centre() + by);
    app.PollScreen(QStringLiteral("bubble dragged in the edit mode"), 5000, shows(moved, false));
    desk.Key(QStringLiteral("ctrl+z"));
    app.PollScreen(QStringLiteral("the drag undone"), 5000, shows(bubble, true));
    desk.Key(QStringLiteral("ctrl+y"));
    app.PollScreen(QStringLiteral("the drag redone"), 5000, shows(moved, false));
    // Undone again so that the first bubble is back where the later steps check it.
    desk.Key(QStringLiteral("ctrl+z"));
    app.PollScreen(QStringLiteral("the drag undone again"), 5000, shows(bubble, true));
    // Ctrl+E a second time leaves the edit mode, as the steps after expect.
    desk.Key(QStringLiteral("ctrl+e"));
    XDesk::Pause(200);
}

// The bubble's menu on the bubble of step 2 (black 320 × 200 picture, 100 %):
// in the edit mode a right click on it, "Form" > "Erzähltext" takes its tail
// away; Ctrl+Z brings it back. "Weiteren Pfeil hinzufügen" and a click place
// a second tail; Ctrl+Z takes it away. Leaves the bubble and the mode as it
// found them.
void stepBubbleMenu(XDesk& desk, ProgramUnderTest& app, const TExpectedBubble& bubble)
{
    // "2c" is the step's label, between steps 2 and 3.
    step(QStringLiteral("2c"), QStringLiteral("the bubble's menu: \"Erzähltext\" takes the tail away, a second "
                                              "tail is added by a click; Ctrl+Z undoes each"));
    const QSize size(320, 200);
    const QPoint centre = bubble.Centre();
    const QPoint tip(bubble.TipX, bubble.TipY);
    // Points on the tails near their tips, away from the body.
    const QPoint onTail = centre + (tip - centre) * 70 / 100;
    // The second tip lies near the bottom-left corner of the 320 × 200 picture, away from the
    // first tail.
    const QPoint secondTip(20, 185);
    const QPoint onSecond = centre + (secondTip - centre) * 70 / 100;
    // Builds a check: each of the two tail points must be white when its tail is expected and
    // black otherwise.
    const auto shows = [&](bool tail, bool second) {
        return [&app, &size, onTail, onSecond, tail, second](const QImage& s) {
            const QImage view = app.ViewPixels(s, size);
            QStringList problems;
            const auto expect = [&](QPoint p, bool white, const QString& what) {
                const QRgb spot = pixelAt(view, p);
                if (white ? !IsWhite(spot) : !IsBlack(spot))
                    problems << QStringLiteral("view: %1 at (%2,%3), expected %4")
                                    .arg(Describe(spot))
                                    .arg(p.x())
                                    .arg(p.y())
                                    .arg(white ? what : QStringLiteral("the black picture"));
            };
            expect(onTail, tail, QStringLiteral("the tail's white"));
            expect(onSecond, second, QStringLiteral("the second tail's white"));
            return problems;
        };
    };
    // Right click on the body's centre. The 300 ms pause lets the menu open before keys go to it.
    const auto openMenu = [&] {
        desk.MoveTo(app.View(centre));
        XDesk::Pause(50);
        desk.RightClick();
        XDesk::Pause(300);
    };

    desk.Focus(app.MainWindow());
    desk.Key(QStringLiteral("ctrl+e"));
    XDesk::Pause(200);
    app.PollScreen(QStringLiteral("the bubble with its tail"), 5000, shows(true, false));
    openMenu();
    // The letters "f" and "e" choose "Form" > "Erzähltext" from the keyboard, with a pause for the
    // submenu.
    desk.Key(QStringLiteral("f"));
    XDesk::Pause(200);
    desk.Key(QStringLiteral("e"));
    app.PollScreen(QStringLiteral("a caption: no tail"), 5000, shows(false, false));
    desk.Key(QStringLiteral("ctrl+z"));
    app.PollScreen(QStringLiteral("the kind undone: the tail is back"), 5000, shows(true, false));
    openMenu();
    // "p" chooses "Weiteren Pfeil hinzufügen"; the next click places the new tail's tip.
    desk.Key(QStringLiteral("p"));
    XDesk::Pause(200);
    // Two moves, 10 pixels apart, so the program sees pointer motion that ends on the second tip
    // before the click.
    desk.MoveTo(app.View(secondTip - QPoint(10, 10)));
    XDesk::Pause(100);
    desk.MoveTo(app.View(secondTip));
    XDesk::Pause(100);
    desk.Click();
    app.PollScreen(QStringLiteral("a second tail"), 5000, shows(true, true));
    desk.Key(QStringLiteral("ctrl+z"));
    app.PollScreen(QStringLiteral("the second tail undone"), 5000, shows(true, false));
    desk.Key(QStringLiteral("ctrl+e"));
    XDesk::Pause(200);
}

// The bubble's menu on the bubble of step 2 (black 320 × 200 picture, 100 %,
// its short text at the left of its text box): "Text" > "Mitte" moves the
// text's dark pixels to the middle of the text box; Ctrl+Z takes them back.
// Leaves the bubble and the mode as it found them.
void stepCentreText(XDesk& desk, ProgramUnderTest& app, const TExpectedBubble& bubble)
{
    // "2d" is the step's label, before the zoom of step 3.
    step(QStringLiteral("2d"), QStringLiteral("the bubble's menu: \"Text\" > \"Mitte\" centres its text; Ctrl+Z "
                                              "takes it back"));
    const QSize size(320, 200);
    // The text box in inclusive corners: the right and bottom values reached through the bubble
    // are one past its last pixel.
    const QRect box(QPoint(bubble.TextLeft(), bubble.TextTop()),
                    QPoint(bubble.TextRight() - 1, bubble.TextBottom() - 1));
    const double middle = (box.left() + box.right()) / 2.0;
    // Builds a check on the mean x of the ink pixels in the text box. Centred passes within 6 % of
    // the box's width from the middle; left passes more than 15 % left of it. For a box 120 wide
    // with its middle at 100, centred needs 92.8 to 107.2 and left needs less than 82.
    const auto shows = [&](bool centred) {
        return [&app, &size, box, middle, centred](const QImage& s) {
            const QImage view = app.ViewPixels(s, size);
            int count = 0;
            double sum = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (IsInk(pixelAt(view, {x, y}))) {
                        ++count;
                        sum += x;
                    }
            // With fewer than 20 ink pixels the text is not there to measure, so the check fails
            // rather than judge a mean of a few pixels.
            if (count < 20)
                return QStringList{QStringLiteral("view: only %1 dark pixels in the text box").arg(count)};
            const double mean = sum / count;
            const bool ok = centred ? std::abs(mean - middle) <= box.width() * 0.06
                                    : mean < middle - box.width() * 0.15;
            if (ok)
                return QStringList{};
            return QStringList{QStringLiteral("view: the text's dark pixels lie around x = %1, the text box's "
                                              "middle is %2; expected %3")
                                   .arg(mean)
                                   .arg(middle)
                                   .arg(centred ? QStringLiteral("the middle") : QStringLiteral("the left part"))};
        };
    };

    desk.Focus(app.MainWindow());
    desk.Key(QStringLiteral("ctrl+e"));
    XDesk::Pause(200);
    app.PollScreen(QStringLiteral("the text at the left"), 5000, shows(false));
    desk.MoveTo(app.View(bubble.Centre()));
    XDesk::Pause(50);
    desk.RightClick();
    XDesk::Pause(300);
    // "t" and then "m" choose "Text" > "Mitte".
    desk.Key(QStringLiteral("t"));
    XDesk::Pause(200);
    desk.Key(QStringLiteral("m"));
    app.PollScreen(QStringLiteral("the text centred"), 5000, shows(true));
    desk.Key(QStringLiteral("ctrl+z"));
    app.PollScreen(QStringLiteral("the centring undone"), 5000, shows(false));
    desk.Key(QStringLiteral("ctrl+e"));
    XDesk::Pause(200);
}

// Runs steps 1 to 8 against one run of the program. On any exception it keeps a last screenshot if
// the program still runs, prints the program's log and rethrows for main to report.
void runTest(XDesk& desk, ShotLog& shots, const QString& program, const QString& work)
{
    ProgramUnderTest app(desk, shots);
    try {
        step(1, QStringLiteral("the window appears with the black 320 × 200 picture"));
        const QRgb workspace = startAndFindView(desk, app, program, work);
        // Cuts the view out of a full-screen grab at the size the step expects.
        const auto viewOf = [&](const QImage& screen, QSize size) { return app.ViewPixels(screen, size); };

        step(2, QStringLiteral("a drag, a move and a click place a bubble; its text is typed"));
        TExpectedBubble first;
        first.Left = 40;
        first.Top = 40;
        first.Right = 200;
        first.Bottom = 120;
        first.TipX = 260;
        first.TipY = 180;
        // From (40,40) to (200,120) in view coordinates, the corners of first's body at 100 %.
        app.DragBody({40, 40}, {200, 120});
        app.PollScreen(QStringLiteral("body after the drag"), 5000,
                       [&](const QImage& s) { return CheckBody(viewOf(s, {320, 200}), first); });
        app.PlaceTipAndText({260, 180}, QStringLiteral("Hallo"));
        // Filled through CheckBubble's last argument; step 3 compares its text height with the one
        // at 200 %.
        TTextInk inkAt100;
        app.PollScreen(QStringLiteral("bubble with its text"), 5000, [&](const QImage& s) {
            QStringList problems = checkViewSize(s, app, {320, 200}, workspace);
            problems << CheckBubble(viewOf(s, {320, 200}), first, std::nullopt, FontPixels, &inkAt100);
            return problems;
        });

        stepEditDragUndoRedo(desk, app, first);
        stepBubbleMenu(desk, app, first);
        stepCentreText(desk, app, first);

        step(3, QStringLiteral("zoom 200 shows picture and bubble twice as large"));
        // Every view size and bubble check from here on uses 640 × 400, twice 320 × 200.
        app.SetZoom(200);
        TExpectedBubble firstAt200 = first;
        firstAt200.Zoom = 200;
        app.PollScreen(QStringLiteral("zoom 200"), 5000, [&](const QImage& s) {
            QStringList problems = checkViewSize(s, app, {640, 400}, workspace);
            // With the wrong view size the bubble is not checked at all.
            if (!problems.isEmpty())
                return problems;
            TTextInk ink;
            problems << CheckBubble(viewOf(s, {640, 400}), firstAt200, std::nullopt, FontPixels * 2, &ink);
            if (problems.isEmpty()) {
                // For example, text 20 pixels high at 100 % and 40 at 200 % gives 2.0 and passes;
                // 30 pixels gives 1.5 and fails.
                const double ratio = double(ink.Bounds.height()) / inkAt100.Bounds.height();
                if (ratio < 1.6 || ratio > 2.4)
                    problems << QStringLiteral("text: %1 pixels high at 200 %, %2 at 100 %: not twice the size")
                                    .arg(ink.Bounds.height())
                                    .arg(inkAt100.Bounds.height());
            }
            return problems;
        });

        step(4, QStringLiteral("Escape removes the bubble"));
        desk.Focus(app.MainWindow());
        // The program is still at 200 %, so the whole 640 × 400 view must be black again.
        desk.Key(QStringLiteral("Escape"));
        app.PollScreen(QStringLiteral("bubble removed"), 5000, [&](const QImage& s) {
            QStringList problems = checkViewSize(s, app, {640, 400}, workspace);
            const QImage view = viewOf(s, {640, 400});
            int white = 0;
            QPoint firstWhite;
            // Counts every pixel in the view that is not black and remembers the first one in row
            // order, for the message.
            for (int y = 0; y < view.height(); ++y) {
                for (int x = 0; x < view.width(); ++x) {
                    if (!IsBlack(view.pixel(x, y)) && white++ == 0)
                        firstWhite = QPoint(x, y);
                }
            }
            if (white > 0)
                problems << QStringLiteral("view: %1 pixels that are not black remain, the first at (%2,%3)")
                                .arg(white)
                                .arg(firstWhite.x())
                                .arg(firstWhite.y());
            return problems;
        });

        step(5, QStringLiteral("\"Bild öffnen...\" twice in a row, paths typed: a 150 × 90 picture, then a 300 × 200 one, shown at 200 %"));
        // Both pictures go into the work folder, whose short path is typed into the open dialog.
        const QString firstPath = QDir(work).filePath(QStringLiteral("gelb.png"));
        QImage yellow(FirstPictureSize, QImage::Format_RGB32);
        yellow.fill(Yellow);
        if (!yellow.save(firstPath, "PNG"))
            throw E2eFailure(QStringLiteral("could not write the test picture ") + firstPath);
        const QString picturePath = QDir(work).filePath(QStringLiteral("zwei-farben.png"));
        if (!paintTestPicture().save(picturePath, "PNG"))
            throw E2eFailure(QStringLiteral("could not write the test picture ") + picturePath);
        // The first picture is opened on purpose before the second, to show that a second open
        // replaces it.
        app.ChooseFile(ProgramUnderTest::OpenButton(), QStringLiteral("^Öffnen"), QStringLiteral("open dialog"),
                       firstPath);
        app.PollScreen(QStringLiteral("first opened picture"), 10000, [&](const QImage& s) {
            // At 200 % the 150 × 90 picture fills 300 × 180 view pixels, and (150, 90) is its
            // middle.
            QStringList problems = checkViewSize(s, app, FirstPictureSize * 2, workspace);
            const QRgb middle = pixelAt(viewOf(s, FirstPictureSize * 2), {150, 90});
            if (!IsColour(middle, Yellow))
                problems << QStringLiteral("view: %1 in the middle, expected the yellow picture").arg(Describe(middle));
            return problems;
        });
        // The field starts empty again: the second path is not added to the first.
        app.ChooseFile(ProgramUnderTest::OpenButton(), QStringLiteral("^Öffnen"), QStringLiteral("open dialog"),
                       picturePath);
        app.PollScreen(QStringLiteral("second opened picture"), 10000, [&](const QImage& s) {
            // 600 × 400 is the 300 × 200 two-colour picture at 200 %.
            QStringList problems = checkViewSize(s, app, {600, 400}, workspace);
            problems << checkSamples(viewOf(s, {600, 400}), 200, TestPictureSamples,
                                     int(std::size(TestPictureSamples)), QStringLiteral("view"));
            return problems;
        });

        // Right after the dialog: the first press on the view starts the bubble.
        step(6, QStringLiteral("a bubble on the opened picture; \"Bild speichern unter...\" writes it"));
        // Picture coordinates at 100 %. Zoom 200 makes the checks scale them to the view.
        TExpectedBubble second;
        second.Left = 40;
        second.Top = 30;
        second.Right = 200;
        second.Bottom = 150;
        second.TipX = 250;
        second.TipY = 180;
        second.Zoom = 200;
        // View points at 200 %: (80,60) to (400,300) halve to the body 40,30 to 200,150. The tip
        // at (500,360) below halves to (250,180).
        app.DragBody({80, 60}, {400, 300});
        app.PollScreen(QStringLiteral("body on the picture"), 5000,
                       [&](const QImage& s) { return CheckBody(viewOf(s, {600, 400}), second); });
        app.PlaceTipAndText({500, 360}, QStringLiteral("Moin"));
        app.PollScreen(QStringLiteral("bubble on the picture at 200 %"), 5000, [&](const QImage& s) {
            QStringList problems = checkViewSize(s, app, {600, 400}, workspace);
            problems << CheckBubble(viewOf(s, {600, 400}), second, Blue, FontPixels * 2);
            return problems;
        });

        const QString savedPath = QDir(work).filePath(QStringLiteral("ergebnis.png"));
        app.ChooseFile(ProgramUnderTest::SaveButton(), QStringLiteral("^Speichern unter"),
                       QStringLiteral("save dialog"), savedPath);
        // The save dialog has closed by now, but the program may still be writing, so the file is
        // polled for up to 10 s.
        const QImage saved = waitForPictureFile(savedPath, 10000);
        shots.Keep(QStringLiteral("saved file"), saved);
        // The saved file must have the picture's own size, not the 600 × 400 of the zoomed view.
        if (saved.size() != TestPictureSize) {
            throw E2eFailure(QStringLiteral("the saved picture is %1 × %2, expected the picture's own 300 × 200")
                                 .arg(saved.width())
                                 .arg(saved.height()));
        }
        // The same bubble in picture coordinates, checked at zoom 100 with the font at its 100 %
        // size.
        TExpectedBubble secondAt100 = second;
        secondAt100.Zoom = 100;
        QStringList problems = CheckBubble(saved, secondAt100, Blue, FontPixels);
        problems << checkSamples(saved, 100, SavedPictureSamples, int(std::size(SavedPictureSamples)),
                                 QStringLiteral("saved file"));
        if (!problems.isEmpty())
            throw E2eFailure(QStringLiteral("the saved picture:\n    ") + problems.join(QStringLiteral("\n    ")));

        // After the dialogs only the main window may remain visible.
        const QStringList others = app.OtherWindows();
        if (!others.isEmpty())
            throw E2eFailure(QStringLiteral("windows of the program stay open after the dialogs: ") + others.join(QStringLiteral(", ")));

        step(7, QStringLiteral("closing asks \"Beenden\": Cancel keeps the window, OK ends the program"));
        // The only close with a Cancel first; later runs close directly.
        closeProgram(desk, app, shots, true);

        step(8, QStringLiteral("the program kept no settings"));
        // The program's XDG_CONFIG_HOME points to this folder, so any file in it counts as a
        // setting written.
        const QStringList kept = filesBelow(QDir(work).filePath(QStringLiteral("config")));
        if (!kept.isEmpty())
            throw E2eFailure(QStringLiteral("the program wrote settings: ") + kept.join(QStringLiteral(", ")));
    } catch (...) {
        if (app.IsRunning())
            shots.Keep(QStringLiteral("at the failure"), desk.Grab());
        const QString log = app.Log().trimmed();
        if (!log.isEmpty())
            say(QStringLiteral("e2e: the program wrote:\n") + log);
        throw;
    }
}

// --- Pictures in and out besides the two buttons ---------------------------

// The grey test picture with a yellow block in its top-left corner.
const QColor Grey(128, 128, 128);
// Smaller than the screen's view area, so the whole picture is visible at 100 %.
const QSize GreyPictureSize(260, 180);
// Yellow covers x 0 to 59 and y 0 to 39. Pairs such as (59,39) and (60,5) pin its edges.
const ColourSample GreyPictureSamples[] = {
    {{5, 5}, Yellow},   {{59, 39}, Yellow}, {{60, 5}, Grey},    {{5, 40}, Grey},
    {{255, 5}, Grey},   {{5, 175}, Grey},   {{255, 175}, Grey}, {{130, 170}, Grey},
};

QImage paintGreyPicture()
{
    QImage image(GreyPictureSize, QImage::Format_RGB32);
    image.fill(Grey);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 60, 40), Yellow);
    return image;
}

// The bubble these steps place on the grey picture, at 100 %.
TExpectedBubble greyBubble()
{
    // Body 70,50 to 200,120 with the tip at (240,165), all within the 260 × 180 picture.
    TExpectedBubble b;
    b.Left = 70;
    b.Top = 50;
    b.Right = 200;
    b.Bottom = 120;
    b.TipX = 240;
    b.TipY = 165;
    return b;
}

// Starts the program with one argument and waits for its window; the view
// lies right below the panel at the client area's left edge.
QRgb startWithFile(XDesk& desk, ProgramUnderTest& app, const QString& program, const QString& work,
                   const QString& file)
{
    // Unlike startAndFindView, this checks neither the caption nor the size and does not search
    // for the view. The origin is taken as client point (0, 129), and the poll only waits until
    // view point (130, 170) is no longer black.
    app.Start(program, work, {file});
    const XWindowId main = app.WaitForMainWindow(MainTitle, 20000);
    app.SetViewOrigin(app.Client({0, ProgramUnderTest::PanelHeight}));
    desk.Focus(main);
    const QImage screen = app.PollScreen(QStringLiteral("window of a program started with a file"), 10000,
                                         [&](const QImage& s) {
                                             QStringList problems;
                                             if (IsBlack(pixelAt(s, app.View({130, 170}))))
                                                 problems << QStringLiteral("the view still shows the black start picture");
                                             return problems;
                                         });
    // Read from the grab that passed, at the same client point as in step 1.
    return pixelAt(screen, app.Client({860, 400}));
}

// Step 11: "plauderwolke grau.png" shows the picture at start.
void stepPictureOnTheCommandLine(XDesk& desk, ProgramUnderTest& app, const QString& program, const QString& work,
                                 const QString& picturePath)
{
    // Writes the grey picture first, since the program opens it from the command line at start.
    step(11, QStringLiteral("\"plauderwolke grau.png\" shows the picture"));
    if (!paintGreyPicture().save(picturePath, "PNG"))
        throw E2eFailure(QStringLiteral("could not write the test picture ") + picturePath);
    // The view's size and samples are checked at 100 %, as the program starts at that zoom.
    const QRgb workspace = startWithFile(desk, app, program, work, picturePath);
    app.PollScreen(QStringLiteral("picture named on the command line"), 10000, [&](const QImage& s) {
        QStringList problems = checkViewSize(s, app, GreyPictureSize, workspace);
        problems << checkSamples(app.ViewPixels(s, GreyPictureSize), 100, GreyPictureSamples,
                                 int(std::size(GreyPictureSamples)), QStringLiteral("view"));
        return problems;
    });
}

// Step 12: a bubble, then Ctrl+C from the zoom field; the clipboard, read by
// xclip, holds the composed picture at its own size.
void stepCopyToTheClipboard(XDesk& desk, ProgramUnderTest& app, ShotLog& shots, const QString& work)
{
    step(12, QStringLiteral("Ctrl+C puts the composed picture on the clipboard"));
    const TExpectedBubble bubble = greyBubble();
    // The body goes from its top-left to its bottom-right corner at 100 %, so view and picture
    // coordinates agree.
    app.DragBody({bubble.Left, bubble.Top}, {bubble.Right, bubble.Bottom});
    app.PlaceTipAndText({bubble.TipX, bubble.TipY}, QStringLiteral("Kopiert"));
    app.PollScreen(QStringLiteral("bubble on the grey picture"), 5000, [&](const QImage& s) {
        return CheckBubble(app.ViewPixels(s, GreyPictureSize), bubble, Grey, FontPixels);
    });
    desk.Focus(app.MainWindow());
    desk.Key(QStringLiteral("ctrl+c"));

    // Reading the clipboard needs xclip, which is looked up in PATH.
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty())
        throw E2eFailure(QStringLiteral("xclip is not installed (scripts/setup installs it)"));
    QImage copied;
    QString lastError;
    QElapsedTimer clock;
    clock.start();
    // Each round runs xclip once and asks for the clipboard as image/png. A failed or undecodable
    // answer is retried every 200 ms for up to 10 s, and the last error text is kept for the
    // message.
    while (copied.isNull() && clock.elapsed() < 10000) {
        QProcess reader;
        reader.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                             QStringLiteral("image/png"), QStringLiteral("-o")});
        if (reader.waitForFinished(5000) && reader.exitCode() == 0)
            copied.loadFromData(reader.readAllStandardOutput(), "PNG");
        else
            lastError = QString::fromLocal8Bit(reader.readAllStandardError()).trimmed();
        if (copied.isNull())
            XDesk::Pause(200);
    }
    if (copied.isNull())
        throw E2eFailure(QStringLiteral("the clipboard holds no PNG picture: ") + lastError);
    copied = copied.convertToFormat(QImage::Format_RGB32);
    shots.Keep(QStringLiteral("clipboard"), copied);
    // A copy in the work folder, which stays when --keep-work is given.
    copied.save(QDir(work).filePath(QStringLiteral("clipboard.png")));
    // The clipboard must hold the picture at its own size with the bubble drawn in, not a grab of
    // the view.
    if (copied.size() != GreyPictureSize)
        throw E2eFailure(QStringLiteral("the clipboard's picture is %1 × %2, expected the picture's own %3 × %4")
                             .arg(copied.width())
                             .arg(copied.height())
                             .arg(GreyPictureSize.width())
                             .arg(GreyPictureSize.height()));
    QStringList problems = CheckBubble(copied, bubble, Grey, FontPixels);
    problems << checkSamples(copied, 100, GreyPictureSamples, int(std::size(GreyPictureSamples)),
                             QStringLiteral("clipboard"));
    if (!problems.isEmpty())
        throw E2eFailure(QStringLiteral("the clipboard's picture:\n    ") + problems.join(QStringLiteral("\n    ")));
}

// Step 13: Ctrl+Shift+S saves the page as a project.
void stepSaveProject(XDesk& desk, ProgramUnderTest& app, ShotLog& shots, const QString& projectPath)
{
    step(13, QStringLiteral("Ctrl+Shift+S saves the project"));
    desk.Focus(app.MainWindow());
    desk.Key(QStringLiteral("ctrl+shift+s"));
    // The title regex is anchored at both ends, so only this dialog's exact title matches.
    const XWindowId dialog = app.WaitForDialog(QStringLiteral("^Projekt speichern unter$"), QStringLiteral("project save dialog"));
    desk.Focus(dialog);
    desk.Type(projectPath);
    XDesk::Pause(100);
    shots.Keep(QStringLiteral("project path typed"), desk.Grab());
    desk.Key(QStringLiteral("Return"));
    app.WaitUntilClosed(dialog, QStringLiteral("project save dialog"));
    QElapsedTimer clock;
    clock.start();
    // The dialog has closed, but the file may not be written yet, so its existence is polled every
    // 100 ms for up to 10 s.
    while (!QFileInfo::exists(projectPath) && clock.elapsed() < 10000)
        XDesk::Pause(100);
    if (!QFileInfo::exists(projectPath))
        throw E2eFailure(QStringLiteral("no project file was written to ") + projectPath);
}

// Step 14: the project named on the command line shows its bubble.
void stepProjectOnTheCommandLine(XDesk& desk, ProgramUnderTest& app, const QString& program, const QString& work,
                                 const QString& projectPath)
{
    step(14, QStringLiteral("\"plauderwolke seite.plauderwolke\" shows the picture with its bubble"));
    // Started with the project file that step 13 wrote, so this step depends on it.
    const QRgb workspace = startWithFile(desk, app, program, work, projectPath);
    app.PollScreen(QStringLiteral("project named on the command line"), 10000, [&](const QImage& s) {
        QStringList problems = checkViewSize(s, app, GreyPictureSize, workspace);
        const QImage view = app.ViewPixels(s, GreyPictureSize);
        problems << checkSamples(view, 100, GreyPictureSamples, int(std::size(GreyPictureSamples)),
                                 QStringLiteral("view"));
        // The bubble must come back from the project file where step 12 placed it.
        problems << CheckBubble(view, greyBubble(), Grey, FontPixels);
        return problems;
    });
}

// The screen and the program's output at a failure.
void keepFailureEvidence(XDesk& desk, ProgramUnderTest& app, ShotLog& shots)
{
    if (app.IsRunning())
        shots.Keep(QStringLiteral("at the failure"), desk.Grab());
    const QString log = app.Log().trimmed();
    if (!log.isEmpty())
        say(QStringLiteral("e2e: the program wrote:\n") + log);
}

// Two program runs. The first starts with the grey picture, copies it, saves the project and
// closes. The second starts with that project file. The inner block destroys the first
// ProgramUnderTest, which kills a program that still runs, before the second one starts.
void runFileWays(XDesk& desk, ShotLog& shots, const QString& program, const QString& work)
{
    const QString picturePath = QDir(work).filePath(QStringLiteral("grau.png"));
    const QString projectPath = QDir(work).filePath(QStringLiteral("seite.plauderwolke"));
    {
        ProgramUnderTest app(desk, shots);
        try {
            stepPictureOnTheCommandLine(desk, app, program, work, picturePath);
            stepCopyToTheClipboard(desk, app, shots, work);
            stepSaveProject(desk, app, shots, projectPath);
            closeProgram(desk, app, shots, false);
        } catch (...) {
            keepFailureEvidence(desk, app, shots);
            throw;
        }
    }
    ProgramUnderTest app(desk, shots);
    try {
        stepProjectOnTheCommandLine(desk, app, program, work, projectPath);
        closeProgram(desk, app, shots, false);
    } catch (...) {
        keepFailureEvidence(desk, app, shots);
        throw;
    }
}

// Not a test: places four bubbles on a painted landscape, optionally selects one in the edit mode,
// and saves the main window's part of the screen to out.
void makeScreenshot(XDesk& desk, ShotLog& shots, const QString& program, const QString& work, const QString& out,
                    bool withHandles)
{
    ProgramUnderTest app(desk, shots);
    step(1, QStringLiteral("start"));
    const QRgb workspace = startAndFindView(desk, app, program, work);

    step(2, QStringLiteral("open the landscape"));
    // At 100 %, an 840 × 480 picture takes up most of the main window below the panel.
    const QSize size(840, 480);
    const QString picturePath = QDir(work).filePath(QStringLiteral("landschaft.png"));
    if (!PaintLandscape(size).save(picturePath, "PNG"))
        throw E2eFailure(QStringLiteral("could not write ") + picturePath);
    app.ChooseFile(ProgramUnderTest::OpenButton(), QStringLiteral("^Öffnen"), QStringLiteral("open dialog"),
                   picturePath);
    app.PollScreen(QStringLiteral("landscape"), 10000,
                   [&](const QImage& s) { return checkViewSize(s, app, size, workspace); });

    step(3, QStringLiteral("place the bubbles"));
    struct Bubble {
        QPoint Press, Release, Tip;
        QString Text;
    };
    // Press, release and tip in view coordinates at 100 %.
    const Bubble bubbles[] = {
        {{440, 22}, {604, 112}, {640, 98}, QStringLiteral("Guten Morgen!")},
        {{36, 30}, {270, 140}, {262, 206}, QStringLiteral("Ich bin der Gipfel hier.")},
        {{90, 236}, {214, 300}, {180, 340}, QStringLiteral("Blubb!")},
        {{380, 300}, {584, 394}, {630, 328}, QStringLiteral("Und wir bleiben einfach stehen.")},
    };
    for (const Bubble& b : bubbles) {
        app.DragBody(b.Press, b.Release);
        app.PlaceTipAndText(b.Tip, b.Text);
    }
    if (withHandles) {
        // The edit mode with the second bubble selected.
        desk.Focus(app.MainWindow());
        desk.Key(QStringLiteral("ctrl+e"));
        XDesk::Pause(200);
        // The middle of the second bubble's body: (36+270)/2 = 153 and (30+140)/2 = 85, so view
        // point (153, 85).
        desk.ClickAt(app.View((bubbles[1].Press + bubbles[1].Release) / 2));
    }
    // Away from the window, so that nothing shows a hover.
    desk.MoveTo({1279, 1023});
    // 500 ms for the program to repaint after the pointer has left.
    XDesk::Pause(500);

    step(4, QStringLiteral("save the window"));
    // Only the window's rectangle, from the screen grab.
    const QImage window = desk.Grab().copy(app.WindowRect());
    QDir().mkpath(QFileInfo(out).absolutePath());
    // For PNG a quality of 0 asks for the strongest compression, the smallest file.
    if (!window.save(out, "PNG", 0))
        throw E2eFailure(QStringLiteral("could not write ") + out);
    // The size is in whole kilobytes, rounded down.
    say(QStringLiteral("e2e: wrote %1 (%2 × %3, %4 KB)")
            .arg(out)
            .arg(window.width())
            .arg(window.height())
            .arg(QFileInfo(out).size() / 1024));

    step(5, QStringLiteral("close"));
    closeProgram(desk, app, shots, false);
}

} // namespace

int main(int argc, char** argv)
{
    // A short path: it is typed into the file dialogs key by key.
    QTemporaryDir work(QStringLiteral("/tmp/pw-e2e-XXXXXX"));
    // Exit code 2 marks a setup problem, apart from 1 for a failed test.
    if (!work.isValid()) {
        say(QStringLiteral("e2e: cannot make a work folder in /tmp"));
        return 2;
    }
    // Only when the caller sets none. The folder is made owner-only, like the program's, and goes
    // with the work folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir(work.path()).mkpath(QStringLiteral("driver-runtime"));
        QFile::setPermissions(work.filePath(QStringLiteral("driver-runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.filePath(QStringLiteral("driver-runtime"))));
    }
    // The driver is a client of the same X server: it reads the screen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // QT_QPA_PLATFORM must be set before this line, since the platform is chosen when the
    // application is constructed. Grab needs the application for the primary screen.
    QGuiApplication application(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Drives Plauderwolke under an X server."));
    parser.addHelpOption();
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("The program to drive."),
                                           QStringLiteral("path"));
    const QCommandLineOption failuresOption(QStringLiteral("failures"),
                                            QStringLiteral("Folder for the screenshots of a failed run."),
                                            QStringLiteral("folder"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Make the program's screenshot instead of testing."),
                                              QStringLiteral("file"));
    const QCommandLineOption handlesOption(QStringLiteral("screenshot-edit"),
                                           QStringLiteral("The screenshot in the edit mode, a bubble selected."));
    const QCommandLineOption keepOption(QStringLiteral("keep-work"),
                                        QStringLiteral("Keep the work folder (pictures, the program's log)."));
    parser.addOption(programOption);
    parser.addOption(failuresOption);
    parser.addOption(keepOption);
    parser.addOption(screenshotOption);
    parser.addOption(handlesOption);
    parser.process(application);
    // Without --program there is nothing to drive, so the run ends with exit code 2.
    if (!parser.isSet(programOption)) {
        say(QStringLiteral("e2e: --program is required"));
        return 2;
    }
    // Made absolute against the driver's current folder, so the path stays the same when the
    // program's working directory is the work folder.
    const QString program = QFileInfo(parser.value(programOption)).absoluteFilePath();
    // Without --failures, the screenshots go to e2e-failures in the current folder, which is
    // emptied at every start.
    const QString failures = parser.isSet(failuresOption)
                                 ? QDir(parser.value(failuresOption)).absolutePath()
                                 : QDir::current().absoluteFilePath(QStringLiteral("e2e-failures"));
    // Screenshots of an earlier failed run would mislead.
    QDir(failures).removeRecursively();

    // Without this option QTemporaryDir deletes the work folder, and the program's log with it,
    // when main returns.
    if (parser.isSet(keepOption)) {
        work.setAutoRemove(false);
        say(QStringLiteral("e2e: the work folder is ") + work.path());
    }

    // The shot log lives outside the try, so the catch can still write every screenshot kept until
    // the failure.
    ShotLog shots;
    QElapsedTimer clock;
    clock.start();
    try {
        // XDesk is created inside the try, together with the runs that use it.
        XDesk desk;
        if (parser.isSet(screenshotOption))
            makeScreenshot(desk, shots, program, work.path(), QFileInfo(parser.value(screenshotOption)).absoluteFilePath(),
                           parser.isSet(handlesOption));
        else {
            // The test runs first; the command-line runs follow only if it passed, and their files
            // share the same work folder.
            runTest(desk, shots, program, work.path());
            runFileWays(desk, shots, program, work.path());
        }
    } catch (const std::exception& failure) {
        // Any std::exception ends the run with exit code 1. The message names the step recorded
        // last, and the kept screenshots are written to the failures folder.
        say(QStringLiteral("e2e: FAILED in %1: %2").arg(currentStep, QString::fromUtf8(failure.what())));
        const QStringList written = shots.WriteTo(failures);
        if (!written.isEmpty())
            say(QStringLiteral("e2e: %1 screenshots of the failed run are in %2").arg(written.size()).arg(failures));
        return 1;
    }
    // Seconds with one decimal: 83456 ms prints as 83.5 s.
    say(QStringLiteral("e2e: passed in %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}
