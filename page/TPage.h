#pragma once
// One page: the picture, its bubbles in the record array (oldest first, the
// order they are drawn in), each bubble's identity, the selection and the
// history of changes. Every change is a command (PageCommand.h): Do applies
// it and records it; Undo and Redo apply recorded commands backwards and
// forwards through the same function.
//
// Two gestures change the page before they are steps:
// - placing: a new bubble follows the pointer until it gets its text, then
//   it becomes one step; cancelled, it leaves nothing;
// - dragging: one bubble's box and tip follow the pointer; ended, the drag
//   is one step; cancelled, the bubble is put back.
// Whatever else changes the page (Do, Undo, Redo) ends a drag first, which
// becomes a step of its own, and drops a bubble still being placed, so no
// gesture outlives the bubble it holds.
#include "PageCommand.h"
#include "TBubble.h"
#include "TDynaArray.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class TPage {
public:
    // Limit: the most steps the history keeps; older ones are dropped.
    explicit TPage(std::size_t Limit = 1000);
    ~TPage();
    TPage(const TPage&) = delete;
    TPage& operator=(const TPage&) = delete;

    // --- Reading ---
    const TDib& Picture() const { return FPicture; }
    // The record array, for reading in place; its cursor is not the page's
    // concern.
    const TDynaArray& Bubbles() const { return FBubbles; }
    int Count() const { return static_cast<int>(FIds.size()); }
    TBubbleId IdAt(int Index) const { return FIds[static_cast<std::size_t>(Index)]; }
    // Where the bubble is in the drawing order, -1 when it is not on the page.
    int IndexOf(TBubbleId Id) const;
    bool Contains(TBubbleId Id) const { return IndexOf(Id) >= 0; }
    // The bubble; it must be on the page.
    const TBubble& Bubble(TBubbleId Id) const;
    // What the bubble has beyond the record; it must be on the page.
    const TBubbleLook& Look(TBubbleId Id) const;
    // One for each element of the list, in its order.
    const std::vector<TBubbleLook>& Looks() const { return FLooks; }
    // The whole bubble, kept apart from the page.
    TKeptBubble Keep(TBubbleId Id) const;
    // The newest bubble (the last drawn), None on an empty page.
    TBubbleId Last() const { return FIds.empty() ? TBubbleId::None : FIds.back(); }
    // The list's current element: after every change the newest bubble,
    // null on an empty page. The variable the list mirrors it into, so a
    // reader can keep a reference to it.
    const PBubble& Current() const { return FCurrent; }

    // --- Changes, each one step ---
    // Applies the command and records it. False, with nothing changed, when
    // it cannot be applied (a bubble that is not on the page, a list that
    // cannot grow). The page takes an opened picture over even then.
    bool Do(TPageCommand Command);
    // Applies the commands in their order as one step (undone in the
    // opposite order). When one cannot be applied, those before it are taken
    // back and nothing has changed.
    bool DoAll(TStep Commands);
    // A new bubble at the top of the drawing order; its identity.
    TBubbleId Place(const TKeptBubble& Bubble);
    // New bubbles at the top of the drawing order, in their order, as one
    // step; their identities (none when the list cannot grow).
    std::vector<TBubbleId> PlaceAll(const std::vector<TKeptBubble>& Bubbles);
    bool Remove(TBubbleId Id);
    bool SetText(TBubbleId Id, const TKeptText& Text);
    bool SetShape(TBubbleId Id, const TBubbleShape& Shape, bool Joinable = false);
    bool SetLook(TBubbleId Id, const TBubbleLook& Look);
    bool MoveInOrder(TBubbleId Id, int To);
    // Another picture (the page takes it over) with the given bubbles. The
    // steps before it are dropped: the history holds one old picture at most.
    bool Open(TDib Picture, std::vector<TKeptBubble> Bubbles);

    // Another picture with no bubbles and no history, as when the page is
    // made; the old picture is released. Not a step.
    void Reset(TDib Picture);

    bool CanUndo() const { return FDone > 0; }
    bool CanRedo() const { return FDone < FSteps.size(); }
    std::size_t UndoCount() const { return FDone; }
    std::size_t RedoCount() const { return FSteps.size() - FDone; }
    // Undo while a bubble is being placed takes that bubble away (it is not
    // a step); redo does nothing then. False when there was nothing to do.
    bool Undo();
    bool Redo();
    // The bubble that the last undo or redo changed, when it is on the page;
    // None after one that took it away or changed the whole page.
    TBubbleId StepBubble() const { return Contains(FStepBubble) ? FStepBubble : TBubbleId::None; }

    // --- Placing ---
    // A new bubble that is not a step yet; its identity. None when the list
    // cannot grow.
    TBubbleId BeginPlacing(const TBubbleShape& Shape, const TBubbleLook& Look = {});
    TBubbleId Placing() const { return FPlacing; }
    void UpdatePlacing(const TBubbleShape& Shape);
    // The bubble gets its text and becomes one step.
    void FinishPlacing(const TKeptText& Text);
    void CancelPlacing();

    // --- Dragging (one bubble, or several together) ---
    bool BeginDrag(TBubbleId Id);
    // False, with no drag begun, when a bubble is not on the page or named
    // twice.
    bool BeginDrag(const std::vector<TBubbleId>& Ids);
    // The first bubble dragged, None without a drag.
    TBubbleId Dragged() const { return FDragged.empty() ? TBubbleId::None : FDragged.front(); }
    const std::vector<TBubbleId>& DraggedAll() const { return FDragged; }
    // The first bubble's box and tip, or one of the dragged bubble's.
    void UpdateDrag(const TBubbleShape& Shape);
    void UpdateDrag(TBubbleId Id, const TBubbleShape& Shape);
    // Every dragged bubble's, one shape each in the order they were named.
    void UpdateDragShapes(const std::vector<TBubbleShape>& Shapes);
    // The dragged bubbles' boxes and tips as the drag found them.
    std::vector<TBubbleShape> DragStartShapes() const;
    // A drag of a tail's tip or bend: the first bubble's look follows the
    // pointer.
    void UpdateDragLook(const TBubbleLook& Look);
    // The drag becomes one step when it changed the bubbles (their boxes and
    // tips, or a look).
    void EndDrag();
    void CancelDrag();

    // --- Selection (bubbles on the page only, oldest selected first) ---
    const std::vector<TBubbleId>& Selection() const { return FSelection; }
    void Select(const std::vector<TBubbleId>& Ids);
    void ClearSelection();

    // Called after every change of the page (bubbles, picture, selection).
    void SetChangedHandler(std::function<void()> Handler) { FChanged = std::move(Handler); }

private:
    bool Apply(TPageCommand& Command, bool Forward);
    void Record(TStep Step);
    void DropSteps(std::size_t From);
    static void Release(TPageCommand& Command);
    static void Release(TStep& Step);
    // Ends what is in progress before another change.
    void EndGestures();
    void KeepSelectionOnPage();
    void Changed();
    TBubbleId NewId() { return static_cast<TBubbleId>(++FLastId); }
    bool InsertAt(int Index, TBubbleId Id, const TKeptBubble& Bubble);
    void RemoveAt(int Index);
    TBubble& At(int Index);
    TKeptBubble KeepAt(int Index) const;

    TDib FPicture;
    PBubble FCurrent = nullptr;
    TDynaArray FBubbles;
    std::vector<TBubbleId> FIds; // one for each element of FBubbles
    std::vector<TBubbleLook> FLooks; // one for each element of FBubbles
    std::uint64_t FLastId = 0;

    std::deque<TStep> FSteps;
    std::size_t FDone = 0; // steps done; those after it can be redone
    std::size_t FLimit;
    bool FJoinOpen = false; // the last step may take a joinable change

    TBubbleId FStepBubble = TBubbleId::None;
    TBubbleId FPlacing = TBubbleId::None;
    struct TDragStart {
        TBubbleShape Shape;
        TBubbleLook Look;
    };
    std::vector<TBubbleId> FDragged;
    std::vector<TDragStart> FDragBefore; // one for each of FDragged

    std::vector<TBubbleId> FSelection;
    std::function<void()> FChanged;
};
