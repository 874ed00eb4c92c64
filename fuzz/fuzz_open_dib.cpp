// libFuzzer target for OpenDib: the input becomes the content of a file
// (an anonymous memory file, reached through /proc/self/fd), which is opened;
// a picture that comes back is read whole and, when small, halftoned, then
// released.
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

// Reads every byte of the picture so that the sanitizers see any row that
// lies outside what was allocated.
unsigned checksum(const TDib& dib)
{
    const auto& header = dib.Info->bmiHeader;
    unsigned sum = header.biBitCount;
    const std::size_t bytes = static_cast<std::size_t>(dib.RowBytes) * static_cast<std::size_t>(header.biHeight);
    for (std::size_t i = 0; i < bytes; ++i)
        sum = sum * 31 + dib.Bits[i];
    if (header.biBitCount <= 8) {
        for (int i = 0; i < (1 << header.biBitCount); ++i)
            sum += dib.Info->bmiColors[i].rgbRed;
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Some of Qt's readers (SVG) draw text and need a GUI application.
    static QGuiApplication application(*argc, *argv);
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
        volatile unsigned sink = checksum(dib);
        (void)sink;
        const auto& header = dib.Info->bmiHeader;
        if (header.biWidth <= 512 && header.biHeight <= 512) {
            const TDib halftoned = DIBHalftoneDIBXY(dib, header.biWidth / 2 + 1, header.biHeight / 2 + 1);
            deldib(halftoned);
        }
    }
    deldib(dib);
    return 0;
}
