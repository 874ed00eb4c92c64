#pragma once
// Everything that drawing one bubble derives from the bubble and the options,
// in view pixels.
#include "TBubble.h"
#include "TBubbleLook.h"

#include <cstddef>
#include <cstdint>
#include <span>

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

// One tail in view pixels: its base points either side of the body's centre,
// its tip, and how far its middle lies off the straight line from the centre
// to the tip (positive: to the left, looking towards the tip).
struct TTailGeometry {
    TViewPoint Base1;
    TViewPoint Tip;
    TViewPoint Base2;
    std::int32_t Bow = 0;
    friend bool operator==(const TTailGeometry&, const TTailGeometry&) = default;
};

// The base points of a tail from the body's centre to Tip: Pfeil percent of
// the centre-to-tip vector, turned a quarter either way.
TTailGeometry TailGeometryOf(TViewPoint Centre, TViewPoint Tip, std::int32_t Pfeil, std::int32_t Bow = 0);

// What a bubble's look adds to its geometry, in view pixels.
struct TLookGeometry {
    TBubbleKind Kind = TBubbleKind::Page;
    std::int32_t OwnBow = 0; // the bend of the own tail
    std::int32_t Lobes = 0;  // arcs of a cloud, spikes of a burst: from the box's size in picture pixels
    std::int32_t FurtherCount = 0;
    TTailGeometry Further[kMaxFurtherTails] = {};
};

// The look at the zoom: a further tail's tip is the picture centre of the box
// moved by the tail's (TipX, TipY), then zoomed like the stored tip; bends
// are zoomed like every other length. Tails beyond kMaxFurtherTails are left
// out.
TLookGeometry ComputeLookGeometry(const TBubble& Bubble, const TBubbleGeometry& Geometry, const TBubbleLook& Look,
                                  std::int32_t Zoom, std::int32_t Pfeil);

// The look of bubble Index among Looks, one per bubble: plain where Looks
// holds none for it (an empty span: every bubble plain).
const TBubbleLook& LookOf(std::span<const TBubbleLook> Looks, std::size_t Index);

// Derives the geometry of one bubble at the zoom (percent). PenW, Pfeil (tail
// width in percent) and Rand (text margin) are the option values in picture
// pixels. A negative scaled pen width is ignored: the pen keeps
// PreviousPenWidth.
TBubbleGeometry ComputeBubbleGeometry(const TBubble& Bubble, std::int32_t Zoom, std::int32_t PenW,
                                      std::int32_t Pfeil, std::int32_t Rand,
                                      std::int32_t PreviousPenWidth);
