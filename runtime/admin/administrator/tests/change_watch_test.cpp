#include "runtime/admin/administrator/change_watch.h"

#include <gtest/gtest.h>

#include "platform/os/bytes.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

std::string Frame(ConfCommand command, std::string_view body, std::optional<int> length = {}) {
    const ConfFrame head{.command = command, .length = length.value_or(body.size())};
    return std::string{AsText(BytesOf(head))}.append(body);
}

class ChangeWatchTest : public testing::Test {
protected:
    void StartWatch(std::chrono::milliseconds period) {
        watch_.emplace(ChangeWatch::Options{
            .projectServers = " ,127.0.0.1,other",
            .projectGuid = "{G}",
            .notify = [this] { return ++notices_ > 0; },
            .port = listener_.LocalEndpoint().port,
            .period = period,
        });
        ASSERT_TRUE(watch_->Start());
    }

    bool Accept() { return listener_.Accept(client_, {kPatience}) == IoStatus::Ok; }

    bool ReadSubscription() const {
        const std::string expected = Frame(ConfCommand::Watch, AsText(BytesOf(ConfProjectGuid{"{G}"})));
        Bytes request(expected.size());
        return client_.ReadExactly(request, {kPatience}).Ok() && AsText(request) == expected;
    }

    void Send(std::string_view bytes) const { client_.WriteAll(AsBytes(bytes), {kPatience}); }

    LogCapture log_;
    ListeningSocket listener_ = ListeningSocket::Listen({.address = kLoopbackAddress});
    StreamSocket client_;
    std::atomic<int> notices_ = 0;
    std::optional<ChangeWatch> watch_;
};

TEST_F(ChangeWatchTest, EveryNoticeIsPassedOnAndAnOverlongOneEndsTheConnection) {
    StartWatch(kPatience);
    ASSERT_TRUE(Accept() && ReadSubscription());
    const std::string longestNotice = Frame(ConfCommand::Changed, std::string(256, 'x') + '\0');
    Send(Frame(ConfCommand::Watch, ""));
    ASSERT_TRUE(WaitUntil([&] { return notices_ == 1; }));
    Send(Frame(ConfCommand::Changed, "applied") + longestNotice);
    ASSERT_TRUE(WaitUntil([&] { return notices_ == 3; }));
    EXPECT_TRUE(watch_->IsWatching());

    Send(Frame(ConfCommand::Changed, "", 300));
    EXPECT_TRUE(log_.WaitFor("FORCEUPDATE: Invalid response length (300 bytes)\n"));
    EXPECT_TRUE(WaitUntil([&] { return !watch_->IsWatching(); }));
}

TEST_F(ChangeWatchTest, SilenceRenewsTheSubscriptionAndNoAnswerTheConnection) {
    StartWatch(std::chrono::milliseconds{100});
    // On a slow machine our answer may come too late, and the watch then tries again with a new connection.
    ASSERT_TRUE(WaitUntil([&] {
        if (!Accept() || !ReadSubscription()) return false;
        Send(Frame(ConfCommand::Watch, ""));
        return ReadSubscription();
    }));
    EXPECT_TRUE(log_.WaitFor("FORCEUPDATE: Unexpected project server timeout\n"));
    EXPECT_TRUE(Accept() && ReadSubscription());
}

// A change applied while the watch was not subscribed reaches no node, so each new subscription counts as a notice.
TEST_F(ChangeWatchTest, OnceWatchingAgainItTellsOfTheChangesItMayHaveMissed) {
    StartWatch(std::chrono::milliseconds{300});
    ASSERT_TRUE(Accept() && ReadSubscription());
    Send(Frame(ConfCommand::Watch, ""));
    ASSERT_TRUE(WaitUntil([&] { return notices_ == 1; }));
    client_ = {};

    // On a slow machine our answer may come too late, and the watch then tries again with a new connection.
    ASSERT_TRUE(WaitUntil([&] {
        if (!Accept() || !ReadSubscription()) return false;
        Send(Frame(ConfCommand::Watch, ""));
        return WaitUntil([&] { return notices_ > 1; }, std::chrono::milliseconds{500});
    }));
    EXPECT_EQ(notices_, 2);
    EXPECT_TRUE(log_.WaitFor("FORCEUPDATE: Watching project changes again, a change may have been missed\n"));
}

// The first load came before the first subscription, and an apply in between would otherwise wait for the next one.
TEST_F(ChangeWatchTest, TheFirstSubscriptionCatchesUpOnChangesAppliedSinceTheFirstLoad) {
    StartWatch(kPatience);
    ASSERT_TRUE(Accept() && ReadSubscription());
    Send(Frame(ConfCommand::Watch, ""));
    EXPECT_TRUE(WaitUntil([&] { return notices_ == 1; }));
}

}  // namespace
}  // namespace velmora
