// The main window's edit mode and undo history: the controls that switch
// them, and the routing of the view's mouse and key events to the selection
// and the history (bubbles/BubbleSelection, bubbles/BubbleHistory). The
// placing of the default mode (MainUnit_Placing.cpp) tells the history
// what it changed.
#include "MainUnit.h"

#include "BubbleHandles.h"
#include "BubbleHitTest.h"
#include "BubbleList.h"
#include "TBitBtnXP.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QStyle>


// --- Controls ---------------------------------------------------------------

void TMainForm::CreateEditControls()
{
    // In free places of the panel: the check box below "Schriftart...", the
    // two buttons in the column right of the shadow options (without
    // pictures, so that their captions fit).
    EditModeCheck = new QCheckBox(QStringLiteral("Blasen bearbeiten"), Panel1);
    EditModeCheck->setObjectName(QStringLiteral("EditModeCheck"));
    EditModeCheck->setGeometry(8, 104, 140, 17);
    EditModeCheck->setToolTip(QStringLiteral("Blasen auswählen, verschieben, in der Größe ändern (Strg+E)"));

    UndoBtn = new TBitBtnXP(bkCustom, QStringLiteral("Rückgängig"), Panel1);
    UndoBtn->setObjectName(QStringLiteral("UndoBtn"));
    UndoBtn->setGeometry(784, 48, 76, 25);
    UndoBtn->setToolTip(QStringLiteral("Letzte Änderung rückgängig machen (Strg+Z)"));
    RedoBtn = new TBitBtnXP(bkCustom, QStringLiteral("Wiederholen"), Panel1);
    RedoBtn->setObjectName(QStringLiteral("RedoBtn"));
    RedoBtn->setGeometry(784, 76, 76, 25);
    RedoBtn->setToolTip(QStringLiteral("Rückgängig gemachte Änderung wiederholen (Strg+Y)"));

    setTabOrder(RoundRectCheck, EditModeCheck);
    setTabOrder(EditModeCheck, UndoBtn);
    setTabOrder(UndoBtn, RedoBtn);
    UpdateUndoButtons();
}

void TMainForm::ConnectEditHandlers()
{
    const auto keep = [this](QMetaObject::Connection connection) { FConnections.push_back(connection); };
    using Button = Qt::MouseButton;
    using Keys = Qt::KeyboardModifiers;

    keep(connect(EditModeCheck, &QCheckBox::clicked, this, [this] { EditModeCheckClick(EditModeCheck); }));
    keep(connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoBtnClick(UndoBtn); }));
    keep(connect(RedoBtn, &QPushButton::clicked, this, [this] { RedoBtnClick(RedoBtn); }));
    keep(connect(PaintBox1, &TPaintBox::DoubleClick, this,
                 [this](Button b, Keys k, int x, int y) { PaintBox1DblClick(PaintBox1, b, k, x, y); }));
    keep(connect(PaintBox1, &TPaintBox::KeyDown, this,
                 [this](int key, Keys k, bool* handled) { PaintBox1KeyDown(PaintBox1, key, k, *handled); }));

    keep(connect(WindowKey(TWindowCommand::Undo, UndoBtn->text()), &QAction::triggered, this,
                 [this] { UndoBtnClick(this); }));
    keep(connect(WindowKey(TWindowCommand::Redo, RedoBtn->text()), &QAction::triggered, this,
                 [this] { RedoBtnClick(this); }));
    keep(connect(WindowKey(TWindowCommand::EditMode, EditModeCheck->text()), &QAction::triggered, EditModeCheck,
                 &QCheckBox::click));
}

bool TMainForm::EditModeOn() const
{
    return EditModeCheck->isChecked();
}

void TMainForm::UpdateUndoButtons()
{
    const bool placing = FDragging || FAwaitingTip;
    // Undo while placing takes the unfinished bubble away; redo waits until
    // the bubble is placed, which ends what could be redone.
    UndoBtn->setEnabled(placing || FHistory.CanUndo());
    RedoBtn->setEnabled(!placing && FHistory.CanRedo());
}

void TMainForm::EditModeCheckClick(QObject*)
{
    if (EditModeOn()) {
        // A bubble being placed is finished first, as edit-last finishes it.
        if (FDragging || FAwaitingTip)
            EditLastBtnClick(this);
        PaintBox1->setFocusPolicy(Qt::ClickFocus);
    } else {
        EndEditDrag();
        FSelection.Clear();
        if (PaintBox1->hasFocus())
            EditModeCheck->setFocus(Qt::OtherFocusReason);
        PaintBox1->setFocusPolicy(Qt::NoFocus);
        PaintBox1->unsetCursor();
    }
    PaintBox1Paint(this);
}

// --- Undo and redo -------------------------------------------------------------

void TMainForm::UndoBtnClick(QObject*)
{
    if (FDragging || FAwaitingTip) {
        // The bubble being placed goes first; it is not a step of its own.
        DelBtnClick(this);
        return;
    }
    EndEditDrag();
    AfterHistoryStep(FHistory.Undo(FPicture, *FBubbles));
}

void TMainForm::RedoBtnClick(QObject*)
{
    if (FDragging || FAwaitingTip)
        return;
    EndEditDrag();
    AfterHistoryStep(FHistory.Redo(FPicture, *FBubbles));
}

void TMainForm::AfterHistoryStep(const THistoryResult& Result)
{
    if (!Result.Done)
        return;
    // The bubble that changed is the one selected in the edit mode.
    if (EditModeOn())
        FSelection.Select(Result.Index);
    FSelection.Fit(BubbleCount(*FBubbles));
    UpdateUndoButtons();
    PaintBox1Paint(this);
}

void TMainForm::NoteBubblePlaced()
{
    FHistory.Placed(*FBubbles, BubbleCount(*FBubbles) - 1);
    UpdateUndoButtons();
}

void TMainForm::NoteLastBubbleRemoving(bool WasPlacing)
{
    const int last = BubbleCount(*FBubbles) - 1;
    if (!WasPlacing)
        FHistory.Removing(*FBubbles, last);
    if (FSelection.Selected() == last)
        FSelection.Clear();
    UpdateUndoButtons();
}

void TMainForm::NoteLastBubbleText(bool WasPlacing, const TKeptText& Before)
{
    const int last = BubbleCount(*FBubbles) - 1;
    if (WasPlacing)
        FHistory.Placed(*FBubbles, last);
    else
        FHistory.TextReplaced(*FBubbles, last, Before);
    UpdateUndoButtons();
}

void TMainForm::KeepPictureForUndo()
{
    // A bubble still being placed was never a step: it goes with the picture.
    const int complete = BubbleCount(*FBubbles) - ((FDragging || FAwaitingTip) ? 1 : 0);
    EndEditDrag();
    FHistory.PictureReplacing(FPicture, *FBubbles, complete);
    FPicture = TDib();
    FSelection.Clear();
    UpdateUndoButtons();
}

// --- The edit mode ---------------------------------------------------------------

void TMainForm::EditMouseDown(int X, int Y)
{
    EndEditDrag();
    const int before = FSelection.Selected();
    const TGrab grab = FSelection.Press(*FBubbles, CurrentViewOptions(), FCanvasState.PenWidth, {X, Y});
    if (grab.Kind != TGrabKind::None)
        PaintBox1->setCursor(CursorFor(grab, ShapeOf(BubbleAt(*FBubbles, grab.Index))));
    if (FSelection.Selected() != before)
        PaintBox1Paint(this);
}

void TMainForm::EditMouseMove(int X, int Y)
{
    if (FSelection.Dragging()) {
        if (FSelection.Drag(*FBubbles, ZoomEd->Value(), {X, Y}))
            PaintBox1Paint(this);
        return;
    }
    const TGrab grab = GrabAt(*FBubbles, FSelection.Selected(), CurrentViewOptions(), FCanvasState.PenWidth, {X, Y});
    if (grab.Kind == TGrabKind::None)
        PaintBox1->setCursor(Qt::ArrowCursor);
    else
        PaintBox1->setCursor(CursorFor(grab, ShapeOf(BubbleAt(*FBubbles, grab.Index))));
}

void TMainForm::EditMouseUp(int X, int Y)
{
    if (!FSelection.Dragging())
        return;
    const bool moved = FSelection.Drag(*FBubbles, ZoomEd->Value(), {X, Y});
    EndEditDrag();
    if (moved)
        PaintBox1Paint(this);
}

void TMainForm::EndEditDrag()
{
    if (const auto change = FSelection.Release(*FBubbles)) {
        FHistory.ShapeChanged(*change);
        UpdateUndoButtons();
    }
}

void TMainForm::PaintBox1DblClick(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    if (!EditModeOn())
        return;
    // The press of the double-click has taken the bubble; it did not move.
    EndEditDrag();
    const TGrab grab = GrabAt(*FBubbles, FSelection.Selected(), CurrentViewOptions(), FCanvasState.PenWidth, {X, Y});
    if (grab.Kind == TGrabKind::None)
        return;
    FSelection.Select(grab.Index);
    EditBubbleText(grab.Index);
}

void TMainForm::EditBubbleText(int Index)
{
    const TKeptText before = AskBubbleText(Index);
    FHistory.TextReplaced(*FBubbles, Index, before);
    UpdateUndoButtons();
    PaintBox1Paint(this);
}

void TMainForm::PaintBox1KeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift, bool& Handled)
{
    if (!EditModeOn() || FSelection.Selected() < 0)
        return;
    const std::int32_t step = (Shift & Qt::ShiftModifier) ? 10 : 1;
    std::int32_t dx = 0, dy = 0;
    switch (Key) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        DeleteSelected();
        Handled = true;
        return;
    case Qt::Key_PageUp:
        ReorderSelected(TOrderStep::Up);
        Handled = true;
        return;
    case Qt::Key_PageDown:
        ReorderSelected(TOrderStep::Down);
        Handled = true;
        return;
    case Qt::Key_Home:
        ReorderSelected(TOrderStep::Top);
        Handled = true;
        return;
    case Qt::Key_End:
        ReorderSelected(TOrderStep::Bottom);
        Handled = true;
        return;
    default:
        return;
    }
    Handled = true;
    EndEditDrag();
    if (const auto change = FSelection.Nudge(*FBubbles, dx, dy)) {
        // A run of arrow keys on one bubble is one step.
        FHistory.ShapeChanged(*change, true);
        UpdateUndoButtons();
        PaintBox1Paint(this);
    }
}

void TMainForm::DeleteSelected()
{
    EndEditDrag();
    const int index = FSelection.Selected();
    FHistory.Removing(*FBubbles, index);
    RemoveBubble(*FBubbles, index);
    FSelection.Clear();
    UpdateUndoButtons();
    PaintBox1Paint(this);
}

void TMainForm::ReorderSelected(TOrderStep Step)
{
    EndEditDrag();
    const int from = FSelection.Selected();
    const int to = OrderTarget(from, BubbleCount(*FBubbles), Step);
    if (to == from)
        return;
    MoveBubble(*FBubbles, from, to);
    FHistory.Reordered(from, to);
    FSelection.Select(to);
    UpdateUndoButtons();
    PaintBox1Paint(this);
}

void TMainForm::PaintEditHandles(QPainter& Canvas)
{
    const int selected = FSelection.Selected();
    if (!EditModeOn() || selected < 0 || selected >= BubbleCount(*FBubbles))
        return;
    DrawBubbleHandles(Canvas, HandlesOf(BubbleAt(*FBubbles, selected), ZoomEd->Value()));
}
