#include "TDynaArray.h"

#include "Allocation.h"
#include "SystemMessage.h"

#include <cstdint>
#include <cstring>
#include <string>

TDynaArray::TDynaArray(std::int32_t ItemSize, void** ItemVar)
    : FItemVar(ItemVar), FItem(nullptr), FData(nullptr), Count(0), FIndex(-1), FAllocated(0),
      FGrowBy(100), FItemSize(ItemSize)
{
}

TDynaArray::~TDynaArray()
{
    platform::FreeBlock(FData);
    FData = nullptr;
    FItem = nullptr;
    FIndex = -1;
}

std::uint64_t TDynaArray::CapacityFor(std::uint64_t count) const
{
    if (count == 0)
        return 0;
    return ((count - 1) / FGrowBy + 1) * static_cast<std::uint64_t>(FItemSize) * FGrowBy;
}

void TDynaArray::SetItem(void* item)
{
    FItem = item;
    if (FItemVar != nullptr)
        *FItemVar = item;
}

// The array counts its bytes in 32 bits: a larger block is refused as one
// that cannot be had.
void* TDynaArray::TakeBlock(std::uint64_t bytes)
{
    void* block = bytes <= UINT32_MAX ? platform::AllocZeroed(static_cast<std::size_t>(bytes)) : nullptr;
    if (block == nullptr) {
        platform::ShowSystemMessage("Error while trying to allocate " + std::to_string(bytes)
                                        + " bytes of RAM. Not enough memory.",
                                    platform::MessageIcon::Error);
    }
    return block;
}

void* TDynaArray::Select(std::int32_t Index)
{
    FIndex = Index;
    SetItem(static_cast<std::uint8_t*>(FData) + static_cast<std::ptrdiff_t>(Index) * FItemSize);
    return FItem;
}

// FAllocated is the size of the block in hand. After a reserve, or a shrink
// that could not get its smaller block, it is larger than the count needs;
// elements that still fit into it take no new block, and a larger block
// takes over the whole old one. The current element and the owner's
// variable follow a moved block.
bool TDynaArray::GrowTo(std::uint64_t count)
{
    const std::uint64_t capacity = CapacityFor(count);
    if (capacity <= FAllocated)
        return true;
    void* block = TakeBlock(capacity);
    if (block == nullptr)
        return false;
    if (FData != nullptr) {
        std::memcpy(block, FData, FAllocated);
        if (FItem != nullptr)
            SetItem(static_cast<std::uint8_t*>(block) + (static_cast<std::uint8_t*>(FItem) - static_cast<std::uint8_t*>(FData)));
        platform::FreeBlock(FData);
    }
    FData = block;
    FAllocated = static_cast<std::uint32_t>(capacity);
    return true;
}

bool TDynaArray::Grow()
{
    return GrowTo(Count);
}

bool TDynaArray::Reserve(std::uint32_t Total)
{
    return GrowTo(Total);
}

void* TDynaArray::AddMany(std::uint32_t N)
{
    const std::uint64_t count = std::uint64_t(Count) + N;
    if (N == 0 || count > static_cast<std::uint64_t>(INT32_MAX) || !GrowTo(count))
        return nullptr;
    const std::uint32_t first = Count;
    Count = static_cast<std::uint32_t>(count);
    Select(static_cast<std::int32_t>(Count) - 1);
    return static_cast<std::uint8_t*>(FData) + static_cast<std::size_t>(first) * FItemSize;
}

void TDynaArray::Shrink()
{
    const auto capacity = static_cast<std::uint32_t>(CapacityFor(Count));
    if (capacity >= FAllocated)
        return;
    if (Count == 0) {
        platform::FreeBlock(FData);
        FData = nullptr;
        FAllocated = 0;
        return;
    }
    void* block = TakeBlock(capacity);
    if (block == nullptr)
        return; // keep the larger block; it still holds every element
    std::memcpy(block, FData, capacity);
    platform::FreeBlock(FData);
    FData = block;
    FAllocated = capacity;
}

void* TDynaArray::Add()
{
    ++Count;
    if (!Grow()) {
        --Count;
        return nullptr;
    }
    return Select(static_cast<std::int32_t>(Count) - 1);
}

void TDynaArray::Delete(std::int32_t Index)
{
    if (Index < 0 || Index > static_cast<std::int32_t>(Count) - 1)
        return;
    auto* data = static_cast<std::uint8_t*>(FData);
    for (std::uint32_t i = static_cast<std::uint32_t>(Index); i + 1 < Count; ++i)
        std::memmove(data + static_cast<std::size_t>(i) * FItemSize,
                     data + static_cast<std::size_t>(i + 1) * FItemSize, FItemSize);
    std::memset(data + static_cast<std::size_t>(Count - 1) * FItemSize, 0, FItemSize);
    --Count;
    Shrink();
    FIndex = -1;
    SetItem(nullptr);
}

void TDynaArray::Clear()
{
    Count = 0;
    platform::FreeBlock(FData);
    FData = nullptr;
    FIndex = -1;
    FAllocated = 0;
    SetItem(nullptr);
}

void TDynaArray::First()
{
    if (Count == 0)
        return;
    FIndex = 0;
    SetItem(FData);
}

bool TDynaArray::Next()
{
    if (Count == 0 || FIndex < 0 || FIndex > static_cast<std::int32_t>(Count) - 1)
        return false;
    SetItem(static_cast<std::uint8_t*>(FData) + static_cast<std::ptrdiff_t>(FIndex) * FItemSize);
    ++FIndex;
    return true;
}
