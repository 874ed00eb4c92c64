#pragma once
// The column map of one scaled drawing: which source pixel each destination
// column shows. Built once per drawing, used for every source row that is
// copied into the row buffer.
#include <climits>
#include <cstddef>
#include <cstdint>

class TColumnMap {
public:
    TColumnMap() = default;
    TColumnMap(const TColumnMap&) = delete;
    TColumnMap& operator=(const TColumnMap&) = delete;
    ~TColumnMap();

    // Destination column i shows source column SrcWidth * i / DestWidth + SrcX
    // of rows PictureWidth pixels of PixelBytes bytes (1 or 3) long, RowBytes
    // apart. Columns outside the picture show nothing, and so do columns
    // outside From .. To - 1 (a drawing of which only part is seen). False
    // (and an empty map) when the map's memory cannot be had.
    bool Build(int DestWidth, int SrcX, int SrcWidth, std::int64_t PictureWidth, int PixelBytes,
               std::int64_t RowBytes, int From = 0, int To = INT_MAX);

    // No destination column shows a picture column.
    bool Empty() const { return First_ > Last_; }
    // The first and last destination columns that show a picture column.
    int First() const { return First_; }
    int Last() const { return Last_; }
    // The bytes of a source row that CopyRow reads: from SourceBegin, SourceBytes long.
    std::int64_t SourceBegin() const;
    std::int64_t SourceBytes() const;

    // Copies the shown pixels of one source row into the row buffer (pixel i
    // at byte PixelBytes * i). Reads only the bytes named above; writes only
    // the pixels of columns First to Last. When Upcoming names a row that
    // will be copied soon, its bytes are prefetched along the way (spread
    // over the copy, which keeps the memory busy without stalling).
    void CopyRow(const std::uint8_t* Source, std::uint8_t* Buffer, const std::uint8_t* Upcoming = nullptr) const;

private:
    // Columns that the vector path moves together, and their byte shuffle.
    struct TBlock;
    TBlock blockAt(int From) const;
    void buildBlocks();
    int blockColumns() const;
    void copyColumns(const std::uint8_t* Source, std::uint8_t* Buffer, int From, int To,
                     const std::uint8_t* Upcoming) const;
    void copyBlocks(const std::uint8_t* Source, std::uint8_t* Buffer, const std::uint8_t* Upcoming) const;
    void copyRun(const std::uint8_t* Source, std::uint8_t* Buffer, const std::uint8_t* Upcoming) const;
    void release();

    int DestWidth_ = 0;
    int PixelBytes_ = 3;
    std::int64_t RowBytes_ = 0;
    int First_ = 0;
    int Last_ = -1;
    // Columns before FastEnd_ (24 bits) may be moved as 4-byte words.
    int FastEnd_ = 0;
    bool Contiguous_ = false;
    std::int32_t* Offsets_ = nullptr; // byte offset of each column's source pixel
    TBlock* Blocks_ = nullptr;         // vector path, when the processor has it
    std::size_t BlockCount_ = 0;
};
