#pragma once
// One speech bubble, as stored in the main window's list. Coordinates are
// picture pixels: (Left, Top) where the drag began, (Right, Bottom) where it
// ended, not put in order.
#include <cstdint>

struct TBubble {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Right;
    std::int32_t Bottom;
    std::int32_t TipX;
    std::int32_t TipY;
    char* Text; // zero-terminated UTF-8, exactly length + 1 bytes; null until entered
};
using PBubble = TBubble*;
