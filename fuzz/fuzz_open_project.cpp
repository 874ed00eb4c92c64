// libFuzzer target for reading project files: the input is taken as a
// project file's bytes, with the CRC of every whole chunk made right first
// (the fuzzer could hardly ever get them right, and then would never get
// past them into the project data); a project that comes back has its
// picture's memory touched and every text and look read, then is released. Wrong
// CRCs themselves are covered by the unit tests.
#include "Bildkern2.h"
#include "PngChunks.h"
#include "ProjectFile.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void fixChunkCrcs(std::vector<std::uint8_t>& bytes)
{
    if (!HasPngSignature(bytes.data(), bytes.size()))
        return;
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16)
                                     | (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length > bytes.size() - at - 12)
            return;
        char type[5] = {};
        std::memcpy(type, bytes.data() + at + 4, 4);
        const std::uint32_t crc = ChunkCrc(type, bytes.data() + at + 8, length);
        std::uint8_t* stored = bytes.data() + at + 8 + length;
        stored[0] = std::uint8_t(crc >> 24);
        stored[1] = std::uint8_t(crc >> 16);
        stored[2] = std::uint8_t(crc >> 8);
        stored[3] = std::uint8_t(crc);
        at += 12 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication application(*argc, *argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    fixChunkCrcs(bytes);
    TProjectReading reading = ReadProjectBytes(bytes.data(), bytes.size());
    if (reading.Picture.Bits != nullptr) {
        const auto& header = reading.Picture.Info->bmiHeader;
        unsigned sum = 0;
        for (int y = 0; y < header.biHeight; ++y) {
            const std::uint8_t* row = reading.Picture.Bits + static_cast<std::ptrdiff_t>(y) * reading.Picture.RowBytes;
            sum += row[0] + row[reading.Picture.RowBytes - 1];
        }
        for (const TKeptBubble& bubble : reading.Content.Bubbles) {
            sum += static_cast<unsigned>(bubble.Text ? bubble.Text->size() : 0)
                   + static_cast<unsigned>(bubble.Shape.Left) + static_cast<unsigned>(bubble.Look.Kind)
                   + static_cast<unsigned>(bubble.Look.Bow);
            if (static_cast<int>(bubble.Look.Kind) >= kBubbleKindCount
                || bubble.Look.Tails.size() > ProjectMostTails)
                std::abort(); // a look beyond what a file holds came through
            for (const TTail& tail : bubble.Look.Tails)
                sum += static_cast<unsigned>(tail.TipX) + static_cast<unsigned>(tail.TipY)
                       + static_cast<unsigned>(tail.Bow);
            const TBubbleStyle& style = bubble.Look.Style;
            if (style.Font)
                sum += static_cast<unsigned>(style.Font->family().size());
            if (style.Align && static_cast<int>(*style.Align) > 2)
                std::abort(); // an alignment beyond the three came through
            sum += static_cast<unsigned>(style.Pfeil.value_or(0) + style.ShadowBlur.value_or(0));
        }
        volatile unsigned sink = sum;
        (void)sink;
        deldib(reading.Picture);
    } else if (reading.Message.isEmpty()) {
        std::abort(); // every refusal says why
    }
    return 0;
}
