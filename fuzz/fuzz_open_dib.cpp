// libFuzzer target for OpenDib: the input becomes the content of a file
// (an anonymous memory file, reached through /proc/self/fd), which is opened;
// a picture that comes back has its memory touched and, when small, is
// halftoned, then released.
#include "Bildkern2.h"

#include <QGuiApplication>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int memoryFile = -1;
std::string memoryFilePath;

// Touches both ends of every row and the colour table, so that the
// sanitizers see any part of the picture that lies outside what was
// allocated.
unsigned touch(const TDib& dib)
{
    const auto& header = dib.Info->bmiHeader;
    unsigned sum = header.biBitCount;
    for (int y = 0; y < header.biHeight; ++y) {
        const std::uint8_t* row = dib.Bits + static_cast<std::ptrdiff_t>(y) * dib.RowBytes;
        sum += row[0] + row[dib.RowBytes - 1];
    }
    if (header.biBitCount <= 8)
        sum += dib.Info->bmiColors[(1 << header.biBitCount) - 1].rgbRed;
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Some of Qt's readers (SVG) draw text and need a GUI application.
    static QGuiApplication application(*argc, *argv);
    // Qt's readers complain about every damaged file; thousands of such lines
    // a second would bury the fuzzer's own report.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    memoryFile = memfd_create("fuzz-picture", MFD_CLOEXEC);
    if (memoryFile < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    memoryFilePath = "/proc/self/fd/" + std::to_string(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ftruncate(memoryFile, 0) != 0)
        std::abort();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = pwrite(memoryFile, data + written, size - written, static_cast<off_t>(written));
        if (n <= 0)
            std::abort();
        written += static_cast<std::size_t>(n);
    }

    const TDib dib = OpenDib(memoryFilePath.c_str(), 0, nullptr);
    if (dib.Bits != nullptr) {
        volatile unsigned sink = touch(dib);
        (void)sink;
        const auto& header = dib.Info->bmiHeader;
        if (header.biWidth <= 256 && header.biHeight <= 256) {
            const TDib halftoned = DIBHalftoneDIBXY(dib, header.biWidth / 2 + 1, header.biHeight / 2 + 1);
            deldib(halftoned);
        }
    }
    deldib(dib);
    return 0;
}
