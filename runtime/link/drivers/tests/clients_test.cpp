// The three clients, byte for byte against a bare socket.
#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <mutex>

#include "core/records/link_packet.h"
#include "core/time/date_time.h"
#include "runtime/link/drivers/steer4c/steer4c.h"
#include "runtime/link/drivers/velae4c/velae4c.h"
#include "runtime/link/drivers/velda4c/velda4c.h"
#include "runtime/link/lines/driver_line.h"
#include "runtime/link/protocol/resume_point.h"
#include "runtime/link/testing/bare_peer.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/virtual_network.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kRefusedSize = 99;
constexpr int kNoKeepAlive = -1;

Bytes PointsPacket(double packetNo, int size, double made = 0) {
    Bytes packet;
    const LinkPacketHeader header{.type = LinkPacketType::Points, .length = size, .time = made, .packetNo = packetNo};
    ByteWriter{packet}.Write(header).Zeros(size - sizeof header);
    return packet;
}

class LinkClient : public testing::Test {
protected:
    void Listen(std::uint16_t port) { listener = ListeningSocket::Listen({kLoopbackAddress, port}); }

    // Takes the next connection as far as STATE.
    BarePeer Greet(const NodeStatePacket& state, std::string_view protocol = "08") {
        BarePeer peer = BarePeer::CalledAt(listener);
        EXPECT_EQ(peer.Receive(12), StrPrintf("3C 00 00 00 0C 00 00 00 %s 00 00 00", protocol));
        peer.Send(BytesOf(state));
        return peer;
    }

    void OpenDataLine() {
        Listen(8710);
        const auto take = [](int, int, ByteView packet, void* bytes) {
            *static_cast<std::atomic<std::size_t>*>(bytes) += packet.size();
            return packet.size() == kRefusedSize ? -1 : 0;
        };
        DataClientLineOptions options{.subscription = {take, &bytesTaken, false, "{P}"}};
        Velda4cCheckLineOptions(0, options);
        ASSERT_TRUE(dataLine.Open(0, "127.0.0.1", options));
    }

    void OpenControlLine() {
        Listen(8712);
        ControlClientLineOptions options{.link = {.keepAliveTimeout = kNoKeepAlive}};
        Steer4cCheckLineOptions(0, options);
        ASSERT_TRUE(controlLine.Open(0, "127.0.0.1", options));
    }

    const ScopedVariable quickRetry{"VELMORA_RETRY_MS", "20"};
    const LogCapture log;
    ListeningSocket listener;
    std::atomic<std::size_t> bytesTaken = 0;
    DriverLine<DataClientLineOptions> dataLine{
        {Velda4cCreateLine, Velda4cSetLineOptions, Velda4cGetLineState, Velda4cDeleteLine}};
    DriverLine<ControlClientLineOptions> controlLine{
        {Steer4cCreateLine, Steer4cSetLineOptions, Steer4cGetLineState, Steer4cDeleteLine}};
    const NodeStatePacket kState{.protocol = 8, .startTime = 5, .project = "{P}"};
};

TEST_F(LinkClient, DataClientResumesAfterTheLastPacketThatItsTaskTook) {
    OpenDataLine();
    const BarePeer first = Greet(kState);
    EXPECT_EQ(first.Receive(20), HexText(Hex("29000000 14000000 00000000000000C0 00000000")));
    first.Send(PointsPacket(7, 300'000));
    first.Send(PointsPacket(0, 41));
    first.Send(PointsPacket(8, kRefusedSize));
    ASSERT_TRUE(first.WaitUntilClosed());
    EXPECT_EQ(bytesTaken, 300'000 + 41 + kRefusedSize);

    const BarePeer second = Greet(kState);
    EXPECT_EQ(double{second.Receive<NodeStartPacket>().lastPacketNo}, 7);
    second.Send(PointsPacket(8, 40));
    EXPECT_TRUE(log.WaitFor("Invalid packet 2014 size (received 40, expected 41)"));

    const BarePeer restarted = Greet({.startTime = 6, .project = "{P}"});
    EXPECT_EQ(double{restarted.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    EXPECT_TRUE(log.WaitFor("127.0.0.1: Node RESTART detected"));
}

// A server that has nothing new sends nothing, and one whose cycle stands neither: back with the same run, the line
// asks for the present state before it goes on after its place.
TEST_F(LinkClient, DataClientBackWithTheSameRunAsksForThePresentStateFirst) {
    Listen(8710);
    const auto take = [](int, int, ByteView packet, void* bytes) {
        *static_cast<std::atomic<std::size_t>*>(bytes) += packet.size();
        return 0;
    };
    DataClientLineOptions options{
        .subscription = {.packetProc = take, .user = &bytesTaken, .stateProc = take, .stateOnReturn = true}};
    Velda4cCheckLineOptions(0, options);
    ASSERT_TRUE(dataLine.Open(0, "127.0.0.1", options));
    {
        const BarePeer first = Greet(kState);
        EXPECT_EQ(double{first.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
        first.Send(PointsPacket(7, 41));
        ASSERT_TRUE(WaitUntil([&] { return bytesTaken == 41; }));
    }
    const BarePeer back = Greet(kState);
    EXPECT_EQ(double{back.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    back.Send(PointsPacket(0, 41));
    EXPECT_EQ(double{back.Receive<NodeStartPacket>().lastPacketNo}, 7);
}

// A TEST is read to its end whatever its length; only one that carries a time tells it to the task.
TEST_F(LinkClient, DataClientTakesTheTimeOfALongTestAndStaysOnEveryLength) {
    Listen(8710);
    static std::mutex mutex;
    static std::vector<double> vouched;
    const auto take = [](int, int, ByteView, void*) { return 0; };
    const auto vouch = [](int, double at, void*) {
        const std::scoped_lock lock{mutex};
        vouched.push_back(at);
    };
    DataClientLineOptions options{.subscription = {.packetProc = take, .vouchedProc = vouch}};
    Velda4cCheckLineOptions(0, options);
    ASSERT_TRUE(dataLine.Open(0, "127.0.0.1", options));
    const BarePeer peer = Greet(kState);
    EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    peer.Send("46000000 08000000");
    peer.Send("46000000 0C000000 00000000");
    peer.Send("46000000 10000000 0000000000000040");
    peer.Send("46000000 10000000 0000000000000000");
    peer.Send("46000000 18000000 0000000000001040 FFFFFFFFFFFFFFFF");
    peer.Send(PointsPacket(7, 41));
    ASSERT_TRUE(WaitUntil([&] {
        const std::scoped_lock lock{mutex};
        return vouched.size() >= 2;
    }));
    EXPECT_TRUE(dataLine.IsUp());
    const std::scoped_lock lock{mutex};
    EXPECT_EQ(vouched, (std::vector<double>{2, 4}));
}

TEST_F(LinkClient, DataClientLeavesANodeOfAnotherProject) {
    OpenDataLine();
    EXPECT_EQ(Greet({.project = "{Q}"}).Receive(1), "");
    EXPECT_TRUE(log.WaitFor("Project MISMATCH detected"));
    EXPECT_FALSE(dataLine.IsUp());
}

TEST_F(LinkClient, ArchivingEventClientAsksForTheOldestPacket) {
    Listen(8711);
    Velae4cSetArchiveMode(5);
    NodeClientLineOptions options;
    Velae4cCheckLineOptions(0, options);
    DriverLine<NodeClientLineOptions> line{
        {Velae4cCreateLine, Velae4cSetLineOptions, Velae4cGetLineState, Velae4cDeleteLine}};
    ASSERT_TRUE(line.Open(0, "127.0.0.1", options));
    EXPECT_EQ(Greet(kState, "01").Receive(20), HexText(Hex("1E000000 14000000 000000000000F0BF 00000000")));
}

// A data line of an archiving task that was restarted: it had taken packet 10 of the peer's run with start time 5.
class RecalledMark : public LinkClient, private ResumeMarks {
protected:
    struct Taken {
        std::mutex mutex;
        std::vector<double> history;
        int states = 0;
        double refusedOnce = 0;      // a packet that the task refuses the first time it comes
        std::vector<double> places;  // each mark kept
    };

    void SetUp() override {
        Listen(8710);
        OpenLine("127.0.0.1");
    }

    void OpenLine(std::string_view server, int keepAliveTimeout = 0) {
        const auto takeHistory = [](int, int, ByteView packet, void* to) {
            auto& into = *static_cast<Taken*>(to);
            const std::scoped_lock lock{into.mutex};
            const double packetNo = ByteReader{packet}.Read<LinkPacketHeader>().packetNo;
            if (packetNo == into.refusedOnce) {
                into.refusedOnce = 0;
                return -1;
            }
            into.history.push_back(packetNo);
            return 0;
        };
        const auto takeState = [](int, int, ByteView, void* to) {
            auto& into = *static_cast<Taken*>(to);
            const std::scoped_lock lock{into.mutex};
            ++into.states;
            return 0;
        };
        DataClientLineOptions options{.link = {.keepAliveTimeout = keepAliveTimeout},
                                      .subscription = {takeHistory, &taken, true, "{P}", this, takeState}};
        Velda4cCheckLineOptions(0, options);
        ASSERT_TRUE(dataLine.Open(0, server, options));
    }

    // Before what the line's thread hands its packets to goes.
    void TearDown() override { dataLine.Close(); }

    // As far as the start packet that follows the present state.
    BarePeer GreetAndGiveTheState() {
        BarePeer peer = Greet(kState);
        EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
        peer.Send(PointsPacket(11, 41));  // would come again
        peer.Send(PointsPacket(0, 41));
        EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, 10);
        return peer;
    }

    // Each place kept as the packets, by number and time, come after the present state.
    std::vector<double> PlacesOfAReplay(std::initializer_list<std::pair<double, double>> sent) {
        const BarePeer peer = Greet(kState);
        EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
        peer.Send(PointsPacket(0, 41, kStateMade));
        EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, 10);
        for (const auto& [packetNo, made] : sent) peer.Send(PointsPacket(packetNo, 41, made));
        EXPECT_TRUE(WaitUntil([&] { return kept == (sent.end() - 1)->first; }));
        const std::scoped_lock lock{taken.mutex};
        EXPECT_EQ(taken.history.size(), sent.size());
        return taken.places;
    }

    // The first start packet of a connection whose STATE comes only after every wait of the line has run out.
    double ResumeAfterASlowState() {
        const BarePeer back = BarePeer::CalledAt(listener);
        EXPECT_EQ(back.Receive(12), "3C 00 00 00 0C 00 00 00 08 00 00 00");
        EXPECT_FALSE(WaitUntil([&] { return kept != 0; }, Deadline{5s}));
        back.Send(BytesOf(kState));
        return back.Receive<NodeStartPacket>().lastPacketNo;
    }

    std::size_t HistoryTaken() {
        const std::scoped_lock lock{taken.mutex};
        return taken.history.size();
    }

    static constexpr double kStateMade = 100;
    Taken taken;
    std::atomic<double> kept = 0;

private:
    std::optional<ResumeMark> Recall(std::string_view /*host*/) override { return ResumeMark{5, 10}; }
    void Keep(std::string_view /*host*/, const ResumeMark& mark) override {
        const std::scoped_lock lock{taken.mutex};
        taken.places.push_back(mark.packetNo);
        kept = mark.packetNo;
    }
};

TEST_F(RecalledMark, TheLineTakesThePresentStateFirstAndNoPacketTwice) {
    const BarePeer peer = GreetAndGiveTheState();
    // Sent before the server took the start packet, and again after it.
    for (const double packetNo : {12, 11, 12, 13, 14}) peer.Send(PointsPacket(packetNo, 41));
    EXPECT_TRUE(WaitUntil([&] { return kept == 14; }));
    const std::scoped_lock lock{taken.mutex};
    EXPECT_EQ(taken.states, 1);
    EXPECT_EQ(taken.history, (std::vector<double>{12, 11, 13, 14}));
}

// The server skips the numbers of packets that hold nothing for the line. One that took the start packet before it
// sent anything after the present state sends only the replay: the place follows the next number at once, and the
// rest once the server must have turned, with no further packet...
TEST_F(RecalledMark, AReplayThatComesStraightAfterTheStartMovesThePlaceOverItsGaps) {
    EXPECT_EQ(PlacesOfAReplay({{11, 0}, {12, 0}, {15, 0}, {17, 0}}), (std::vector<double>{11, 12, 17}));
}

// ...or at once, when packets of two cycles older than the state have come.
TEST_F(RecalledMark, AReplayOfTwoCyclesOlderThanTheStateMovesThePlaceAtOnce) {
    EXPECT_EQ(PlacesOfAReplay({{12, kStateMade - 2}, {15, kStateMade - 1}, {17, kStateMade - 1}}),
              (std::vector<double>{15, 17}));
}

// What the server sent before it took the start packet comes again in the replay, which may not yet have brought what
// lies between the place and it: the place moves over it only in its turn, with every packet of the replay, gaps or
// not, and is where the replay ended before anything newer comes. The cycle that was putting its packets into the
// queue as the state was made may have begun before it.
TEST_F(RecalledMark, APacketSentAheadOfTheReplayIsTakenOnceAndMovesThePlaceOnlyInItsTurn) {
    const BarePeer peer = Greet(kState);
    EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    peer.Send(PointsPacket(0, 41, kStateMade));
    EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, 10);
    const std::pair<double, double> sent[] = {{14, kStateMade - 1}, {15, kStateMade - 1}, {11, kStateMade - 3},
                                              {13, kStateMade - 2}, {14, kStateMade - 1}, {15, kStateMade - 1}};
    for (const auto& [packetNo, made] : sent) peer.Send(PointsPacket(packetNo, 41, made));
    EXPECT_TRUE(WaitUntil([&] { return kept == 15; }));
    peer.Send(PointsPacket(17, 41, kStateMade + 1));
    EXPECT_TRUE(WaitUntil([&] { return kept == 17; }));
    const std::scoped_lock lock{taken.mutex};
    EXPECT_EQ(taken.history, (std::vector<double>{14, 15, 11, 13, 17}));
    EXPECT_EQ(taken.places, (std::vector<double>{11, 13, 14, 15, 17}));
}

// A packet that the task refuses ends the connection, and was not taken: it comes again after the reconnection.
TEST_F(RecalledMark, APacketRefusedDuringAResumeIsTakenWhenItComesAgain) {
    {
        const BarePeer peer = Greet(kState);
        EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
        peer.Send(PointsPacket(0, 41));
        EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, 10);
        taken.refusedOnce = 12;
        peer.Send(PointsPacket(12, 41));
        ASSERT_TRUE(peer.WaitUntilClosed());
    }
    const BarePeer back = Greet(kState);
    EXPECT_EQ(double{back.Receive<NodeStartPacket>().lastPacketNo}, 10);
    for (const double packetNo : {11, 12, 13}) back.Send(PointsPacket(packetNo, 41));
    EXPECT_TRUE(WaitUntil([&] { return kept == 13; }));
    const std::scoped_lock lock{taken.mutex};
    EXPECT_EQ(taken.history, (std::vector<double>{11, 12, 13}));
}

// What the line awaited on a connection that ended, the server's turn or the present state, does not come on the next:
// however long that one's STATE takes, the line keeps its place and sends nothing before it, then asks as it would
// have.
TEST_F(RecalledMark, AConnectionEndedAheadOfTheReplayLeavesThePlaceToTheNextOne) {
    {
        const BarePeer peer = GreetAndGiveTheState();
        peer.Send(PointsPacket(14, 41));
        ASSERT_TRUE(WaitUntil([&] { return HistoryTaken() == 1; }));
    }
    EXPECT_EQ(ResumeAfterASlowState(), 10);
}

TEST_F(RecalledMark, AConnectionEndedBeforeThePresentStateAsksForItAgain) {
    {
        const BarePeer peer = Greet(kState);
        EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    }
    EXPECT_EQ(ResumeAfterASlowState(), kFromPresentState);
}

// Its history holds no word of what the new run found as it was: the line takes that run's present state first.
TEST_F(RecalledMark, TheLineTakesThePresentStateAndEveryPacketOfAServerRestartedMeanwhile) {
    {
        const BarePeer peer = GreetAndGiveTheState();
        peer.Send(PointsPacket(12, 41));
        ASSERT_TRUE(WaitUntil([&] { return HistoryTaken() == 1; }));
    }
    const BarePeer restarted = Greet({.startTime = 6, .project = "{P}"});
    EXPECT_EQ(double{restarted.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    restarted.Send(PointsPacket(0, 41));
    EXPECT_EQ(double{restarted.Receive<NodeStartPacket>().lastPacketNo}, kFromOldestPacket);
    restarted.Send(PointsPacket(12, 41));
    EXPECT_TRUE(WaitUntil([&] { return HistoryTaken() == 2; }));
    const std::scoped_lock lock{taken.mutex};
    EXPECT_EQ(taken.states, 2);
}

// The same line on a host of its own, whose packets can be held up on the way to the server.
class RecalledMarkOnAHost : public RecalledMark {
protected:
    void SetUp() override {
        SKIP_UNLESS_ISOLATED();
        network.emplace();
        host = &network->AddHost();
        listener = ListeningSocket::Listen({VirtualNetwork::OwnAddress(), 8710});
        const HostVisit visit = host->Enter();  // the line's thread, and its sockets, stay there
        OpenLine(VirtualNetwork::OwnAddress().Text(), keepAlive);
    }

    int keepAlive = 0;

    std::optional<VirtualNetwork> network;
    const VirtualHost* host = nullptr;
};

// A break that lets only the server's packets through holds the start packet up: however long the server goes on
// after the present state, that moves no place, and the replay, once the start packet is through, moves it in turn.
TEST_F(RecalledMarkOnAHost, AStartPacketHeldUpOnTheWayLeavesThePlaceToTheReplay) {
    const BarePeer peer = Greet(kState);
    EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    host->SetFirewalled(VirtualHost::Dropped::Outgoing);
    peer.Send(PointsPacket(0, 41, kStateMade));
    for (const double packetNo : {14, 15}) peer.Send(PointsPacket(packetNo, 41, kStateMade + 1));
    ASSERT_TRUE(WaitUntil([&] { return HistoryTaken() == 2; }));
    EXPECT_FALSE(WaitUntil([&] { return kept != 0; }, 5s));  // past the wait for the server's turn

    host->SetFirewalled(VirtualHost::Dropped::Nothing);
    EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, 10);
    for (const double packetNo : {11, 13, 14, 15}) peer.Send(PointsPacket(packetNo, 41, kStateMade - 1));
    EXPECT_TRUE(WaitUntil([&] { return kept == 15; }));
    const std::scoped_lock lock{taken.mutex};
    EXPECT_EQ(taken.history, (std::vector<double>{14, 15, 11, 13}));
    EXPECT_EQ(taken.places, (std::vector<double>{11, 13, 14, 15}));
}

// Only the start packet tells whether the server can have turned: a TEST sent after it and held up on the way, as by a
// break that lets only the server's packets through, keeps the place from moving over the replay's gaps no longer.
class RecalledMarkOnAHostWithKeepAlive : public RecalledMarkOnAHost {
protected:
    RecalledMarkOnAHostWithKeepAlive() { keepAlive = 4000; }  // a TEST every 2 s, before the wait for the turn is over
};

TEST_F(RecalledMarkOnAHostWithKeepAlive, ATestHeldUpAfterTheStartPacketLeavesThePlaceToFollowTheReplay) {
    const BarePeer peer = Greet(kState);
    EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, kFromPresentState);
    peer.Send(PointsPacket(0, 41, kStateMade));
    EXPECT_EQ(double{peer.Receive<NodeStartPacket>().lastPacketNo}, 10);
    host->SetFirewalled(VirtualHost::Dropped::Outgoing);
    for (const double packetNo : {11, 12, 15, 17}) peer.Send(PointsPacket(packetNo, 41, kStateMade));
    // The server's own TESTs, one a second, keep the line's keep-alive from running out.
    Deadline nextTest = kNoWait;
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (nextTest.Passed()) peer.Send(BytesOf(NodeTestPacket{}));
            if (nextTest.Passed()) nextTest = Deadline{1s};
            return kept == 17;
        },
        Deadline{10s}));
    host->SetFirewalled(VirtualHost::Dropped::Nothing);
    const std::scoped_lock lock{taken.mutex};
    EXPECT_EQ(taken.places, (std::vector<double>{11, 12, 17}));
}

TEST_F(LinkClient, ControlClientSendsOnlyWhileStartedAndSparesAnOldPeerTheMastersMark) {
    OpenControlLine();
    DriverLine<ControlClientLineOptions>& line = controlLine;
    int result = 1;
    EXPECT_EQ(Steer4cSetTime(line.Handle(), 1, &result, nullptr), 0);
    EXPECT_EQ(result, -1);

    int id = 0;
    for (const auto& [protocol, mode] : {std::pair{8, "01010000"}, {1, "01000000"}}) {
        ASSERT_TRUE(WaitUntil([&] { return !line.IsUp(); }));
        const BarePeer peer = Greet({.protocol = protocol}, "0A");
        ASSERT_TRUE(WaitUntil([&] { return line.IsUp(); }));
        EXPECT_EQ(
            Steer4cSetStatus(line.Handle(), 7, 0x80010000, kDirectStatusSet | kDirectFromMaster, &result, nullptr),
            ++id);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Steer4cGetCommandState(line.Handle(), id), 1);
        EXPECT_EQ(peer.Receive(28),
                  HexText(Hex(StrPrintf("DE070000 1C000000 03040000 %s 07000000 00000180 00000000", mode))));
    }
}

// The outcome is the server's, and a ready order is taken only once the server has answered its COMMIT too; without an
// outcome the connection is reset a second after the deadline, so that the command, which may not even have left this
// host, cannot arrive later, and a committed one is told unanswered. An older server gets the DIRECT it knows.
TEST_F(LinkClient, ControlClientAwaitsTheOutcomeOfAnOrderAndResetsTheConnectionWithoutOne) {
    OpenControlLine();
    DriverLine<ControlClientLineOptions>& line = controlLine;
    const DirectCommand command{.code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = 7, .value = 1};
    const auto order = [&](double deadline) {
        return std::async(std::launch::async, [&, deadline] {
            int result = 99;
            Steer4cSendOrder(line.Handle(), command, deadline, &result, nullptr);
            return result;
        });
    };
    const double later = DtIncDateTime(DtGetUtcTime(), 60'000);

    const BarePeer peer = Greet({.protocol = 9}, "0A");
    ASSERT_TRUE(WaitUntil([&] { return line.IsUp(); }));
    using enum NodeOrderResult;
    const struct {
        NodeOrderResult answer;
        std::optional<NodeOrderResult> committed;
        int expected;
    } answers[] = {{Ready, Taken, kOrderTaken},
                   {Ready, TooLate, kOrderTooLate},
                   {Ready, Ignored, kOrderIgnored},
                   {TooLate, std::nullopt, kOrderTooLate},
                   {Ignored, std::nullopt, kOrderIgnored}};
    for (const auto& [answer, committed, expected] : answers) {
        auto result = order(later);
        const auto sent = peer.Receive<NodeOrderPacket>();
        EXPECT_EQ(HexText(BytesOf(sent.command)), HexText(BytesOf(command)));
        EXPECT_EQ(double{sent.deadline}, later);
        peer.Send(BytesOf(NodeOutcomePacket{.ticket = sent.ticket, .result = answer}));
        if (committed) {
            EXPECT_EQ(HexText(BytesOf(peer.Receive<NodeCommitPacket>())),
                      HexText(BytesOf(NodeCommitPacket{.ticket = sent.ticket})));
            EXPECT_EQ(result.wait_for(std::chrono::milliseconds{100}), std::future_status::timeout)
                << "taken before the server said so";
            peer.Send(BytesOf(NodeOutcomePacket{.ticket = sent.ticket, .result = *committed}));
        }
        EXPECT_EQ(result.get(), expected);
    }
    NodeOrderPacket sent;
    const auto unanswered = [&](const BarePeer& server, bool ready) {
        auto result = order(DtIncDateTime(DtGetUtcTime(), 200));
        sent = server.Receive<NodeOrderPacket>();
        if (ready) {
            server.Send(BytesOf(NodeOutcomePacket{.ticket = sent.ticket, .result = Ready}));
            EXPECT_EQ(server.Receive<NodeCommitPacket>().ticket, sent.ticket);
        }
        return result.get();
    };
    EXPECT_EQ(unanswered(peer, false), kOrderUnconfirmed);
    EXPECT_TRUE(peer.WaitUntilClosed());
    EXPECT_TRUE(log.WaitFor("No outcome of command in time, connection is reset"));

    ASSERT_TRUE(WaitUntil([&] { return !line.IsUp(); }));
    const BarePeer committer = Greet({.protocol = 10}, "0A");
    ASSERT_TRUE(WaitUntil([&] { return line.IsUp(); }));
    EXPECT_EQ(unanswered(committer, true), kOrderUnanswered) << "a committed order may have been carried out";
    EXPECT_TRUE(committer.WaitUntilClosed());

    // The next connection asks what became of it, before anything else, and the server's answer is passed on.
    struct Late {
        std::promise<std::pair<std::string, int>> told;
    } late;
    Steer4cSetLateOutcomeProc(
        [](int, const DirectCommand& given, int result, void* user) {
            static_cast<Late*>(user)->told.set_value({HexText(BytesOf(given)), result});
        },
        &late);
    ASSERT_TRUE(WaitUntil([&] { return !line.IsUp(); }));
    {
        const BarePeer asked = Greet({.protocol = 10}, "0A");
        const auto query = asked.Receive<NodeQueryPacket>();
        EXPECT_EQ(
            HexText(BytesOf(query)),
            HexText(BytesOf(NodeQueryPacket{.command = command, .ticket = sent.ticket, .deadline = sent.deadline})));
        asked.Send(BytesOf(NodeOutcomePacket{.ticket = query.ticket, .result = Taken}));
        auto told = late.told.get_future();
        ASSERT_EQ(told.wait_for(kPatience), std::future_status::ready);
        EXPECT_EQ(told.get(), std::pair(HexText(BytesOf(command)), kOrderTaken));
    }

    // A server of protocol 9 keeps no outcomes, and would drop a connection that asked: it is not asked, the command
    // stays in doubt, and the first packet on the connection is the next order.
    ASSERT_TRUE(WaitUntil([&] { return !line.IsUp(); }));
    {
        const BarePeer committer = Greet({.protocol = 10}, "0A");
        ASSERT_TRUE(WaitUntil([&] { return line.IsUp(); }));
        EXPECT_EQ(unanswered(committer, true), kOrderUnanswered);
        EXPECT_TRUE(committer.WaitUntilClosed());
    }
    Late doubtful;
    Steer4cSetLateOutcomeProc(
        [](int, const DirectCommand& given, int result, void* user) {
            static_cast<Late*>(user)->told.set_value({HexText(BytesOf(given)), result});
        },
        &doubtful);
    ASSERT_TRUE(WaitUntil([&] { return !line.IsUp(); }));
    {
        const BarePeer confirming = Greet({.protocol = 9}, "0A");
        auto told = doubtful.told.get_future();
        ASSERT_EQ(told.wait_for(kPatience), std::future_status::ready);
        EXPECT_EQ(told.get(), std::pair(HexText(BytesOf(command)), kOrderUnanswered));
        ASSERT_TRUE(WaitUntil([&] { return line.IsUp(); }));
        auto result = order(later);
        const auto next = confirming.Receive<NodeOrderPacket>();
        EXPECT_EQ(next.header.type, NodePacketType::Order);
        confirming.Send(BytesOf(NodeOutcomePacket{.ticket = next.ticket, .result = Ignored}));
        EXPECT_EQ(result.get(), kOrderIgnored);
    }
    Steer4cSetLateOutcomeProc(nullptr, nullptr);

    ASSERT_TRUE(WaitUntil([&] { return !line.IsUp(); }));
    const BarePeer old = Greet({.protocol = 8}, "0A");
    ASSERT_TRUE(WaitUntil([&] { return line.IsUp(); }));
    auto handed = order(later);
    EXPECT_EQ(old.Receive(28), HexText(Hex("DE070000 1C000000 04040000 02000000 07000000 000000000000F03F")));
    EXPECT_EQ(handed.get(), kOrderHanded);
}

TEST(ResumePoint, OnlyAnArchivingClientKeepsItsPlaceAfterAnErrorOrALongBreak) {
    const struct {
        bool archives, sameRun, byError;
        std::chrono::seconds away;
        double expected;
    } cases[] = {
        {false, true, false, 59s, 7},  {false, true, false, 61s, -2}, {false, true, true, 1s, -2},
        {false, false, false, 1s, -2}, {true, true, true, 61s, 7},    {true, false, false, 1s, -1},
    };
    for (const auto& [archives, sameRun, byError, away, expected] : cases) {
        ResumePoint point;
        point.Accepted(7);
        point.Ended({}, byError);
        EXPECT_EQ(point.Resume({archives, sameRun, 60'000, ResumePoint::Moment{away}}), expected)
            << archives << sameRun << byError << ' ' << away.count();
    }
}

}  // namespace
}  // namespace velmora
