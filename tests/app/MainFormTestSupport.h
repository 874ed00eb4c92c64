#pragma once
// Helpers of the tests that work on the main window and its view.
#include "AppTestMain.h"
#include "Bildkern2.h"
#include "MainUnit.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"

#include <QApplication>
#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

// A view point in the main window's coordinates, for mouse events delivered
// through the window as real input.
inline QPoint inWindow(int x, int y)
{
    return MainForm->PaintBox1->mapTo(MainForm, QPoint(x, y));
}

// The left mouse button on the view, as real input through the main window;
// points in view pixels.
inline void press(QPoint p)
{
    QTest::mousePress(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(p.x(), p.y()));
}
inline void move(QPoint p)
{
    QTest::mouseMove(MainForm->windowHandle(), inWindow(p.x(), p.y()));
}
inline void release(QPoint p)
{
    QTest::mouseRelease(MainForm->windowHandle(), Qt::LeftButton, {}, inWindow(p.x(), p.y()));
}
inline void click(QPoint p)
{
    press(p);
    release(p);
}
// A drag with the left button in two moves.
inline void drag(QPoint from, QPoint to)
{
    press(from);
    move(from + (to - from) / 2);
    move(to);
    release(to);
}

// Types the zoom into its spin edit as the user does, so that whatever its
// change handler raises goes through the application's error handler.
inline void typeZoom(int percent)
{
    MainForm->ZoomEd->setFocus();
    QTest::keyClick(MainForm->ZoomEd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(MainForm->ZoomEd, Qt::Key_Delete);
    QTest::keyClicks(MainForm->ZoomEd, QString::number(percent));
}

// The main window active and focused, as a desktop leaves it when a dialog
// has closed (there is no window manager here to do it).
inline void activateMainWindow()
{
    const auto mainFocused = [] {
        return QGuiApplication::focusWindow() == MainForm->windowHandle()
               && QApplication::activeWindow() == MainForm;
    };
    if (!mainFocused())
        MainForm->activateWindow();
    QVERIFY(QTest::qWaitFor(mainFocused));
}

// The number of bubbles in the list.
// The place in the drawing order of the first selected bubble, -1 for none.
inline int selectedIndex()
{
    const std::vector<TBubbleId>& selection = MainForm->Page().Selection();
    return selection.empty() ? -1 : MainForm->Page().IndexOf(selection.front());
}

inline int count()
{
    return static_cast<int>(MainForm->Page().Bubbles().Count);
}

// Makes the forms and shows the main window until its first paint has sized
// the view to the blank 320 x 200 picture.
inline void showMainFormWithView()
{
    application()->CreateForms();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(320, 200));
}

// A picture file of one colour with a red 10 x 10 square at its top-left
// corner.
inline QString writePicture(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixelColor(x, y, Qt::red);
    image.save(path);
    return path;
}

// A pixel of a picture, y counted from the top.
inline QColor pixelOf(const TDib& dib, int x, int y)
{
    const int value = getpixel(dib, x, dib.Info->bmiHeader.biHeight - 1 - y);
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// Drags the data onto the view and, when the window takes it (as it must
// when expectTaken), drops it there.
inline void dropOnWindow(QMimeData* data, bool expectTaken)
{
    const QPoint at = inWindow(30, 30);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, data, Qt::NoButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(MainForm, &enter);
    QCOMPARE(enter.isAccepted(), expectTaken);
    if (!expectTaken)
        return;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(MainForm, &drop);
    QVERIFY(drop.isAccepted());
}

// The data of a file dragged from a file manager.
inline QMimeData* fileData(const QString& path)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}
