#pragma once
// Inside of the column map: the blocks of its vector path, shared by
// TColumnMap.cpp (which builds them) and TColumnMapAvx512Vbmi.cpp (which
// copies them).
#include "TColumnMap.h"

#include <cstdint>

// A run of neighbouring columns whose source pixels lie within 128 bytes of
// one row: two masked loads bring them into registers and one two-register
// byte permute puts every pixel where the row buffer wants it. Runs whose
// pixels lie further apart are copied column by column.
struct TColumnMap::TBlock {
    std::uint8_t Order[64]; // row-buffer byte k comes from window byte Order[k]
    std::uint64_t LoadLow;  // window bytes 0..63 that are read
    std::uint64_t LoadHigh; // window bytes 64..127 that are read
    std::uint64_t Store;    // row-buffer bytes that are written
    std::int32_t Column;    // the block's first destination column
    std::int32_t Columns;   // and how many it has
    std::int32_t Start;     // the window's first byte in the source row
    bool Vector;            // false: column by column
    bool SameOrder;         // Order is the previous vector block's: its register is reused
};
