#pragma once
// Reading a whole file into memory of the image library's own
// (Bildkern2File.cpp): with read(2), never through a memory map, so that a
// file cut short while it is read cannot bring the program down. For the
// library's picture files and for any other file read whole (projects).
#include "Bildkern2.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bildkern2 {

// A whole file in memory of its own, and the format its first bytes name (a
// name Qt's image readers know, such as "png").
class PictureFile {
public:
    PictureFile() = default;
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    const char* format() const { return m_format; }

private:
    friend TOpenDibError readPictureFile(const char* path, PictureFile& file);
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    const char* m_format = nullptr;
};

// A file's first bytes, read on their own and judged by the picture
// formats' signatures.
constexpr std::size_t HeadBytes = std::size_t(64) << 10;

// Reads the regular file at path into file, which must be new. A failure
// when it cannot be read whole, is empty or too large, changes while it is
// read, or its first bytes name no format that we read (then only those
// bytes were read); Failure None when it was read.
TOpenDibError readPictureFile(const char* path, PictureFile& file);

// How reading a file ended, for readers that need no more than that.
enum class FileReading {
    Read,        // the whole file is in memory
    Unreadable,  // missing, no regular file, empty, too large, or a read failed
    NoPicture,   // its first bytes name no format that we read; only they were read
    Changed,     // it changed while it was read (shorter, longer or written to)
};

// readPictureFile, in short.
FileReading readWholeFile(const char* path, PictureFile& file);

// Test hook: called with the number of bytes read so far, once the file is
// open and its size known, and after each part read from it. An empty
// function switches it off.
void setFileReadObserver(std::function<void(std::size_t)> observer);

} // namespace bildkern2
