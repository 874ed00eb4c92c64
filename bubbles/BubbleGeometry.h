#pragma once
// Everything that drawing one bubble derives from the bubble and the options,
// in view pixels.
#include "TBubble.h"

#include <cstdint>

struct TViewPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TViewPoint&, const TViewPoint&) = default;
};

struct TViewBox {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const TViewBox&, const TViewBox&) = default;
};

struct TBubbleGeometry {
    std::int32_t PenWidth = 0;  // the pen's width after this bubble's width rule
    std::int32_t HalfPen = 0;   // PenWidth / 2, truncated
    TViewBox Box;               // the body's corners, as stored (not ordered)
    TViewPoint Tip;
    TViewPoint Centre;
    TViewPoint Base1;           // the tail's base points, either side of the centre
    TViewPoint Base2;
    TViewBox Inset;             // the covering shape's box, ordered unless the pen is wider than the body
    TViewBox TextBoxRaw;        // the text box before the margin, ordered
    TViewBox TextBox;           // after the margin; edges may have crossed
};

// Derives the geometry of one bubble at the zoom (percent). PenW, Pfeil (tail
// width in percent) and Rand (text margin) are the option values in picture
// pixels. A negative scaled pen width is ignored: the pen keeps
// PreviousPenWidth.
TBubbleGeometry ComputeBubbleGeometry(const TBubble& Bubble, std::int32_t Zoom, std::int32_t PenW,
                                      std::int32_t Pfeil, std::int32_t Rand,
                                      std::int32_t PreviousPenWidth);
