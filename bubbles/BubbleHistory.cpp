/*
 * Keeps an undo deque of steps in which FDone counts the steps done; those from FDone on can be
 * redone. Push drops that redo tail, appends, then trims the oldest steps down to FLimit. Undo
 * applies FSteps[FDone - 1] backward and Redo applies FSteps[FDone] forward, moving FDone only
 * when Apply reports success. FJoinOpen lets a run of joinable shape changes of one bubble merge
 * into a single step. Only TOpened steps hold a picture; deldib releases it when the step is
 * dropped or the history is cleared.
 */
#include "BubbleHistory.h"

#include "Bildkern2.h"
#include "TDynaArray.h"

#include <cstdlib>
#include <utility>

// A limit of 0 becomes 1, so the newest step always survives trimming.
TBubbleHistory::TBubbleHistory(std::size_t Limit) : FLimit(Limit < 1 ? 1 : Limit) {}

TBubbleHistory::~TBubbleHistory()
{
    Clear();
}

void TBubbleHistory::Clear()
{
    for (TStep& step : FSteps)
        Release(step);
    FSteps.clear();
    FDone = 0;
    FJoinOpen = false;
}

void TBubbleHistory::Release(TStep& Step)
{
    if (auto* opened = std::get_if<TOpened>(&Step)) {
        // Only a picture with bits is released; the field is then reset.
        if (opened->Picture.Bits != nullptr)
            deldib(opened->Picture);
        opened->Picture = TDib();
    }
}

void TBubbleHistory::Push(TStep Step)
{
    // A new step ends what could be redone.
    while (FSteps.size() > FDone) {
        Release(FSteps.back());
        FSteps.pop_back();
    }
    FSteps.push_back(std::move(Step));
    ++FDone;
    // With limit 2 and steps A and B done, pushing C drops A and leaves FDone at 2.
    while (FSteps.size() > FLimit) {
        Release(FSteps.front());
        FSteps.pop_front();
        --FDone;
    }
    // Any new step closes the join, so a joinable change after a text step starts a step of its
    // own.
    FJoinOpen = false;
}

void TBubbleHistory::Placed(const TDynaArray& List, int Index)
{
    // The bubble is copied after placing, whereas Removing copies it before removal, while it is
    // still in the list.
    Push(TPlaced{Index, KeepBubble(BubbleAt(List, Index))});
}

void TBubbleHistory::Removing(const TDynaArray& List, int Index)
{
    Push(TRemoved{Index, KeepBubble(BubbleAt(List, Index))});
}

void TBubbleHistory::TextReplaced(const TDynaArray& List, int Index, const TKeptText& Before)
{
    TKeptText after = KeepText(BubbleAt(List, Index).Text);
    // A text that ended up unchanged records nothing.
    if (after == Before)
        return;
    Push(TText{Index, Before, std::move(after)});
}

void TBubbleHistory::ShapeChanged(const TShapeChange& Change, bool Joinable)
{
    if (Change.Before == Change.After)
        return;
    // Joining needs nothing undone and the join still open. Three arrow-key moves of bubble 2 push
    // Before p0 and After p1 once; the next two only overwrite After, so one undo returns to p0.
    if (Joinable && FJoinOpen && FDone == FSteps.size() && FDone > 0) {
        if (auto* last = std::get_if<TShape>(&FSteps.back()); last != nullptr && last->Joinable
                                                               && last->Change.Index == Change.Index) {
            last->Change.After = Change.After;
            return;
        }
    }
    Push(TShape{Change, Joinable});
    // Set after Push, which always clears it.
    FJoinOpen = Joinable;
}

void TBubbleHistory::Reordered(int From, int To)
{
    if (From == To)
        return;
    Push(TOrder{From, To});
}

void TBubbleHistory::PictureReplacing(const TDib& OldPicture, const TDynaArray& List, int KeptCount)
{
    TOpened opened{OldPicture, {}};
    opened.Bubbles.reserve(static_cast<std::size_t>(KeptCount));
    for (int i = 0; i < KeptCount; ++i)
        opened.Bubbles.push_back(KeepBubble(BubbleAt(List, i)));
    // The old picture's own steps cannot be undone past this one.
    Clear();
    Push(std::move(opened));
}

THistoryResult TBubbleHistory::Undo(TDib& Picture, TDynaArray& List)
{
    if (!CanUndo())
        return {};
    // An undone or redone step never takes a later joinable change.
    FJoinOpen = false;
    THistoryResult result = Apply(FSteps[FDone - 1], false, Picture, List);
    // A failed insert leaves FDone where it was, so the same step is tried again next time.
    if (result.Done)
        --FDone;
    return result;
}

THistoryResult TBubbleHistory::Redo(TDib& Picture, TDynaArray& List)
{
    if (!CanRedo())
        return {};
    FJoinOpen = false;
    THistoryResult result = Apply(FSteps[FDone], true, Picture, List);
    if (result.Done)
        ++FDone;
    return result;
}

namespace {

void replaceText(TDynaArray& list, int index, const TKeptText& text)
{
    TBubble& bubble = BubbleAt(list, index);
    // The old buffer is freed with std::free and replaced by a fresh one from NewTextBuffer.
    std::free(bubble.Text);
    bubble.Text = NewTextBuffer(text);
}

} // namespace

THistoryResult TBubbleHistory::Apply(TStep& Step, bool Forward, TDib& Picture, TDynaArray& List)
{
    THistoryResult result;
    if (auto* placed = std::get_if<TPlaced>(&Step)) {
        // Forward puts the bubble back; backward takes it away.
        if (Forward) {
            // Returning here leaves Done false.
            if (!InsertBubble(List, placed->Index, placed->Bubble))
                return result;
            result.Index = placed->Index;
        } else {
            RemoveBubble(List, placed->Index);
        }
    } else if (auto* removed = std::get_if<TRemoved>(&Step)) {
        if (Forward) {
            RemoveBubble(List, removed->Index);
        } else {
            if (!InsertBubble(List, removed->Index, removed->Bubble))
                return result;
            result.Index = removed->Index;
        }
    } else if (auto* text = std::get_if<TText>(&Step)) {
        replaceText(List, text->Index, Forward ? text->After : text->Before);
        result.Index = text->Index;
    } else if (auto* shape = std::get_if<TShape>(&Step)) {
        SetShape(BubbleAt(List, shape->Change.Index), Forward ? shape->Change.After : shape->Change.Before);
        result.Index = shape->Change.Index;
    } else if (auto* order = std::get_if<TOrder>(&Step)) {
        if (Forward)
            MoveBubble(List, order->From, order->To);
        else
            MoveBubble(List, order->To, order->From);
        // The index reported is where the bubble ends up: To going forward, From going back.
        result.Index = Forward ? order->To : order->From;
    } else if (auto* opened = std::get_if<TOpened>(&Step)) {
        // Both ways the same: the page shown and the page kept change places,
        // each with its picture and its bubbles.
        std::vector<TKeptBubble> shown;
        // The shown bubbles are copied before the list is cleared. Afterwards the step holds them
        // and the swapped-out picture, so applying it again swaps back.
        shown.reserve(static_cast<std::size_t>(BubbleCount(List)));
        for (int i = 0; i < BubbleCount(List); ++i)
            shown.push_back(KeepBubble(BubbleAt(List, i)));
        ClearBubbles(List);
        for (std::size_t i = 0; i < opened->Bubbles.size(); ++i) {
            // Insertion stops at the first kept bubble that fails to go in; the step still counts
            // as done.
            if (!InsertBubble(List, static_cast<int>(i), opened->Bubbles[i]))
                break;
        }
        opened->Bubbles = std::move(shown);
        std::swap(Picture, opened->Picture);
        // Index stays -1, since the whole page changed.
        result.PictureChanged = true;
    }
    result.Done = true;
    return result;
}
