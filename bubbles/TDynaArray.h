#pragma once
// A growable array of fixed-size records in one contiguous, zero-filled block.
// It keeps a cursor on a current element and mirrors the address of that
// element into a pointer variable of its owner.
#include <cstdint>

class TDynaArray {
public:
    // ItemVar may be null: then no owner's variable is written.
    TDynaArray(std::int32_t ItemSize, void** ItemVar);
    ~TDynaArray();

    TDynaArray(const TDynaArray&) = delete;
    TDynaArray& operator=(const TDynaArray&) = delete;

    // Makes element Index current and returns its address. Index must lie in
    // 0 .. Count-1; it is not checked.
    void* Select(std::int32_t Index);
    // Appends an all-zero element and makes it current. Returns null, with the
    // array unchanged, when the storage cannot grow.
    void* Add();
    // Makes the block hold at least Total elements (in steps of GrowBy) with
    // one new block at most, so that the next Adds up to Total take none and
    // the elements do not move. Elements, count and current element stay
    // (the owner's variable follows a moved block). False, with the array
    // unchanged, when the storage cannot grow.
    bool Reserve(std::uint32_t Total);
    // Appends N all-zero elements with one new block at most and makes the
    // last of them current. Returns the first of them; null, with the array
    // unchanged, when N is 0 or the storage cannot grow.
    void* AddMany(std::uint32_t N);
    // Removes element Index; an index out of range changes nothing.
    void Delete(std::int32_t Index);
    // Removes every element and releases the storage.
    void Clear();
    // Makes element 0 current (nothing on an empty array).
    void First();
    // Makes the element at the cursor current and moves the cursor on; false
    // when the cursor is not on an element.
    bool Next();

    // Inspection, for the owner and for tests.
    void* Item() const { return FItem; }
    void* Data() const { return FData; }
    std::int32_t Index() const { return FIndex; }
    std::uint32_t Allocated() const { return FAllocated; }
    std::uint32_t GrowBy() const { return FGrowBy; }
    std::int32_t ItemSize() const { return FItemSize; }

private:
    void** FItemVar;
    void* FItem;
    void* FData;

public:
    std::uint32_t Count; // number of elements; read directly by the owners

private:
    std::int32_t FIndex;
    // Bytes of the block in hand: more than Count needs after a reserve or a
    // failed shrink.
    std::uint32_t FAllocated;
    std::uint32_t FGrowBy;
    std::int32_t FItemSize;

    std::uint64_t CapacityFor(std::uint64_t count) const;
    bool Grow();
    bool GrowTo(std::uint64_t count);
    void Shrink();
    void SetItem(void* item);
    void* TakeBlock(std::uint64_t bytes);
};
