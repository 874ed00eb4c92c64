#pragma once
// Zoom changes of the view besides typing into the zoom control: by the
// wheel, fitting the picture into the window, and keeping a picture point
// in its place on the screen while the zoom changes.
#include <QPoint>
#include <QPointF>
#include <QSize>

// The zoom control's limits and step.
constexpr int kSmallestZoom = 10;
constexpr int kLargestZoom = 1000;
constexpr int kZoomStep = 10;

// The zoom after the given steps of the wheel (positive: larger), one step
// of the zoom control each, within its limits.
int WheelZoom(int Zoom, int Steps);

// The largest zoom within the limits at which the whole picture fits into
// the viewport (its view no larger than the viewport on either side); the
// smallest zoom when even that does not fit.
int FitZoom(QSize Picture, QSize Viewport);

// Where the view must be scrolled (the view pixel at the viewport's top-left
// corner) so that the picture point shown at view point Before at zoom From
// comes to lie at viewport point At once the zoom is To. Not limited to the
// view: the scroll bars keep it within their range.
QPoint ScrollKeeping(QPointF Before, int From, int To, QPointF At);
