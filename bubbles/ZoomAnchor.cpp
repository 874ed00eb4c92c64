/*
 * Keeps one zoom anchor per axis. Scroll places it through TAxis::Place, and Placed records where
 * the scroll bars actually put the view.
 */
#include "ZoomAnchor.h"

#include <algorithm>
#include <cmath>

int TZoomAnchor::TAxis::Place(int ScrollBefore, int From, double Point, double AtBefore, int To, double AtAfter)
{
    // The kept point is reused only if Placed reported exactly the scroll position ScrollBefore
    // and the zoom and viewport point match the last call.
    const bool unmoved = Picture && Scroll && *Scroll == ScrollBefore && Zoom == From && At == AtBefore;
    if (!unmoved && From > 0)
        Picture = Point * 100.0 / From;
    else if (!Picture)
        Picture = 0.0; // a view of no zoom shows no point to keep
    At = AtAfter;
    Zoom = To;
    // Cleared so that without a new Placed the next change reads the point again.
    Scroll.reset();
    return static_cast<int>(std::clamp(std::round(*Picture * To / 100.0 - AtAfter), -2147483648.0, 2147483647.0));
}

QPoint TZoomAnchor::Scroll(QPoint ScrollBefore, int From, QPointF Point, QPointF AtBefore, int To, QPointF AtAfter)
{
    return {FX.Place(ScrollBefore.x(), From, Point.x(), AtBefore.x(), To, AtAfter.x()),
            FY.Place(ScrollBefore.y(), From, Point.y(), AtBefore.y(), To, AtAfter.y())};
}

void TZoomAnchor::Placed(QPoint Scroll)
{
    FX.Scroll = Scroll.x();
    FY.Scroll = Scroll.y();
}

void TZoomAnchor::Forget()
{
    FX = TAxis();
    FY = TAxis();
}
