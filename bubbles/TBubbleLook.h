#pragma once
// What a bubble may have beyond the stored record (TBubble): a kind of its
// own, further tails, each of them straight or bent, and a style of its
// own. A bubble given none of it looks and behaves as every bubble always
// has.
#include "TBubbleStyle.h"

#include <cstdint>
#include <vector>

enum class TBubbleKind : std::uint8_t {
    Page,    // no kind of its own: the shape check box decides (ellipse or rounded rectangle)
    Speech,  // "Sprechblase": the ellipse
    Box,     // "Kasten": the rounded rectangle
    Thought, // "Gedankenblase": a cloud; a trail of small ellipses for a tail
    Shout,   // "Ruf": a burst of spikes; the tail a spike
    Whisper, // "Flüstern": the ellipse with a dashed outline
    Caption, // "Erzähltext": a rectangle without tails
};
constexpr int kBubbleKindCount = 7;

// A further tail. Its tip lies (TipX, TipY) picture pixels from the centre of
// the bubble's box, so it moves with the bubble. Bow bends it: the tail's
// centre line runs from the body's centre C to the tip T through the point
// M = (C + T) / 2 + Bow * N, where N is the unit normal (dy, -dx) / |d| of
// d = T - C in picture coordinates (y downwards): positive Bow bends to the
// left as seen on the screen when looking from C towards T (for a tip to the
// right of C, upwards). 0 is the straight tail.
struct TTail {
    std::int32_t TipX = 0;
    std::int32_t TipY = 0;
    std::int32_t Bow = 0;
    friend bool operator==(const TTail&, const TTail&) = default;
};

// A bubble has at most this many further tails beside its own: a figure
// keeps them in an array of this size, and a project file holds no more.
constexpr int kMaxFurtherTails = 7;
// The most tails a bubble shows: its own and the further ones.
constexpr int kMaxTails = 1 + kMaxFurtherTails;

struct TBubbleLook {
    TBubbleKind Kind = TBubbleKind::Page;
    std::int32_t Bow = 0;     // the bend of the bubble's own tail (the stored tip), as TTail::Bow
    std::vector<TTail> Tails; // further tails, in the order they were added
    TBubbleStyle Style = {};  // the option values given to this bubble alone
    friend bool operator==(const TBubbleLook&, const TBubbleLook&) = default;
    // Nothing beyond the stored record: drawn as every bubble always was.
    bool Plain() const { return Kind == TBubbleKind::Page && Bow == 0 && Tails.empty() && Style.Empty(); }
    // No kind and no tails of its own (a style may be given).
    bool PlainShape() const { return Kind == TBubbleKind::Page && Bow == 0 && Tails.empty(); }
};
