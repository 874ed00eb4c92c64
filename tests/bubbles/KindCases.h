#pragma once
// Bubbles of every kind for the tests of drawing, hit testing and composing:
// one body with its own tail straight or bent and further tails.
#include "BubbleFigure.h"
#include "BubbleGeometry.h"
#include "TBubble.h"
#include "TBubbleLook.h"

#include <ostream>
#include <vector>

namespace kinds {

// A bubble of 100 x 60 picture pixels with its own tip to the lower right,
// in each kind, with its own tail straight or bent and further tails.
inline const TBubble kKindBubble{40, 30, 140, 90, 190, 130, nullptr};

struct TKindCase {
    const char* Name;
    TBubbleKind Kind;
    int Bow;                  // the own tail's
    std::vector<TTail> Tails; // further tails
    int Pfeil;
};

inline const TKindCase kKindCases[] = {
    {"Speech", TBubbleKind::Speech, 0, {}, 20},
    {"SpeechBentAndFurther", TBubbleKind::Speech, 30, {{-95, 55, -20}}, 25},
    {"BoxTwoStraightTails", TBubbleKind::Box, 0, {{-95, 55, 0}}, 25},
    {"Thought", TBubbleKind::Thought, 0, {}, 20},
    {"ThoughtBentTwoTrails", TBubbleKind::Thought, 25, {{-80, -45, -20}}, 20},
    {"Shout", TBubbleKind::Shout, 0, {}, 20},
    {"ShoutThreeTailsBent", TBubbleKind::Shout, 20, {{-95, 55, 0}, {70, -75, -15}}, 30},
    {"Whisper", TBubbleKind::Whisper, 0, {{-95, 55, 10}}, 25},
    {"Caption", TBubbleKind::Caption, 0, {{-95, 55, 0}}, 20},
    {"PageWideBentTails", TBubbleKind::Page, -30, {{-95, 55, 25}, {0, -90, 0}}, 30},
};

// The same bubble moved well into a picture of 360 x 300, its tails too.
inline TBubble movedKindBubble()
{
    TBubble b = kKindBubble;
    b.Left += 80, b.Right += 80, b.TipX += 80, b.Top += 80, b.Bottom += 80, b.TipY += 80;
    return b;
}

// Names a case in the tests' messages.
inline void PrintTo(const TKindCase& c, std::ostream* os)
{
    *os << c.Name;
}

inline TBubbleLook lookOf(const TKindCase& c)
{
    TBubbleLook look;
    look.Kind = c.Kind;
    look.Bow = c.Bow;
    look.Tails = c.Tails;
    return look;
}

// The figure of the case's bubble at the zoom and pen.
inline TBubbleFigure kindFigure(const TKindCase& c, const TBubble& b, int zoom, int penW, QRgb pen, QRgb brush,
                                TViewPoint offset = {})
{
    const TBubbleGeometry g = ComputeBubbleGeometry(b, zoom, penW, c.Pfeil, 5, 1);
    const TLookGeometry look = ComputeLookGeometry(b, g, lookOf(c), zoom, c.Pfeil);
    return BubbleFigureOf(g, look, false, pen, brush, offset);
}

} // namespace kinds
