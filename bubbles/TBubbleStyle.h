#pragma once
// A bubble's own style: the option values given to this one bubble. Each
// value is either given (then it is the bubble's) or absent (then the bubble
// follows the page's option). A bubble without any given value is drawn with
// the page's options, as every bubble always was.
#include <QColor>
#include <QFont>

#include <cstdint>
#include <optional>

enum class TTextAlign : std::uint8_t { Left, Centre, Right };
enum class TTextVAlign : std::uint8_t { Top, Middle };

struct TBubbleStyle {
    // The option controls' values.
    std::optional<QColor> Fill;
    std::optional<QColor> Outline;
    std::optional<std::int32_t> PenW;     // "Linienbreite"
    std::optional<std::int32_t> Pfeil;    // "Breite des Pfeils in %"
    std::optional<std::int32_t> Rand;     // "Rand um Text"
    std::optional<bool> Shadow;           // "Schatten hinzufügen"
    std::optional<std::int32_t> Schatten; // "Schattenentfernung"
    std::optional<bool> RoundRect;        // the shape check box
    std::optional<QFont> Font;
    std::optional<QColor> FontColor;
    // The text's layout.
    std::optional<TTextAlign> Align;
    std::optional<TTextVAlign> VAlign;
    std::optional<bool> FollowShape;   // lines follow the body's shape
    std::optional<bool> FitFont;       // the font shrinks until the text fits
    // The drawing.
    std::optional<bool> Smooth;            // anti-aliased edges and text
    std::optional<QColor> ShadowColor;     // with its opacity as alpha
    std::optional<std::int32_t> ShadowBlur; // picture pixels; 0 the hard shadow

    bool Empty() const { return *this == TBubbleStyle{}; }
    friend bool operator==(const TBubbleStyle&, const TBubbleStyle&) = default;
};

// The values of Over that are given, put over those of Under: a style pasted
// onto a bubble keeps what the bubble had of its own where the pasted style
// gives nothing.
TBubbleStyle MergedStyle(const TBubbleStyle& Under, const TBubbleStyle& Over);
