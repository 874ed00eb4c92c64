#pragma once
// The picture point that zoom changes keep at the centre of the viewport.
#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

// Each axis on its own: where the view was larger than the viewport, the
// picture point at the centre of what was visible is kept; where the whole
// view fitted, the one kept the last time that axis could be scrolled. A view
// that fits offers no choice of centre, and typing a zoom passes through such
// views (250 is typed as 2, 25, 250).
class TZoomAnchor {
public:
    // The view point at zoom From that the new zoom keeps at the viewport's
    // centre, given the part of the view (View big at zoom From) that the
    // viewport showed.
    QPointF Before(QRect Visible, QSize View, int From);
    // A new picture: nothing is kept.
    void Forget();

private:
    std::optional<double> FX; // picture coordinates
    std::optional<double> FY;
};
