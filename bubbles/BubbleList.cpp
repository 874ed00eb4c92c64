/*
 * Edits the bubble list in place by moving records as raw bytes, so a bubble's Text pointer
 * travels with its record and a move never copies or frees it. Text enters the list only as a
 * fresh malloc copy from NewTextBuffer and leaves only through RemoveBubble or ClearBubbles.
 */
#include "BubbleList.h"

#include "TDynaArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

TBubbleShape ShapeOf(const TBubble& Bubble)
{
    return {Bubble.Left, Bubble.Top, Bubble.Right, Bubble.Bottom, Bubble.TipX, Bubble.TipY};
}

void SetShape(TBubble& Bubble, const TBubbleShape& Shape)
{
    Bubble.Left = Shape.Left;
    Bubble.Top = Shape.Top;
    Bubble.Right = Shape.Right;
    Bubble.Bottom = Shape.Bottom;
    Bubble.TipX = Shape.TipX;
    Bubble.TipY = Shape.TipY;
}

TKeptText KeepText(const char* Text)
{
    if (Text == nullptr)
        return std::nullopt;
    return std::string(Text);
}

char* NewTextBuffer(const TKeptText& Text)
{
    if (!Text)
        return nullptr;
    // Null comes back both for absent text and when malloc fails.
    auto* buffer = static_cast<char*>(std::malloc(Text->size() + 1));
    if (buffer == nullptr)
        return nullptr;
    std::memcpy(buffer, Text->data(), Text->size());
    buffer[Text->size()] = '\0';
    return buffer;
}

TKeptBubble KeepBubble(const TBubble& Bubble)
{
    return {ShapeOf(Bubble), KeepText(Bubble.Text)};
}

int BubbleCount(const TDynaArray& List)
{
    return static_cast<int>(List.Count);
}

TBubble& BubbleAt(TDynaArray& List, int Index)
{
    return static_cast<TBubble*>(List.Data())[Index];
}

const TBubble& BubbleAt(const TDynaArray& List, int Index)
{
    return static_cast<const TBubble*>(List.Data())[Index];
}

bool InsertBubble(TDynaArray& List, int Index, const TKeptBubble& Bubble)
{
    return InsertBubbles(List, Index, std::span<const TKeptBubble>(&Bubble, 1));
}

bool InsertBubbles(TDynaArray& List, int Index, std::span<const TKeptBubble> Bubbles)
{
    if (Bubbles.empty())
        return true;
    const int before = BubbleCount(List);
    // The count check keeps the total within INT32_MAX so that BubbleCount's int stays valid.
    // Nothing moves until AddMany succeeds, which is why the list is unchanged on failure.
    if (Bubbles.size() > static_cast<std::size_t>(INT32_MAX - before)
        || List.AddMany(static_cast<std::uint32_t>(Bubbles.size())) == nullptr)
        return false;
    auto* items = static_cast<TBubble*>(List.Data());
    const std::size_t added = Bubbles.size();
    // This opens a gap at Index. For example, with count 3, Index 1 and two added, records 1 and 2
    // move to 3 and 4, and slots 1 and 2 take the new bubbles.
    std::memmove(static_cast<void*>(items + Index + added), static_cast<const void*>(items + Index),
                 static_cast<std::size_t>(before - Index) * sizeof(TBubble));
    for (std::size_t i = 0; i < added; ++i) {
        TBubble& placed = items[static_cast<std::size_t>(Index) + i];
        // The gap still holds bytes of the shifted records, whose Text pointers now live higher
        // up. The reset keeps those pointers out of the new records.
        placed = TBubble{};
        SetShape(placed, Bubbles[i].Shape);
        placed.Text = NewTextBuffer(Bubbles[i].Text);
    }
    return true;
}

void RemoveBubble(TDynaArray& List, int Index)
{
    std::free(BubbleAt(List, Index).Text);
    BubbleAt(List, Index).Text = nullptr;
    List.Delete(Index);
}

void MoveBubble(TDynaArray& List, int From, int To)
{
    if (From == To)
        return;
    auto* items = static_cast<TBubble*>(List.Data());
    // The moving record is held aside while the others close up. For example, with From 1 and To
    // 3, records 2 and 3 slide down to 1 and 2, and the held record lands at 3.
    const TBubble moving = items[From];
    if (From < To)
        std::memmove(static_cast<void*>(items + From), static_cast<const void*>(items + From + 1),
                     static_cast<std::size_t>(To - From) * sizeof(TBubble));
    else
        std::memmove(static_cast<void*>(items + To + 1), static_cast<const void*>(items + To),
                     static_cast<std::size_t>(From - To) * sizeof(TBubble));
    items[To] = moving;
}

void ClearBubbles(TDynaArray& List)
{
    for (int i = 0; i < BubbleCount(List); ++i) {
        std::free(BubbleAt(List, i).Text);
        BubbleAt(List, i).Text = nullptr;
    }
    List.Clear();
}
