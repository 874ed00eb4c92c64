#include "TPage.h"

#include "Bildkern2.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

TPage::TPage(std::size_t Limit)
    : FBubbles(sizeof(TBubble), reinterpret_cast<void**>(&FCurrent)), FLimit(Limit < 1 ? 1 : Limit)
{
}

TPage::~TPage()
{
    DropSteps(0);
    ClearBubbles(FBubbles);
    if (FPicture.Bits != nullptr)
        deldib(FPicture);
}

// --- Reading -------------------------------------------------------------------

int TPage::IndexOf(TBubbleId Id) const
{
    if (Id == TBubbleId::None)
        return -1;
    const auto at = std::find(FIds.begin(), FIds.end(), Id);
    return at == FIds.end() ? -1 : static_cast<int>(at - FIds.begin());
}

const TBubble& TPage::Bubble(TBubbleId Id) const
{
    return BubbleAt(FBubbles, IndexOf(Id));
}

const TBubbleLook& TPage::Look(TBubbleId Id) const
{
    return FLooks[static_cast<std::size_t>(IndexOf(Id))];
}

TKeptBubble TPage::Keep(TBubbleId Id) const
{
    return KeepAt(IndexOf(Id));
}

TBubble& TPage::At(int Index)
{
    return BubbleAt(FBubbles, Index);
}

TKeptBubble TPage::KeepAt(int Index) const
{
    TKeptBubble kept = KeepBubble(BubbleAt(FBubbles, Index));
    kept.Look = FLooks[static_cast<std::size_t>(Index)];
    return kept;
}

// --- The list and the identities together ----------------------------------------

bool TPage::InsertAt(int Index, TBubbleId Id, const TKeptBubble& Bubble)
{
    Index = std::clamp(Index, 0, Count());
    if (!InsertBubble(FBubbles, Index, Bubble))
        return false;
    FIds.insert(FIds.begin() + Index, Id);
    FLooks.insert(FLooks.begin() + Index, Bubble.Look);
    return true;
}

void TPage::RemoveAt(int Index)
{
    RemoveBubble(FBubbles, Index);
    FIds.erase(FIds.begin() + Index);
    FLooks.erase(FLooks.begin() + Index);
}

// --- Applying commands ------------------------------------------------------------

namespace {

void replaceText(TBubble& Bubble, const TKeptText& Text)
{
    // The new buffer is made before the old one is released, so a text is
    // never given the buffer it had.
    char* const old = Bubble.Text;
    Bubble.Text = NewTextBuffer(Text);
    std::free(old);
}

// The bubble a command changes; None for a whole page.
TBubbleId bubbleOf(const TPageCommand& Command)
{
    return std::visit(
        [](const auto& command) {
            if constexpr (requires { command.Id; })
                return command.Id;
            else
                return TBubbleId::None;
        },
        Command);
}

} // namespace

bool TPage::Apply(TPageCommand& Command, bool Forward)
{
    if (auto* place = std::get_if<TPlaceCommand>(&Command)) {
        if (Forward)
            return InsertAt(place->Index, place->Id, place->Bubble);
        const int index = IndexOf(place->Id);
        if (index < 0)
            return false;
        RemoveAt(index);
    } else if (auto* remove = std::get_if<TRemoveCommand>(&Command)) {
        if (!Forward)
            return InsertAt(remove->Index, remove->Id, remove->Bubble);
        const int index = IndexOf(remove->Id);
        if (index < 0)
            return false;
        remove->Index = index;
        remove->Bubble = KeepAt(index);
        RemoveAt(index);
    } else if (auto* text = std::get_if<TTextCommand>(&Command)) {
        const int index = IndexOf(text->Id);
        if (index < 0)
            return false;
        if (Forward)
            text->Before = KeepText(At(index).Text);
        replaceText(At(index), Forward ? text->After : text->Before);
    } else if (auto* shape = std::get_if<TShapeCommand>(&Command)) {
        const int index = IndexOf(shape->Id);
        if (index < 0)
            return false;
        if (Forward)
            shape->Before = ShapeOf(At(index));
        ::SetShape(At(index), Forward ? shape->After : shape->Before);
    } else if (auto* look = std::get_if<TLookCommand>(&Command)) {
        const int index = IndexOf(look->Id);
        if (index < 0)
            return false;
        TBubbleLook& now = FLooks[static_cast<std::size_t>(index)];
        if (Forward)
            look->Before = now;
        now = Forward ? look->After : look->Before;
    } else if (auto* order = std::get_if<TOrderCommand>(&Command)) {
        const int index = IndexOf(order->Id);
        if (index < 0)
            return false;
        if (Forward)
            order->From = index;
        const int to = std::clamp(Forward ? order->To : order->From, 0, Count() - 1);
        MoveBubble(FBubbles, index, to);
        FIds.erase(FIds.begin() + index);
        FIds.insert(FIds.begin() + to, order->Id);
        TBubbleLook moved = std::move(FLooks[static_cast<std::size_t>(index)]);
        FLooks.erase(FLooks.begin() + index);
        FLooks.insert(FLooks.begin() + to, std::move(moved));
    } else if (auto* open = std::get_if<TOpenCommand>(&Command)) {
        // Both ways the same: the page shown and the page kept change places.
        while (open->Ids.size() < open->Bubbles.size())
            open->Ids.push_back(NewId());
        std::vector<TKeptBubble> shown;
        shown.reserve(FIds.size());
        for (int i = 0; i < Count(); ++i)
            shown.push_back(KeepAt(i));
        std::vector<TBubbleId> shownIds = std::move(FIds);
        FIds.clear();
        FLooks.clear();
        ClearBubbles(FBubbles);
        // With one growth of the list at most; a list that cannot grow has
        // said so, and the page is opened without them.
        if (InsertBubbles(FBubbles, 0, open->Bubbles)) {
            FIds = open->Ids;
            for (const TKeptBubble& bubble : open->Bubbles)
                FLooks.push_back(bubble.Look);
        }
        open->Bubbles = std::move(shown);
        open->Ids = std::move(shownIds);
        std::swap(FPicture, open->Picture);
    }
    return true;
}

namespace {

// Whether the command, once applied, changed nothing.
bool changedNothing(const TPageCommand& Command)
{
    if (const auto* text = std::get_if<TTextCommand>(&Command))
        return text->Before == text->After;
    if (const auto* shape = std::get_if<TShapeCommand>(&Command))
        return shape->Before == shape->After;
    if (const auto* look = std::get_if<TLookCommand>(&Command))
        return look->Before == look->After;
    if (const auto* order = std::get_if<TOrderCommand>(&Command))
        return order->From == order->To;
    return false;
}

} // namespace

// --- The history -------------------------------------------------------------------

void TPage::Release(TPageCommand& Command)
{
    if (auto* open = std::get_if<TOpenCommand>(&Command)) {
        if (open->Picture.Bits != nullptr)
            deldib(open->Picture);
        open->Picture = TDib();
    }
}

void TPage::DropSteps(std::size_t From)
{
    while (FSteps.size() > From) {
        Release(FSteps.back());
        FSteps.pop_back();
    }
    FDone = std::min(FDone, From);
}

void TPage::Record(TPageCommand Command)
{
    DropSteps(FDone); // a new step ends what could be redone
    if (const auto* shape = std::get_if<TShapeCommand>(&Command); shape != nullptr && shape->Joinable) {
        if (FJoinOpen && !FSteps.empty()) {
            if (auto* last = std::get_if<TShapeCommand>(&FSteps.back());
                last != nullptr && last->Joinable && last->Id == shape->Id) {
                last->After = shape->After;
                FJoinOpen = true;
                return;
            }
        }
    }
    const bool joinable = std::holds_alternative<TShapeCommand>(Command)
                          && std::get<TShapeCommand>(Command).Joinable;
    FSteps.push_back(std::move(Command));
    ++FDone;
    while (FSteps.size() > FLimit) {
        Release(FSteps.front());
        FSteps.pop_front();
        --FDone;
    }
    FJoinOpen = joinable;
}

bool TPage::Do(TPageCommand Command)
{
    EndGestures();
    const bool opening = std::holds_alternative<TOpenCommand>(Command);
    if (opening)
        DropSteps(0); // the old picture's own steps cannot be undone past an opening
    if (!Apply(Command, true)) {
        Release(Command);
        return false;
    }
    if (!changedNothing(Command))
        Record(std::move(Command));
    KeepSelectionOnPage();
    Changed();
    return true;
}

TBubbleId TPage::Place(const TKeptBubble& Bubble)
{
    const TBubbleId id = NewId();
    return Do(TPlaceCommand{id, Count(), Bubble}) ? id : TBubbleId::None;
}

bool TPage::Remove(TBubbleId Id)
{
    return Do(TRemoveCommand{Id, -1, {}});
}

bool TPage::SetText(TBubbleId Id, const TKeptText& Text)
{
    return Do(TTextCommand{Id, {}, Text});
}

bool TPage::SetShape(TBubbleId Id, const TBubbleShape& Shape, bool Joinable)
{
    return Do(TShapeCommand{Id, {}, Shape, Joinable});
}

bool TPage::SetLook(TBubbleId Id, const TBubbleLook& Look)
{
    return Do(TLookCommand{Id, {}, Look});
}

bool TPage::MoveInOrder(TBubbleId Id, int To)
{
    return Do(TOrderCommand{Id, To, -1});
}

bool TPage::Open(TDib Picture, std::vector<TKeptBubble> Bubbles)
{
    return Do(TOpenCommand{Picture, std::move(Bubbles), {}});
}

bool TPage::Undo()
{
    // A bubble being placed is not a step yet: undo takes it away first.
    if (FPlacing != TBubbleId::None) {
        CancelPlacing();
        return true;
    }
    EndGestures();
    if (!CanUndo())
        return false;
    FJoinOpen = false;
    if (!Apply(FSteps[FDone - 1], false))
        return false;
    --FDone;
    FStepBubble = bubbleOf(FSteps[FDone]);
    KeepSelectionOnPage();
    Changed();
    return true;
}

bool TPage::Redo()
{
    // Redo waits until a bubble being placed is placed, which ends what
    // could be redone.
    if (FPlacing != TBubbleId::None)
        return false;
    EndGestures();
    if (!CanRedo())
        return false;
    FJoinOpen = false;
    if (!Apply(FSteps[FDone], true))
        return false;
    FStepBubble = bubbleOf(FSteps[FDone]);
    ++FDone;
    KeepSelectionOnPage();
    Changed();
    return true;
}

// --- Gestures ----------------------------------------------------------------------

void TPage::EndGestures()
{
    if (FDragged != TBubbleId::None)
        EndDrag();
    if (FPlacing != TBubbleId::None)
        CancelPlacing();
}

TBubbleId TPage::BeginPlacing(const TBubbleShape& Shape, const TBubbleLook& Look)
{
    EndGestures();
    const TBubbleId id = NewId();
    if (!InsertAt(Count(), id, {Shape, std::nullopt, Look}))
        return TBubbleId::None;
    FPlacing = id;
    Changed();
    return id;
}

void TPage::UpdatePlacing(const TBubbleShape& Shape)
{
    const int index = IndexOf(FPlacing);
    if (index < 0 || ShapeOf(At(index)) == Shape)
        return;
    ::SetShape(At(index), Shape);
    Changed();
}

void TPage::FinishPlacing(const TKeptText& Text)
{
    const int index = IndexOf(FPlacing);
    if (index < 0)
        return;
    replaceText(At(index), Text);
    const TBubbleId id = FPlacing;
    FPlacing = TBubbleId::None;
    Record(TPlaceCommand{id, index, KeepAt(index)});
    Changed();
}

void TPage::CancelPlacing()
{
    const int index = IndexOf(FPlacing);
    FPlacing = TBubbleId::None;
    if (index < 0)
        return;
    RemoveAt(index);
    KeepSelectionOnPage();
    Changed();
}

bool TPage::BeginDrag(TBubbleId Id)
{
    EndGestures();
    const int index = IndexOf(Id);
    if (index < 0)
        return false;
    FDragged = Id;
    FDragBefore = ShapeOf(At(index));
    FDragLookBefore = FLooks[static_cast<std::size_t>(index)];
    return true;
}

void TPage::UpdateDrag(const TBubbleShape& Shape)
{
    const int index = IndexOf(FDragged);
    if (index < 0 || ShapeOf(At(index)) == Shape)
        return;
    ::SetShape(At(index), Shape);
    Changed();
}

void TPage::UpdateDragLook(const TBubbleLook& Look)
{
    const int index = IndexOf(FDragged);
    if (index < 0 || FLooks[static_cast<std::size_t>(index)] == Look)
        return;
    FLooks[static_cast<std::size_t>(index)] = Look;
    Changed();
}

void TPage::EndDrag()
{
    if (FDragged == TBubbleId::None)
        return;
    const int index = IndexOf(FDragged);
    const TBubbleId id = FDragged;
    FDragged = TBubbleId::None;
    if (index >= 0 && ShapeOf(At(index)) != FDragBefore)
        Record(TShapeCommand{id, FDragBefore, ShapeOf(At(index)), false});
    else if (index >= 0 && FLooks[static_cast<std::size_t>(index)] != FDragLookBefore)
        Record(TLookCommand{id, FDragLookBefore, FLooks[static_cast<std::size_t>(index)]});
    Changed();
}

void TPage::CancelDrag()
{
    if (FDragged == TBubbleId::None)
        return;
    const int index = IndexOf(FDragged);
    FDragged = TBubbleId::None;
    if (index >= 0) {
        ::SetShape(At(index), FDragBefore);
        FLooks[static_cast<std::size_t>(index)] = FDragLookBefore;
    }
    Changed();
}

// --- Selection -----------------------------------------------------------------------

void TPage::Select(const std::vector<TBubbleId>& Ids)
{
    FSelection.clear();
    for (const TBubbleId id : Ids) {
        if (Contains(id) && std::find(FSelection.begin(), FSelection.end(), id) == FSelection.end())
            FSelection.push_back(id);
    }
    Changed();
}

void TPage::KeepSelectionOnPage()
{
    std::erase_if(FSelection, [this](TBubbleId id) { return !Contains(id); });
}

void TPage::Reset(TDib Picture)
{
    FPlacing = TBubbleId::None;
    FDragged = TBubbleId::None;
    DropSteps(0);
    FJoinOpen = false;
    FSelection.clear();
    FIds.clear();
    FLooks.clear();
    ClearBubbles(FBubbles);
    if (FPicture.Bits != nullptr)
        deldib(FPicture);
    FPicture = Picture;
    Changed();
}

void TPage::Changed()
{
    // The current element is the newest bubble, as a walk over the list
    // leaves it.
    if (FBubbles.Count > 0 && FBubbles.Index() != static_cast<std::int32_t>(FBubbles.Count) - 1)
        FBubbles.Select(static_cast<std::int32_t>(FBubbles.Count) - 1);
    if (FChanged)
        FChanged();
}
