// The picture point that zoom changes keep in its place: kept in picture
// coordinates through any number of zoom steps, changed only by scrolling.
#include "ZoomAnchor.h"

#include <gtest/gtest.h>

#include <QSize>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A 4000 x 3000 picture in a 1000 x 700 viewport, its view scrolled as
// scroll bars scroll it: to whole pixels within the view.
constexpr QSize Picture(4000, 3000);
constexpr QSize Viewport(1000, 700);

struct TView {
    TZoomAnchor anchor;
    int zoom = 100;
    QPoint scroll;

    QSize view() const { return {Picture.width() * zoom / 100, Picture.height() * zoom / 100}; }
    void scrollTo(QPoint to)
    {
        scroll = QPoint(std::clamp(to.x(), 0, std::max(view().width() - Viewport.width(), 0)),
                        std::clamp(to.y(), 0, std::max(view().height() - Viewport.height(), 0)));
    }
    // A zoom change keeping the centre of what the viewport shows.
    void zoomKeepingTheCentre(int to)
    {
        const QPointF centre(Viewport.width() / 2.0, Viewport.height() / 2.0);
        const QPointF point = QPointF(scroll) + centre;
        const int from = zoom;
        zoom = to;
        scrollTo(anchor.Scroll(scroll, from, point, centre, to, centre));
        anchor.Placed(scroll);
    }
    // A wheel step with the pointer at viewport point `at` (the middle of
    // the view pixel under it).
    void wheelTo(int to, QPoint at)
    {
        const QPointF pointer = QPointF(at) + QPointF(0.5, 0.5);
        const int from = zoom;
        zoom = to;
        scrollTo(anchor.Scroll(scroll, from, QPointF(scroll) + pointer, pointer, to, pointer));
        anchor.Placed(scroll);
    }
    // The picture point at viewport point `at`, in picture coordinates.
    QPointF pictureAt(QPointF at) const { return (QPointF(scroll) + at) * 100.0 / zoom; }
};

// How far, in view pixels at the view's zoom, picture point `point` lies from
// viewport point `at`.
double offBy(const TView& view, QPointF point, QPointF at)
{
    const QPointF off = (QPointF(view.scroll) + at) - point * view.zoom / 100.0;
    return std::max(std::abs(off.x()), std::abs(off.y()));
}

TEST(ZoomAnchor, WheelStepsKeepThePointUnderThePointer)
{
    TView view;
    view.scrollTo({1234, 987});
    const QPoint pointer(311, 207);
    const QPointF pointerMiddle = QPointF(pointer) + QPointF(0.5, 0.5);
    const QPointF kept = view.pictureAt(pointerMiddle);
    for (int zoom = 110; zoom <= 1000; zoom += 10) {
        view.wheelTo(zoom, pointer);
        ASSERT_LE(offBy(view, kept, pointerMiddle), 0.5) << "at " << zoom << " %";
    }
    for (int zoom = 990; zoom >= 100; zoom -= 10)
        view.wheelTo(zoom, pointer);
    EXPECT_EQ(view.scroll, QPoint(1234, 987));
}

struct TTypedCase {
    const char* name;
    std::vector<int> zooms; // every value the field takes, the last one typed
};

class ZoomAnchorTyped : public ::testing::TestWithParam<TTypedCase> {};

// Typing passes through zooms at which the view fits the viewport, or stops
// at its edge; none of them moves the kept centre.
TEST_P(ZoomAnchorTyped, TypedZoomKeepsTheCentreThroughTheValuesOnTheWay)
{
    TView view;
    view.scrollTo({1500, 1150});
    const QPointF centre(Viewport.width() / 2.0, Viewport.height() / 2.0);
    const QPointF kept = view.pictureAt(centre);
    for (const int zoom : GetParam().zooms)
        view.zoomKeepingTheCentre(zoom);
    EXPECT_LE(offBy(view, kept, centre), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomAnchorTyped,
                         ::testing::Values(TTypedCase{"200", {10, 2, 20, 200}}, TTypedCase{"150", {10, 1, 15, 150}},
                                           TTypedCase{"1000 and back to 100", {10, 1, 10, 100, 1000, 10, 1, 10, 100}},
                                           TTypedCase{"0 on the way", {10, 0, 30, 300}}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(ZoomAnchor, ScrollingBetweenZoomsKeepsTheNewCentre)
{
    TView view;
    view.scrollTo({1500, 1150});
    view.zoomKeepingTheCentre(200);
    view.scrollTo({400, 300}); // the user scrolls
    const QPointF centre(Viewport.width() / 2.0, Viewport.height() / 2.0);
    const QPointF kept = view.pictureAt(centre);
    view.zoomKeepingTheCentre(300);
    EXPECT_LE(offBy(view, kept, centre), 0.5);
}

TEST(ZoomAnchor, PointerMovedBetweenStepsKeepsTheNewPoint)
{
    TView view;
    view.scrollTo({1500, 1150});
    view.wheelTo(110, {100, 100});
    const QPointF elsewhere(600.5, 400.5);
    const QPointF kept = view.pictureAt(elsewhere);
    view.wheelTo(120, {600, 400});
    EXPECT_LE(offBy(view, kept, elsewhere), 0.5);
}

TEST(ZoomAnchor, ForgetStartsAfresh)
{
    TView view;
    view.scrollTo({1500, 1150});
    view.zoomKeepingTheCentre(10); // fits: scrolled to (0, 0), the centre kept
    view.anchor.Forget();
    view.zoomKeepingTheCentre(100);
    // What the viewport's centre showed at 10 % (beyond the 400 x 300 view:
    // picture point (5000, 3500)) is wanted in the middle: as far as the view
    // goes.
    EXPECT_EQ(view.scroll, QPoint(3000, 2300));
    TView kept;
    kept.scrollTo({1500, 1150});
    kept.zoomKeepingTheCentre(10);
    kept.zoomKeepingTheCentre(100);
    EXPECT_EQ(kept.scroll, QPoint(1500, 1150));
}

} // namespace
