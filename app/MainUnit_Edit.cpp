// The main window's edit mode and undo history: the controls that switch
// them, and the routing of the view's mouse and key events to the page's
// selection, drag and commands (page/TPage); the page records every change.
#include "MainUnit.h"

#include "BubbleHandles.h"
#include "BubbleHitTest.h"
#include "BubbleDrag.h"
#include "BubbleList.h"
#include "TBitBtnXP.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QStyle>

#include <algorithm>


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
    // Undo while placing takes the unfinished bubble away; redo waits until
    // the bubble is placed, which ends what could be redone.
    const bool placing = FPage.Placing() != TBubbleId::None;
    UndoBtn->setEnabled(placing || FPage.CanUndo());
    RedoBtn->setEnabled(!placing && FPage.CanRedo());
}

void TMainForm::PageChanged()
{
    // A bubble being placed that the page let go of is no longer placed.
    if (FPage.Placing() == TBubbleId::None) {
        FDragging = false;
        FAwaitingTip = false;
    }
    if (FPage.Dragged() == TBubbleId::None) {
        FPointerDrag.reset();
        FTailGrab.reset();
        FAddingTail = false;
    }
    UpdateUndoButtons();
    SyncStyleControls();
    // The window's own handlers redraw as each of them says; a change that
    // came from elsewhere is shown at once.
    if (FOwnChanges == 0 && FBubbles != nullptr)
        PaintBox1Paint(this);
}

int TMainForm::SelectedIndex() const
{
    const std::vector<TBubbleId>& selection = FPage.Selection();
    return selection.empty() ? -1 : FPage.IndexOf(selection.front());
}

void TMainForm::SelectIndex(int Index)
{
    if (Index >= 0 && Index < FPage.Count())
        FPage.Select({FPage.IdAt(Index)});
    else
        FPage.ClearSelection();
}

void TMainForm::EditModeCheckClick(QObject*)
{
    const TOwnChange own(FOwnChanges);
    if (EditModeOn()) {
        // A bubble being placed is finished first, as edit-last finishes it.
        if (FDragging || FAwaitingTip)
            EditLastBtnClick(this);
        PaintBox1->setFocusPolicy(Qt::ClickFocus);
    } else {
        FPage.EndDrag();
        FRubberBand.reset();
        FPage.ClearSelection();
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
    const TOwnChange own(FOwnChanges);
    // While placing, the unfinished bubble goes first; it is not a step.
    const bool placing = FPage.Placing() != TBubbleId::None;
    if (FPage.Undo()) {
        if (!placing)
            SelectStepBubble();
        PaintBox1Paint(this);
    }
}

void TMainForm::RedoBtnClick(QObject*)
{
    const TOwnChange own(FOwnChanges);
    if (FPage.Redo()) {
        SelectStepBubble();
        PaintBox1Paint(this);
    }
}

void TMainForm::SelectStepBubble()
{
    // The bubble that changed is the one selected in the edit mode.
    if (!EditModeOn())
        return;
    const TBubbleId changed = FPage.StepBubble();
    if (changed != TBubbleId::None)
        FPage.Select({changed});
    else
        FPage.ClearSelection();
}

// --- The edit mode ---------------------------------------------------------------

TGrab TMainForm::GrabUnder(int X, int Y) const
{
    // The handles of every selected bubble first, the newest selected on
    // top; then the topmost bubble under the point.
    const std::vector<TBubbleId>& selection = FPage.Selection();
    for (auto id = selection.rbegin(); id != selection.rend(); ++id) {
        const TGrab handle = HandleGrabAt(FPage.Bubbles(), FPage.IndexOf(*id), ZoomEd->Value(), {X, Y});
        if (handle.Kind != TGrabKind::None)
            return handle;
    }
    return GrabAt(FPage.Bubbles(), -1, CurrentViewOptions(), FCanvasState.PenWidth, {X, Y}, FPage.Looks());
}

bool TMainForm::IsSelected(TBubbleId Id) const
{
    const std::vector<TBubbleId>& selection = FPage.Selection();
    return std::find(selection.begin(), selection.end(), Id) != selection.end();
}

void TMainForm::EditMouseDown(int X, int Y, Qt::KeyboardModifiers Shift)
{
    if (FAddingTail) {
        FollowAddedTail(X, Y);
        EndAddingTail(true);
        return;
    }
    FPage.EndDrag();
    const std::vector<TBubbleId> before = FPage.Selection();
    const bool toggling = (Shift & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    if (!toggling && PressOnTail(X, Y))
        return;
    const TGrab grab = GrabUnder(X, Y);
    if (grab.Kind == TGrabKind::None) {
        // An empty place: a rubber band, which adds to the selection when
        // Shift or Ctrl is held, else replaces it.
        FRubberBand.emplace(TRubberBand{QPoint(X, Y), QPoint(X, Y), toggling ? before : std::vector<TBubbleId>{}});
        if (!toggling)
            FPage.ClearSelection();
    } else if (toggling) {
        // Shift or Ctrl with a click adds the bubble or takes it out.
        const TBubbleId id = FPage.IdAt(grab.Index);
        std::vector<TBubbleId> selection = before;
        if (IsSelected(id))
            std::erase(selection, id);
        else
            selection.push_back(id);
        FPage.Select(selection);
    } else {
        const TBubbleId id = FPage.IdAt(grab.Index);
        // The body of a bubble among several selected moves them all; a
        // handle acts on its own bubble; another bubble is selected alone.
        const bool together = grab.Kind == TGrabKind::Body && IsSelected(id) && before.size() > 1;
        if (!IsSelected(id) || (!together && grab.Kind == TGrabKind::Body))
            FPage.Select({id});
        std::vector<TBubbleId> dragged = together ? before : std::vector<TBubbleId>{id};
        // The grabbed bubble first: the pointer moves it, the others follow.
        std::erase(dragged, id);
        dragged.insert(dragged.begin(), id);
        const TBubbleShape shape = ShapeOf(FPage.Bubble(id));
        if (FPage.BeginDrag(dragged))
            FPointerDrag.emplace(grab, shape, TViewPoint{X, Y}, ZoomEd->Value());
        PaintBox1->setCursor(CursorFor(grab, shape));
    }
    if (FPage.Selection() != before)
        PaintBox1Paint(this);
}

bool TMainForm::FollowPointer(int X, int Y)
{
    if (!FPointerDrag || FPage.Dragged() == TBubbleId::None)
        return false;
    const TBubbleShape shape = FPointerDrag->ShapeAt({X, Y}, ZoomEd->Value());
    if (shape == ShapeOf(FPage.Bubble(FPage.Dragged())))
        return false;
    const std::vector<TBubbleShape> starts = FPage.DragStartShapes();
    if (starts.size() == 1) {
        FPage.UpdateDrag(shape);
        return true;
    }
    // The others move by what the grabbed one moved.
    const std::int32_t dx = shape.Left - starts.front().Left;
    const std::int32_t dy = shape.Top - starts.front().Top;
    std::vector<TBubbleShape> shapes{shape};
    for (std::size_t i = 1; i < starts.size(); ++i)
        shapes.push_back(DraggedShape(starts[i], {TGrabKind::Body, -1}, dx, dy));
    FPage.UpdateDragShapes(shapes);
    return true;
}

bool TMainForm::FollowRubberBand(int X, int Y)
{
    if (!FRubberBand || FRubberBand->To == QPoint(X, Y))
        return false;
    FRubberBand->To = QPoint(X, Y);
    // Every bubble the band touches (its box or its tip) is selected, with
    // those selected before when the band adds to them.
    const QRect band = QRect(FRubberBand->From, FRubberBand->To).normalized();
    std::vector<TBubbleId> selection = FRubberBand->Before;
    for (int i = 0; i < FPage.Count(); ++i) {
        const TViewBox b = HandleBounds(HandlesOf(BubbleAt(FPage.Bubbles(), i), ZoomEd->Value()));
        const QRect bounds(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
        if (bounds.intersects(band) || band.contains(bounds))
            selection.push_back(FPage.IdAt(i));
    }
    FPage.Select(selection);
    return true;
}

void TMainForm::EditMouseMove(int X, int Y)
{
    if (FAddingTail) {
        if (FollowAddedTail(X, Y))
            PaintBox1Paint(this);
        return;
    }
    if (FTailGrab && FPage.Dragged() != TBubbleId::None) {
        if (FollowTail(X, Y))
            PaintBox1Paint(this);
        return;
    }
    if (FPointerDrag && FPage.Dragged() != TBubbleId::None) {
        if (FollowPointer(X, Y))
            PaintBox1Paint(this);
        return;
    }
    if (FRubberBand) {
        FollowRubberBand(X, Y);
        PaintBox1Paint(this);
        return;
    }
    if (OverTailHandle(X, Y)) {
        PaintBox1->setCursor(Qt::CrossCursor);
        return;
    }
    const TGrab grab = GrabUnder(X, Y);
    if (grab.Kind == TGrabKind::None)
        PaintBox1->setCursor(Qt::ArrowCursor);
    else
        PaintBox1->setCursor(CursorFor(grab, ShapeOf(BubbleAt(FPage.Bubbles(), grab.Index))));
}

void TMainForm::EditMouseUp(int X, int Y)
{
    if (FTailGrab) {
        const bool moved = FollowTail(X, Y);
        FPage.EndDrag();
        FTailGrab.reset();
        if (moved)
            PaintBox1Paint(this);
        return;
    }
    if (FRubberBand) {
        FollowRubberBand(X, Y);
        FRubberBand.reset();
        PaintBox1Paint(this);
        return;
    }
    if (!FPointerDrag)
        return;
    const bool moved = FollowPointer(X, Y);
    FPage.EndDrag();
    FPointerDrag.reset();
    if (moved)
        PaintBox1Paint(this);
}

void TMainForm::PaintBox1DblClick(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    const TOwnChange own(FOwnChanges);
    if (!EditModeOn())
        return;
    // The press of the double-click has taken the bubble; it did not move.
    FPage.EndDrag();
    const TGrab grab = GrabUnder(X, Y);
    if (grab.Kind == TGrabKind::None)
        return;
    OpenTextEditor(FPage.IdAt(grab.Index)); // the text is edited in place
}

void TMainForm::PaintBox1KeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift, bool& Handled)
{
    const TOwnChange own(FOwnChanges);
    if (EditModeOn() && Key == Qt::Key_A && (Shift & Qt::ControlModifier)) {
        SelectAll();
        Handled = true;
        return;
    }
    if (!EditModeOn() || FPage.Selection().empty())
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
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (FPage.Selection().size() == 1)
            OpenTextEditor(FPage.Selection().front()); // the text is edited in place
        Handled = true;
        return;
    default:
        return;
    }
    Handled = true;
    FPage.EndDrag();
    // Every selected bubble moves; a run of arrow keys on the same bubbles
    // is one step.
    TStep moves;
    for (const TBubbleId id : FPage.Selection()) {
        const TBubbleShape before = ShapeOf(FPage.Bubble(id));
        const TBubbleShape after = DraggedShape(before, {TGrabKind::Body, FPage.IndexOf(id)}, dx, dy);
        if (after != before)
            moves.push_back(TShapeCommand{id, before, after, true});
    }
    if (!moves.empty() && FPage.DoAll(std::move(moves)))
        PaintBox1Paint(this);
}

void TMainForm::DeleteSelected()
{
    TStep removals;
    for (const TBubbleId id : FPage.Selection())
        removals.push_back(TRemoveCommand{id, -1, {}});
    FPage.DoAll(std::move(removals));
    PaintBox1Paint(this);
}

void TMainForm::ReorderSelected(TOrderStep Step)
{
    FPage.EndDrag();
    std::vector<bool> selected(static_cast<std::size_t>(FPage.Count()), false);
    for (const TBubbleId id : FPage.Selection())
        selected[static_cast<std::size_t>(FPage.IndexOf(id))] = true;
    // The moves in the order of the page at each move's time: the bubble
    // at From then goes to To.
    std::vector<TBubbleId> order;
    for (int i = 0; i < FPage.Count(); ++i)
        order.push_back(FPage.IdAt(i));
    TStep moves;
    for (const auto& [from, to] : OrderMoves(selected, Step)) {
        const TBubbleId moved = order[static_cast<std::size_t>(from)];
        moves.push_back(TOrderCommand{moved, to, -1});
        order.erase(order.begin() + from);
        order.insert(order.begin() + to, moved);
    }
    if (moves.empty())
        return;
    FPage.DoAll(std::move(moves));
    PaintBox1Paint(this);
}

void TMainForm::SelectAll()
{
    std::vector<TBubbleId> all;
    for (int i = 0; i < FPage.Count(); ++i)
        all.push_back(FPage.IdAt(i));
    FPage.Select(all);
    PaintBox1Paint(this);
}

void TMainForm::PaintEditHandles(QPainter& Canvas)
{
    if (!EditModeOn())
        return;
    for (const TBubbleId id : FPage.Selection()) {
        DrawBubbleHandles(Canvas, HandlesOf(FPage.Bubble(id), ZoomEd->Value()));
        DrawTailHandles(Canvas, TailHandlesOf(FPage.Bubble(id), FPage.Look(id), ZoomEd->Value()));
    }
    if (FRubberBand) {
        Canvas.save();
        Canvas.setRenderHint(QPainter::Antialiasing, false);
        Canvas.setBrush(Qt::NoBrush);
        Canvas.setPen(QPen(HandleFillColour(), 1, Qt::DashLine));
        Canvas.drawRect(QRect(FRubberBand->From, FRubberBand->To).normalized());
        Canvas.restore();
    }
}
