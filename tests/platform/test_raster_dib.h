#pragma once
// Small device-independent bitmaps built by hand for the raster layer's
// tests, packed as the documented format says: rows bottom-up, padded to
// 4 bytes; 1 bit: leftmost pixel in the high bit; 4 bits: leftmost pixel in
// the high nibble; 16 bits: x1555 little-endian; 24 bits: blue, green, red;
// 32 bits: blue, green, red, unused.
#include "RasterTypes.h"

#include <QImage>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rastertest {

inline platform::RGBQUAD Rgb(std::uint32_t rgb)
{
    return platform::RGBQUAD{static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                             static_cast<std::uint8_t>(rgb >> 16), 0};
}

class TestDib {
public:
    TestDib(int width, int height, int bitCount, const std::vector<std::uint32_t>& table = {})
        : width_(width), height_(height), bitCount_(bitCount),
          stride_(((width * bitCount + 31) / 32) * 4),
          info_(sizeof(platform::BITMAPINFOHEADER) + 4 * (table.empty() ? 1 : table.size()), 0),
          bits_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height > 0 ? height : -height), 0)
    {
        platform::BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<std::uint16_t>(bitCount);
        header.biCompression = platform::BI_RGB;
        header.biClrUsed = static_cast<std::uint32_t>(table.size());
        std::memcpy(info_.data(), &header, sizeof header);
        for (std::size_t k = 0; k < table.size(); ++k) {
            const platform::RGBQUAD q = Rgb(table[k]);
            std::memcpy(info_.data() + sizeof header + 4 * k, &q, 4);
        }
    }

    const platform::BITMAPINFO* Info() const { return reinterpret_cast<const platform::BITMAPINFO*>(info_.data()); }
    const std::uint8_t* Bits() const { return bits_.data(); }
    int Stride() const { return stride_; }

    // The raw value at column x of memory row `row` (0 = first row stored).
    void Set(int x, int row, std::uint32_t value)
    {
        std::uint8_t* r = bits_.data() + static_cast<std::size_t>(row) * stride_;
        switch (bitCount_) {
        case 1:
            r[x / 8] = static_cast<std::uint8_t>((r[x / 8] & ~(0x80 >> (x % 8))) | ((value & 1) << (7 - x % 8)));
            break;
        case 4:
            r[x / 2] = static_cast<std::uint8_t>(x % 2 == 0 ? (r[x / 2] & 0x0F) | (value << 4)
                                                            : (r[x / 2] & 0xF0) | (value & 0x0F));
            break;
        case 8:
            r[x] = static_cast<std::uint8_t>(value);
            break;
        case 16:
            r[2 * x] = static_cast<std::uint8_t>(value);
            r[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
            break;
        case 24:
            r[3 * x] = static_cast<std::uint8_t>(value);
            r[3 * x + 1] = static_cast<std::uint8_t>(value >> 8);
            r[3 * x + 2] = static_cast<std::uint8_t>(value >> 16);
            break;
        case 32:
            std::memcpy(r + 4 * x, &value, 4);
            break;
        }
    }

private:
    int width_;
    int height_;
    int bitCount_;
    int stride_;
    std::vector<std::uint8_t> info_;
    std::vector<std::uint8_t> bits_;
};

constexpr std::uint32_t Background = 0xFF123456u;

inline QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

} // namespace rastertest
