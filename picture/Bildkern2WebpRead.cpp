// Reading WebP files with libwebp, straight into the bottom-up picture rows.
//
// Every WebP becomes a 24-bit picture. One without alpha is decoded as blue,
// green, red into the picture's own rows, turned upside down by the decoder;
// one with alpha is decoded into a buffer of its own and laid onto white row
// by row as the rows arrive. The file is handed to the decoder in slices so
// that the rows come out, and progress can be told, as it goes. Animations
// are left to Qt's reader, which shows their first frame.
#include "Bildkern2Internal.h"
#include "Bildkern2.h"
#include "Allocation.h"
#include "TProgress.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bildkern2 {

namespace {

// Bytes of the file handed to the decoder at a time.
constexpr std::size_t SliceBytes = std::size_t(64) << 10;

struct IncrementalFree {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

struct BufferFree {
    void operator()(std::uint8_t* memory) const { std::free(memory); }
};

// The rows of an alpha picture, top row first, before they are laid onto white.
std::unique_ptr<std::uint8_t, BufferFree> alphaBuffer(std::size_t bytes)
{
    void* memory = std::malloc(bytes);
    if (memory != nullptr)
        platform::PreferHugePages(memory, bytes);
    return std::unique_ptr<std::uint8_t, BufferFree>(static_cast<std::uint8_t*>(memory));
}

void layRowOntoWhite(const std::uint8_t* source, int width, std::uint8_t* target)
{
    for (int x = 0; x < width; ++x, source += 4, target += 3) {
        const int alpha = source[3];
        target[0] = overWhite(source[0], alpha);
        target[1] = overWhite(source[1], alpha);
        target[2] = overWhite(source[2], alpha);
    }
}

} // namespace

TDib decodeWebp(const std::uint8_t* data, std::size_t size, bool& notHandled, TProgress* progress)
{
    notHandled = false;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return TDib{};
    if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK)
        return TDib{};
    if (config.input.has_animation) {
        notHandled = true;
        return TDib{};
    }
    const int width = config.input.width;
    const int height = config.input.height;
    if (refusedAsTooLarge(width, height) || !claimPlausible(std::int64_t(width) * height * 4, size))
        return TDib{};

    TDib dib = newdib(width, height, 24, nullptr, 0);
    if (dib.Bits == nullptr)
        return TDib{};
    const bool alpha = config.input.has_alpha != 0;
    std::unique_ptr<std::uint8_t, BufferFree> decoded;
    const std::size_t decodedStride = static_cast<std::size_t>(width) * 4;
    config.output.is_external_memory = 1;
    if (alpha) {
        decoded = alphaBuffer(decodedStride * static_cast<std::size_t>(height));
        if (!decoded) {
            deldib(dib);
            return TDib{};
        }
        config.output.colorspace = MODE_BGRA;
        config.output.u.RGBA.rgba = decoded.get();
        config.output.u.RGBA.stride = static_cast<int>(decodedStride);
        config.output.u.RGBA.size = decodedStride * static_cast<std::size_t>(height);
    } else {
        config.output.colorspace = MODE_BGR;
        config.output.u.RGBA.rgba = dib.Bits;
        config.output.u.RGBA.stride = dib.RowBytes;
        config.output.u.RGBA.size = static_cast<std::size_t>(dib.RowBytes) * static_cast<std::size_t>(height);
        config.options.flip = 1; // bottom row first, as the picture keeps them
    }

    std::unique_ptr<WebPIDecoder, IncrementalFree> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder) {
        deldib(dib);
        return TDib{};
    }
    int rowsLaid = 0; // alpha rows already laid onto white
    bool ok = false;
    for (std::size_t given = 0; given < size;) {
        given = std::min(size, given + SliceBytes);
        const VP8StatusCode status = WebPIUpdate(decoder.get(), data, given);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED)
            break;
        int rowsDone = 0;
        if (WebPIDecGetRGB(decoder.get(), &rowsDone, nullptr, nullptr, nullptr) == nullptr)
            rowsDone = 0;
        rowsDone = std::clamp(rowsDone, 0, height);
        if (alpha) {
            for (; rowsLaid < rowsDone; ++rowsLaid)
                layRowOntoWhite(decoded.get() + decodedStride * static_cast<std::size_t>(rowsLaid), width,
                                dib.Bits + static_cast<std::ptrdiff_t>(height - 1 - rowsLaid) * dib.RowBytes);
        }
        if (status == VP8_STATUS_OK) {
            ok = rowsDone == height;
            break;
        }
        if (progress != nullptr && !progress->Advance(rowsDone, height))
            break;
    }
    if (ok && progress != nullptr)
        ok = progress->Advance(height, height);
    if (!ok) {
        deldib(dib);
        return TDib{};
    }
    return dib;
}

} // namespace bildkern2
