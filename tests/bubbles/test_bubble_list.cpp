// Putting many bubbles into the list at once.
#include "BubbleList.h"

#include "BubbleCopies.h"

#include "Allocation.h"
#include "SystemMessage.h"
#include "TDynaArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets an empty list of TBubble elements whose address is tied to `current`, and an
// allocation hook that counts every storage request while letting it succeed.
class BubbleListTest : public ::testing::Test {
protected:
    TBubble* current = nullptr;
    // The list is given the address of `current`; after InsertBubbles the test expects `current`
    // to point at the last bubble inserted.
    TDynaArray list{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    int blocks = 0; // blocks asked for since the last reset

    void SetUp() override
    {
        platform::SetSystemMessageSink([](const platform::SystemMessageRecord&) {});
        // Returning false lets the request go through. AListThatCannotGrowStaysAsItWas swaps in a
        // hook returning true so that growth fails.
        platform::SetAllocationFailure([this](std::size_t) {
            ++blocks;
            return false;
        });
    }
    void TearDown() override
    {
        // The list is emptied before the hooks are reset, so clearing runs under the same hooks as
        // the test.
        ClearBubbles(list);
        platform::SetAllocationFailure({});
        platform::SetSystemMessageSink({});
    }

    // Bubble i gets the shape i..i+5 and the text "Blase i", except where i is a multiple of 3,
    // which gets an empty TKeptText. For example, numbered(0, 4) leaves indices 0 and 3 without
    // text.
    static std::vector<TKeptBubble> numbered(int from, int count)
    {
        std::vector<TKeptBubble> bubbles;
        for (int i = from; i < from + count; ++i)
            bubbles.push_back({{i, i + 1, i + 2, i + 3, i + 4, i + 5},
                               i % 3 == 0 ? TKeptText() : TKeptText("Blase " + std::to_string(i))});
        return bubbles;
    }
    // Copies every stored bubble back into kept form, so that whole lists compare with one
    // EXPECT_EQ.
    std::vector<TKeptBubble> kept() const
    {
        std::vector<TKeptBubble> all;
        for (int i = 0; i < BubbleCount(list); ++i)
            all.push_back(KeepBubble(BubbleAt(list, i)));
        return all;
    }
};

TEST_F(BubbleListTest, ManyBubblesGoInWithOneBlockWhereOneByOneTakesOneEveryHundred)
{
    const std::vector<TKeptBubble> bubbles = numbered(0, 100000);
    // The counter is reset after numbered() has run, so only the requests made by InsertBubbles
    // are counted.
    blocks = 0;
    ASSERT_TRUE(InsertBubbles(list, 0, bubbles));
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(kept(), bubbles);
    EXPECT_EQ(current, &BubbleAt(list, 99999)); // the last is current, as after InsertBubble

    // The same one by one, for comparison: the list grows a hundred at a time.
    TDynaArray single(sizeof(TBubble), nullptr);
    blocks = 0;
    for (const TKeptBubble& b : numbered(0, 1000))
        ASSERT_TRUE(InsertBubble(single, BubbleCount(single), b));
    // A thousand single inserts at a growth step of a hundred take 1000 / 100 = 10 blocks.
    EXPECT_EQ(blocks, 10);
    ClearBubbles(single);
}

TEST_F(BubbleListTest, BubblesGoInAtTheirPlaceInTheirOrder)
{
    struct Case {
        const char* what;
        int before;  // bubbles already in the list
        int index;   // where the new ones go
        int added;
    };
    // "in the middle" adds 250 bubbles, more than one growth step. "none" adds nothing and must
    // leave the list unchanged.
    for (const Case c : {Case{"into an empty list", 0, 0, 5}, Case{"at the front", 4, 0, 3}, Case{"in the middle", 6, 2, 250},
                         Case{"at the end", 5, 5, 2}, Case{"none", 3, 1, 0}}) {
        SCOPED_TRACE(c.what);
        ClearBubbles(list);
        const std::vector<TKeptBubble> old = numbered(1000, c.before);
        for (const TKeptBubble& b : old)
            ASSERT_TRUE(InsertBubble(list, BubbleCount(list), b));
        const std::vector<TKeptBubble> added = numbered(0, c.added);
        ASSERT_TRUE(InsertBubbles(list, c.index, added));

        // The expected list is old[0, index), then the added bubbles, then old[index, end). For
        // "at the front" that is the 3 new bubbles followed by the 4 old ones.
        std::vector<TKeptBubble> want(old.begin(), old.begin() + c.index);
        want.insert(want.end(), added.begin(), added.end());
        want.insert(want.end(), old.begin() + c.index, old.end());
        EXPECT_EQ(kept(), want);
    }
}

TEST_F(BubbleListTest, AListThatCannotGrowStaysAsItWas)
{
    const std::vector<TKeptBubble> old = numbered(0, 7);
    ASSERT_TRUE(InsertBubbles(list, 0, old));
    // From here on every allocation request fails, so the insert must return false and the seven
    // bubbles must stay as they were.
    platform::SetAllocationFailure([](std::size_t) { return true; });
    EXPECT_FALSE(InsertBubbles(list, 3, numbered(100, 500)));
    EXPECT_EQ(kept(), old);
}

// Copies stay where they were on a page where nothing lies there, and move
// down and right together, step by step, while any of them would lie exactly
// over a bubble of the page.
TEST_F(BubbleListTest, CopiesMoveOffTheBubblesTheyWouldHide)
{
    const TBubbleShape a{10, 10, 50, 40, 60, 70};
    const TBubbleShape b{100, 10, 140, 40, 150, 70};
    // Shifts every coordinate, the tip included, by n times kCopyOffset.
    const auto step = [](const TBubbleShape& s, int n) {
        const int d = n * kCopyOffset;
        return TBubbleShape{s.Left + d, s.Top + d, s.Right + d, s.Bottom + d, s.TipX + d, s.TipY + d};
    };
    struct Case {
        const char* name;
        std::vector<TBubbleShape> page;
        int steps;
    };
    // The step count is the first n at which no copy equals a page bubble. For {a, a+1, b+2}: n=0
    // hits a, n=1 hits a+1, n=2 hits b+2, so the answer is 3. The last case shows that a different
    // tip alone is no match.
    const Case cases[] = {
        {"an empty page", {}, 0},
        {"another page's bubbles", {{0, 0, 5, 5, 9, 9}}, 0},
        {"the originals", {a, b}, 1},
        {"only one original", {b}, 1},
        {"the originals and one copy", {a, b, step(b, 1)}, 2},
        {"a copy of the first and a copy of the second", {a, step(a, 1), step(b, 2)}, 3},
        {"the same box with another tip", {{10, 10, 50, 40, 61, 70}}, 0},
    };
    for (const Case& c : cases) {
        ClearBubbles(list);
        for (const TBubbleShape& shape : c.page)
            ASSERT_TRUE(InsertBubble(list, BubbleCount(list), {shape, std::string("x")}));
        // The second copy carries no text, so only the first copy's text is checked.
        const std::vector<TKeptBubble> placed = PlacedCopies(list, {{a, std::string("A")}, {b, std::nullopt}});
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(placed[0].Shape, step(a, c.steps)) << c.name;
        EXPECT_EQ(placed[1].Shape, step(b, c.steps)) << c.name;
        EXPECT_EQ(placed[0].Text, TKeptText("A")) << c.name;
    }
}

TEST(BubbleList, InsertRemoveMove)
{
    PBubble current = nullptr;
    TDynaArray list(sizeof(TBubble), reinterpret_cast<void**>(&current));
    // Left serves as each bubble's identity.
    const auto at = [&](int i) { return BubbleAt(list, i).Left; };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(InsertBubble(list, i, {{i * 10, 0, 0, 0, 0, 0}, std::nullopt}));
    ASSERT_TRUE(InsertBubble(list, 1, {{5, 0, 0, 0, 0, 0}, std::string("x")}));
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2), at(3)}), (std::vector<int>{0, 5, 10, 20}));
    // The text "x" is stored null-terminated, so Text[1] is its terminator. A bubble given no text
    // holds a null pointer.
    EXPECT_EQ(BubbleAt(list, 1).Text[1], '\0');
    EXPECT_EQ(BubbleAt(list, 2).Text, nullptr);
    // The bubble at index 0 is taken out and put at index 3, and the others shift down: 0,5,10,20
    // becomes 5,10,20,0.
    MoveBubble(list, 0, 3);
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2), at(3)}), (std::vector<int>{5, 10, 20, 0}));
    MoveBubble(list, 3, 1);
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2), at(3)}), (std::vector<int>{5, 0, 10, 20}));
    RemoveBubble(list, 0);
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2)}), (std::vector<int>{0, 10, 20}));
    // Across a storage step of the array: 100 elements and one more.
    for (int i = 0; i < 98; ++i)
        ASSERT_TRUE(InsertBubble(list, 0, {{-1, 0, 0, 0, 0, 0}, std::string("y")}));
    // The 3 remaining bubbles plus 98 inserted make 101, one past a growth step of 100.
    ASSERT_EQ(list.Count, 101u);
    // Inserting 98 at the front shifts the old bubbles up by 98, so Left 0 lies at index 98 and
    // Left 20 at index 100.
    EXPECT_EQ(at(98), 0);
    EXPECT_EQ(at(100), 20);
    ClearBubbles(list);
    EXPECT_EQ(list.Count, 0u);
}

} // namespace
