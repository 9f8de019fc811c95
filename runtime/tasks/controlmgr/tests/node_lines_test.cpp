#include "runtime/tasks/controlmgr/node_lines.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Writes down what is asked of it.
struct ScriptedLink : ControlLink {
    struct Line : PeerLine {
        Line(ScriptedLink& owner, std::string_view to, int port) : link{owner}, address{to} {
            link.Note(StrPrintf("open %s:%d; ", address, port));
        }
        ~Line() override { link.Note("close " + address + "; "); }

        int SetOptions(const ControlLineOptions& options) override { return options.port < 0 ? Fail(kEINVAL) : 0; }
        bool IsUp() const override { return link.reachable.contains(address); }
        SendResult Send(const DirectCommand&, double) override {
            std::unique_lock lock{link.mutex};
            link.sending = true;
            link.released.wait(lock, [&] { return !link.held; });
            if (!IsUp()) return SendResult::NotConnected;
            link.calls += "send " + address + "; ";
            if (link.answers.empty()) return SendResult::Taken;
            const SendResult answer = link.answers.front();
            link.answers.pop_front();
            return answer;
        }

        ScriptedLink& link;
        std::string address;
    };

    void SetIdentity(std::string_view, std::int64_t) override {}
    void CompleteServerOptions(ControlLineOptions&) const override {}
    void CompletePeerOptions(ControlLineOptions&) const override {}
    std::unique_ptr<ControlLine> Listen(std::string_view at, const ControlLineOptions& options,
                                        PacketHandler) override {
        return Connect(at, options);
    }
    std::unique_ptr<PeerLine> Connect(std::string_view address, const ControlLineOptions& options) override {
        return std::make_unique<Line>(*this, address, options.port);
    }

    void Note(const std::string& call) {
        const std::scoped_lock lock{mutex};
        calls += call;
    }
    std::string TakeCalls() {
        const std::scoped_lock lock{mutex};
        return std::exchange(calls, {});
    }
    bool Called(std::string_view call) {
        const std::scoped_lock lock{mutex};
        return calls.find(call) != std::string::npos;
    }
    // A held send waits, as for a silent peer, until the test lets it go.
    void Release() {
        {
            const std::scoped_lock lock{mutex};
            held = false;
        }
        released.notify_all();
    }

    std::mutex mutex;  // redirects run on threads of their own
    std::condition_variable released;
    bool held = false;
    bool sending = false;
    std::string calls;
    std::set<std::string> reachable;
    std::deque<PeerLine::SendResult> answers;  // then Taken
};

class Lines : public testing::Test {
protected:
    Lines() {
        nodes[1] = {.nodeNo = 1, .nodeName = "own", .tcpA1 = "a1", .environment = "DirectPort=9000"};
        nodes[2] = {.nodeNo = 2, .nodeName = "two", .tcpA1 = "a2"};
        nodes[3] = {.nodeNo = 3, .nodeName = "three", .tcpA1 = "a3", .environment = "DirectPort=9003"};
        nodes[4] = {.nodeNo = 4, .nodeName = "no address"};
    }

    SteppedNode node;
    std::span<NodeRecord> nodes = node.Shm().nodes;
    LogCapture log;
    ScriptedLink link;
    NodeLines lines{node.Shm(), link, {}};
};

TEST_F(Lines, FollowTheTableOfNodesAndAreKeptWhileTheAddressIsTheSame) {
    EXPECT_EQ(lines.Configure(), 2);
    EXPECT_EQ(link.TakeCalls(), "open 0.0.0.0:9000; open a2:8712; open a3:9003; ");
    lines.Configure();
    EXPECT_EQ(link.TakeCalls(), "");

    nodes[2].tcpA1 = "a3";
    nodes[3] = {};
    EXPECT_EQ(lines.Configure(), 1);
    EXPECT_EQ(link.TakeCalls(), "close a2; close a3; open a3:8712; ");

    nodes[2].environment = "DirectPort=-1";
    lines.Configure();
    EXPECT_EQ(link.TakeCalls(), "close a3; ");
    EXPECT_THAT(log.Text(), HasSubstr("Unable to set node \"two\" (2) options. Error code 87."));
}

TEST_F(Lines, ARedirectEndsInTheOwnersAnswerOrIsJournalledAndReportedAsNotCarriedOut) {
    lines.Configure();
    link.TakeCalls();
    link.reachable = {"a2"};
    lines.Poll();
    std::mutex mutex;
    std::map<int, std::vector<DirectResult>> told;
    const auto redirect = [&](int nodeNo) {
        lines.Redirect(nodeNo, {}, [&, nodeNo](const DirectOutcome& outcome) {
            const std::scoped_lock lock{mutex};
            EXPECT_EQ(outcome.nodeNo, nodeNo);
            told[nodeNo].push_back(outcome.result);
        });
    };
    link.answers = {PeerLine::SendResult::Taken, PeerLine::SendResult::NotConfirmed, PeerLine::SendResult::TooLate};
    for (const int nodeNo : {3, 4, 8, 2, 2, 2}) redirect(nodeNo);
    const auto toldAll = [&] {
        const std::scoped_lock lock{mutex};
        return told[2].size() == 3;
    };
    ASSERT_TRUE(WaitUntil(toldAll));

    EXPECT_EQ(link.TakeCalls(), "send a2; send a2; send a2; ");
    using enum DirectResult;
    EXPECT_THAT(told[2], ElementsAre(Confirmed, NotConfirmed, TooLate));
    for (const int nodeNo : {3, 4, 8}) EXPECT_THAT(told[nodeNo], ElementsAre(NoConnection));
    EXPECT_EQ(log.Text(),
              "Node \"two\" is online\n"
              "Unable to redirect command to node 3. No connection to node\n"
              "Unable to redirect command to node 4. No connection to node\n"
              "Unable to redirect command to node 8. Invalid node\n"
              "Unable to redirect command to node 2. No confirmation in time, connection reset\n"
              "Unable to redirect command to node 2. It came too late, node has refused it\n");
}

TEST_F(Lines, ASendThatWaitsForItsPeerHoldsUpNeitherTheConfigurationNorTheClosingOfItsLine) {
    lines.Configure();
    link.reachable = {"a2"};
    link.held = true;
    std::promise<DirectResult> told;
    lines.Redirect(2, {}, [&](const DirectOutcome& outcome) { told.set_value(outcome.result); });
    ASSERT_TRUE(WaitUntil([&] {
        const std::scoped_lock lock{link.mutex};
        return link.sending;
    }));
    link.TakeCalls();

    // The peer moves to another address while the command waits on the line to the old one.
    nodes[2].tcpA1 = "a5";
    auto configured = std::async(std::launch::async, [&] { return lines.Configure(); });
    const bool inTime = configured.wait_for(std::chrono::seconds{5}) == std::future_status::ready;
    if (inTime) {
        EXPECT_EQ(link.TakeCalls(), "open a5:8712; ");
    }
    link.Release();
    EXPECT_TRUE(inTime) << "the configuration waited for the send";
    EXPECT_EQ(configured.get(), 2);

    // The command ends on the line it went out on, which closes only then.
    EXPECT_EQ(told.get_future().get(), DirectResult::Confirmed);
    EXPECT_TRUE(WaitUntil([&] { return link.Called("close a2; "); }));
    EXPECT_EQ(link.TakeCalls(), "send a2; close a2; ");
}

}  // namespace
}  // namespace velmora
