#pragma once
// A bubble's text in the view when its options ask for a layout of their own
// (alignment, lines that follow the body's shape, a font that shrinks to
// fit), and the mark the screen shows on a bubble whose text does not fit.
// With the default options the view draws the text as it always has
// (ViewComposer.cpp); this unit is not used for it.
#include "BubbleGeometry.h"
#include "BubbleList.h"
#include "TBubble.h"
#include "TBubbleLook.h"
#include "TViewOptions.h"
#include "TextLayout.h"

#include <QFont>
#include <QRect>

#include <cstdint>
#include <span>

class QPainter;
class TTextSpriteCache;

// Whether the options lay the text out as the view always has: left, from
// the top, in the text box, in the chosen font.
bool DefaultTextLayout(const TViewOptions& Options);

// Where the text of a bubble with this geometry is laid out by the options:
// the body's box (ordered), the text box, the kind's inside and the margin at
// the zoom, all in view pixels.
TTextPlacement TextPlacementOf(const TBubbleGeometry& Geometry, const TViewOptions& Options, TBubbleKind Kind);

// Draws the text laid out as placed; the painter paints on the buffer that
// holds the view's rectangle Shown, translated to view coordinates. The text
// is cached as the rectangle Frame (that holds Shown) shows it. Returns
// whether the text is cut: also when none of it is shown if AskCut, else
// then false.
bool DrawPlacedText(QPainter& Painter, const QRect& Shown, const QRect& Frame, const TTextPlacement& Placement,
                    const char* Text, const QFont& Font, const QColor& Colour, TTextSpriteCache& Sprites,
                    bool AskCut = true);

// The mark of a bubble whose text does not fit: a small red triangle pointing
// down, just above the lower edge of the body, in the middle; as large at
// every zoom, and never beyond the body's box.
QRect OverflowMarkRect(const TBubbleGeometry& Geometry);
void DrawOverflowMark(QPainter& Painter, const TBubbleGeometry& Geometry);

// Whether the view at the zoom shows the whole of the bubble's text, laid
// out by its options (Options: the bubble's own, the zoom aside) in the
// zoomed font within the zoomed boxes; in the font's own size also where it
// shrinks to fit.
bool TextFitsAtZoom(const TBubble& Bubble, TBubbleKind Kind, const TViewOptions& Options, std::int32_t Zoom);

// The bubble's box and tip with the body resized around its centre to the
// smallest box at which its text fits (FitBoxToText at TextAspectOf of the
// kind), as laid out by its options (Options: the bubble's own, the zoom
// aside) at 100 %, where the picture is saved, and grown further as little as
// needed for the text to fit at each of Zooms as well (TextFitsAtZoom): the
// zooms the user sees it at. The tip stays. The box comes ordered (left above
// right).
TBubbleShape ShapeFittedToText(const TBubble& Bubble, TBubbleKind Kind, const TViewOptions& Options,
                               std::span<const std::int32_t> Zooms = {});
