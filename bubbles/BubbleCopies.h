#pragma once
// Where copies of bubbles go on a page: where they were, unless a copy would
// lie exactly over a bubble of the page (pasting onto the page they came
// from, duplicating); then all of them move down and to the right together
// by one step, as often as it takes.
#include "BubbleList.h"

#include <cstdint>
#include <vector>

class TDynaArray;

// The step the copies move by, picture pixels.
constexpr std::int32_t kCopyOffset = 20;

// The copies moved so that none lies exactly where one of List's bubbles
// lies (the same box and tip).
std::vector<TKeptBubble> PlacedCopies(const TDynaArray& List, std::vector<TKeptBubble> Copies);
