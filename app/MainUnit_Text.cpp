// The main window's tools for a bubble's text: the "Text" part of the
// bubble's menu (alignment, lines that follow the shape, a font that fits the
// balloon, a balloon that fits the text) and the editing of a text in place
// over its balloon. Each change is one command of the page.
#include "MainUnit.h"

#include "BubbleFont.h"
#include "BubbleList.h"
#include "BubbleText.h"
#include "DeviceView.h"
#include "SmoothFigure.h"
#include "TInPlaceTextEditor.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QMenu>

#include <array>
#include <functional>

namespace {

struct TAlignName {
    TTextAlign Align;
    const char* Text;
};
constexpr std::array<TAlignName, 3> kAligns{{
    {TTextAlign::Left, "&Links"},
    {TTextAlign::Centre, "&Mitte"},
    {TTextAlign::Right, "&Rechts"},
}};

struct TVAlignName {
    TTextVAlign VAlign;
    const char* Text;
};
constexpr std::array<TVAlignName, 2> kVAligns{{
    {TTextVAlign::Top, "&Oben"},
    {TTextVAlign::Middle, "Senkrecht mi&ttig"},
}};

} // namespace

TViewOptions TMainForm::BubbleViewOptions(TBubbleId Id) const
{
    return StyledOptions(CurrentViewOptions(), FPage.Look(Id).Style);
}

// --- The bubble menu's text entries -------------------------------------------------

void TMainForm::AddTextMenu(QMenu* Menu)
{
    Menu->addSeparator();
    QMenu* text = Menu->addMenu(QStringLiteral("&Text"));
    text->setObjectName(QStringLiteral("TextMenu"));
    auto* across = new QActionGroup(text);
    for (const TAlignName& a : kAligns) {
        QAction* act = text->addAction(QString::fromUtf8(a.Text));
        act->setCheckable(true);
        act->setData(int(a.Align));
        act->setObjectName(QStringLiteral("AlignAct"));
        across->addAction(act);
        connect(act, &QAction::triggered, this, [this, v = a.Align] {
            ChangeMenuBubbleStyle([v](TBubbleStyle& s, const TViewOptions&) { s.Align = v; });
        });
    }
    text->addSeparator();
    auto* down = new QActionGroup(text);
    for (const TVAlignName& a : kVAligns) {
        QAction* act = text->addAction(QString::fromUtf8(a.Text));
        act->setCheckable(true);
        act->setData(int(a.VAlign));
        act->setObjectName(QStringLiteral("VAlignAct"));
        down->addAction(act);
        connect(act, &QAction::triggered, this, [this, v = a.VAlign] {
            ChangeMenuBubbleStyle([v](TBubbleStyle& s, const TViewOptions&) { s.VAlign = v; });
        });
    }
    text->addSeparator();
    QAction* follow = text->addAction(QStringLiteral("&Zeilen folgen der Form"));
    follow->setObjectName(QStringLiteral("FollowShapeAct"));
    follow->setCheckable(true);
    connect(follow, &QAction::triggered, this, [this] {
        ChangeMenuBubbleStyle([](TBubbleStyle& s, const TViewOptions& o) { s.FollowShape = !o.FollowShape; });
    });
    QAction* fit = text->addAction(QStringLiteral("Schrift an Blase anpassen"));
    fit->setObjectName(QStringLiteral("FitFontAct"));
    fit->setCheckable(true);
    connect(fit, &QAction::triggered, this, [this] {
        ChangeMenuBubbleStyle([](TBubbleStyle& s, const TViewOptions& o) { s.FitFont = !o.FitFont; });
    });

    QAction* box = Menu->addAction(QStringLiteral("Blase an Text &anpassen"));
    box->setObjectName(QStringLiteral("FitBoxAct"));
    connect(box, &QAction::triggered, this, [this] { FitMenuBubbleToText(); });
}

void TMainForm::UpdateTextMenu(QMenu* Menu, TBubbleId Id)
{
    const TViewOptions o = BubbleViewOptions(Id);
    auto* text = Menu->findChild<QMenu*>(QStringLiteral("TextMenu"));
    for (QAction* act : text->actions()) {
        if (act->objectName() == QLatin1String("AlignAct"))
            act->setChecked(static_cast<TTextAlign>(act->data().toInt()) == o.Align);
        else if (act->objectName() == QLatin1String("VAlignAct"))
            act->setChecked(static_cast<TTextVAlign>(act->data().toInt()) == o.VAlign);
        else if (act->objectName() == QLatin1String("FollowShapeAct"))
            act->setChecked(o.FollowShape);
        else if (act->objectName() == QLatin1String("FitFontAct"))
            act->setChecked(o.FitFont);
    }
    bool hasText = false;
    for (const TBubbleId id : MenuBubbles()) {
        const char* content = FPage.Bubble(id).Text;
        hasText = hasText || (content != nullptr && content[0] != '\0');
    }
    Menu->findChild<QAction*>(QStringLiteral("FitBoxAct"))->setEnabled(hasText);
}

void TMainForm::ChangeMenuBubbleStyle(const std::function<void(TBubbleStyle&, const TViewOptions&)>& Change)
{
    // The bubbles the menu acts on (those selected when its bubble is one of
    // them, else its bubble alone), as one step. A switch turns the menu
    // bubble's value over, whether the page or its own style gave it, and
    // gives the others the same.
    const TOwnChange own(FOwnChanges);
    if (!FPage.Contains(FMenuBubble))
        return;
    const TViewOptions shown = BubbleViewOptions(FMenuBubble);
    TStep changes;
    for (const TBubbleId id : MenuBubbles()) {
        TBubbleLook look = FPage.Look(id);
        Change(look.Style, shown);
        changes.push_back(TLookCommand{id, {}, look});
    }
    if (!changes.empty() && FPage.DoAll(std::move(changes)))
        PaintBox1Paint(this);
}

void TMainForm::FitMenuBubbleToText()
{
    // The text fits at 100 %, where the picture is saved, and at the zoom it
    // is seen at: on a screen with finer device pixels, at their zooms.
    const qreal ratio = PaintBox1->devicePixelRatioF();
    const std::int32_t shown[] = {ZoomEd->Value(), DeviceZoom(ZoomEd->Value(), ratio), DeviceZoom(100, ratio)};
    // Each of the menu's bubbles that has a text, as one step.
    const TOwnChange own(FOwnChanges);
    TStep changes;
    for (const TBubbleId id : MenuBubbles()) {
        const TBubble& bubble = FPage.Bubble(id);
        if (bubble.Text == nullptr || bubble.Text[0] == '\0')
            continue;
        const TBubbleShape shape = ShapeFittedToText(bubble, FPage.Look(id).Kind, BubbleViewOptions(id), shown);
        changes.push_back(TShapeCommand{id, {}, shape, false});
    }
    if (!changes.empty() && FPage.DoAll(std::move(changes)))
        PaintBox1Paint(this);
}

// --- Editing in place -------------------------------------------------------------------

void TMainForm::OpenTextEditor(TBubbleId Id)
{
    if (!FPage.Contains(Id))
        return;
    if (FTextEditor == nullptr) {
        FTextEditor = new TInPlaceTextEditor(PaintBox1);
        connect(FTextEditor, &TInPlaceTextEditor::Confirmed, this, [this](const QByteArray& Text) {
            const TOwnChange own(FOwnChanges);
            const TBubbleId id = std::exchange(FTextBubble, TBubbleId::None);
            if (FPage.Contains(id))
                FPage.SetText(id, KeepText(Text.constData()));
            PaintBox1Paint(this);
        });
        connect(FTextEditor, &TInPlaceTextEditor::Cancelled, this, [this] {
            FTextBubble = TBubbleId::None;
            PaintBox1Paint(this);
        });
    }
    FTextEditor->Cancel();
    FPage.EndDrag();
    FPage.Select({Id});
    // The text laid out as the view draws it, in the same font: at the
    // screen's device pixels, at the zoom times their ratio.
    const qreal ratio = PaintBox1->devicePixelRatioF();
    TViewOptions o = BubbleViewOptions(Id);
    o.Zoom = DeviceZoom(ZoomEd->Value(), ratio);
    const TBubble& bubble = FPage.Bubble(Id);
    const TBubbleGeometry g = ComputeBubbleGeometry(bubble, o.Zoom, o.PenW, o.Pfeil, o.Rand,
                                                    FCanvasState.PenWidth);
    const QFont font = SmoothedFont(ZoomedFont(o.Font, o.Zoom), o.Smooth);
    TTextPlacement placement = TextPlacementOf(g, o, FPage.Look(Id).Kind);
    // Where the room cannot show a line, what is typed is laid out over the
    // body (the bubble then draws little or none of it, and marks it cut).
    const QRect room = placement.Room();
    const QFontMetrics metrics(font);
    if (room.isEmpty()
        || (!placement.FitFont
            && (room.height() < metrics.height() || room.width() < metrics.averageCharWidth() * 4))) {
        placement.TextBox = placement.Body;
        placement.Settings.FollowShape = false;
    }
    FTextBubble = Id;
    FTextEditor->Open(placement, bubble.Text, font, o.FontColor, o.Fill, ratio);
    // The bubble's own text gives way to the field.
    PaintBox1Paint(this);
}

void TMainForm::ConfirmTextEditor()
{
    if (FTextEditor != nullptr && FTextEditor->IsOpen())
        FTextEditor->Confirm();
}

std::span<const TBubbleLook> TMainForm::LooksToCompose()
{
    const int index = FPage.IndexOf(FTextBubble);
    if (index < 0 || FTextEditor == nullptr || !FTextEditor->IsOpen())
        return FPage.Looks();
    // The text being edited is drawn by the field alone: the view draws it in
    // no colour.
    FLooksWhileEditing = FPage.Looks();
    FLooksWhileEditing.resize(static_cast<std::size_t>(FPage.Count()));
    FLooksWhileEditing[static_cast<std::size_t>(index)].Style.FontColor = QColor(0, 0, 0, 0);
    return FLooksWhileEditing;
}
