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

TOpenDibError failure(TOpenDibFailure why)
{
    return TOpenDibError{why, 0};
}

// The failure that the system's error number stands for.
TOpenDibError systemFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return failure(TOpenDibFailure::NoFile);
    case EACCES:
    case EPERM:
        return failure(TOpenDibFailure::NoPermission);
    case EISDIR:
        return failure(TOpenDibFailure::Folder);
    default:
        return TOpenDibError{TOpenDibFailure::ReadError, error};
    }
}

// A read of count bytes that gave fewer: an error of the system, or else
// the file has become shorter since it was opened.
TOpenDibError shortRead(std::ptrdiff_t got)
{
    return got < 0 ? systemFailure(errno) : failure(TOpenDibFailure::Changed);
}

} // namespace

PictureFile::~PictureFile()
{
    if (m_data != nullptr)
        munmap(m_data, m_size);
}

TOpenDibError readPictureFile(const char* path, PictureFile& file)
{
    // Not blocking: opening a named pipe for reading would otherwise wait
    // for a writer. Regular files read the same either way.
    const FileDescriptor fd(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return systemFailure(errno);
    struct stat opened;
    if (fstat(fd.get(), &opened) != 0)
        return systemFailure(errno);
    if (S_ISDIR(opened.st_mode))
        return failure(TOpenDibFailure::Folder);
    if (!S_ISREG(opened.st_mode))
        return failure(TOpenDibFailure::NotARegularFile);
    if (opened.st_size <= 0)
        return failure(TOpenDibFailure::Empty);
    if (static_cast<std::uint64_t>(opened.st_size) > MaxFileBytes)
        return failure(TOpenDibFailure::FileTooLarge);
    const auto size = static_cast<std::size_t>(opened.st_size);

    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return systemFailure(errno);
    file.m_data = static_cast<std::uint8_t*>(pages);
    file.m_size = size;
    platform::PreferHugePages(file.m_data, size);

    observe(0);
    const std::size_t head = std::min(size, HeadBytes);
    const std::ptrdiff_t gotHead = readUpTo(fd.get(), file.m_data, head);
    if (gotHead != static_cast<std::ptrdiff_t>(head))
        return shortRead(gotHead);
    observe(head);
    const char* format = pictureFormatOf(file.m_data, head, size);
    if (format == nullptr)
        return failure(TOpenDibFailure::UnknownFormat);

    populate(file.m_data + head, size - head);
    for (std::size_t done = head; done < size;) {
        const std::size_t block = std::min(size - done, BlockBytes);
        const std::ptrdiff_t got = readUpTo(fd.get(), file.m_data + done, block);
        if (got != static_cast<std::ptrdiff_t>(block))
            return shortRead(got);
        done += block;
        observe(done);
    }
    std::uint8_t beyond;
    struct stat finished;
    const std::ptrdiff_t more = readUpTo(fd.get(), &beyond, 1);
    if (more < 0)
        return systemFailure(errno);
    if (more != 0 || fstat(fd.get(), &finished) != 0 || !sameFile(opened, finished))
        return failure(TOpenDibFailure::Changed);
    file.m_format = format;
    return TOpenDibError{};
}

FileReading readWholeFile(const char* path, PictureFile& file)
{
    switch (readPictureFile(path, file).Failure) {
    case TOpenDibFailure::None:
        return FileReading::Read;
    case TOpenDibFailure::UnknownFormat:
        return FileReading::NoPicture;
    case TOpenDibFailure::Changed:
        return FileReading::Changed;
    default:
        return FileReading::Unreadable;
    }
}

void setFileReadObserver(std::function<void(std::size_t)> observer)
{
    readObserver() = std::move(observer);
}

} // namespace bildkern2
