#pragma once
// Conversions between picture pixels and view pixels at a zoom in percent.
#include <cmath>
#include <cstdint>

// Picture to view: value × zoom / 100, truncated toward zero. The product is
// formed in 64 bits, so no input overflows it.
constexpr std::int64_t ZoomScale(std::int64_t value, std::int64_t zoom)
{
    return value * zoom / 100; // C++ integer division truncates toward zero
}

// View to picture: the 32-bit product v × 100 divided by the zoom in floating
// point and truncated toward zero. A zoom of 0 gives 0 rather than a
// division by zero.
inline std::int32_t ViewToPicture(std::int32_t viewCoordinate, double zoom)
{
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(viewCoordinate) * 100u);
    if (zoom == 0)
        return 0;
    const double quotient = std::trunc(product / zoom);
    if (!(quotient > -2147483648.0 && quotient < 2147483647.0))
        return quotient < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<std::int32_t>(quotient);
}
