#pragma once
// One pass of a box filter down the columns of a plane of bytes, with vector
// instructions: each column's running sum is kept in 16 bits, a vector of
// columns at a time, and the rounded mean is had by a multiplication.
#include <cstddef>
#include <cstdint>
#include <optional>

// The mean (Sum + Radius) / (2 Radius + 1) of a box as a 16-bit
// multiplication: (Sum + Radius) * Factor >> (16 + Shift), exact for every sum
// of 2 Radius + 1 bytes.
struct TBoxDivision {
    std::uint16_t Factor;
    std::int32_t Shift;
};

// The division for a box of that radius, or none when 16 bits do not hold its
// sums or no factor divides them all exactly.
std::optional<TBoxDivision> BoxDivision(std::int32_t Radius);

// To's row y (Width bytes) takes the rounded mean of From's rows y - Radius
// .. y + Radius, column by column; rows outside [0, Height) count as 0. From
// and To do not overlap. Sums is scratch of at least Width values. False
// when the pixel kernels in force have no vector instructions (nothing is
// written then).
bool BoxPassDown(const std::uint8_t* From, std::ptrdiff_t FromStride, std::uint8_t* To, std::ptrdiff_t ToStride,
                 std::int32_t Width, std::int32_t Height, std::int32_t Radius, const TBoxDivision& Division,
                 std::uint16_t* Sums);
