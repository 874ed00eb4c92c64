#pragma once
// A made-up photo-like landscape (sky, sun, mountains, lake, meadow, trees)
// painted with gradients, for the program's screenshot.
#include <QImage>
#include <QSize>

QImage PaintLandscape(QSize size);
