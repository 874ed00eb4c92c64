#pragma once
// The undo history of the bubbles: every change is kept as what it changed
// (a bubble placed or removed with its text, a text replaced, a box and tip
// moved, a place in the drawing order), so a step costs a few dozen bytes
// and its texts. Opening a picture or a project is one step too: it keeps
// the page that is not shown, picture and bubbles (the old page until the
// step is undone, the opened one after it); the steps before it are
// dropped, so the history never holds more than that one picture.
//
// The history only records: the owner makes each change and then tells the
// history. Undo and Redo make the change themselves on the list (and the
// picture) they are given.
#include "BubbleList.h"
#include "TDib.h"

#include <cstddef>
#include <deque>
#include <variant>
#include <vector>

class TDynaArray;

// What an undo or redo did.
struct THistoryResult {
    bool Done = false;        // a step was undone or redone
    int Index = -1;           // the bubble it changed, when that bubble is in the list now
    bool PictureChanged = false;
};

class TBubbleHistory {
public:
    // Limit: the most steps kept; older ones are dropped.
    explicit TBubbleHistory(std::size_t Limit = 1000);
    ~TBubbleHistory();
    TBubbleHistory(const TBubbleHistory&) = delete;
    TBubbleHistory& operator=(const TBubbleHistory&) = delete;

    // A bubble was placed and is now at Index.
    void Placed(const TDynaArray& List, int Index);
    // The bubble at Index is about to be removed (its text still there).
    void Removing(const TDynaArray& List, int Index);
    // The text of the bubble at Index was replaced (Before: the old text).
    void TextReplaced(const TDynaArray& List, int Index, const TKeptText& Before);
    // The box or tip changed. A change marked Joinable joins the step
    // before it when that is a joinable change of the same bubble with
    // nothing in between (a run of arrow keys is one step).
    void ShapeChanged(const TShapeChange& Change, bool Joinable = false);
    // The bubble at From was moved to the place To in the drawing order.
    void Reordered(int From, int To);
    // A new picture is about to replace OldPicture, whose bubbles are the
    // first KeptCount of the list. The history takes OldPicture over and
    // releases it (deldib) once no step needs it; earlier steps are dropped.
    // Bubbles that come with the new picture (those of a project) belong to
    // this step: undoing it takes them away with the picture, redoing it
    // brings them back.
    void PictureReplacing(const TDib& OldPicture, const TDynaArray& List, int KeptCount);

    bool CanUndo() const { return FDone > 0; }
    bool CanRedo() const { return FDone < FSteps.size(); }
    std::size_t UndoCount() const { return FDone; }
    std::size_t RedoCount() const { return FSteps.size() - FDone; }
    std::size_t Limit() const { return FLimit; }

    THistoryResult Undo(TDib& Picture, TDynaArray& List);
    THistoryResult Redo(TDib& Picture, TDynaArray& List);

    // Forgets every step (and releases a kept picture).
    void Clear();

private:
    struct TPlaced {
        int Index;
        TKeptBubble Bubble;
    };
    struct TRemoved {
        int Index;
        TKeptBubble Bubble;
    };
    struct TText {
        int Index;
        TKeptText Before;
        TKeptText After;
    };
    struct TShape {
        TShapeChange Change;
        bool Joinable;
    };
    struct TOrder {
        int From;
        int To;
    };
    struct TOpened {
        TDib Picture;                     // the picture not shown now
        std::vector<TKeptBubble> Bubbles; // the bubbles that belong to it
    };
    using TStep = std::variant<TPlaced, TRemoved, TText, TShape, TOrder, TOpened>;

    void Push(TStep Step);
    static void Release(TStep& Step);
    THistoryResult Apply(TStep& Step, bool Forward, TDib& Picture, TDynaArray& List);

    std::deque<TStep> FSteps;
    std::size_t FDone = 0;  // steps done; those after it can be redone
    std::size_t FLimit;
    bool FJoinOpen = false; // the last step may take a joinable change
};
