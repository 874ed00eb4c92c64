// The centre that zoom changes keep: the middle of what was visible where the
// view could be scrolled, kept through zooms at which the whole view fits.
#include "ZoomAnchor.h"

#include <gtest/gtest.h>

namespace {

// A 2000 x 1000 picture in a 400 x 300 viewport.
constexpr QSize Picture(2000, 1000);
constexpr QSize Viewport(400, 300);

QSize viewAt(int zoom)
{
    return {Picture.width() * zoom / 100, Picture.height() * zoom / 100};
}

// What the viewport shows of the view at zoom, scrolled to scroll.
QRect visibleAt(int zoom, QPoint scroll)
{
    return QRect(scroll, Viewport) & QRect(QPoint(0, 0), viewAt(zoom));
}

TEST(ZoomAnchor, ScrolledViewKeepsTheMiddleOfWhatWasVisible)
{
    TZoomAnchor anchor;
    // At 100 % scrolled to (1000, 500): the middle is view (1200, 650).
    const QPointF before = anchor.Before(visibleAt(100, {1000, 500}), viewAt(100), 100);
    EXPECT_DOUBLE_EQ(before.x(), 1200);
    EXPECT_DOUBLE_EQ(before.y(), 650);
}

TEST(ZoomAnchor, TypedZoomKeepsTheCentreThroughViewsThatFit)
{
    TZoomAnchor anchor;
    // 100 % scrolled to (1000, 500): picture point (1200, 650) in the middle.
    anchor.Before(visibleAt(100, {1000, 500}), viewAt(100), 100);
    // Typed 250 passes through 2 and 25; at both the whole view fits (40 x 20,
    // and at 25 % 500 x 250 fits upward but not across).
    const QPointF at2 = anchor.Before(visibleAt(2, {0, 0}), viewAt(2), 2);
    EXPECT_DOUBLE_EQ(at2.x(), 1200 * 2 / 100.0);
    EXPECT_DOUBLE_EQ(at2.y(), 650 * 2 / 100.0);
    // At 25 % the view is 500 wide, scrolled to its end: its visible middle
    // across is what counts now; upward the kept centre stays.
    const QPointF at25 = anchor.Before(visibleAt(25, {100, 0}), viewAt(25), 25);
    EXPECT_DOUBLE_EQ(at25.x(), 300);
    EXPECT_DOUBLE_EQ(at25.y(), 650 * 25 / 100.0);
}

TEST(ZoomAnchor, FirstZoomOfAViewThatFitsKeepsItsMiddle)
{
    TZoomAnchor anchor;
    const QPointF before = anchor.Before(visibleAt(10, {0, 0}), viewAt(10), 10);
    EXPECT_DOUBLE_EQ(before.x(), 100);
    EXPECT_DOUBLE_EQ(before.y(), 50);
}

TEST(ZoomAnchor, ForgetStartsAfresh)
{
    TZoomAnchor anchor;
    anchor.Before(visibleAt(100, {1000, 500}), viewAt(100), 100);
    anchor.Forget();
    const QPointF before = anchor.Before(visibleAt(10, {0, 0}), viewAt(10), 10);
    EXPECT_DOUBLE_EQ(before.x(), 100);
    EXPECT_DOUBLE_EQ(before.y(), 50);
}

} // namespace
