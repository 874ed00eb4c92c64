/*
 * Maps between a bubble's style and the page's options through one list of field pairs, so merging
 * styles, applying a style to options and reading a style back out of options all cover the same
 * values. Zoom and ShowOverflow are not in the list, so a styled bubble always keeps the page's
 * zoom and overflow mark.
 */
#include "TViewOptions.h"

#include "BubbleGeometry.h"

namespace {

// Calls Field with each value of a style and the option it stands for: the
// one list of what a style can give.
template <typename F>
void eachValue(F&& Field)
{
    Field(&TBubbleStyle::Fill, &TViewOptions::Fill);
    Field(&TBubbleStyle::Outline, &TViewOptions::Outline);
    Field(&TBubbleStyle::PenW, &TViewOptions::PenW);
    Field(&TBubbleStyle::Pfeil, &TViewOptions::Pfeil);
    Field(&TBubbleStyle::Rand, &TViewOptions::Rand);
    Field(&TBubbleStyle::Shadow, &TViewOptions::Shadow);
    Field(&TBubbleStyle::Schatten, &TViewOptions::Schatten);
    Field(&TBubbleStyle::RoundRect, &TViewOptions::RoundRect);
    Field(&TBubbleStyle::Font, &TViewOptions::Font);
    Field(&TBubbleStyle::FontColor, &TViewOptions::FontColor);
    Field(&TBubbleStyle::Align, &TViewOptions::Align);
    Field(&TBubbleStyle::VAlign, &TViewOptions::VAlign);
    Field(&TBubbleStyle::FollowShape, &TViewOptions::FollowShape);
    Field(&TBubbleStyle::FitFont, &TViewOptions::FitFont);
    Field(&TBubbleStyle::Smooth, &TViewOptions::Smooth);
    Field(&TBubbleStyle::ShadowColor, &TViewOptions::ShadowColor);
    Field(&TBubbleStyle::ShadowBlur, &TViewOptions::ShadowBlur);
}

} // namespace

TBubbleStyle MergedStyle(const TBubbleStyle& Under, const TBubbleStyle& Over)
{
    TBubbleStyle merged = Under;
    eachValue([&](auto value, auto) {
        // An optional tests true only when it is given, so a value absent from Over leaves
        // whatever Under had, given or not.
        if (Over.*value)
            merged.*value = Over.*value;
    });
    return merged;
}

TViewOptions StyledOptions(const TViewOptions& Page, const TBubbleStyle& Style)
{
    TViewOptions styled = Page;
    eachValue([&](auto value, auto option) {
        // Only given values replace the page's; an absent one keeps the option as copied from
        // Page.
        if (Style.*value)
            styled.*option = *(Style.*value);
    });
    return styled;
}

TBubbleStyle StyleOfOptions(const TViewOptions& Options)
{
    TBubbleStyle style;
    // Every field is assigned, so the result gives all values, and StyledOptions of it over any
    // page yields Options apart from Zoom and ShowOverflow.
    eachValue([&](auto value, auto option) { style.*value = Options.*option; });
    return style;
}

const TViewOptions& BubbleOptions(const TViewOptions& Page, std::span<const TBubbleLook> Looks, std::size_t Index,
                                  TViewOptions& Scratch)
{
    const TBubbleStyle& style = LookOf(Looks, Index).Style;
    // The returned reference is Page or Scratch, so the caller must keep both alive while using
    // it; an unstyled bubble costs no copy.
    if (style.Empty())
        return Page;
    Scratch = StyledOptions(Page, style);
    return Scratch;
}
