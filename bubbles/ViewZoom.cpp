/*
 * Computes zoom levels and scroll positions for the view. Wheel steps and picture fitting both
 * clamp to the zoom control's limits, and ScrollKeeping rescales a view point from one zoom to the
 * other to get the new scroll offset.
 */
#include "ViewZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int WheelZoom(int Zoom, int Steps)
{
    // Summed in 64 bits so a large step count cannot overflow; e.g. 995 plus one step is 1005,
    // clamped to 1000.
    const std::int64_t zoom = static_cast<std::int64_t>(Zoom) + static_cast<std::int64_t>(Steps) * kZoomStep;
    return static_cast<int>(std::clamp<std::int64_t>(zoom, kSmallestZoom, kLargestZoom));
}

int FitZoom(QSize Picture, QSize Viewport)
{
    if (Picture.isEmpty() || Viewport.isEmpty())
        return kSmallestZoom;
    // A view side is side × zoom / 100, truncated, so it fits while
    // side × zoom < (viewport + 1) × 100.
    const auto largest = [](std::int64_t side, std::int64_t viewport) { return (viewport * 100 + 99) / side; };
    const std::int64_t across = largest(Picture.width(), Viewport.width());
    const std::int64_t down = largest(Picture.height(), Viewport.height());
    return static_cast<int>(std::clamp<std::int64_t>(std::min(across, down), kSmallestZoom, kLargestZoom));
}

QPoint ScrollKeeping(QPointF Before, int From, int To, QPointF At)
{
    if (From <= 0 || To <= 0)
        return (Before - At).toPoint();
    const double scale = static_cast<double>(To) / From;
    const auto scrolled = [scale](double before, double at) {
        return static_cast<int>(std::clamp(std::round(before * scale - at), -2147483648.0, 2147483647.0));
    };
    return QPoint(scrolled(Before.x(), At.x()), scrolled(Before.y(), At.y()));
}
