// The main window's placing of bubbles in the default mode: a drag sets the
// body, the next click the tip, then the text dialog asks for the text; and
// the two buttons for the last bubble (delete it, edit its text). Each change
// is told to the undo history (MainUnit_Edit.cpp).
#include "MainUnit.h"

#include "BubbleList.h"
#include "TDynaArray.h"
#include "TRxSpinEdit.h"
#include "TextFUnit.h"
#include "ZoomRule.h"

#include <QPlainTextEdit>

#include <cstdlib>

std::int32_t TMainForm::ToPicture(std::int32_t v) const
{
    return ViewToPicture(v, ZoomEd->Value());
}

void TMainForm::SetRectFromAnchorTo(std::int32_t X, std::int32_t Y)
{
    FCurrent->Left = ToPicture(FAnchorX);
    FCurrent->Top = ToPicture(FAnchorY);
    FCurrent->Right = ToPicture(X);
    FCurrent->Bottom = ToPicture(Y);
}

void TMainForm::SetTipTo(std::int32_t X, std::int32_t Y)
{
    FCurrent->TipX = ToPicture(X);
    FCurrent->TipY = ToPicture(Y);
}

void TMainForm::SelectLast()
{
    FBubbles->Select(static_cast<std::int32_t>(FBubbles->Count) - 1);
}

void TMainForm::PaintBox1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    if (EditModeOn()) {
        EditMouseDown(X, Y);
        return;
    }
    if (FDragging || FAwaitingTip)
        return;
    FDragging = true;
    FAnchorX = X;
    FAnchorY = Y;
    if (FBubbles->Add() == nullptr) {
        // The list could not grow and has said so; the press begins nothing.
        FDragging = false;
        return;
    }
    SetRectFromAnchorTo(X, Y);
    SetTipTo(X, Y);
    UpdateUndoButtons();
}

void TMainForm::PaintBox1MouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    if (EditModeOn()) {
        EditMouseMove(X, Y);
        return;
    }
    if (FDragging) {
        SelectLast();
        SetRectFromAnchorTo(X, Y);
        SetTipTo(X, Y);
        PaintBox1Paint(this);
    } else if (FAwaitingTip) {
        SelectLast();
        SetTipTo(X, Y);
        PaintBox1Paint(this);
    }
}

void TMainForm::PaintBox1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    if (EditModeOn()) {
        EditMouseUp(X, Y);
        return;
    }
    if (FDragging) {
        FDragging = false;
        SelectLast();
        SetRectFromAnchorTo(X, Y);
        SetTipTo(X, Y);
        FAwaitingTip = true;
        PaintBox1Paint(this);
    } else if (FAwaitingTip) {
        FAwaitingTip = false;
        SelectLast();
        SetTipTo(X, Y);
        PaintBox1Paint(this);
        TextForm->Memo1->clear();
        TextForm->exec();
        // The walk of every redraw ends on the last bubble, the one in hand.
        FCurrent->Text = TextForm->NewMemoText();
        NoteBubblePlaced();
        PaintBox1Paint(this);
    }
}

bool TMainForm::EndPlacingAtLast()
{
    const bool wasPlacing = FDragging || FAwaitingTip;
    FDragging = false;
    FAwaitingTip = false;
    SelectLast();
    return wasPlacing;
}

void TMainForm::DelBtnClick(QObject*)
{
    // A drag of the edit mode ends first, so that it neither outlives the
    // bubble it holds nor loses its step.
    EndEditDrag();
    if (FBubbles->Count == 0)
        return;
    const bool wasPlacing = EndPlacingAtLast();
    NoteLastBubbleRemoving(wasPlacing);
    RemoveBubble(*FBubbles, BubbleCount(*FBubbles) - 1);
    PaintBox1Paint(this);
}

void TMainForm::EditLastBtnClick(QObject*)
{
    EndEditDrag();
    if (FBubbles->Count == 0)
        return;
    const bool wasPlacing = EndPlacingAtLast();
    const TKeptText before = AskBubbleText(BubbleCount(*FBubbles) - 1);
    NoteLastBubbleText(wasPlacing, before);
    PaintBox1Paint(this);
}

TKeptText TMainForm::AskBubbleText(int Index)
{
    FBubbles->Select(Index);
    const TKeptText before = KeepText(FCurrent->Text);
    TextForm->SetMemoText(FCurrent->Text);
    TextForm->exec();
    // A repaint while the dialog was open walked the list to its end.
    FBubbles->Select(Index);
    std::free(FCurrent->Text);
    FCurrent->Text = TextForm->NewMemoText();
    return before;
}
