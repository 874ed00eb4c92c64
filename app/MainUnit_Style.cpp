// The option controls and whom they speak for: with bubbles selected in the
// edit mode they show the first selected bubble's style and a change gives
// the selected bubbles that value as their own (one step); otherwise they
// show and change the page's options, as they always have. While they show
// a selection, the page's values wait in FPageStyle.
#include "MainUnit.h"

#include "TRxSpinEdit.h"
#include "TShape.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>

void TMainForm::CreateStyleControls()
{
    // A line at the foot of the window says whom the controls speak for.
    StyleModeLabel = new QLabel(StatusBar1);
    StyleModeLabel->setObjectName(QStringLiteral("StyleModeLabel"));
    StatusBar1->addPermanentWidget(StyleModeLabel);
    StyleModeLabel->setText(QStringLiteral("Einstellungen: Stil aller Blasen"));
}

TViewOptions TMainForm::CurrentViewOptions() const
{
    TViewOptions options = ControlOptions();
    if (FPageStyle)
        options = StyledOptions(options, *FPageStyle);
    return options;
}

bool TMainForm::ControlsShowSelection() const
{
    return FPageStyle.has_value();
}

void TMainForm::ShowOptionsInControls(const TViewOptions& Options)
{
    // Values put in are no change by the user: the controls' handlers are
    // not told.
    const std::pair<TRxSpinEdit*, std::int32_t> values[] = {
        {PenW, Options.PenW}, {PfeilEd, Options.Pfeil}, {SchattenEd, Options.Schatten}, {RandEd, Options.Rand}};
    for (const auto& [edit, value] : values) {
        if (edit->Value() == value)
            continue;
        const QSignalBlocker quiet(edit);
        edit->SetValue(value);
    }
    SchattenCheck->setChecked(Options.Shadow);
    RoundRectCheck->setChecked(Options.RoundRect);
    if (Shape1->BrushColor() != Options.Fill)
        Shape1->SetBrushColor(Options.Fill);
    if (Shape2->BrushColor() != Options.Outline)
        Shape2->SetBrushColor(Options.Outline);
    Font = Options.Font;
    FontColor = Options.FontColor;
    FPageText = Options;
    ShowDrawingOptions(Options);
}

void TMainForm::SyncStyleControls()
{
    if (StyleModeLabel == nullptr)
        return;
    const std::vector<TBubbleId>& selection = FPage.Selection();
    if (EditModeOn() && !selection.empty()) {
        if (!FPageStyle)
            FPageStyle = StyleOfOptions(ControlOptions());
        const TViewOptions page = CurrentViewOptions();
        ShowOptionsInControls(StyledOptions(page, FPage.Look(selection.front()).Style));
        StyleModeLabel->setText(selection.size() == 1
                                    ? QStringLiteral("Einstellungen: Stil der ausgewählten Blase")
                                    : QStringLiteral("Einstellungen: Stil der %1 ausgewählten Blasen")
                                          .arg(selection.size()));
    } else if (FPageStyle) {
        const TViewOptions page = CurrentViewOptions();
        FPageStyle.reset();
        ShowOptionsInControls(page);
        StyleModeLabel->setText(QStringLiteral("Einstellungen: Stil aller Blasen"));
    }
}

bool TMainForm::GiveSelectionStyle(const TBubbleStyle& Given)
{
    if (!FPageStyle)
        return false;
    const TOwnChange own(FOwnChanges);
    ChangeLooks(FPage.Selection(), [&](TBubbleLook& look) { look.Style = MergedStyle(look.Style, Given); });
    PaintBox1Paint(this);
    return true;
}

bool TMainForm::ChangeLooks(const std::vector<TBubbleId>& Ids, const std::function<void(TBubbleLook&)>& Change)
{
    TStep changes;
    for (const TBubbleId id : Ids) {
        TBubbleLook look = FPage.Look(id);
        Change(look);
        changes.push_back(TLookCommand{id, {}, look});
    }
    return !changes.empty() && FPage.DoAll(std::move(changes));
}

void TMainForm::SetMenuBubblesStyle(const std::optional<TBubbleStyle>& Style)
{
    // The bubbles the menu acts on: those selected when its bubble is one
    // of them, else its bubble alone. No style: each takes the page's.
    const TOwnChange own(FOwnChanges);
    if (ChangeLooks(MenuBubbles(), [&](TBubbleLook& look) { look.Style = Style.value_or(TBubbleStyle{}); }))
        PaintBox1Paint(this);
}

std::vector<TBubbleId> TMainForm::MenuBubbles() const
{
    if (!FPage.Contains(FMenuBubble))
        return {};
    if (IsSelected(FMenuBubble))
        return FPage.Selection();
    return {FMenuBubble};
}
