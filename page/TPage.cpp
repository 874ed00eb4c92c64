/*
 * Keeps a picture and its speech bubbles together with an undo history. Bubbles live in FBubbles,
 * with FIds and FLooks as parallel vectors at the same indices, and every change made as a command
 * goes through Apply: forwards for do and redo, backwards for undo. DoAll applies a step, takes it
 * back if one command fails, drops commands that changed nothing and records the rest; steps
 * before FDone are undoable and those after it redoable. Placing and dragging change bubbles
 * directly and become one step when they end, and EndGestures closes them before any command, undo
 * or redo.
 */
#include "TPage.h"

#include "Bildkern2.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// A limit below one is raised to one, so Record always keeps at least the step just made.
TPage::TPage(std::size_t Limit)
    : FBubbles(sizeof(TBubble), reinterpret_cast<void**>(&FCurrent)), FLimit(Limit < 1 ? 1 : Limit)
{
}

TPage::~TPage()
{
    // Dropping every step first frees the pictures that open commands in the history hold; the
    // page's own picture is freed last, and only when it has bits.
    DropSteps(0);
    ClearBubbles(FBubbles);
    if (FPicture.Bits != nullptr)
        deldib(FPicture);
}

// --- Reading -------------------------------------------------------------------

int TPage::IndexOf(TBubbleId Id) const
{
    // None is turned away at once, so it never matches an entry. Otherwise the lookup is a linear
    // search of FIds, whose positions are the bubbles' places in the list.
    if (Id == TBubbleId::None)
        return -1;
    const auto at = std::find(FIds.begin(), FIds.end(), Id);
    return at == FIds.end() ? -1 : static_cast<int>(at - FIds.begin());
}

const TBubble& TPage::Bubble(TBubbleId Id) const
{
    // Expects an Id that is on the page; the index from IndexOf is passed straight to the list.
    return BubbleAt(FBubbles, IndexOf(Id));
}

const TBubbleLook& TPage::Look(TBubbleId Id) const
{
    // Same precondition as Bubble; looks are kept in FLooks beside the list, not read from the
    // bubble.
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
    // The kept bubble takes its look from FLooks at the same index.
    TKeptBubble kept = KeepBubble(BubbleAt(FBubbles, Index));
    kept.Look = FLooks[static_cast<std::size_t>(Index)];
    return kept;
}

// --- The list and the identities together ----------------------------------------

bool TPage::InsertAt(int Index, TBubbleId Id, const TKeptBubble& Bubble)
{
    // An out-of-range index is clamped: with three bubbles, 7 becomes 3, which appends, and -2
    // becomes 0.
    Index = std::clamp(Index, 0, Count());
    // The list grows first; if that fails, FIds and FLooks are left untouched, so all three keep
    // the same length.
    if (!InsertBubble(FBubbles, Index, Bubble))
        return false;
    FIds.insert(FIds.begin() + Index, Id);
    FLooks.insert(FLooks.begin() + Index, Bubble.Look);
    return true;
}

void TPage::RemoveAt(int Index)
{
    // There is no check here: callers pass an index found by IndexOf and already tested against
    // -1.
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
    // Commands with an Id member return it; TOpenCommand, which has none, returns None.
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
    // Forwards, a place inserts at its Index. Backwards it looks the bubble up by Id again,
    // because later steps may have moved it.
    if (auto* place = std::get_if<TPlaceCommand>(&Command)) {
        if (Forward)
            return InsertAt(place->Index, place->Id, place->Bubble);
        const int index = IndexOf(place->Id);
        if (index < 0)
            return false;
        RemoveAt(index);
    } else if (auto* remove = std::get_if<TRemoveCommand>(&Command)) {
        // Backwards, a remove puts the bubble back at the index, and in the state, noted the last
        // time it was applied forwards.
        if (!Forward)
            return InsertAt(remove->Index, remove->Id, remove->Bubble);
        const int index = IndexOf(remove->Id);
        if (index < 0)
            return false;
        // These are noted on every forward apply, redo included, so undo restores exactly what was
        // removed.
        remove->Index = index;
        remove->Bubble = KeepAt(index);
        RemoveAt(index);
    } else if (auto* text = std::get_if<TTextCommand>(&Command)) {
        const int index = IndexOf(text->Id);
        if (index < 0)
            return false;
        // Before is read from the page on each forward apply, so a command built with an empty
        // Before still undoes to the real old text.
        if (Forward)
            text->Before = KeepText(At(index).Text);
        replaceText(At(index), Forward ? text->After : text->Before);
    } else if (auto* shape = std::get_if<TShapeCommand>(&Command)) {
        const int index = IndexOf(shape->Id);
        if (index < 0)
            return false;
        // As for text, Before is taken from the page on each forward apply.
        if (Forward)
            shape->Before = ShapeOf(At(index));
        ::SetShape(At(index), Forward ? shape->After : shape->Before);
    } else if (auto* look = std::get_if<TLookCommand>(&Command)) {
        const int index = IndexOf(look->Id);
        if (index < 0)
            return false;
        TBubbleLook& now = FLooks[static_cast<std::size_t>(index)];
        // As for text and shape, the old look is noted forwards before it is overwritten.
        if (Forward)
            look->Before = now;
        now = Forward ? look->After : look->Before;
    } else if (auto* order = std::get_if<TOrderCommand>(&Command)) {
        const int index = IndexOf(order->Id);
        if (index < 0)
            return false;
        if (Forward)
            order->From = index;
        // The target is clamped to a real position: with four bubbles, a To of 9 goes to 3.
        // Backwards, the target is the From noted forwards, and index is where the bubble now
        // stands.
        const int to = std::clamp(Forward ? order->To : order->From, 0, Count() - 1);
        MoveBubble(FBubbles, index, to);
        // The list, the ids and the looks are moved the same way, erase then insert at to, so the
        // three stay in step.
        FIds.erase(FIds.begin() + index);
        FIds.insert(FIds.begin() + to, order->Id);
        TBubbleLook moved = std::move(FLooks[static_cast<std::size_t>(index)]);
        FLooks.erase(FLooks.begin() + index);
        FLooks.insert(FLooks.begin() + to, std::move(moved));
    } else if (auto* open = std::get_if<TOpenCommand>(&Command)) {
        // Both ways the same: the page shown and the page kept change places.
        while (open->Ids.size() < open->Bubbles.size())
            open->Ids.push_back(NewId());
        // The ids filled in above are made on the first apply only and kept afterwards, so the
        // bubbles an open brings keep their identities through undo and redo. The bubbles shown
        // now are kept with their looks and ids, to replace those in the command.
        std::vector<TKeptBubble> shown;
        shown.reserve(FIds.size());
        for (int i = 0; i < Count(); ++i)
            shown.push_back(KeepAt(i));
        std::vector<TBubbleId> shownIds = std::move(FIds);
        FIds.clear();
        FLooks.clear();
        // The list is emptied before the command's bubbles go in, so the two sets are never in it
        // together.
        ClearBubbles(FBubbles);
        // With one growth of the list at most; a list that cannot grow has
        // said so, and the page is opened without them.
        if (InsertBubbles(FBubbles, 0, open->Bubbles)) {
            FIds = open->Ids;
            for (const TKeptBubble& bubble : open->Bubbles)
                FLooks.push_back(bubble.Look);
        }
        // Whatever the insert did, the command ends up holding the page it replaced, so applying
        // it again swaps back. The picture swap hands the page the command's picture and the
        // command the old one.
        open->Bubbles = std::move(shown);
        open->Ids = std::move(shownIds);
        std::swap(FPicture, open->Picture);
    }
    // Every kind that reaches this line succeeded; an open returns true even when its bubbles
    // could not be inserted.
    return true;
}

namespace {

// Whether the command, once applied, changed nothing.
bool changedNothing(const TPageCommand& Command)
{
    // Place, remove and open always count as changes. For an order command, From is compared with
    // the To that was asked for, not with the clamped target.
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
    // Only an open command owns anything, its picture. After freeing it, the field is set empty so
    // that a second release frees nothing.
    if (auto* open = std::get_if<TOpenCommand>(&Command)) {
        if (open->Picture.Bits != nullptr)
            deldib(open->Picture);
        open->Picture = TDib();
    }
}

void TPage::Release(TStep& Step)
{
    for (TPageCommand& command : Step)
        Release(command);
}

void TPage::DropSteps(std::size_t From)
{
    // Steps are released from the newest down. With five steps and FDone 3, DropSteps(3) leaves
    // three steps and FDone 3; DropSteps(0) empties the history and sets FDone to 0.
    while (FSteps.size() > From) {
        Release(FSteps.back());
        FSteps.pop_back();
    }
    FDone = std::min(FDone, From);
}

namespace {

// Whether every command of the step is a joinable change of a bubble's shape.
bool joinable(const TStep& Step)
{
    // An empty step is not joinable, and neither is one that mixes shape changes with other
    // commands or holds a shape change made without Joinable.
    return !Step.empty() && std::all_of(Step.begin(), Step.end(), [](const TPageCommand& c) {
        const auto* shape = std::get_if<TShapeCommand>(&c);
        return shape != nullptr && shape->Joinable;
    });
}

// Joins a joinable step into the one before it when both change the same
// bubbles in the same order.
bool joinInto(TStep& Last, const TStep& Step)
{
    if (!joinable(Last) || !joinable(Step) || Last.size() != Step.size())
        return false;
    for (std::size_t i = 0; i < Step.size(); ++i) {
        if (std::get<TShapeCommand>(Last[i]).Id != std::get<TShapeCommand>(Step[i]).Id)
            return false;
    }
    // Last keeps its Before and takes Step's After, so one undo returns to where the run began:
    // arrow moves from x 10 to 11 to 12 become one step from 10 to 12.
    for (std::size_t i = 0; i < Step.size(); ++i)
        std::get<TShapeCommand>(Last[i]).After = std::get<TShapeCommand>(Step[i]).After;
    return true;
}

} // namespace

void TPage::Record(TStep Step)
{
    DropSteps(FDone); // a new step ends what could be redone
    // FJoinOpen is set only when the newest recorded step was joinable and nothing has come
    // between; Undo, Redo and Reset clear it.
    if (FJoinOpen && !FSteps.empty() && joinInto(FSteps.back(), Step))
        return;
    const bool open = joinable(Step);
    FSteps.push_back(std::move(Step));
    ++FDone;
    // The oldest steps go once the limit is passed, and FDone falls with them. With a limit of 2
    // and two steps done, a third makes three, the first is released, and FDone becomes 2.
    while (FSteps.size() > FLimit) {
        Release(FSteps.front());
        FSteps.pop_front();
        --FDone;
    }
    FJoinOpen = open;
}

bool TPage::Do(TPageCommand Command)
{
    TStep step;
    step.push_back(std::move(Command));
    return DoAll(std::move(step));
}

bool TPage::DoAll(TStep Commands)
{
    // A drag under way is recorded, and a bubble being placed is taken away, before the commands
    // run.
    EndGestures();
    if (Commands.empty())
        return false;
    const bool opening = std::any_of(Commands.begin(), Commands.end(), [](const TPageCommand& c) {
        return std::holds_alternative<TOpenCommand>(c);
    });
    if (opening)
        DropSteps(0); // the old picture's own steps cannot be undone past an opening
    for (std::size_t i = 0; i < Commands.size(); ++i) {
        // The applied commands are undone in reverse order, which returns the page to its state
        // before the call; Release then frees any picture the commands hold.
        if (!Apply(Commands[i], true)) {
            // One that cannot be applied: those before it are taken back.
            while (i > 0)
                Apply(Commands[--i], false);
            Release(Commands);
            if (opening)
                Changed(); // the page took the opened picture over
            return false;
        }
    }
    // Commands that changed nothing are dropped. If none remains, no step is recorded, but the
    // selection is still trimmed and Changed still runs.
    std::erase_if(Commands, [](const TPageCommand& c) { return changedNothing(c); });
    if (!Commands.empty())
        Record(std::move(Commands));
    KeepSelectionOnPage();
    Changed();
    return true;
}

TBubbleId TPage::Place(const TKeptBubble& Bubble)
{
    const TBubbleId id = NewId();
    // The new bubble is appended at the end of the order. Its id is made first so it can go into
    // the command, and None is returned when the command fails.
    return Do(TPlaceCommand{id, Count(), Bubble}) ? id : TBubbleId::None;
}

std::vector<TBubbleId> TPage::PlaceAll(const std::vector<TKeptBubble>& Bubbles)
{
    std::vector<TBubbleId> ids;
    TStep step;
    for (const TKeptBubble& bubble : Bubbles) {
        ids.push_back(NewId());
        // Indices follow on from the end: with two bubbles, three new ones go to 2, 3 and 4. As
        // one step, a single undo takes them all away; an empty list or a failed step gives an
        // empty result.
        step.push_back(TPlaceCommand{ids.back(), Count() + static_cast<int>(step.size()), bubble});
    }
    if (step.empty() || !DoAll(std::move(step)))
        return {};
    return ids;
}

bool TPage::Remove(TBubbleId Id)
{
    // Apply fills in the -1 index and the empty bubble.
    return Do(TRemoveCommand{Id, -1, {}});
}

bool TPage::SetText(TBubbleId Id, const TKeptText& Text)
{
    // Before is left empty here; Apply reads it from the page.
    return Do(TTextCommand{Id, {}, Text});
}

bool TPage::SetShape(TBubbleId Id, const TBubbleShape& Shape, bool Joinable)
{
    // Joinable lets a run of such calls for the same bubble merge into one step.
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
    // Through Apply's swap the page shows the new picture and bubbles, the step holds the old
    // page, and DoAll drops every earlier step.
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
    // Once the undone step is dropped by the next Record, the last step would be an older one;
    // clearing FJoinOpen keeps a new joinable step from joining into it.
    FJoinOpen = false;
    // FDone counts the steps applied, so the last applied step is at FDone - 1; its commands are
    // undone newest first.
    TStep& step = FSteps[FDone - 1];
    for (std::size_t i = step.size(); i > 0; --i) {
        // If one command fails, Undo stops with FDone unchanged.
        if (!Apply(step[i - 1], false))
            return false;
    }
    --FDone;
    // FStepBubble is the bubble of the step's first command, or None for an open.
    FStepBubble = bubbleOf(step.front());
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
    // The step to redo is the first one not applied, at FDone. Its commands run in recorded order,
    // and each forward apply notes its Before values again.
    TStep& step = FSteps[FDone];
    for (TPageCommand& command : step) {
        if (!Apply(command, true))
            return false;
    }
    FStepBubble = bubbleOf(step.front());
    ++FDone;
    KeepSelectionOnPage();
    Changed();
    return true;
}

// --- Gestures ----------------------------------------------------------------------

void TPage::EndGestures()
{
    // A drag ends by being recorded; placing ends by being cancelled.
    if (!FDragged.empty())
        EndDrag();
    if (FPlacing != TBubbleId::None)
        CancelPlacing();
}

TBubbleId TPage::BeginPlacing(const TBubbleShape& Shape, const TBubbleLook& Look)
{
    EndGestures();
    const TBubbleId id = NewId();
    // The bubble goes straight into the list without a command and without text; it becomes a step
    // only in FinishPlacing.
    if (!InsertAt(Count(), id, {Shape, std::nullopt, Look}))
        return TBubbleId::None;
    FPlacing = id;
    Changed();
    return id;
}

void TPage::UpdatePlacing(const TBubbleShape& Shape)
{
    const int index = IndexOf(FPlacing);
    // A shape equal to the current one is ignored, which spares a call to Changed.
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
    // The step is recorded without Apply, because the bubble is already in the list. The command
    // keeps the finished bubble, text included, at its present index, and Record drops any redo
    // steps.
    Record(TStep{TPlaceCommand{id, index, KeepAt(index)}});
    Changed();
}

void TPage::CancelPlacing()
{
    const int index = IndexOf(FPlacing);
    // FPlacing is cleared before the lookup, so placing ends even when the bubble is gone.
    FPlacing = TBubbleId::None;
    if (index < 0)
        return;
    RemoveAt(index);
    KeepSelectionOnPage();
    Changed();
}

bool TPage::BeginDrag(TBubbleId Id)
{
    return BeginDrag(std::vector<TBubbleId>{Id});
}

bool TPage::BeginDrag(const std::vector<TBubbleId>& Ids)
{
    // A gesture under way is ended even if this drag is then refused.
    EndGestures();
    for (const TBubbleId id : Ids) {
        // Every id must be on the page and appear only once; an empty list passes this loop and is
        // refused just below.
        if (!Contains(id) || std::count(Ids.begin(), Ids.end(), id) > 1)
            return false;
    }
    if (Ids.empty())
        return false;
    // FDragBefore holds each dragged bubble's shape and look at the same position as its id in
    // FDragged, for EndDrag and CancelDrag.
    FDragged = Ids;
    FDragBefore.clear();
    for (const TBubbleId id : Ids) {
        const int index = IndexOf(id);
        FDragBefore.push_back({ShapeOf(At(index)), FLooks[static_cast<std::size_t>(index)]});
    }
    return true;
}

void TPage::UpdateDrag(const TBubbleShape& Shape)
{
    if (FDragged.empty())
        return;
    // With several bubbles dragged, this form moves only the first.
    UpdateDrag(FDragged.front(), Shape);
}

void TPage::UpdateDrag(TBubbleId Id, const TBubbleShape& Shape)
{
    // Ids that are not part of the drag are ignored.
    if (std::find(FDragged.begin(), FDragged.end(), Id) == FDragged.end())
        return;
    const int index = IndexOf(Id);
    if (index < 0 || ShapeOf(At(index)) == Shape)
        return;
    ::SetShape(At(index), Shape);
    Changed();
}

void TPage::UpdateDragShapes(const std::vector<TBubbleShape>& Shapes)
{
    bool changed = false;
    // Shapes are paired with dragged bubbles by position; extra entries on either side are left
    // out, and Changed runs at most once.
    for (std::size_t i = 0; i < FDragged.size() && i < Shapes.size(); ++i) {
        const int index = IndexOf(FDragged[i]);
        if (index < 0 || ShapeOf(At(index)) == Shapes[i])
            continue;
        ::SetShape(At(index), Shapes[i]);
        changed = true;
    }
    if (changed)
        Changed();
}

std::vector<TBubbleShape> TPage::DragStartShapes() const
{
    std::vector<TBubbleShape> shapes;
    // The shapes come in FDragged order.
    for (const TDragStart& start : FDragBefore)
        shapes.push_back(start.Shape);
    return shapes;
}

void TPage::UpdateDragLook(const TBubbleLook& Look)
{
    if (FDragged.empty())
        return;
    // Only the first dragged bubble's look can change.
    const int index = IndexOf(FDragged.front());
    if (index < 0 || FLooks[static_cast<std::size_t>(index)] == Look)
        return;
    FLooks[static_cast<std::size_t>(index)] = Look;
    Changed();
}

void TPage::EndDrag()
{
    if (FDragged.empty())
        return;
    // FDragged is emptied first, so the gesture is over whatever follows.
    const std::vector<TBubbleId> ids = std::move(FDragged);
    FDragged.clear();
    TStep step;
    // Bubbles gone from the page are skipped. A changed shape and a changed look each give a
    // command, the shape with Joinable false so a drag never joins a run of arrow keys; all go
    // into one step.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int index = IndexOf(ids[i]);
        if (index < 0)
            continue;
        if (ShapeOf(At(index)) != FDragBefore[i].Shape)
            step.push_back(TShapeCommand{ids[i], FDragBefore[i].Shape, ShapeOf(At(index)), false});
        if (FLooks[static_cast<std::size_t>(index)] != FDragBefore[i].Look)
            step.push_back(TLookCommand{ids[i], FDragBefore[i].Look, FLooks[static_cast<std::size_t>(index)]});
    }
    if (!step.empty())
        Record(std::move(step));
    // Changed runs even when nothing moved.
    Changed();
}

void TPage::CancelDrag()
{
    if (FDragged.empty())
        return;
    const std::vector<TBubbleId> ids = std::move(FDragged);
    FDragged.clear();
    // Shapes and looks are put back without recording a step.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int index = IndexOf(ids[i]);
        if (index >= 0) {
            ::SetShape(At(index), FDragBefore[i].Shape);
            FLooks[static_cast<std::size_t>(index)] = FDragBefore[i].Look;
        }
    }
    Changed();
}

// --- Selection -----------------------------------------------------------------------

void TPage::Select(const std::vector<TBubbleId>& Ids)
{
    FSelection.clear();
    for (const TBubbleId id : Ids) {
        // Ids not on the page and repeats are left out; the given order is kept.
        if (Contains(id) && std::find(FSelection.begin(), FSelection.end(), id) == FSelection.end())
            FSelection.push_back(id);
    }
    Changed();
}

void TPage::ClearSelection()
{
    // Nothing is reported when nothing was selected.
    if (FSelection.empty())
        return;
    FSelection.clear();
    Changed();
}

void TPage::KeepSelectionOnPage()
{
    // Called after bubbles change, so that the selection names only bubbles still on the page.
    std::erase_if(FSelection, [this](TBubbleId id) { return !Contains(id); });
}

void TPage::Reset(TDib Picture)
{
    // Sets the page without recording a step. Gestures are dropped, the history is dropped first
    // so the pictures it holds are freed, then the bubbles and the old picture go, and the page
    // takes Picture over.
    FPlacing = TBubbleId::None;
    FDragged.clear();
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
    // The callback runs only when one is set.
    if (FChanged)
        FChanged();
}
