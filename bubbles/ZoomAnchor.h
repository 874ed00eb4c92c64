#pragma once
// The picture point that zoom changes keep in its place in the viewport: the
// one at the viewport's centre, or the one under the pointer while the wheel
// zooms.
#include <QPoint>
#include <QPointF>

#include <optional>

// The point is kept in picture coordinates, each axis on its own, and only
// scrolling changes it: a zoom change takes it over unchanged when the view
// has not been scrolled since the last zoom change placed it (and it is to
// stay at the same viewport point), and derives the new scroll position from
// it. Scroll positions are whole view pixels, so reading the point back from
// them at every step would move it by up to half a pixel of each zoom on the
// way (ninety wheel steps from 100 to 1000 %), and by far more at the zooms
// that typing passes through (250 is typed as 2, 25, 250), where the view
// may fit the viewport or stop at its edge.
class TZoomAnchor {
public:
    // The scroll position (the view pixel at the viewport's top-left corner)
    // that brings the kept picture point to viewport point AtAfter once the
    // zoom is To. Before the change the view was scrolled to ScrollBefore at
    // zoom From, with view point Point at viewport point AtBefore: that
    // point is the one kept on each axis where the view has been scrolled
    // since the last call, or AtBefore is not where the kept point was put.
    // Not limited to the view: the scroll bars keep it within their range,
    // and Placed learns where they have put it.
    QPoint Scroll(QPoint ScrollBefore, int From, QPointF Point, QPointF AtBefore, int To, QPointF AtAfter);
    // The scroll position that the view took after the last call.
    void Placed(QPoint Scroll);
    // A new picture: nothing is kept.
    void Forget();

private:
    struct TAxis {
        std::optional<double> Picture; // the kept point, picture coordinates
        double At = 0;                 // the viewport coordinate it was put at
        int Zoom = 0;                  // the zoom it was put at
        std::optional<int> Scroll;     // the scroll position the view took then
        int Place(int ScrollBefore, int From, double Point, double AtBefore, int To, double AtAfter);
    };
    TAxis FX, FY;
};
