// The main window's placing of bubbles in the default mode: a drag sets the
// body, the next click the tip, then the text dialog asks for the text; and
// the two buttons for the last bubble (delete it, edit its text). The page
// holds the bubble being placed until it has its text, then it is one step.
#include "MainUnit.h"

#include "BubbleList.h"
#include "TRxSpinEdit.h"
#include "TextFUnit.h"
#include "ZoomRule.h"

#include <QPlainTextEdit>

#include <cstdlib>

std::int32_t TMainForm::ToPicture(std::int32_t v) const
{
    return ViewToPicture(v, ZoomEd->Value());
}

TBubbleShape TMainForm::PlacedShape(std::int32_t X, std::int32_t Y) const
{
    // The body from the press point to the pointer, the tip at the pointer.
    return {ToPicture(FAnchorX), ToPicture(FAnchorY), ToPicture(X), ToPicture(Y), ToPicture(X), ToPicture(Y)};
}

TBubbleShape TMainForm::ShapeWithTip(std::int32_t X, std::int32_t Y) const
{
    TBubbleShape shape = ShapeOf(FPage.Bubble(FPage.Placing()));
    shape.TipX = ToPicture(X);
    shape.TipY = ToPicture(Y);
    return shape;
}

void TMainForm::PaintBox1MouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    const TOwnChange own(FOwnChanges);
    if (EditModeOn()) {
        if (Button != Qt::RightButton) {
            EditMouseDown(X, Y, Shift);
        } else if (FAddingTail) {
            EndAddingTail(false);
        } else {
            // The right button opens the bubble's menu; it drags nothing.
            FPage.EndDrag();
            RightPressInEditMode(X, Y);
        }
        return;
    }
    if (FDragging || FAwaitingTip)
        return;
    FAnchorX = X;
    FAnchorY = Y;
    // A list that cannot grow has said so; the press then begins nothing.
    TBubbleLook look;
    look.Kind = NewBubbleKind();
    FDragging = FPage.BeginPlacing(PlacedShape(X, Y), look) != TBubbleId::None;
}

void TMainForm::PaintBox1MouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    const TOwnChange own(FOwnChanges);
    if (EditModeOn()) {
        EditMouseMove(X, Y);
        return;
    }
    if (FDragging) {
        FPage.UpdatePlacing(PlacedShape(X, Y));
        PaintBox1Paint(this);
    } else if (FAwaitingTip) {
        FPage.UpdatePlacing(ShapeWithTip(X, Y));
        PaintBox1Paint(this);
    }
}

void TMainForm::PaintBox1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    const TOwnChange own(FOwnChanges);
    if (EditModeOn()) {
        EditMouseUp(X, Y);
        return;
    }
    if (FDragging) {
        FDragging = false;
        FPage.UpdatePlacing(PlacedShape(X, Y));
        FAwaitingTip = true;
        PaintBox1Paint(this);
    } else if (FAwaitingTip) {
        FAwaitingTip = false;
        FPage.UpdatePlacing(ShapeWithTip(X, Y));
        PaintBox1Paint(this);
        TextForm->Memo1->clear();
        TextForm->exec();
        FPage.FinishPlacing(TextFromDialog());
        PaintBox1Paint(this);
    }
}

TKeptText TMainForm::TextFromDialog()
{
    char* const text = TextForm->NewMemoText();
    TKeptText kept = KeepText(text);
    std::free(text);
    return kept;
}

void TMainForm::DelBtnClick(QObject*)
{
    const TOwnChange own(FOwnChanges);
    if (FPage.Count() == 0)
        return;
    // A bubble being placed is taken away; it was never a step.
    if (FPage.Placing() != TBubbleId::None)
        FPage.CancelPlacing();
    else
        FPage.Remove(FPage.Last());
    PaintBox1Paint(this);
}

void TMainForm::EditLastBtnClick(QObject*)
{
    const TOwnChange own(FOwnChanges);
    if (FPage.Count() == 0)
        return;
    // A drag of the edit mode ends before the dialog, as its own step.
    FPage.EndDrag();
    const TBubbleId placing = FPage.Placing();
    FDragging = false;
    FAwaitingTip = false;
    const TKeptText text = AskBubbleText(FPage.Last());
    // A bubble still being placed is finished with its text, as one step.
    if (placing != TBubbleId::None && FPage.Placing() == placing)
        FPage.FinishPlacing(text);
    else
        FPage.SetText(FPage.Last(), text);
    PaintBox1Paint(this);
}

TKeptText TMainForm::AskBubbleText(TBubbleId Id)
{
    TextForm->SetMemoText(FPage.Bubble(Id).Text);
    TextForm->exec();
    return TextFromDialog();
}
