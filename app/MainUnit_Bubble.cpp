// The main window's tools for one bubble: the kind that new bubbles get (a
// list on the panel), the bubble's menu in the edit mode (its kind, tails
// added, removed, straightened), and the edit mode's handles of tails. Each
// change is one command of the page.
#include "MainUnit.h"

#include "BubbleHandles.h"
#include "TBitBtnXP.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TailHandles.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QScrollArea>

#include <array>

namespace {

struct TKindName {
    TBubbleKind Kind;
    const char* MenuText;  // in the bubble's menu
    const char* ListText;  // in the list of the panel
};
// The kinds a bubble can be given, in the order the menu and the list show them.
constexpr std::array<TKindName, 6> kKinds{{
    {TBubbleKind::Speech, "&Sprechblase", "Sprechblase"},
    {TBubbleKind::Box, "&Kasten", "Kasten"},
    {TBubbleKind::Thought, "&Gedankenblase", "Gedankenblase"},
    {TBubbleKind::Shout, "&Ruf", "Ruf"},
    {TBubbleKind::Whisper, "F&lüstern", "Flüstern"},
    {TBubbleKind::Caption, "&Erzähltext", "Erzähltext"},
}};

} // namespace

// --- Controls ---------------------------------------------------------------

void TMainForm::CreateBubbleControls()
{
    // In the free place right of "Blasen bearbeiten", below "Rand um Text".
    KindCombo = new QComboBox(Panel1);
    KindCombo->setObjectName(QStringLiteral("KindCombo"));
    KindCombo->setGeometry(152, 101, 145, 23);
    KindCombo->addItem(QStringLiteral("Form wie eingestellt"), int(TBubbleKind::Page));
    for (const TKindName& kind : kKinds)
        KindCombo->addItem(QString::fromUtf8(kind.ListText), int(kind.Kind));
    KindCombo->setToolTip(QStringLiteral("Form neuer Blasen; „Form wie eingestellt“ folgt dem Kästchen "
                                         "„Abgerundetes Rechteck anstatt Ellipse als Form“"));
    setTabOrder(EditModeCheck, KindCombo);
    setTabOrder(KindCombo, UndoBtn);

    // The bubble's menu is made when it is first shown.
    BubbleMenu.SetMaker([this] {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("BubbleMenu"));
        QMenu* form = menu->addMenu(QStringLiteral("&Form"));
        form->setObjectName(QStringLiteral("FormMenu"));
        auto* kinds = new QActionGroup(form);
        for (const TKindName& kind : kKinds) {
            QAction* act = form->addAction(QString::fromUtf8(kind.MenuText));
            act->setCheckable(true);
            act->setData(int(kind.Kind));
            kinds->addAction(act);
            connect(act, &QAction::triggered, this, [this, k = kind.Kind] { SetMenuBubbleKind(k); });
        }
        QAction* add = menu->addAction(QStringLiteral("Weiteren &Pfeil hinzufügen"));
        add->setObjectName(QStringLiteral("AddTailAct"));
        connect(add, &QAction::triggered, this, [this] { BeginAddingTail(); });
        QAction* remove = menu->addAction(QStringLiteral("Pfeil &entfernen"));
        remove->setObjectName(QStringLiteral("RemoveTailAct"));
        connect(remove, &QAction::triggered, this, [this] { RemoveMenuTail(); });
        QAction* straight = menu->addAction(QStringLiteral("Pfeil &gerade"));
        straight->setObjectName(QStringLiteral("StraightenTailAct"));
        connect(straight, &QAction::triggered, this, [this] { StraightenMenuTail(); });
        AddStyleEntries(menu);
        AddTextMenu(menu);
        return menu;
    });
}

TBubbleKind TMainForm::NewBubbleKind() const
{
    return static_cast<TBubbleKind>(KindCombo->currentData().toInt());
}

// --- The bubble's menu ---------------------------------------------------------

void TMainForm::ShowBubbleMenu(TBubbleId Id, int Tail, const QPoint& GlobalPos)
{
    if (!FPage.Contains(Id))
        return;
    FMenuBubble = Id;
    FMenuTail = Tail;
    const TBubbleLook& look = FPage.Look(Id);
    TBubbleKind shown = look.Kind;
    if (shown == TBubbleKind::Page)
        shown = RoundRectCheck->isChecked() ? TBubbleKind::Box : TBubbleKind::Speech;
    QMenu* menu = BubbleMenu;
    for (QAction* act : menu->findChild<QMenu*>(QStringLiteral("FormMenu"))->actions())
        act->setChecked(static_cast<TBubbleKind>(act->data().toInt()) == shown);
    const bool hasTails = ShownTails(look) > 0;
    menu->findChild<QAction*>(QStringLiteral("AddTailAct"))
        ->setEnabled(hasTails && ShownTails(look) < kMaxTails);
    // The bubble's own tail stays; further ones can go.
    menu->findChild<QAction*>(QStringLiteral("RemoveTailAct"))->setEnabled(hasTails && Tail > 0);
    const bool bent = Tail == 0 ? look.Bow != 0
                                : Tail > 0 && look.Tails[static_cast<std::size_t>(Tail - 1)].Bow != 0;
    menu->findChild<QAction*>(QStringLiteral("StraightenTailAct"))->setEnabled(hasTails && Tail >= 0 && bent);
    bool ownStyle = false;
    for (const TBubbleId id : MenuBubbles())
        ownStyle = ownStyle || !FPage.Look(id).Style.Empty();
    menu->findChild<QAction*>(QStringLiteral("PageStyleAct"))->setEnabled(ownStyle);
    menu->findChild<QAction*>(QStringLiteral("PasteStyleAct"))->setEnabled(FCopiedStyle.has_value());
    UpdateTextMenu(menu, Id);
    menu->popup(GlobalPos);
}

void TMainForm::ShowMenuOfSelection()
{
    // The menu key and Shift+F10: the selected bubble's menu over its middle,
    // otherwise the picture's menu.
    if (!EditModeOn() || FPage.Selection().empty()) {
        ShowPictureMenu(ScrollBox1->viewport()->mapToGlobal(QPoint(8, 8)));
        return;
    }
    const TBubbleId id = FPage.Selection().front();
    const TBubbleHandles handles = HandlesOf(FPage.Bubble(id), ZoomEd->Value());
    const QPoint middle((handles.Corners[0].X + handles.Corners[3].X) / 2,
                        (handles.Corners[0].Y + handles.Corners[3].Y) / 2);
    ShowBubbleMenu(id, -1, PaintBox1->mapToGlobal(middle));
}

void TMainForm::AddStyleEntries(QMenu* Menu)
{
    Menu->addSeparator();
    QAction* page = Menu->addAction(QStringLiteral("Stil der Seite &übernehmen"));
    page->setObjectName(QStringLiteral("PageStyleAct"));
    connect(page, &QAction::triggered, this, [this] { SetMenuBubblesStyle(std::nullopt); });
    QAction* copy = Menu->addAction(QStringLiteral("Stil &kopieren"));
    copy->setObjectName(QStringLiteral("CopyStyleAct"));
    connect(copy, &QAction::triggered, this, [this] {
        if (FPage.Contains(FMenuBubble))
            FCopiedStyle = FPage.Look(FMenuBubble).Style;
    });
    QAction* paste = Menu->addAction(QStringLiteral("Stil e&infügen"));
    paste->setObjectName(QStringLiteral("PasteStyleAct"));
    connect(paste, &QAction::triggered, this, [this] {
        // The bubbles get the copied bubble's own values and follow the
        // page where it did, so they look as it did.
        if (FCopiedStyle)
            SetMenuBubblesStyle(*FCopiedStyle);
    });
}

void TMainForm::SetMenuBubbleKind(TBubbleKind Kind)
{
    const TOwnChange own(FOwnChanges);
    if (ChangeLooks(MenuBubbles(), [Kind](TBubbleLook& look) { look.Kind = Kind; }))
        PaintBox1Paint(this);
}

void TMainForm::RemoveMenuTail()
{
    const TOwnChange own(FOwnChanges);
    if (!FPage.Contains(FMenuBubble) || FMenuTail <= 0)
        return;
    TBubbleLook look = FPage.Look(FMenuBubble);
    if (FMenuTail > static_cast<int>(look.Tails.size()))
        return;
    look.Tails.erase(look.Tails.begin() + (FMenuTail - 1));
    if (FPage.SetLook(FMenuBubble, look))
        PaintBox1Paint(this);
}

void TMainForm::StraightenMenuTail()
{
    const TOwnChange own(FOwnChanges);
    if (!FPage.Contains(FMenuBubble) || FMenuTail < 0)
        return;
    TBubbleLook look = FPage.Look(FMenuBubble);
    if (FMenuTail == 0)
        look.Bow = 0;
    else if (FMenuTail <= static_cast<int>(look.Tails.size()))
        look.Tails[static_cast<std::size_t>(FMenuTail - 1)].Bow = 0;
    if (FPage.SetLook(FMenuBubble, look))
        PaintBox1Paint(this);
}

// --- Adding a tail ------------------------------------------------------------------

void TMainForm::BeginAddingTail()
{
    const TOwnChange own(FOwnChanges);
    if (!FPage.Contains(FMenuBubble) || !EditModeOn())
        return;
    // The new tail's tip follows the pointer until a click places it; the
    // whole of it is one drag of the bubble's look, so one step.
    if (!FPage.BeginDrag(FMenuBubble))
        return;
    FAddingTail = true;
    const QPoint at = PaintBox1->mapFromGlobal(QCursor::pos());
    TBubbleLook look = FPage.Look(FMenuBubble);
    look.Tails.push_back(TailTowards(FPage.Bubble(FMenuBubble), {at.x(), at.y()}, ZoomEd->Value()));
    FPage.UpdateDragLook(look);
    FPage.Select({FMenuBubble});
    PaintBox1->setCursor(Qt::CrossCursor);
    PaintBox1Paint(this);
}

bool TMainForm::FollowAddedTail(int X, int Y)
{
    const TBubbleId id = FPage.Dragged();
    if (!FAddingTail || id == TBubbleId::None)
        return false;
    TBubbleLook look = FPage.Look(id);
    if (look.Tails.empty())
        return false;
    look.Tails.back() = TailTowards(FPage.Bubble(id), {X, Y}, ZoomEd->Value());
    if (look == FPage.Look(id))
        return false;
    FPage.UpdateDragLook(look);
    return true;
}

void TMainForm::EndAddingTail(bool Keep)
{
    if (!FAddingTail)
        return;
    FAddingTail = false;
    if (Keep)
        FPage.EndDrag();
    else
        FPage.CancelDrag();
    PaintBox1->unsetCursor();
    PaintBox1Paint(this);
}

void TMainForm::EscapeKey()
{
    // Escape ends the adding of a tail, leaving nothing; otherwise it clicks
    // "Letzte Blase löschen...".
    if (FAddingTail) {
        const TOwnChange own(FOwnChanges);
        EndAddingTail(false);
        return;
    }
    DelBtn->click();
}

// --- Tails in the edit mode --------------------------------------------------------------

TBubbleId TMainForm::TailHandleUnder(int X, int Y, TTailGrab& Grab) const
{
    // The newest selected bubble's handles lie on top.
    const std::vector<TBubbleId>& selection = FPage.Selection();
    for (auto id = selection.rbegin(); id != selection.rend(); ++id) {
        Grab = TailHandleAt(FPage.Bubble(*id), FPage.Look(*id), ZoomEd->Value(), {X, Y});
        if (Grab.Part != TTailPart::None)
            return *id;
    }
    return TBubbleId::None;
}

bool TMainForm::PressOnTail(int X, int Y)
{
    // The handles of the selected bubbles' tails come before everything else.
    TTailGrab grab;
    const TBubbleId id = TailHandleUnder(X, Y, grab);
    if (id == TBubbleId::None || !FPage.BeginDrag(id))
        return false;
    FTailGrab = grab;
    FTailLookBefore = FPage.Look(id);
    PaintBox1->setCursor(Qt::CrossCursor);
    return true;
}

bool TMainForm::FollowTail(int X, int Y)
{
    const TBubbleId id = FPage.Dragged();
    if (!FTailGrab || id == TBubbleId::None)
        return false;
    const TBubbleLook look = DraggedTail(FPage.Bubble(id), FTailLookBefore, *FTailGrab, {X, Y}, ZoomEd->Value());
    if (look == FPage.Look(id))
        return false;
    FPage.UpdateDragLook(look);
    return true;
}

bool TMainForm::OverTailHandle(int X, int Y) const
{
    TTailGrab grab;
    return TailHandleUnder(X, Y, grab) != TBubbleId::None;
}

void TMainForm::RightPressInEditMode(int X, int Y)
{
    // A tail of the selected bubble first: it may lie over other bubbles.
    if (!FPage.Selection().empty()) {
        const TBubbleId id = FPage.Selection().front();
        const int tail = TailAt(FPage.Bubble(id), FPage.Look(id), ZoomEd->Value(), StyledOptions(CurrentViewOptions(), FPage.Look(id).Style).Pfeil, {X, Y});
        if (tail >= 0) {
            ShowBubbleMenu(id, tail, PaintBox1->mapToGlobal(QPoint(X, Y)));
            return;
        }
    }
    const TGrab grab = GrabUnder(X, Y);
    // A bubble among those selected keeps them selected: its menu acts on all.
    if (grab.Index < 0 || !IsSelected(FPage.IdAt(grab.Index)))
        SelectIndex(grab.Index);
    PaintBox1Paint(this);
    const QPoint global = PaintBox1->mapToGlobal(QPoint(X, Y));
    if (grab.Kind == TGrabKind::None) {
        ShowPictureMenu(global);
        return;
    }
    const TBubbleId id = FPage.IdAt(grab.Index);
    const int tail = TailAt(FPage.Bubble(id), FPage.Look(id), ZoomEd->Value(), StyledOptions(CurrentViewOptions(), FPage.Look(id).Style).Pfeil, {X, Y});
    ShowBubbleMenu(id, tail, global);
}
