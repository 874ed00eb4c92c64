#pragma once
// Laying a bubble's smooth shadow over the view from its coverage, in shades
// of its colour, blended over what lies beneath as the painter's
// source-over blends a layer, with the painter's rounding: the pixels of
// drawing the shadow's layer. Where the body laid on next is opaque the
// shadow beneath it is not worked out at all.
#include <QImage>
#include <QPoint>
#include <QRgb>

#include <array>

// Buffer (RGB32) holds the view's pixels from Origin on. Coverage
// (Format_Alpha8) has its pixel (0, 0) at view pixel CoverageAt; Body, the
// layer that is laid over it next, at BodyAt (it may be null). Shades: the
// premultiplied colour of each coverage level. Pixels beneath an opaque
// pixel of the body are left as they are.
void LayShadowBeneath(QImage& Buffer, QPoint Origin, const QImage& Coverage, QPoint CoverageAt,
                      const std::array<QRgb, 256>& Shades, const QImage& Body, QPoint BodyAt);
