#include "ZoomAnchor.h"

namespace {

// The picture coordinate kept on one axis: the centre of the visible span
// when the view reached beyond it, else what was kept before.
double keptOnAxis(std::optional<double>& kept, int visibleStart, int visibleLength, int viewLength, int zoom)
{
    const bool fitted = visibleLength >= viewLength;
    if (!fitted || !kept)
        kept = (visibleStart + visibleLength / 2.0) * 100.0 / zoom;
    return *kept * zoom / 100.0;
}

} // namespace

QPointF TZoomAnchor::Before(QRect Visible, QSize View, int From)
{
    if (From <= 0)
        return QRectF(Visible).center();
    const double x = keptOnAxis(FX, Visible.left(), Visible.width(), View.width(), From);
    const double y = keptOnAxis(FY, Visible.top(), Visible.height(), View.height(), From);
    return {x, y};
}

void TZoomAnchor::Forget()
{
    FX.reset();
    FY.reset();
}
