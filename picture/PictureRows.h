#pragma once
// Pieces the picture writer's encoders share: image rows packed as file
// samples, and numbers stored little-endian. Internal to the picture writer.
#include <QImage>

#include <cstdint>

// One row of 32-bit pixels as samples: red, green, blue (and alpha).
inline void PackRgbRow(const QRgb* source, int width, bool alpha, std::uint8_t* target)
{
    if (alpha) {
        for (int x = 0; x < width; ++x, target += 4) {
            target[0] = static_cast<std::uint8_t>(qRed(source[x]));
            target[1] = static_cast<std::uint8_t>(qGreen(source[x]));
            target[2] = static_cast<std::uint8_t>(qBlue(source[x]));
            target[3] = static_cast<std::uint8_t>(qAlpha(source[x]));
        }
        return;
    }
    for (int x = 0; x < width; ++x, target += 3) {
        target[0] = static_cast<std::uint8_t>(qRed(source[x]));
        target[1] = static_cast<std::uint8_t>(qGreen(source[x]));
        target[2] = static_cast<std::uint8_t>(qBlue(source[x]));
    }
}

inline void PutLittle16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutLittle32(std::uint8_t* at, std::uint32_t value)
{
    PutLittle16(at, value);
    PutLittle16(at + 2, value >> 16);
}

// The image as 32-bit pixels without alpha (RGB32), colours as they are.
inline QImage OpaqueRgb32(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
}
