// Reading a picture file into memory that the library owns.
//
// The bytes are copied out of the file rather than mapped: a mapped file that
// shrinks while a decoder walks it (another program rewriting it, a network
// or removable medium going away) kills the process with SIGBUS. The copy
// itself is cheap; what costs is the page faults of fresh memory, which in a
// virtual machine can take longer than decoding (docs/design-choices.md). So
// the buffer is pages of its own, asking for huge pages as picture memory
// does, made present in one call before the copy. Being its own mapping, it
// also leaves the heap as it was for the decoders, whose large blocks the
// allocator then reuses from one picture to the next.
//
// The first bytes are read on their own and must name a format we read (see
// Bildkern2Sniff.cpp); anything else is refused before the rest is read, so
// a large file that is no picture costs one small read.
//
// A file that changes while it is read (shorter or longer than it was when
// opened, or written to meanwhile) is refused: what was read may be a mixture
// of two files.
#include "Allocation.h"
#include "Bildkern2Internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace bildkern2 {

namespace {

// Read first and judged on its own.
constexpr std::size_t HeadBytes = std::size_t(64) << 10;
// The rest is read in blocks of this size.
constexpr std::size_t BlockBytes = std::size_t(64) << 20;

std::function<void(std::size_t)>& readObserver()
{
    static std::function<void(std::size_t)> observer;
    return observer;
}

void observe(std::size_t bytesRead)
{
    if (readObserver())
        readObserver()(bytesRead);
}

// Closes the descriptor it holds.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to count bytes, fewer only at the end of the file. The number of
// bytes read, or -1 on an error.
std::ptrdiff_t readUpTo(int fd, std::uint8_t* target, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = read(fd, target + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(done);
}

bool readExactly(int fd, std::uint8_t* target, std::size_t count)
{
    return readUpTo(fd, target, count) == static_cast<std::ptrdiff_t>(count);
}

// Makes the pages of [begin, begin + bytes) present in one call; kernels
// before 5.14 refuse the advice, and the copy then faults the pages in.
void populate(std::uint8_t* begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t from = (address + page - 1) & ~(page - 1);
    const std::uintptr_t to = (address + bytes + page - 1) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

bool sameFile(const struct stat& before, const struct stat& after)
{
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec
        && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

} // namespace

PictureFile::~PictureFile()
{
    if (m_data != nullptr)
        munmap(m_data, m_size);
}

// Fills a PictureFile; a friend of it.
class FileReader {
public:
    static FileReading read(const char* path, PictureFile& file);
};

FileReading FileReader::read(const char* path, PictureFile& file)
{
    // Not blocking: opening a named pipe for reading would otherwise wait
    // for a writer. Regular files read the same either way.
    const FileDescriptor fd(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return FileReading::Unreadable;
    struct stat opened;
    if (fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size <= 0
        || static_cast<std::uint64_t>(opened.st_size) > MaxFileBytes)
        return FileReading::Unreadable;
    const auto size = static_cast<std::size_t>(opened.st_size);

    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return FileReading::Unreadable;
    file.m_data = static_cast<std::uint8_t*>(pages);
    file.m_size = size;
    platform::PreferHugePages(file.m_data, size);

    // A read that comes up short, or a file that is still longer or has
    // another size or time than when it was opened, has changed meanwhile.
    const auto changedOrUnreadable = [&] {
        struct stat now;
        return fstat(fd.get(), &now) == 0 && !sameFile(opened, now) ? FileReading::Changed : FileReading::Unreadable;
    };
    observe(0);
    const std::size_t head = std::min(size, HeadBytes);
    if (!readExactly(fd.get(), file.m_data, head))
        return changedOrUnreadable();
    observe(head);
    const char* format = pictureFormatOf(file.m_data, head, size);
    if (format == nullptr)
        return FileReading::NoPicture;

    populate(file.m_data + head, size - head);
    for (std::size_t done = head; done < size;) {
        const std::size_t block = std::min(size - done, BlockBytes);
        if (!readExactly(fd.get(), file.m_data + done, block))
            return changedOrUnreadable();
        done += block;
        observe(done);
    }
    std::uint8_t beyond;
    struct stat finished;
    const std::ptrdiff_t more = readUpTo(fd.get(), &beyond, 1);
    if (more < 0 || fstat(fd.get(), &finished) != 0)
        return FileReading::Unreadable;
    if (more != 0 || !sameFile(opened, finished))
        return FileReading::Changed;
    file.m_format = format;
    return FileReading::Read;
}

FileReading readWholeFile(const char* path, PictureFile& file)
{
    return FileReader::read(path, file);
}

bool readPictureFile(const char* path, PictureFile& file)
{
    return readWholeFile(path, file) == FileReading::Read;
}

void setFileReadObserver(std::function<void(std::size_t)> observer)
{
    readObserver() = std::move(observer);
}

} // namespace bildkern2
