#pragma once
// Figures drawn as one layer: anti-aliased ("Kanten glätten"), blurred (a
// soft shadow) or not wholly opaque (a shadow seen through). Such a figure is
// first drawn alone into an image of its own, as coverage in its colours,
// then blurred and faded as a whole, and laid over the view; a figure drawn
// straight onto the view could neither be blurred nor faded without its
// outline and inside blending twice where they meet.
//
// A smooth figure is its outline path (body and tails united into one area,
// so that no seam shows where a tail meets the body) filled and stroked once,
// anti-aliased; a one-pixel pen stays one pixel wide and closed. A figure
// that is not smooth is drawn by DrawBubbleFigure's pixel rules, so its
// pixels are those of the same figure drawn opaque and sharp.
#include "BubbleFigure.h"

#include <QFont>
#include <QImage>
#include <QRgb>

#include <array>
#include <QRect>

class QPainter;

// Whether the figure is drawn as one layer: smooth, blurred or faded.
bool DrawsAsSprite(const TBubbleFigure& Figure);

// The pixels of rectangle Area (view coordinates, within the figure's
// bounds) of the figure drawn alone onto transparency, premultiplied ARGB32:
// blurred and faded as the figure asks. Null when no image of Area's size
// can be had.
QImage FigureSprite(const TBubbleFigure& Figure, const QRect& Area);

// Whether Figure (smooth, of one colour: a shadow) covers the same pixels as
// Other (opaque) as much as Other's layer does, moved: the same shape, so that
// Figure's layer can be made from Other's (CoverageLayer) without drawing it.
bool SharesCoverage(const TBubbleFigure& Figure, const TBubbleFigure& Other);

// The blurred coverage of Figure (a shadow) made from the layer of a figure
// it shares its coverage with (same corner, as FigureSprite made it of that
// figure's bounds): one byte per pixel (Format_Alpha8), Figure's blur wide
// round Other's pixels. Laid on in ShadowShades, it gives the pixels
// FigureSprite gives for Figure's bounds.
QImage ShadowCoverage(const TBubbleFigure& Figure, const QImage& Other);

// The premultiplied colour of each coverage level of a figure of one colour
// (a shadow), faded by its opacity.
std::array<QRgb, 256> ShadowShades(const TBubbleFigure& Figure);

// A coverage (Format_Alpha8) in its shades: premultiplied ARGB32, null when
// no image that large can be had.
QImage ShadedCoverage(const QImage& Coverage, const std::array<QRgb, 256>& Shades);

// The layer of Figure made from the layer of a figure it shares its
// coverage with: ShadowCoverage in ShadowShades, premultiplied ARGB32.
QImage CoverageLayer(const TBubbleFigure& Figure, const QImage& Other);

// Draws the figure's layer with the painter: the part of it that the painter
// can show (with the blur's reach round it), made by FigureSprite.
void DrawFigureSprite(QPainter& Painter, const TBubbleFigure& Figure);

// The font a bubble's text is drawn in: with Smooth its glyphs anti-aliased
// whatever the system prefers, without it the font as it is.
QFont SmoothedFont(const QFont& Font, bool Smooth);
