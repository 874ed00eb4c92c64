#include "TViewOptions.h"

#include "BubbleGeometry.h"

namespace {

template <typename T>
void take(T& Value, const std::optional<T>& Given)
{
    if (Given)
        Value = *Given;
}

template <typename T>
void over(std::optional<T>& Value, const std::optional<T>& Given)
{
    if (Given)
        Value = Given;
}

} // namespace

TBubbleStyle MergedStyle(const TBubbleStyle& Under, const TBubbleStyle& Over)
{
    TBubbleStyle s = Under;
    over(s.Fill, Over.Fill);
    over(s.Outline, Over.Outline);
    over(s.PenW, Over.PenW);
    over(s.Pfeil, Over.Pfeil);
    over(s.Rand, Over.Rand);
    over(s.Shadow, Over.Shadow);
    over(s.Schatten, Over.Schatten);
    over(s.RoundRect, Over.RoundRect);
    over(s.Font, Over.Font);
    over(s.FontColor, Over.FontColor);
    over(s.Align, Over.Align);
    over(s.VAlign, Over.VAlign);
    over(s.FollowShape, Over.FollowShape);
    over(s.FitFont, Over.FitFont);
    over(s.Smooth, Over.Smooth);
    over(s.ShadowColor, Over.ShadowColor);
    over(s.ShadowBlur, Over.ShadowBlur);
    return s;
}

TViewOptions StyledOptions(const TViewOptions& Page, const TBubbleStyle& Style)
{
    TViewOptions o = Page;
    take(o.Fill, Style.Fill);
    take(o.Outline, Style.Outline);
    take(o.PenW, Style.PenW);
    take(o.Pfeil, Style.Pfeil);
    take(o.Rand, Style.Rand);
    take(o.Shadow, Style.Shadow);
    take(o.Schatten, Style.Schatten);
    take(o.RoundRect, Style.RoundRect);
    take(o.Font, Style.Font);
    take(o.FontColor, Style.FontColor);
    take(o.Align, Style.Align);
    take(o.VAlign, Style.VAlign);
    take(o.FollowShape, Style.FollowShape);
    take(o.FitFont, Style.FitFont);
    take(o.Smooth, Style.Smooth);
    take(o.ShadowColor, Style.ShadowColor);
    take(o.ShadowBlur, Style.ShadowBlur);
    return o;
}

TBubbleStyle StyleOfOptions(const TViewOptions& o)
{
    TBubbleStyle s;
    s.Fill = o.Fill;
    s.Outline = o.Outline;
    s.PenW = o.PenW;
    s.Pfeil = o.Pfeil;
    s.Rand = o.Rand;
    s.Shadow = o.Shadow;
    s.Schatten = o.Schatten;
    s.RoundRect = o.RoundRect;
    s.Font = o.Font;
    s.FontColor = o.FontColor;
    s.Align = o.Align;
    s.VAlign = o.VAlign;
    s.FollowShape = o.FollowShape;
    s.FitFont = o.FitFont;
    s.Smooth = o.Smooth;
    s.ShadowColor = o.ShadowColor;
    s.ShadowBlur = o.ShadowBlur;
    return s;
}

const TViewOptions& BubbleOptions(const TViewOptions& Page, std::span<const TBubbleLook> Looks, std::size_t Index,
                                  TViewOptions& Scratch)
{
    const TBubbleStyle& style = LookOf(Looks, Index).Style;
    if (style.Empty())
        return Page;
    Scratch = StyledOptions(Page, style);
    return Scratch;
}
