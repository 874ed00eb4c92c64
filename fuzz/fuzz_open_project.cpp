// libFuzzer target for reading project files: the input is taken as a
// project file's bytes; a project that comes back has its picture's memory
// touched and every text read, then is released.
#include "Bildkern2.h"
#include "ProjectFile.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    TProjectReading reading = ReadProjectBytes(data, size);
    if (reading.Picture.Bits != nullptr) {
        const auto& header = reading.Picture.Info->bmiHeader;
        unsigned sum = 0;
        for (int y = 0; y < header.biHeight; ++y) {
            const std::uint8_t* row = reading.Picture.Bits + static_cast<std::ptrdiff_t>(y) * reading.Picture.RowBytes;
            sum += row[0] + row[reading.Picture.RowBytes - 1];
        }
        for (const TProjectBubble& bubble : reading.Content.Bubbles)
            sum += static_cast<unsigned>(bubble.Text.size()) + static_cast<unsigned>(bubble.Left);
        volatile unsigned sink = sum;
        (void)sink;
        deldib(reading.Picture);
    } else if (reading.Message.isEmpty()) {
        std::abort(); // every refusal says why
    }
    return 0;
}
