#pragma once
// The changes of a page as values. Each command is applied forwards by
// doing it and backwards by undoing it, through one function of the page
// (TPage::Apply), so that no change is written twice. What a command needs
// for its way back that only the page knows (where a removed bubble stood,
// its text) is noted in the command the first time it is applied.
#include "BubbleList.h"
#include "TDib.h"

#include <cstdint>
#include <variant>
#include <vector>

// A bubble's identity: it stays the bubble's through deletes, reorders, undo
// and redo. Zero is no bubble.
enum class TBubbleId : std::uint64_t { None = 0 };

// A bubble put in at Index.
struct TPlaceCommand {
    TBubbleId Id = TBubbleId::None;
    int Index = 0;
    TKeptBubble Bubble;
};

// A bubble taken out; Index and Bubble are noted when it is applied.
struct TRemoveCommand {
    TBubbleId Id = TBubbleId::None;
    int Index = -1;
    TKeptBubble Bubble;
};

struct TTextCommand {
    TBubbleId Id = TBubbleId::None;
    TKeptText Before;
    TKeptText After;
};

// A new box and tip: a move, a resize, a new aim of the tail. A joinable
// change joins the step before it when that is a joinable change of the same
// bubble with nothing in between (a run of arrow keys is one step).
struct TShapeCommand {
    TBubbleId Id = TBubbleId::None;
    TBubbleShape Before;
    TBubbleShape After;
    bool Joinable = false;
};

// A new kind or new tails for a bubble.
struct TLookCommand {
    TBubbleId Id = TBubbleId::None;
    TBubbleLook Before;
    TBubbleLook After;
};

// A bubble moved to the place To in the drawing order; From is noted when
// it is applied.
struct TOrderCommand {
    TBubbleId Id = TBubbleId::None;
    int To = 0;
    int From = -1;
};

// Another picture with its bubbles (none for a picture, those of a project).
// The command holds the page that is not shown: before it is applied, the
// one to open; afterwards the one it replaced. The page owns its picture
// while the command is in the history.
struct TOpenCommand {
    TDib Picture;
    std::vector<TKeptBubble> Bubbles;
    std::vector<TBubbleId> Ids; // filled by the page
};

using TPageCommand =
    std::variant<TPlaceCommand, TRemoveCommand, TTextCommand, TShapeCommand, TLookCommand, TOrderCommand,
                 TOpenCommand>;

// One step of the history: the commands applied together, in their order,
// undone together in the opposite order.
using TStep = std::vector<TPageCommand>;
