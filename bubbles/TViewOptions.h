#pragma once
// The option values a view is composed with: the page's, as the controls
// hold them at the moment of composing, and a bubble's, where its own style
// gives values of its own.
#include "TBubbleLook.h"
#include "TBubbleStyle.h"

#include <QColor>
#include <QFont>

#include <cstddef>
#include <cstdint>
#include <span>

struct TViewOptions {
    std::int32_t Zoom = 100;    // percent
    std::int32_t PenW = 2;      // outline width, picture pixels
    std::int32_t Pfeil = 10;    // tail width, percent of the centre-to-tip distance
    std::int32_t Schatten = 4;  // shadow offset, picture pixels
    std::int32_t Rand = 5;      // text margin, picture pixels
    bool Shadow = true;
    bool RoundRect = false;
    QColor Fill = Qt::white;
    QColor Outline = Qt::black;
    QFont Font;
    QColor FontColor = Qt::black;
    // Beyond the option controls; the defaults draw as the view always has.
    TTextAlign Align = TTextAlign::Left;
    TTextVAlign VAlign = TTextVAlign::Top;
    bool FollowShape = false;
    bool FitFont = false;
    bool Smooth = false;                 // anti-aliased edges and text
    QColor ShadowColor = Qt::black;      // its alpha is the shadow's opacity
    std::int32_t ShadowBlur = 0;         // picture pixels; 0 the hard shadow
    // The view on the screen, not the picture as saved, copied or printed:
    // a bubble whose text does not fit shows a mark (BubbleText.h).
    bool ShowOverflow = false;
    // Every option takes part: a frame drawn with other options is another
    // frame.
    friend bool operator==(const TViewOptions&, const TViewOptions&) = default;
};

// The options a bubble with this style is drawn with: the page's, with the
// values the style gives in their place. The zoom stays the page's.
TViewOptions StyledOptions(const TViewOptions& Page, const TBubbleStyle& Style);

// The style that gives every value of the options (the zoom aside).
TBubbleStyle StyleOfOptions(const TViewOptions& Options);

// The options of bubble Index among Looks (one per bubble; an empty span:
// every bubble follows the page). Returns Page itself for a bubble without a
// style of its own, else Scratch filled with its options.
const TViewOptions& BubbleOptions(const TViewOptions& Page, std::span<const TBubbleLook> Looks, std::size_t Index,
                                  TViewOptions& Scratch);
