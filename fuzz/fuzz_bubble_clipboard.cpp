// libFuzzer target for reading bubbles from the clipboard: the input is taken
// as the bytes of the program's own MIME type. Bubbles that come back are
// written again and must read back the same; every text and look is touched.
#include "BubbleClipboard.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<std::vector<TKeptBubble>> bubbles = DecodeBubbles(bytes);
    if (!bubbles)
        return 0;
    unsigned sum = 0;
    for (const TKeptBubble& bubble : *bubbles) {
        sum += static_cast<unsigned>(bubble.Text ? bubble.Text->size() : 0)
               + static_cast<unsigned>(bubble.Look.Bow) + static_cast<unsigned>(bubble.Look.Tails.size());
        if (bubble.Look.Style.Font)
            sum += static_cast<unsigned>(bubble.Look.Style.Font->family().size());
    }
    volatile unsigned sink = sum;
    (void)sink;
    // What was read is written again and reads back the same.
    const std::optional<std::vector<TKeptBubble>> again = DecodeBubbles(EncodeBubbles(*bubbles));
    if (!again || *again != *bubbles)
        std::abort();
    return 0;
}
