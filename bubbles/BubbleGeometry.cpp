/*
 * Turns a bubble's stored picture coordinates into view pixels for drawing. ComputeBubbleGeometry
 * zooms the box, tip and pen, then derives the centre, the own tail's base points through
 * TailGeometryOf, the pen-inset box and the text box. ComputeLookGeometry runs after it and takes
 * its Centre as the base of every further tail, while counting cloud arcs or burst spikes from the
 * unzoomed box. Every conversion into 32 bits saturates at the ends of the range rather than
 * wrapping.
 */
#include "BubbleGeometry.h"

#include "ZoomRule.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Truncates toward zero into 32 bits, saturating at the ends of the range.
std::int32_t truncate32(double value)
{
    const double t = std::trunc(value);
    // The comparisons are negated so that a NaN, which fails every comparison, also ends here and
    // yields INT32_MIN.
    if (!(t > -2147483648.0))
        return INT32_MIN;
    if (!(t < 2147483647.0))
        return INT32_MAX;
    return static_cast<std::int32_t>(t);
}

std::int32_t clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t zoomed(std::int32_t value, std::int32_t zoom)
{
    return clamp32(ZoomScale(value, zoom));
}

// Ramanujan's approximation of an ellipse's circumference.
double circumference(double a, double b)
{
    // A box of zero width and height makes a + b zero; h is then 0 and the result is 0, with no
    // division by zero. For a = b = 10, h is 0 and the result is 2π·10 ≈ 62.8, a circle's exact
    // circumference.
    const double h = (a + b) > 0 ? (a - b) * (a - b) / ((a + b) * (a + b)) : 0.0;
    return 3.141592653589793 * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

} // namespace

const TBubbleLook& LookOf(std::span<const TBubbleLook> Looks, std::size_t Index)
{
    // One shared default look answers every index out of range; being static, the reference stays
    // valid after the call.
    static const TBubbleLook plain;
    return Index < Looks.size() ? Looks[Index] : plain;
}

TTailGeometry TailGeometryOf(TViewPoint Centre, TViewPoint Tip, std::int32_t Pfeil, std::int32_t Bow)
{
    // The centre fits in 32 bits, so the differences fit in 64.
    const std::int64_t cx = Centre.X, cy = Centre.Y;
    const double dx = static_cast<double>(Tip.X - cx);
    const double dy = static_cast<double>(Tip.Y - cy);
    // Each base lies Pfeil percent of the centre-to-tip vector from the centre, at right angles to
    // it. Centre (0,0), tip (100,0), Pfeil 10: dx = 100, dy = 0, so Base1 = (0,-10) and Base2 =
    // (0,10).
    return {{truncate32(cx + Pfeil * dy / 100.0), truncate32(cy - Pfeil * dx / 100.0)},
            Tip,
            {truncate32(cx - Pfeil * dy / 100.0), truncate32(cy + Pfeil * dx / 100.0)},
            Bow};
}

TLookGeometry ComputeLookGeometry(const TBubble& Bubble, const TBubbleGeometry& Geometry, const TBubbleLook& Look,
                                  std::int32_t Zoom, std::int32_t Pfeil)
{
    TLookGeometry look;
    look.Kind = Look.Kind;
    look.OwnBow = zoomed(Look.Bow, Zoom);
    // Lobes stays 0 for every other kind. For a 200 × 100 picture box, a = 100 and b = 50, so
    // around ≈ 484. A thought gets lround(10.76) = 11 arcs, a shout lround(17.3) = 17 spikes.
    if (Look.Kind == TBubbleKind::Thought || Look.Kind == TBubbleKind::Shout) {
        // As many arcs or spikes as the box's size in picture pixels asks
        // for, so that the figure looks the same at every zoom.
        const double around = circumference(std::abs(double(Bubble.Right) - Bubble.Left) / 2,
                                            std::abs(double(Bubble.Bottom) - Bubble.Top) / 2);
        look.Lobes = Look.Kind == TBubbleKind::Thought
                         ? static_cast<std::int32_t>(std::clamp(std::lround(around / 45.0), 8L, 16L))
                         : static_cast<std::int32_t>(std::clamp(std::lround(around / 28.0), 12L, 24L));
    }
    // A caption returns with FurtherCount 0.
    if (Look.Kind == TBubbleKind::Caption)
        return look; // no tails at all
    // The offsets are added to the picture centre before zooming, so a further tip lands where a
    // stored tip with the same picture coordinates would.
    const std::int64_t pictureX = std::int64_t(Bubble.Left) + (std::int64_t(Bubble.Right) - Bubble.Left) / 2;
    const std::int64_t pictureY = std::int64_t(Bubble.Top) + (std::int64_t(Bubble.Bottom) - Bubble.Top) / 2;
    for (const TTail& tail : Look.Tails) {
        if (look.FurtherCount == kMaxFurtherTails)
            break;
        const TViewPoint tip{clamp32(ZoomScale(pictureX + tail.TipX, Zoom)),
                             clamp32(ZoomScale(pictureY + tail.TipY, Zoom))};
        // Each further tail starts at Geometry.Centre, so Geometry must come from the same bubble
        // at the same zoom.
        look.Further[look.FurtherCount++] = TailGeometryOf(Geometry.Centre, tip, Pfeil, zoomed(tail.Bow, Zoom));
    }
    return look;
}

TBubbleGeometry ComputeBubbleGeometry(const TBubble& Bubble, std::int32_t Zoom, std::int32_t PenW,
                                      std::int32_t Pfeil, std::int32_t Rand,
                                      std::int32_t PreviousPenWidth)
{
    TBubbleGeometry g;

    const std::int32_t scaledPen = zoomed(PenW, Zoom);
    // A scaled width of 0 is kept; only a negative one falls back.
    g.PenWidth = scaledPen < 0 ? PreviousPenWidth : scaledPen;
    g.HalfPen = g.PenWidth / 2;

    g.Box = {zoomed(Bubble.Left, Zoom), zoomed(Bubble.Top, Zoom), zoomed(Bubble.Right, Zoom),
             zoomed(Bubble.Bottom, Zoom)};
    g.Tip = {zoomed(Bubble.TipX, Zoom), zoomed(Bubble.TipY, Zoom)};

    // Widened to 64 bits, so R - L and the inset sums cannot overflow.
    const std::int64_t L = g.Box.Left, T = g.Box.Top, R = g.Box.Right, B = g.Box.Bottom;
    // The halving truncates toward zero, so for an odd width the centre lies
    // half a pixel toward the corner where the drag began.
    const std::int64_t cx = L + (R - L) / 2;
    const std::int64_t cy = T + (B - T) / 2;
    g.Centre = {clamp32(cx), clamp32(cy)};

    const TTailGeometry tail = TailGeometryOf(g.Centre, g.Tip, Pfeil);
    g.Base1 = tail.Base1;
    g.Base2 = tail.Base2;

    const std::int64_t h = g.HalfPen;
    // Example: box 0..10 with pen 4 gives h = 2 and an inset of 2..8.
    g.Inset = {clamp32(std::min(L, R) + h), clamp32(std::min(T, B) + h), clamp32(std::max(L, R) - h),
               clamp32(std::max(T, B) - h)};

    constexpr double s = 0.7071067811865475; // sin(pi/4)
    // Half-sides of (R - L)/2·sin(π/4) give the largest axis-aligned rectangle inside the ellipse.
    // Box 0..100 gives cx = 50 and a half-side of 35.36, so 14 to 85 after truncation.
    TViewBox text{truncate32(cx - s * static_cast<double>(R - L) / 2),
                  truncate32(cy - s * static_cast<double>(B - T) / 2),
                  truncate32(cx + s * static_cast<double>(R - L) / 2),
                  truncate32(cy + s * static_cast<double>(B - T) / 2)};
    // A box stored with Right < Left gives a negative half-side, which puts the edges in reverse;
    // the swaps order them.
    if (text.Left > text.Right)
        std::swap(text.Left, text.Right);
    if (text.Top > text.Bottom)
        std::swap(text.Top, text.Bottom);
    g.TextBoxRaw = text;

    // The margin is scaled directly rather than through ZoomScale and keeps its fraction. Rand 5
    // at zoom 150 is 7.5, so a left edge of 14 becomes truncate(21.5) = 21.
    const double margin = static_cast<double>(Rand) * Zoom / 100.0;
    g.TextBox = {truncate32(text.Left + margin), truncate32(text.Top + margin),
                 truncate32(text.Right - margin), truncate32(text.Bottom - margin)};
    return g;
}
