/*
 * Hands out zero-filled blocks from calloc with a huge-page hint, and frees them with free. Before
 * each request, a process-wide test predicate, replaced by SetAllocationFailure, may refuse it.
 */
#include "Allocation.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {
std::function<bool(std::size_t)>& failurePredicate()
{
    static std::function<bool(std::size_t)> predicate;
    return predicate;
}
} // namespace

void* AllocZeroed(std::size_t bytes)
{
    auto& shouldFail = failurePredicate();
    if (shouldFail && shouldFail(bytes))
        return nullptr;
    // calloc of 0 bytes may return null or a unique pointer; ask for at least one.
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (block != nullptr)
        PreferHugePages(block, bytes);
    return block;
}

void PreferHugePages(void* begin, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + huge - 1) & ~(huge - 1);
    // Only whole 2 MiB pages are advised. Begin 0x201000 with 6 MiB rounds up to 0x400000, and the
    // end 0x801000 rounds down to 0x800000, which gives two pages.
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(huge - 1);
    // A range holding no whole page gives from >= to, so no call is made. The madvise result is
    // ignored.
    if (from < to)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void FreeBlock(void* block)
{
    std::free(block);
}

void SetAllocationFailure(std::function<bool(std::size_t)> shouldFail)
{
    failurePredicate() = std::move(shouldFail);
}

} // namespace platform
