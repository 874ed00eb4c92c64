#pragma once
// Reading a whole file into memory of the image library's own
// (Bildkern2File.cpp): with read(2), never through a memory map, so that a
// file cut short while it is read cannot bring the program down. For the
// library's picture files and for any other file read whole (projects).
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
    friend class FileReader;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    const char* m_format = nullptr;
};

// How reading a file ended.
enum class FileReading {
    Read,        // the whole file is in memory
    Unreadable,  // missing, no regular file, empty, too large, or a read failed
    NoPicture,   // its first bytes name no format that we read; only they were read
    Changed,     // it changed while it was read (shorter, longer or written to)
};

// Reads the regular file at path into file, which must be new.
FileReading readWholeFile(const char* path, PictureFile& file);

// readWholeFile, true when it read the file.
bool readPictureFile(const char* path, PictureFile& file);

// Test hook: called with the number of bytes read so far, once the file is
// open and its size known, and after each part read from it. An empty
// function switches it off.
void setFileReadObserver(std::function<void(std::size_t)> observer);

} // namespace bildkern2
