#pragma once
// Laying a bubble's smooth shadow and its body over the view in one pass:
// the shadow from its coverage, in shades of its colour, the body from its
// layer, each blended over what lies beneath as the painter's source-over
// blends a layer, with the painter's rounding, so the pixels are those of
// drawing the shadow's layer and then the body's. Beneath the body's opaque
// inside the shadow is not worked out at all.
#include <QImage>
#include <QPoint>
#include <QRgb>

#include <array>

// Buffer (RGB32) holds the view's pixels from Origin on. Coverage
// (Format_Alpha8) has its pixel (0, 0) at view pixel CoverageAt, Body (the
// body's layer, premultiplied ARGB32) at BodyAt; either may be null. Shades:
// the premultiplied colour of each coverage level.
void LayShadowAndBody(QImage& Buffer, QPoint Origin, const QImage& Coverage, QPoint CoverageAt,
                      const std::array<QRgb, 256>& Shades, const QImage& Body, QPoint BodyAt);
