#pragma once
// The one place where long-lived raw memory blocks come from: zero-filled,
// never moving. Tests can make it fail to reach the out-of-memory paths.
#include <cstddef>
#include <functional>

namespace platform {

// Returns a zero-filled block of the given size, or nullptr when the block
// cannot be obtained (or a test has asked for a failure).
void* AllocZeroed(std::size_t bytes);

// Asks the system to back the whole 2 MiB pages inside [begin, begin + bytes)
// with huge pages when they are first touched: large pictures and frames are
// walked row by row, and small pages would cost a page-table walk every
// 4 KiB. Does nothing for smaller ranges or where the system cannot.
void PreferHugePages(void* begin, std::size_t bytes);

// Releases a block from AllocZeroed. A null pointer is ignored.
void FreeBlock(void* block);

// Test hook: while set, every request for which the predicate answers true
// fails. An empty function switches failures off again.
void SetAllocationFailure(std::function<bool(std::size_t)> shouldFail);

} // namespace platform
