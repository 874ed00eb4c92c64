#pragma once
// The tails of a bubble in the edit mode, beyond the tip handle every bubble
// has: a round handle at the tip of each further tail and a diamond in the
// middle of every tail that bends it; what a press takes of them, what
// dragging them makes of the bubble's look, and which tail lies under a
// point. Tails are numbered 0 for the bubble's own tail (its stored tip),
// n for the look's further tail n - 1.
#include "BubbleGeometry.h"
#include "TBubbleLook.h"

#include <cstdint>
#include <vector>

class QPainter;

enum class TTailPart { None, Tip, Bend };

struct TTailGrab {
    TTailPart Part = TTailPart::None;
    int Tail = -1;
    friend bool operator==(const TTailGrab&, const TTailGrab&) = default;
};

struct TTailHandle {
    TTailPart Part = TTailPart::None;
    int Tail = -1;
    TViewPoint Point; // view pixels
};

// The tails a bubble shows: none for a caption, else its own and the
// further ones.
int ShownTails(const TBubbleLook& Look);

// The handles of the tails at the zoom (percent), in view pixels: the tip of
// each further tail, the bend of every tail.
std::vector<TTailHandle> TailHandlesOf(const TBubble& Bubble, const TBubbleLook& Look, std::int32_t Zoom);
void DrawTailHandles(QPainter& Painter, const std::vector<TTailHandle>& Handles);

// The handle a press at the view point takes; Part None when none.
TTailGrab TailHandleAt(const TBubble& Bubble, const TBubbleLook& Look, std::int32_t Zoom, TViewPoint Point);

// The look with the grabbed part moved to the pointer (view point, at the
// zoom of this moment): a tip goes where the pointer is; a bend follows the
// pointer across the tail, and a bend brought within a few view pixels of
// the straight line straightens the tail.
TBubbleLook DraggedTail(const TBubble& Bubble, const TBubbleLook& Look, const TTailGrab& Grab, TViewPoint Point,
                        std::int32_t Zoom);

// The tail whose centre line passes nearest the view point, within the
// tail's half width (Pfeil: the tail width in percent) or a few pixels;
// -1 for none.
int TailAt(const TBubble& Bubble, const TBubbleLook& Look, std::int32_t Zoom, std::int32_t Pfeil, TViewPoint Point);

// A further tail whose tip lies at the view point.
TTail TailTowards(const TBubble& Bubble, TViewPoint Point, std::int32_t Zoom);
