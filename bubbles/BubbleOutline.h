#pragma once
// The shapes of a bubble figure as painter paths in view coordinates, moved
// by the figure's Offset: its body (ellipse, rounded or square rectangle,
// cloud, burst) and each of its tails (a triangle, bent with quadratic sides,
// or for a cloud a trail of small ellipses). Drawing, bounds and hit test
// all read them from here.
#include "BubbleFigure.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// Corner ellipse of a rounded body: 20 x 20 view pixels at every zoom.
constexpr qreal kFigureCornerRadius = 10.0;

// Dashes and gaps of a dashed outline, in pen widths.
const QList<qreal>& FigureDashPattern();

// The body alone.
QPainterPath FigureBodyPath(const TBubbleFigure& Figure);

// How many tails the figure shows (its own and the further ones; none for a
// rectangle with square corners), and tail Index of them (0: the own one).
int FigureTailCount(const TBubbleFigure& Figure);
TTailGeometry FigureTail(const TBubbleFigure& Figure, int Index);

// Tail Index as drawn: a closed triangle, bent when its Bow is not 0, or for
// a cloud the trail of ellipses that stands for it.
QPainterPath FigureTailPath(const TBubbleFigure& Figure, int Index);

// Every part, not joined (cheap: for bounds and hit tests).
QPainterPath FigurePartsPath(const TBubbleFigure& Figure);

// Body and tails joined into one area, whose edge is the one outline.
QPainterPath FigureOutlinePath(const TBubbleFigure& Figure);

// The same area with the parts' curves flattened before they are joined, as
// the painter flattens curves to fill them: an outline of straight edges
// within a fraction of a pixel of the curves, joined several times faster
// (for the smooth drawing, which draws a new one at every frame of a drag).
QPainterPath FlatOutlinePath(const TBubbleFigure& Figure);

// A rectangle holding every part (the outline's pen not counted).
QRectF FigureReach(const TBubbleFigure& Figure);

// The middle line of a tail from the body's centre to its tip at t in [0, 1]
// (a quadratic curve bent by Bow, a straight line for Bow 0).
QPointF TailMiddleAt(const TBubbleFigure& Figure, const TTailGeometry& Tail, qreal T);
