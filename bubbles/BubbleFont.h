#pragma once
// The bubble font at a zoom. Font sizes are whole points; the screen has 96
// pixels per inch, and conversions between points and pixels round to the
// nearest whole number.
#include <QFont>

#include <cstdint>

// The font's size in whole points: from its pixel size where it has one,
// otherwise its point size rounded.
std::int32_t FontPoints(const QFont& font);

// The point size at the zoom by the zoom rule; a result of exactly 0 becomes 1.
std::int32_t ZoomedFontPoints(std::int32_t points, std::int32_t zoom);

// Pixels for a point size at 96 pixels per inch, rounded half away from zero.
std::int32_t PointsToPixels(std::int32_t points);

// A copy of the font scaled for the view at the zoom, sized in pixels.
QFont ZoomedFont(const QFont& font, std::int32_t zoom);
