#include "BubbleFont.h"

#include "ZoomRule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr std::int64_t kPixelsPerInch = 96;
constexpr std::int64_t kPointsPerInch = 72;
// Qt cannot lay out arbitrarily large glyphs; sizes beyond this are drawn at it.
constexpr std::int64_t kLargestPixelSize = 100000;

std::int64_t mulDivRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t product = value * numerator;
    const std::int64_t magnitude = (std::llabs(product) * 2 + denominator) / (2 * denominator);
    return product < 0 ? -magnitude : magnitude;
}
} // namespace

std::int32_t FontPoints(const QFont& font)
{
    if (font.pixelSize() > 0)
        return static_cast<std::int32_t>(mulDivRounded(font.pixelSize(), kPointsPerInch, kPixelsPerInch));
    return static_cast<std::int32_t>(std::lround(font.pointSizeF()));
}

std::int32_t ZoomedFontPoints(std::int32_t points, std::int32_t zoom)
{
    const std::int64_t scaled = ZoomScale(points, zoom);
    if (scaled == 0)
        return 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
}

std::int32_t PointsToPixels(std::int32_t points)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        mulDivRounded(points, kPixelsPerInch, kPointsPerInch), INT32_MIN, INT32_MAX));
}

QFont ZoomedFont(const QFont& font, std::int32_t zoom)
{
    QFont scaled(font);
    // A negative size asks for the same height measured differently; Qt only
    // knows positive sizes, and 0 pixels is no font at all.
    const std::int64_t pixels = std::llabs(static_cast<std::int64_t>(PointsToPixels(ZoomedFontPoints(FontPoints(font), zoom))));
    scaled.setPixelSize(static_cast<int>(std::clamp<std::int64_t>(pixels, 1, kLargestPixelSize)));
    return scaled;
}
