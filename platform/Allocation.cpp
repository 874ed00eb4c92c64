#include "Allocation.h"

#include <cstdlib>
#include <utility>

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
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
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
