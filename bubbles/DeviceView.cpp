#include "DeviceView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Products of a coordinate and a ratio such as 1.1 are not exact in floating
// point; a deviation this small is taken for none.
constexpr double kSlack = 1e-6;

int clampedInt(double value)
{
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, low, high));
}

// The rectangle with its pixel edges mapped by Scale, widened to whole
// pixels; an empty rectangle stays empty.
template <typename TScale>
QRect scaledOutwards(const QRect& r, TScale scale)
{
    if (r.isEmpty())
        return QRect();
    const int left = clampedInt(std::floor(scale(r.x()) + kSlack));
    const int top = clampedInt(std::floor(scale(r.y()) + kSlack));
    const int right = clampedInt(std::ceil(scale(static_cast<double>(r.x()) + r.width()) - kSlack));
    const int bottom = clampedInt(std::ceil(scale(static_cast<double>(r.y()) + r.height()) - kSlack));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

std::int32_t DeviceZoom(std::int32_t Zoom, double Ratio)
{
    return clampedInt(std::round(Zoom * Ratio));
}

QRect DeviceRect(const QRect& Logical, double Ratio)
{
    if (Ratio == 1.0)
        return Logical;
    return scaledOutwards(Logical, [Ratio](double edge) { return edge * Ratio; });
}

QRect LogicalRect(const QRect& Device, double Ratio)
{
    if (Ratio == 1.0)
        return Device;
    return scaledOutwards(Device, [Ratio](double edge) { return edge / Ratio; });
}
