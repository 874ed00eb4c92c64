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

} // namespace
