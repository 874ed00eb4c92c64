#include "LayerOver.h"

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Each byte of x times a / 255, two bytes at a time, as the painter rounds
// it: (p + p / 256 + 128) / 256 for the product p.
inline std::uint32_t bytesTimes(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t low = (x & 0x00FF00FFu) * a;
    low = ((low + ((low >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t high = ((x >> 8) & 0x00FF00FFu) * a;
    high = (high + ((high >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return high | low;
}

// A premultiplied pixel over another.
inline std::uint32_t over(std::uint32_t source, std::uint32_t under)
{
    const std::uint32_t alpha = source >> 24;
    if (alpha == 255)
        return source;
    if (alpha == 0)
        return under;
    return source + bytesTimes(under, 255 - alpha);
}

QRect rectOf(const QImage& image, QPoint at)
{
    return image.isNull() ? QRect() : QRect(at, image.size());
}

} // namespace

void LayShadowBeneath(QImage& Buffer, QPoint Origin, const QImage& Coverage, QPoint CoverageAt,
                      const std::array<QRgb, 256>& Shades, const QImage& Body, QPoint BodyAt)
{
    const QRect buffer(Origin, Buffer.size());
    const QRect shadowRect = rectOf(Coverage, CoverageAt) & buffer;
    const QRect bodyRect = rectOf(Body, BodyAt) & buffer;
    for (int y = shadowRect.top(); y <= shadowRect.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(Buffer.scanLine(y - Origin.y()));
        const std::uint8_t* levels = Coverage.constScanLine(y - CoverageAt.y());
        const bool bodyRow = y >= bodyRect.top() && y <= bodyRect.bottom();
        const auto* body =
            bodyRow ? reinterpret_cast<const std::uint32_t*>(Body.constScanLine(y - BodyAt.y())) : nullptr;
        const int bodyLeft = bodyRow ? bodyRect.left() : 1, bodyRight = bodyRow ? bodyRect.right() : 0;
        const auto layOne = [&](int x) {
            const std::uint8_t level = levels[x - CoverageAt.x()];
            if (level == 0)
                return;
            // Beneath an opaque pixel of the body nothing of it shows.
            if (x >= bodyLeft && x <= bodyRight && body[x - BodyAt.x()] >> 24 == 255)
                return;
            std::uint32_t& pixel = row[x - Origin.x()];
            pixel = over(Shades[level], pixel);
        };
        int x = shadowRect.left();
        const int right = shadowRect.right();
        while (x <= right) {
            // Eight at a time where none shows: no coverage, or all beneath
            // the opaque inside of the body.
            if (x + 7 <= right) {
                std::uint64_t eight;
                std::memcpy(&eight, levels + (x - CoverageAt.x()), sizeof eight);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
                if (x >= bodyLeft && x + 7 <= bodyRight) {
                    const std::uint32_t* b = body + (x - BodyAt.x());
                    if ((b[0] & b[1] & b[2] & b[3] & b[4] & b[5] & b[6] & b[7]) >> 24 == 255) {
                        x += 8;
                        continue;
                    }
                }
                for (const int end = x + 8; x < end; ++x)
                    layOne(x);
                continue;
            }
            layOne(x);
            ++x;
        }
    }
}
