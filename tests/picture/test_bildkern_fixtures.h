#pragma once
// Small pictures, canvases and a recording device context for the tests of
// the scaled drawing.
#include "Allocation.h"
#include "Bildkern.h"
#include "SystemMessage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bildkerntest {

using namespace platform;

constexpr std::uint32_t Background = 0xFF123456u;

// A picture released with deldib when the test ends.
struct Picture {
    TDib Dib;
    explicit Picture(TDib dib) : Dib(dib) {}
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { deldib(Dib); }
    operator TDib() const { return Dib; }
};

// A colour table for newdib: entry k of `colours`.
struct ColourTable {
    std::vector<std::uint8_t> bytes;
    explicit ColourTable(const std::vector<std::uint32_t>& colours)
        : bytes(sizeof(BITMAPINFOHEADER) + 4 * colours.size(), 0)
    {
        for (std::size_t k = 0; k < colours.size(); ++k) {
            const RGBQUAD q{static_cast<std::uint8_t>(colours[k]), static_cast<std::uint8_t>(colours[k] >> 8),
                            static_cast<std::uint8_t>(colours[k] >> 16), 0};
            std::memcpy(bytes.data() + sizeof(BITMAPINFOHEADER) + 4 * k, &q, 4);
        }
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
};

// The colour that a 24-bit value from `Code` shows on the target.
inline std::uint32_t Shown(std::uint32_t value24)
{
    return 0xFF000000u | value24;
}

// A 24-bit value naming its pixel: blue = column, green = row from the top.
inline std::uint32_t Code(int x, int top)
{
    return 0x400000u | (static_cast<std::uint32_t>(top) << 8) | static_cast<std::uint32_t>(x);
}

// A W x H 24-bit picture whose every pixel holds Code(x, row from the top).
inline TDib CodedPicture(int width, int height)
{
    TDib dib = newdib(width, height, 24, nullptr, 0);
    for (int top = 0; top < height; ++top)
        for (int x = 0; x < width; ++x)
            setpixel(dib, x, height - 1 - top, static_cast<int>(Code(x, top)));
    return dib;
}

inline QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

// Every test gets a message sink and clean global switches.
class BildkernTest : public ::testing::Test {
protected:
    std::vector<SystemMessageRecord> messages;
    TRasterCallLog log;

    void SetUp() override
    {
        SetSystemMessageSink([this](const SystemMessageRecord& m) { messages.push_back(m); });
    }
    void TearDown() override
    {
        SetSystemMessageSink({});
        SetScreenBitsPerPixel(0);
        SetAllocationFailure({});
        for (HDC dc : contexts)
            DeleteDC(dc);
    }

    // A recording context over image; deleted when the test ends.
    HDC Device(QImage& image, TDeviceSetup setup = {})
    {
        setup.Log = &log;
        HDC dc = CreateImageDC(&image, setup);
        contexts.push_back(dc);
        return dc;
    }

    static TDeviceSetup Printer(unsigned failures = FailNone)
    {
        TDeviceSetup setup;
        setup.Technology = DT_RASPRINTER;
        setup.Failures = failures;
        return setup;
    }

    // Draws the whole picture with the arguments of the view's composition.
    static void DrawWhole(HDC dc, const TDib& dib, int destWidth, int destHeight)
    {
        StretchDrawDib(dc, 0, 0, destWidth, destHeight, dib, 0, 0, DibWidth(dib), DibHeight(dib), false, SRCCOPY,
                       false, nullptr);
    }

    std::size_t Transfers() const
    {
        return log.Count(TRasterCallKind::SetDIBitsToDevice) + log.Count(TRasterCallKind::StretchDIBits)
               + log.Count(TRasterCallKind::StretchBlt);
    }

private:
    std::vector<HDC> contexts;
};

} // namespace bildkerntest
