#pragma once
// A soft edge for a shadow: its coverage blurred by three passes of a box
// filter each way, which come close to a Gaussian at a fraction of its cost
// (each pass costs the same at any radius, a running sum along the line).
// The three boxes' radii add up to the blur radius, so that coverage spreads
// exactly Radius pixels beyond the edge and no farther.
#include <array>
#include <cstddef>
#include <cstdint>

// The radii of the three passes for a blur radius (as equal as can be; 0
// for a pass that changes nothing). Their sum is Radius (0 for Radius <= 0).
std::array<std::int32_t, 3> BlurPassRadii(std::int32_t Radius);

// Blurs one 8-bit channel of a Width x Height image in place: the byte of
// pixel (x, y) is at Bits[y * Stride + x * Step]. Outside the image the
// channel counts as 0, so an image with Radius free pixels round what it
// shows keeps all its coverage (within rounding: each pass rounds to the
// nearest level). Radius 0 leaves the image as it was. The result is as
// symmetric as the input: mirroring the image mirrors its blur.
void BlurChannel(std::uint8_t* Bits, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
                 std::int32_t Step, std::int32_t Radius);
