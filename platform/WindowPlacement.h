#pragma once
// Placing a top-level window before it is first shown, so that it appears
// once, at its place: the frame the desktop will draw around it is known (or
// asked for) before the window is mapped.
#include <QMargins>
#include <QSize>

class QWidget;

// The frame around the window: the one the platform knows for it (once it
// has been shown, or from its making on where the platform draws frames
// itself), else the one the window manager says it will give it (X11: the
// _NET_REQUEST_FRAME_EXTENTS request of the window-manager hints), else none.
// Makes the window's platform window if it has none yet.
QMargins ExpectedFrameMargins(QWidget* window);

// OuterSize limited to the available area of the window's screen (the whole
// desktop less panels and docks): the size a window wanting OuterSize with
// its frame gets there.
QSize FittingOuterSize(const QWidget* window, QSize OuterSize);

// Sizes the window so that with its frame it measures OuterSize, when
// OuterSize is valid, and moves it so that the frame is centred on the
// available area of its screen. A window never becomes larger than that
// area: its size with the frame (OuterSize, or its own size when OuterSize
// is not valid) is limited to the area, and one that cannot shrink so far
// (a fixed size) is placed at the area's top left, its title on the screen.
void PlaceCentred(QWidget* window, QSize OuterSize = QSize());
