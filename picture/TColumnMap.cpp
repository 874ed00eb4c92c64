#include "TColumnMap.h"

#include "Allocation.h"
#include "PixelTargets.h"
#include "TColumnMapBlock.h"

#include <algorithm>
#include <cstring>


namespace {

constexpr std::int64_t WindowBytes = 128;
// Fewer columns than this in one window are not worth a vector block.
constexpr int MinVectorColumns = 4;

// The vector blocks need AVX-512 VBMI's byte permutes.
bool vectorsAllowed()
{
    return platform::pixels::ByteShuffles();
}

} // namespace

TColumnMap::~TColumnMap()
{
    release();
}

void TColumnMap::release()
{
    platform::FreeBlock(Offsets_);
    platform::FreeBlock(Blocks_);
    Offsets_ = nullptr;
    Blocks_ = nullptr;
    BlockCount_ = 0;
    First_ = 0;
    Last_ = -1;
    FastEnd_ = 0;
    Contiguous_ = false;
}

bool TColumnMap::Build(int DestWidth, int SrcX, int SrcWidth, std::int64_t PictureWidth, int PixelBytes,
                       std::int64_t RowBytes, int From, int To)
{
    release();
    DestWidth_ = std::max(DestWidth, 0);
    PixelBytes_ = PixelBytes;
    RowBytes_ = RowBytes;
    if (DestWidth_ == 0)
        return true;
    Offsets_ = static_cast<std::int32_t*>(
        platform::AllocZeroed(sizeof(std::int32_t) * static_cast<std::size_t>(DestWidth_)));
    if (Offsets_ == nullptr)
        return false;

    int first = DestWidth_;
    int last = -1;
    for (int i = std::max(From, 0); i < std::min(To, DestWidth_); ++i) {
        const std::int64_t column = static_cast<std::int64_t>(SrcWidth) * i / DestWidth_ + SrcX;
        if (column >= 0 && column < PictureWidth) {
            Offsets_[i] = static_cast<std::int32_t>(column * PixelBytes);
            if (first == DestWidth_)
                first = i;
            last = i;
        }
    }
    if (last < 0)
        return true;
    First_ = first;
    Last_ = last;
    // The shown columns are one run (the map is monotonic); one to one it is
    // copied as one block.
    Contiguous_ = Offsets_[last] - Offsets_[first] == static_cast<std::int64_t>(PixelBytes) * (last - first);
    // A 4-byte word must stay inside the source row, and the last column's
    // word would reach past the row buffer.
    FastEnd_ = first;
    if (PixelBytes == 3 && first < last) {
        FastEnd_ = last;
        while (FastEnd_ > first && Offsets_[FastEnd_ - 1] + 4 > RowBytes)
            --FastEnd_;
    }
    if (!Contiguous_ && vectorsAllowed())
        buildBlocks();
    return true;
}

// The block that begins at column From: as many columns as one register
// holds and one window reaches.
TColumnMap::TBlock TColumnMap::blockAt(int From) const
{
    TBlock block{};
    block.Column = From;
    block.Start = Offsets_[From];
    const int most = std::min(From + blockColumns(), Last_ + 1);
    int to = From + 1;
    while (to < most && static_cast<std::int64_t>(Offsets_[to]) - block.Start + PixelBytes_ <= WindowBytes)
        ++to;
    block.Vector = to - From >= std::min(MinVectorColumns, Last_ + 1 - From);
    block.Columns = block.Vector ? to - From : most - From;
    return block;
}

void TColumnMap::buildBlocks()
{
    std::size_t count = 0;
    for (int from = First_; from <= Last_; from += blockAt(from).Columns)
        ++count;
    Blocks_ = static_cast<TBlock*>(platform::AllocZeroed(sizeof(TBlock) * count));
    if (Blocks_ == nullptr)
        return; // column by column then
    BlockCount_ = count;
    const auto bits = [](std::int64_t n) {
        return n >= 64 ? ~std::uint64_t(0) : n <= 0 ? std::uint64_t(0) : (std::uint64_t(1) << n) - 1;
    };
    const TBlock* previousVector = nullptr;
    int from = First_;
    for (std::size_t b = 0; b < count; ++b) {
        TBlock& block = Blocks_[b];
        block = blockAt(from);
        from += block.Columns;
        if (!block.Vector)
            continue;
        for (int i = 0; i < block.Columns; ++i)
            for (int k = 0; k < PixelBytes_; ++k)
                block.Order[PixelBytes_ * i + k] =
                    static_cast<std::uint8_t>(Offsets_[block.Column + i] - block.Start + k);
        const std::int64_t window =
            static_cast<std::int64_t>(Offsets_[block.Column + block.Columns - 1]) - block.Start + PixelBytes_;
        block.LoadLow = bits(window);
        block.LoadHigh = bits(window - 64);
        block.Store = bits(static_cast<std::int64_t>(PixelBytes_) * block.Columns);
        block.SameOrder =
            previousVector != nullptr && std::memcmp(previousVector->Order, block.Order, sizeof block.Order) == 0;
        previousVector = &block;
    }
}

int TColumnMap::blockColumns() const
{
    // As many pixels as fit into one 64-byte register: 21 of 3 bytes, 64 of 1.
    return 64 / PixelBytes_;
}

std::int64_t TColumnMap::SourceBegin() const
{
    return Empty() ? 0 : Offsets_[First_];
}

std::int64_t TColumnMap::SourceBytes() const
{
    return Empty() ? 0 : static_cast<std::int64_t>(Offsets_[Last_]) - Offsets_[First_] + PixelBytes_;
}

// Column by column; for 24 bits the columns before FastEnd_ move as 4-byte
// words whose spare byte the next column overwrites.
void TColumnMap::copyColumns(const std::uint8_t* Source, std::uint8_t* Buffer, int From, int To,
                             const std::uint8_t* Upcoming) const
{
    std::int32_t line = -1;
    for (int i = From; i < To; ++i) {
        if (Upcoming != nullptr && Offsets_[i] >> 6 != line) {
            line = Offsets_[i] >> 6;
            __builtin_prefetch(Upcoming + Offsets_[i]);
        }
        if (PixelBytes_ == 1)
            Buffer[i] = Source[Offsets_[i]];
        else if (i < FastEnd_)
            std::memcpy(Buffer + 3 * static_cast<std::ptrdiff_t>(i), Source + Offsets_[i], 4);
        else
            std::memcpy(Buffer + 3 * static_cast<std::ptrdiff_t>(i), Source + Offsets_[i], 3);
    }
}

// One to one: the shown bytes as one block, 64 at a time.
void TColumnMap::copyRun(const std::uint8_t* Source, std::uint8_t* Buffer, const std::uint8_t* Upcoming) const
{
    const std::int64_t begin = SourceBegin();
    const std::int64_t bytes = SourceBytes();
    const std::uint8_t* from = Source + begin;
    std::uint8_t* to = Buffer + static_cast<std::ptrdiff_t>(PixelBytes_) * First_;
    if (Upcoming == nullptr) {
        std::memcpy(to, from, static_cast<std::size_t>(bytes));
        return;
    }
    const std::uint8_t* ahead = Upcoming + begin;
    std::int64_t k = 0;
    for (; k + 64 <= bytes; k += 64) {
        __builtin_prefetch(ahead + k);
        std::memcpy(to + k, from + k, 64);
    }
    std::memcpy(to + k, from + k, static_cast<std::size_t>(bytes - k));
    if (k < bytes)
        __builtin_prefetch(ahead + k);
}

void TColumnMap::CopyRow(const std::uint8_t* Source, std::uint8_t* Buffer, const std::uint8_t* Upcoming) const
{
    if (Empty())
        return;
    if (Contiguous_)
        copyRun(Source, Buffer, Upcoming);
    else if (BlockCount_ > 0)
        copyBlocks(Source, Buffer, Upcoming);
    else
        copyColumns(Source, Buffer, First_, Last_ + 1, Upcoming);
}
