#pragma once
// Changes to the list of bubbles beyond appending and deleting the last one:
// inserting at a place, removing any bubble, moving one in the drawing order.
// The list is the record array of TBubble; its elements are moved as raw
// bytes, and each bubble's text stays owned by its element.
#include "TBubble.h"
#include "TBubbleLook.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class TDynaArray;

// The box and tip of a bubble, picture pixels, as stored.
struct TBubbleShape {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    std::int32_t TipX = 0;
    std::int32_t TipY = 0;
    friend bool operator==(const TBubbleShape&, const TBubbleShape&) = default;
};

// One change of a bubble's box and tip.
struct TShapeChange {
    int Index = -1;
    TBubbleShape Before;
    TBubbleShape After;
};

TBubbleShape ShapeOf(const TBubble& Bubble);
void SetShape(TBubble& Bubble, const TBubbleShape& Shape);

// A bubble's text kept apart from the bubble: absent while none was entered.
using TKeptText = std::optional<std::string>;
TKeptText KeepText(const char* Text);
// A new buffer of exactly length + 1 bytes (std::malloc), or null for an
// absent text. The caller owns it.
char* NewTextBuffer(const TKeptText& Text);

// A whole bubble kept apart from the list, with what it has beyond the
// stored record.
struct TKeptBubble {
    TBubbleShape Shape;
    TKeptText Text;
    TBubbleLook Look = {};
    friend bool operator==(const TKeptBubble&, const TKeptBubble&) = default;
};
// The record's part of a bubble (a plain look).
TKeptBubble KeepBubble(const TBubble& Bubble);

int BubbleCount(const TDynaArray& List);
// Element Index, read in place: the list's cursor does not move.
TBubble& BubbleAt(TDynaArray& List, int Index);
const TBubble& BubbleAt(const TDynaArray& List, int Index);

// Puts a bubble with a new text buffer at Index (0 .. count); the bubbles
// from there on move one place up. False, with the list unchanged, when the
// list cannot grow.
bool InsertBubble(TDynaArray& List, int Index, const TKeptBubble& Bubble);
// Puts the bubbles, in their order, at Index (0 .. count) with one growth of
// the list at most; the bubbles from there on move up behind them. False,
// with the list unchanged, when the list cannot grow. The last element of
// the list is current afterwards, as after InsertBubble.
bool InsertBubbles(TDynaArray& List, int Index, std::span<const TKeptBubble> Bubbles);
// Frees the text of bubble Index and removes it.
void RemoveBubble(TDynaArray& List, int Index);
// Moves bubble From to the place To; the bubbles in between close up.
void MoveBubble(TDynaArray& List, int From, int To);
// Frees every text and empties the list.
void ClearBubbles(TDynaArray& List);
