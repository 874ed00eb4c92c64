#pragma once
// The view on a screen whose device pixels are finer than its logical ones
// (device pixel ratio above 1): the view is composed at device pixels, at
// the zoom times the ratio, and shown 1:1 on them; the widget, its
// scrolling and the mouse stay in logical pixels.
#include <QRect>

#include <cstdint>

// The zoom of the device pixels: the zoom times the ratio, rounded to a
// whole percent (exact at whole ratios); the zoom itself at ratio 1.
std::int32_t DeviceZoom(std::int32_t Zoom, double Ratio);

// The device pixels that the logical rectangle covers at the ratio: every
// device pixel of which any part lies in it. The rectangle itself at ratio 1.
QRect DeviceRect(const QRect& Logical, double Ratio);

// The logical pixels that cover the device rectangle at the ratio: every
// logical pixel of which any part lies in it. The rectangle itself at ratio 1.
QRect LogicalRect(const QRect& Device, double Ratio);
