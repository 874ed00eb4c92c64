#include "TDynaArray.h"

#include "Allocation.h"
#include "SystemMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Record { // 28 bytes, the size of a bubble on the original platform
    std::int32_t v[7];
};
static_assert(sizeof(Record) == 28);

class DynaArrayTest : public ::testing::Test {
protected:
    void* mirror = reinterpret_cast<void*>(0x1); // proves when it is (not) written
    std::vector<platform::SystemMessageRecord> messages;

    void SetUp() override
    {
        platform::SetSystemMessageSink([this](const platform::SystemMessageRecord& m) { messages.push_back(m); });
    }
    void TearDown() override
    {
        platform::SetAllocationFailure({});
        platform::SetSystemMessageSink({});
    }
    static bool allZero(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            if (b[i] != 0)
                return false;
        return true;
    }
    static void fill(TDynaArray& a, int n)
    {
        for (int i = 0; i < n; ++i)
            static_cast<Record*>(a.Add())->v[0] = i + 1;
    }
};

TEST_F(DynaArrayTest, ConstructorTakesNoStorageAndLeavesMirrorAlone)
{
    TDynaArray a(28, &mirror);
    EXPECT_EQ(a.Count, 0u);
    EXPECT_EQ(a.Allocated(), 0u);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Index(), -1);
    EXPECT_EQ(a.GrowBy(), 100u);
    EXPECT_EQ(mirror, reinterpret_cast<void*>(0x1));
}

TEST_F(DynaArrayTest, FirstAddTakesOneBlockAndHandsOutZeroedCurrentElement)
{
    TDynaArray a(28, &mirror);
    void* e = a.Add();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(a.Allocated(), 2800u);
    EXPECT_EQ(a.Index(), 0);
    EXPECT_EQ(mirror, a.Data());
    EXPECT_EQ(e, a.Data());
    EXPECT_TRUE(allZero(e, 28));
}

TEST_F(DynaArrayTest, CapacityFollowsCountInStepsOfHundred)
{
    struct Step { int adds; int deletes; std::uint32_t allocated; };
    const Step steps[] = {{1, 0, 2800}, {100, 0, 2800}, {101, 0, 5600}, {200, 0, 5600},
                          {201, 0, 8400}, {101, 1, 2800}, {1, 1, 0}, {201, 2, 5600}};
    for (const auto& s : steps) {
        TDynaArray a(28, &mirror);
        fill(a, s.adds);
        for (int i = 0; i < s.deletes; ++i)
            a.Delete(0);
        EXPECT_EQ(a.Allocated(), s.allocated) << s.adds << " adds, " << s.deletes << " deletes";
        EXPECT_EQ(a.Count, static_cast<std::uint32_t>(s.adds - s.deletes));
        EXPECT_EQ(a.Data() == nullptr, a.Count == 0);
    }
}

TEST_F(DynaArrayTest, GrowingPastHundredKeepsEveryElement)
{
    TDynaArray a(28, &mirror);
    fill(a, 100);
    void* oldBlock = a.Data();
    void* e = a.Add();
    EXPECT_NE(a.Data(), oldBlock);
    EXPECT_EQ(mirror, e);
    EXPECT_TRUE(allZero(e, 28));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(static_cast<Record*>(a.Select(i))->v[0], i + 1);
}

TEST_F(DynaArrayTest, DeleteMovesLaterElementsDownAndClearsSelection)
{
    TDynaArray a(28, &mirror);
    fill(a, 5);
    a.Delete(1);
    EXPECT_EQ(a.Count, 4u);
    EXPECT_EQ(a.Index(), -1);
    EXPECT_EQ(a.Item(), nullptr);
    EXPECT_EQ(mirror, nullptr);
    EXPECT_FALSE(a.Next());
    const int expected[] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<Record*>(a.Select(i))->v[0], expected[i]);
}

TEST_F(DynaArrayTest, DeleteOutOfRangeChangesNothing)
{
    for (int count : {0, 3}) {
        for (int index : {-1, count, count + 5}) {
            TDynaArray a(28, &mirror);
            fill(a, count);
            if (count > 0)
                a.Select(1);
            void* mirrorBefore = mirror;
            void* itemBefore = a.Item();
            const int indexBefore = a.Index();
            a.Delete(index);
            EXPECT_EQ(a.Count, static_cast<std::uint32_t>(count));
            EXPECT_EQ(a.Index(), indexBefore);
            EXPECT_EQ(a.Item(), itemBefore);
            EXPECT_EQ(mirror, mirrorBefore);
        }
    }
}

TEST_F(DynaArrayTest, SlotOfDeletedLastElementReadsZeroWhenAddedAgain)
{
    TDynaArray a(28, &mirror);
    fill(a, 3);
    static_cast<Record*>(a.Select(2))->v[6] = 77;
    void* block = a.Data();
    a.Delete(2);
    void* e = a.Add();
    EXPECT_EQ(a.Data(), block);
    EXPECT_TRUE(allZero(e, 28));
}

TEST_F(DynaArrayTest, WalkVisitsEveryElementOnceAndEndsOnTheLast)
{
    for (int n : {0, 1, 7, 150}) {
        TDynaArray a(28, &mirror);
        fill(a, n);
        std::vector<int> seen;
        a.First();
        while (a.Next())
            seen.push_back(static_cast<Record*>(mirror)->v[0]);
        ASSERT_EQ(static_cast<int>(seen.size()), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(seen[i], i + 1);
        if (n > 0) {
            EXPECT_EQ(a.Index(), n);
            EXPECT_EQ(mirror, static_cast<std::uint8_t*>(a.Data()) + (n - 1) * 28);
        }
    }
}

TEST_F(DynaArrayTest, NextDirectlyAfterAddYieldsTheNewElementOnce)
{
    TDynaArray a(28, &mirror);
    fill(a, 2);
    void* last = a.Add();
    EXPECT_TRUE(a.Next());
    EXPECT_EQ(mirror, last);
    EXPECT_FALSE(a.Next());
}

TEST_F(DynaArrayTest, FirstOnEmptyArrayChangesNothing)
{
    TDynaArray a(28, &mirror);
    a.First();
    EXPECT_EQ(a.Index(), -1);
    EXPECT_EQ(mirror, reinterpret_cast<void*>(0x1));
    EXPECT_FALSE(a.Next());
}

TEST_F(DynaArrayTest, ClearReleasesStorageAndEmptiesMirror)
{
    TDynaArray empty(28, &mirror);
    empty.Clear();
    EXPECT_EQ(mirror, nullptr);
    EXPECT_EQ(empty.Allocated(), 0u);

    mirror = reinterpret_cast<void*>(0x1);
    TDynaArray a(28, &mirror);
    fill(a, 150);
    a.Clear();
    EXPECT_EQ(a.Count, 0u);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Allocated(), 0u);
    EXPECT_EQ(a.Index(), -1);
    EXPECT_EQ(mirror, nullptr);
    EXPECT_NE(a.Add(), nullptr); // usable again
}

TEST_F(DynaArrayTest, WorksWithoutOwnerVariable)
{
    TDynaArray a(28, nullptr);
    fill(a, 3);
    a.First();
    int visits = 0;
    while (a.Next())
        ++visits;
    EXPECT_EQ(visits, 3);
    a.Delete(0);
    EXPECT_EQ(a.Count, 2u);
    a.Clear();
    EXPECT_EQ(a.Count, 0u);
}

TEST_F(DynaArrayTest, FailedGrowShowsMessageAndKeepsOldState)
{
    TDynaArray a(28, &mirror);
    fill(a, 100);
    a.Select(5);
    void* block = a.Data();
    platform::SetAllocationFailure([](std::size_t) { return true; });
    EXPECT_EQ(a.Add(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error while trying to allocate 5600 bytes of RAM. Not enough memory.");
    EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(a.Count, 100u);
    EXPECT_EQ(a.Data(), block);
    EXPECT_EQ(a.Allocated(), 2800u);
    EXPECT_EQ(a.Index(), 5);
    EXPECT_EQ(mirror, static_cast<std::uint8_t*>(block) + 5 * 28);

    TDynaArray fresh(28, &mirror);
    EXPECT_EQ(fresh.Add(), nullptr);
    EXPECT_EQ(fresh.Count, 0u);
    EXPECT_EQ(fresh.Data(), nullptr);
    EXPECT_EQ(messages.back().text, "Error while trying to allocate 2800 bytes of RAM. Not enough memory.");
}

TEST_F(DynaArrayTest, FailedShrinkKeepsLargerBlockAndStillDeletes)
{
    TDynaArray a(28, &mirror);
    fill(a, 101);
    void* block = a.Data();
    platform::SetAllocationFailure([](std::size_t) { return true; });
    a.Delete(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error while trying to allocate 2800 bytes of RAM. Not enough memory.");
    EXPECT_EQ(a.Count, 100u);
    EXPECT_EQ(a.Data(), block);
    EXPECT_EQ(a.Allocated(), 5600u);
    EXPECT_EQ(static_cast<Record*>(a.Select(99))->v[0], 101);
    platform::SetAllocationFailure({});
    // The next add fits into the larger block without a new allocation.
    void* e = a.Add();
    EXPECT_EQ(a.Data(), block);
    EXPECT_TRUE(allZero(e, 28));
}

// Deletes whose smaller block cannot be had leave the array on its larger
// block; every later operation must stay inside the block that exists and keep
// the elements. Each case deletes with failing allocations (every shrink fails),
// then adds and deletes with allocations that succeed, checking the contents
// against a model after every step.
TEST_F(DynaArrayTest, FailedShrinksKeepEveryLaterOperationInsideTheBlock)
{
    struct Case {
        int filled;         // elements before the failing deletes
        int failedDeletes;  // deletes from the front while no block can be had
        int adds;           // then adds with allocations that succeed
        int deletes;        // then deletes from the back with allocations that succeed (at most all)
    };
    const Case cases[] = {
        {101, 2, 1, 0},   // the reported run: two failed shrinks, then one add
        {101, 2, 150, 60},
        {201, 103, 5, 100},  // failed shrinks across two steps of the storage
        {150, 149, 300, 301}, // down to one element, up past three steps, down to none
        {101, 101, 3, 3},    // the last delete releases the block, no allocation needed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << " filled, " << c.failedDeletes << " failed deletes, "
                                        << c.adds << " adds, " << c.deletes << " deletes");
        TDynaArray a(28, &mirror);
        std::vector<int> model;
        for (int i = 0; i < c.filled; ++i) {
            static_cast<Record*>(a.Add())->v[0] = i + 1;
            model.push_back(i + 1);
        }
        const auto check = [&] {
            ASSERT_EQ(a.Count, model.size());
            ASSERT_EQ(a.Data() == nullptr, model.empty());
            // The block holds every element and reads zero beyond the last.
            ASSERT_GE(a.Allocated(), model.size() * 28);
            for (std::size_t i = 0; i < model.size(); ++i) {
                const auto* r = static_cast<const Record*>(a.Select(static_cast<std::int32_t>(i)));
                ASSERT_EQ(r->v[0], model[i]) << "element " << i;
                ASSERT_TRUE(allZero(&r->v[1], 24)) << "element " << i;
            }
            if (!model.empty()) {
                ASSERT_TRUE(allZero(static_cast<std::uint8_t*>(a.Data()) + model.size() * 28,
                                    a.Allocated() - model.size() * 28));
            }
        };

        platform::SetAllocationFailure([](std::size_t) { return true; });
        const std::size_t messagesBefore = messages.size();
        for (int i = 0; i < c.failedDeletes; ++i) {
            a.Delete(0);
            model.erase(model.begin());
        }
        // Every delete that needed a smaller block said so (the last one of
        // all frees the block and needs none).
        EXPECT_GT(messages.size(), messagesBefore);
        ASSERT_NO_FATAL_FAILURE(check());

        platform::SetAllocationFailure({});
        for (int i = 0; i < c.adds; ++i) {
            void* block = a.Data();
            const std::uint32_t allocated = a.Allocated();
            auto* e = static_cast<Record*>(a.Add());
            ASSERT_NE(e, nullptr);
            ASSERT_TRUE(allZero(e, 28));
            // An element that fits into the block in hand takes no new block.
            if (allocated >= (model.size() + 1) * 28) {
                ASSERT_EQ(a.Data(), block) << "add " << i;
            }
            EXPECT_EQ(mirror, e);
            e->v[0] = 1000 + i;
            model.push_back(1000 + i);
        }
        ASSERT_NO_FATAL_FAILURE(check());
        for (int i = 0; i < c.deletes; ++i) {
            a.Delete(static_cast<std::int32_t>(model.size()) - 1);
            model.pop_back();
        }
        ASSERT_NO_FATAL_FAILURE(check());
        // Back in step: the block is the one the count needs.
        const std::uint32_t needed = model.empty() ? 0 : static_cast<std::uint32_t>((model.size() + 99) / 100 * 2800);
        if (c.deletes > 0) {
            EXPECT_EQ(a.Allocated(), needed);
        }
    }
}

// Reserving and appending many take one block at most, however many
// elements: a list that grows to its final size is copied once, not once
// every hundred elements.
TEST_F(DynaArrayTest, ReserveAndAddManyTakeOneBlockAndKeepElementsCursorAndMirror)
{
    int blocks = 0;
    platform::SetAllocationFailure([&blocks](std::size_t) {
        ++blocks;
        return false;
    });
    TDynaArray a(28, &mirror);
    fill(a, 150);
    a.Select(120);
    blocks = 0;
    ASSERT_TRUE(a.Reserve(100000));
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(a.Allocated(), 100000u * 28);
    EXPECT_EQ(a.Count, 150u);
    EXPECT_EQ(a.Index(), 120);
    EXPECT_EQ(mirror, static_cast<std::uint8_t*>(a.Data()) + 120 * 28); // the mirror follows the moved block
    void* block = a.Data();
    for (int i = 150; i < 100000; ++i)
        static_cast<Record*>(a.Add())->v[0] = i + 1;
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(a.Data(), block); // never moved while it had room
    EXPECT_TRUE(a.Reserve(50)); // less than it holds: nothing happens
    EXPECT_EQ(blocks, 1);
    for (int i = 0; i < 100000; i += 997)
        EXPECT_EQ(static_cast<Record*>(a.Select(i))->v[0], i + 1);

    // Many at once: one block, all zero, the last one current.
    TDynaArray b(28, &mirror);
    fill(b, 3);
    blocks = 0;
    auto* first = static_cast<Record*>(b.AddMany(250000));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(b.Count, 250003u);
    EXPECT_EQ(b.Allocated(), 250100u * 28);
    EXPECT_EQ(static_cast<void*>(first), static_cast<std::uint8_t*>(b.Data()) + 3 * 28);
    EXPECT_TRUE(allZero(first, std::size_t(250000) * 28));
    EXPECT_EQ(b.Index(), 250002);
    EXPECT_EQ(mirror, static_cast<std::uint8_t*>(b.Data()) + std::size_t(250002) * 28);
    EXPECT_EQ(static_cast<Record*>(b.Select(2))->v[0], 3);
    EXPECT_EQ(b.AddMany(0), nullptr);
    EXPECT_EQ(b.Count, 250003u);
}

TEST_F(DynaArrayTest, FailedReserveOrAddManyShowsMessageAndKeepsOldState)
{
    TDynaArray a(28, &mirror);
    fill(a, 10);
    a.Select(4);
    void* block = a.Data();
    platform::SetAllocationFailure([](std::size_t) { return true; });
    EXPECT_FALSE(a.Reserve(1000));
    EXPECT_EQ(a.AddMany(1000), nullptr);
    platform::SetAllocationFailure({});
    // More than the array's 32-bit byte count can hold: refused without asking.
    EXPECT_EQ(a.AddMany(200000000), nullptr);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "Error while trying to allocate 28000 bytes of RAM. Not enough memory.");
    EXPECT_EQ(a.Count, 10u);
    EXPECT_EQ(a.Data(), block);
    EXPECT_EQ(a.Allocated(), 2800u);
    EXPECT_EQ(a.Index(), 4);
    EXPECT_EQ(mirror, static_cast<std::uint8_t*>(block) + 4 * 28);
}

} // namespace
