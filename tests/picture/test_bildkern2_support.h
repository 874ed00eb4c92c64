#pragma once
// Helpers for the image library's tests: owning a picture, and reading a
// pixel's colour straight from the record's memory as the bitmap layout
// defines it (not through the library's getpixel).
#include "Bildkern2.h"

#include <QColor>
#include <QRgb>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

// Releases the picture it holds with deldib, once.
class OwnedDib {
public:
    explicit OwnedDib(TDib dib = TDib{}) : m_dib(dib) { }
    ~OwnedDib() { deldib(m_dib); }
    OwnedDib(OwnedDib&& other) noexcept : m_dib(std::exchange(other.m_dib, TDib{})) { }
    OwnedDib(const OwnedDib&) = delete;
    OwnedDib& operator=(const OwnedDib&) = delete;
    OwnedDib& operator=(TDib dib)
    {
        deldib(m_dib);
        m_dib = dib;
        return *this;
    }
    const TDib& get() const { return m_dib; }
    const TDib* operator->() const { return &m_dib; }
    int width() const { return m_dib.Info->bmiHeader.biWidth; }
    int height() const { return m_dib.Info->bmiHeader.biHeight; }
    int bits() const { return m_dib.Info->bmiHeader.biBitCount; }

private:
    TDib m_dib;
};

// The bytes of the picture row y counted from the top: rows are stored
// bottom-up.
inline const std::uint8_t* rowFromTop(const TDib& dib, int y)
{
    const int height = dib.Info->bmiHeader.biHeight;
    return dib.Bits + static_cast<std::ptrdiff_t>(height - 1 - y) * dib.RowBytes;
}

inline QRgb tableColour(const TDib& dib, int index)
{
    const platform::RGBQUAD& entry = dib.Info->bmiColors[index];
    return qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// The colour of pixel (x, y), y counted from the top, for 1-, 4-, 8- and
// 24-bit pictures.
inline QRgb colourAt(const TDib& dib, int x, int y)
{
    const std::uint8_t* row = rowFromTop(dib, y);
    switch (dib.Info->bmiHeader.biBitCount) {
    case 1:
        return tableColour(dib, (row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        return tableColour(dib, x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    case 8:
        return tableColour(dib, row[x]);
    case 24:
        return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

inline bool closeTo(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline std::string describe(QRgb c)
{
    return QColor(c).name().toStdString();
}
