#pragma once
// An anti-aliased outline drawn by distance: every pixel whose centre lies
// within half the pen's width (and half a pixel more) of the outline takes
// the pen's colour at the coverage that distance gives, over what the image
// holds. The outline's corners come out round, as a round join draws them.
//
// It draws what QPainter's stroke of the same path with a round-joined pen
// draws, within the edge's half pixel, at a fraction of its cost: the
// stroker turns a curved outline into many small polygons and fills them
// again, where the distance to the outline's flattened edges is worked out
// only for the pixels near them.
#include <QImage>
#include <QPainterPath>
#include <QRgb>

// Strokes the path (in the image's pixel coordinates: pixel (x, y) has its
// centre at (x + 0.5, y + 0.5)) with a pen of Width pixels in the colour
// (0xAARRGGBB, not premultiplied) onto Image, premultiplied ARGB32. Curves
// are flattened as QPainterPath flattens them. A width below 1 draws as 1.
void StrokeOutline(QImage& Image, const QPainterPath& Path, qreal Width, QRgb Colour);
