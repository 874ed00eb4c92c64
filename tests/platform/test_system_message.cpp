// The low-level routines' messages: to the test's sink when one is set, else
// to the presenter the program set, else to standard error.
#include "SystemMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::MessageIcon;
using platform::SystemMessageRecord;

// Each test installs lambdas that capture the fixture. TearDown installs empty functions in their
// place, so no callback into a destroyed fixture survives into the next test.
class SystemMessageTest : public ::testing::Test {
protected:
    // These lists hold what the sink and the presenter received, in the order the messages were
    // sent.
    std::vector<SystemMessageRecord> sunk, presented;

    void TearDown() override
    {
        platform::SetSystemMessageSink({});
        platform::SetSystemMessagePresenter({});
    }
    void usePresenter()
    {
        platform::SetSystemMessagePresenter([this](const SystemMessageRecord& m) { presented.push_back(m); });
    }
    void useSink()
    {
        platform::SetSystemMessageSink([this](const SystemMessageRecord& m) { sunk.push_back(m); });
    }
};

// The presenter receives each message in order, with its icon passed through unchanged,
// MessageIcon::None included.
TEST_F(SystemMessageTest, PresenterShowsTextAndIcon)
{
    usePresenter();
    platform::ShowSystemMessage("Not enough memory.", MessageIcon::Error);
    platform::ShowSystemMessage("Could not create bitmap.", MessageIcon::None);
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[0].text, "Not enough memory.");
    EXPECT_EQ(presented[0].icon, MessageIcon::Error);
    EXPECT_EQ(presented[1].text, "Could not create bitmap.");
    EXPECT_EQ(presented[1].icon, MessageIcon::None);
}

// While a sink is set, it takes each message and the presenter gets nothing. Setting an empty sink
// sends the next message to the presenter.
TEST_F(SystemMessageTest, SinkTakesMessagesBeforeThePresenterUntilCleared)
{
    usePresenter();
    useSink();
    platform::ShowSystemMessage("first", MessageIcon::None);
    platform::SetSystemMessageSink({});
    platform::ShowSystemMessage("second", MessageIcon::None);
    ASSERT_EQ(sunk.size(), 1u);
    EXPECT_EQ(sunk[0].text, "first");
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].text, "second");
}

// With neither a sink nor a presenter set, the text is written to standard error followed by one
// newline.
TEST_F(SystemMessageTest, WithoutSinkOrPresenterTheTextGoesToStandardError)
{
    ::testing::internal::CaptureStderr();
    platform::ShowSystemMessage("Error while trying to allocate 8 bytes of RAM.", MessageIcon::Error);
    // CaptureStderr and GetCapturedStderr are internal googletest helpers that catch everything
    // written to standard error between the two calls.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error while trying to allocate 8 bytes of RAM.\n");
}

} // namespace
