/*
 * Places pasted copies so that none lies exactly over a bubble already in List: it collects the
 * list's shapes, tries offsets of 0, one step, two steps and so on, and moves every copy by the
 * last offset it reached, with all copies moved together.
 */
#include "BubbleCopies.h"

#include "TDynaArray.h"

#include <algorithm>

namespace {

std::int32_t plus(std::int32_t Value, std::int64_t Delta)
{
    // The sum is taken in 64 bits and clamped, so a shape near the 32-bit edge stops at that edge
    // instead of wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value + Delta, INT32_MIN, INT32_MAX));
}

TBubbleShape moved(const TBubbleShape& s, std::int64_t d)
{
    return {plus(s.Left, d), plus(s.Top, d), plus(s.Right, d), plus(s.Bottom, d), plus(s.TipX, d), plus(s.TipY, d)};
}

} // namespace

std::vector<TKeptBubble> PlacedCopies(const TDynaArray& List, std::vector<TKeptBubble> Copies)
{
    std::vector<TBubbleShape> taken;
    for (int i = 0; i < BubbleCount(List); ++i)
        taken.push_back(ShapeOf(BubbleAt(List, i)));
    const auto covers = [&](std::int64_t offset) {
        return std::any_of(Copies.begin(), Copies.end(), [&](const TKeptBubble& copy) {
            return std::find(taken.begin(), taken.end(), moved(copy.Shape, offset)) != taken.end();
        });
    };
    // At most one step more than there are bubbles: each step can meet
    // only bubbles not met before.
    std::int64_t offset = 0;
    for (std::size_t tries = 0; tries <= taken.size() && covers(offset); ++tries)
        offset += kCopyOffset;
    for (TKeptBubble& copy : Copies)
        copy.Shape = moved(copy.Shape, offset);
    return Copies;
}
