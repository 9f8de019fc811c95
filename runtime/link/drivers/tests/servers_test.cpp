// The five servers, byte for byte from a bare socket.
#include <gmock/gmock.h>

#include <future>
#include <limits>

#include "core/time/date_time.h"
#include "runtime/link/drivers/steer3s/steer3s.h"
#include "runtime/link/drivers/steer4s/steer4s.h"
#include "runtime/link/drivers/velae4s/velae4s.h"
#include "runtime/link/drivers/velda3s/velda3s.h"
#include "runtime/link/drivers/velda4s/velda4s.h"
#include "runtime/link/engine/outcome_book.h"
#include "runtime/link/lines/driver_line.h"
#include "runtime/link/testing/bare_peer.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

using testing::StartsWith;

struct Server {
    LineFunctions<NodeServerLineOptions> functions;
    int (*check)(int, NodeServerLineOptions&);
};

const Server kData{{Velda4sCreateLine, Velda4sSetLineOptions, Velda4sGetLineState, Velda4sDeleteLine},
                   Velda4sCheckLineOptions};
const Server kEvents{{Velae4sCreateLine, Velae4sSetLineOptions, Velae4sGetLineState, Velae4sDeleteLine},
                     Velae4sCheckLineOptions};
const Server kControl{{Steer4sCreateLine, Steer4sSetLineOptions, Steer4sGetLineState, Steer4sDeleteLine},
                      Steer4sCheckLineOptions};
const Server kOldData{{Velda3sCreateLine, Velda3sSetLineOptions, Velda3sGetLineState, Velda3sDeleteLine},
                      Velda3sCheckLineOptions};
const Server kOldControl{{Steer3sCreateLine, Steer3sSetLineOptions, Steer3sGetLineState, Steer3sDeleteLine},
                         Steer3sCheckLineOptions};

struct OpenServer : DriverLine<NodeServerLineOptions> {
    explicit OpenServer(const Server& server, NodeServerLineOptions options = {}) : DriverLine{server.functions} {
        server.check(0, options);
        EXPECT_TRUE(Open(0, "line", options));
    }
};

constexpr std::string_view kInit = "3C000000 0C000000 08000000";

// The task has the packets 1 to 3, of 41 bytes each: all bytes are the packet's number, or FF for present values.
int NextOfThree(int, int, double* packetNo, std::byte** packet, bool allData, void*) {
    thread_local std::array<std::byte, 41> bytes;
    if (!allData && *packetNo >= 3) return 0;
    bytes.fill(static_cast<std::byte>(allData ? 0xFF : static_cast<int>(++*packetNo)));
    *packet = bytes.data();
    return bytes.size();
}

struct Commands {
    // Refuses a command whose last byte is FF.
    static int Take(int, int, ByteView packet, void* commands) {
        if (packet.back() == std::byte{0xFF}) return -1;
        static_cast<Commands*>(commands)->taken.set_value(HexText(packet));
        return 0;
    }

    std::string First() {
        auto first = taken.get_future();
        return first.wait_for(kPatience) == std::future_status::ready ? first.get() : "";
    }

    std::promise<std::string> taken;
};

TEST(StreamServers, IntroduceThemselvesAndPushWhatFollowsTheStartNumber) {
    Velda4sSetProjectGuid("{P}");
    Velda4sSetStartTime(0x11223344);
    Velda4sSetGetPacketProc(NextOfThree, nullptr);
    Velae4sSetGetPacketProc(NextOfThree, nullptr);
    const OpenServer data{kData};
    const OpenServer events{kEvents};

    const BarePeer points = BarePeer::Calling(8710);
    points.Send(kInit);
    EXPECT_EQ(points.Receive(20), "3D 00 00 00 38 00 00 00 08 00 00 00 44 33 22 11 7B 50 7D 00");
    EXPECT_EQ(points.ReceiveBytes(36), Bytes(36));
    points.Send("29000000 14000000 000000000000F03F 00000000");
    ASSERT_TRUE(WaitUntil([&] { return Velda4sSendNewData(data.Handle()) == 0 && points.HasInput(); }));
    EXPECT_THAT(points.Receive(41), StartsWith("DE 07 00 00 29 00 00 00 02 02"));
    EXPECT_THAT(points.Receive(41), StartsWith("DE 07 00 00 29 00 00 00 03 03"));

    const BarePeer states = BarePeer::Calling(8711);
    states.Send(kInit);
    EXPECT_THAT(states.Receive(56), StartsWith("3D 00 00 00 38 00 00 00 01 00 00 00"));
    states.Send("1E000000 14000000 0000000000000040 00000000");
    ASSERT_TRUE(WaitUntil([&] { return Velae4sSendNewEvents(events.Handle()) == 0 && states.HasInput(); }));
    EXPECT_THAT(states.Receive(41), StartsWith("E2 07 00 00 29 00 00 00 03 03"));
}

TEST(LinkServers, BadPacketClosesOnlyItsOwnConnection) {
    const LogCapture log;
    const OpenServer servers[] = {OpenServer{kData}, OpenServer{kEvents}, OpenServer{kControl}, OpenServer{kOldData},
                                  OpenServer{kOldControl}};
    const BarePeer bystander = BarePeer::Calling(8710);
    const struct {
        std::uint16_t port;
        std::string_view packet;
        std::string_view message;
    } cases[] = {
        {8710, "29000000 18000000", "Invalid packet 41 size (received 24, expected 20)"},
        {8710, "3C000000 FFFFFFFF", "Invalid packet 60 size (received -1, expected 12)"},
        {8711, "29000000 14000000", "d: Unknown packet (41)"},
        {8712, "DE070000 14000000", "Invalid packet 2014 size (received 20, expected 28)"},
        {5436, "2C000000", "d: Unknown packet (44)"},
        {7721, "0504", "d: Unknown packet (1029)"},
    };
    for (const auto& [port, packet, message] : cases) {
        const BarePeer peer = BarePeer::Calling(port);
        peer.Send(packet);
        EXPECT_TRUE(peer.WaitUntilClosed()) << message;
        EXPECT_TRUE(log.WaitFor(message)) << log.Text();
    }
    bystander.Send(kInit);
    EXPECT_THAT(bystander.Receive(56), StartsWith("3D 00 00 00"));
}

TEST(LinkServers, KeepAliveSendsTestAndDropsASilentClient) {
    const LogCapture log;
    const OpenServer server{kControl, {.keepAliveTimeout = 3000}};
    const BarePeer peer = BarePeer::Calling(8712);
    EXPECT_EQ(peer.Receive(8), "46 00 00 00 08 00 00 00");
    EXPECT_TRUE(peer.WaitUntilClosed());
    EXPECT_TRUE(log.WaitFor("Client timeout (3000 ms)"));
}

// The data server's TEST tells up to when it had sent all that its queue held, once it has had nothing further.
TEST(StreamServers, ATestOfTheDataServerCarriesWhenItLastHadSentAll) {
    Velda4sSetGetPacketProc(NextOfThree, nullptr);
    const OpenServer data{kData, {.keepAliveTimeout = 2000}};
    const BarePeer early = BarePeer::Calling(8710);
    EXPECT_EQ(early.Receive(8), "46 00 00 00 08 00 00 00") << "nothing asked for yet";

    const BarePeer peer = BarePeer::Calling(8710);
    peer.Send(kInit);
    EXPECT_THAT(peer.Receive(56), StartsWith("3D 00 00 00 38 00 00 00"));
    peer.Send("29000000 14000000 0000000000000840 00000000");
    const double asked = DtGetUtcTime();
    ASSERT_TRUE(WaitUntil([&] { return Velda4sSendNewData(data.Handle()) == 0 && peer.HasInput(); }));
    EXPECT_EQ(peer.Receive(8), "46 00 00 00 10 00 00 00");
    const double vouchedAt = peer.Receive<double>();
    EXPECT_GE(vouchedAt, asked);
    EXPECT_LE(vouchedAt, DtGetUtcTime());
}

TEST(ControlServer, TakesACommandBeforeInitAndDropsWhoSendsARefusedOne) {
    Commands commands;
    Steer4sSetPacketProc(Commands::Take, &commands);
    const OpenServer server{kControl};
    const BarePeer peer = BarePeer::Calling(8712);
    constexpr std::string_view kSetValue = "DE070000 1C000000 04040000 02000000 07000000 000000000000F03F";
    peer.Send(kSetValue);
    EXPECT_EQ(commands.First(), HexText(Hex(kSetValue)));
    peer.Send("DE070000 1C000000 04040000 02000000 07000000 00000000000000FF");
    EXPECT_TRUE(peer.WaitUntilClosed());
}

// An older client is told protocol 8 and gets nothing back for its commands; one that announces 9 is told 9, and gets
// an OUTCOME for each ORDER: ready, ignored by the task's check, or refused unseen once its deadline has passed. Only
// the COMMIT of a ready one hands it to the task to be carried out, and is answered again: taken, or too late for one
// that is not held (any more); not at all when the task cannot say how it ended.
TEST(ControlServer, AnswersTheOrdersOfAClientThatAnnouncesThemAndCarriesOutTheCommitted) {
    struct Seen {
        std::atomic<int> checked = 0, carried = 0;
    } seen;
    const auto take = [](int, int, ByteView packet, void* counts) -> int {
        const auto direct = ByteReader{packet}.Read<NodeDirectPacket>();
        Seen& seen = *static_cast<Seen*>(counts);
        const bool check = direct.header.type == NodePacketType::Order;
        ++(check ? seen.checked : seen.carried);
        if (direct.command.value == 3) return check ? 1 : kCommitOutcomeUnknown;
        return direct.command.value == 1 ? 1 : 0;
    };
    Steer4sSetPacketProc(take, &seen);
    const OpenServer server{kControl};
    const BarePeer old = BarePeer::Calling(8712);
    old.Send(kInit);
    EXPECT_EQ(int{old.Receive<NodeStatePacket>().protocol}, 8);

    const BarePeer peer = BarePeer::Calling(8712);
    peer.Send("3C000000 0C000000 09000000");
    EXPECT_EQ(int{peer.Receive<NodeStatePacket>().protocol}, 9);
    const double now = DtGetUtcTime();
    const struct {
        double value, deadline;
        std::string_view outcome;
    } orders[] = {{1, now + 1, "03000000"},
                  {2, now + 1, "00000000"},
                  {1, now - 1, "02000000"},
                  // A deadline that is no time at all is none that the task could keep.
                  {1, std::numeric_limits<double>::quiet_NaN(), "02000000"}};
    std::uint32_t ticket = 40;
    for (const auto& [value, deadline, outcome] : orders) {
        const NodeOrderPacket order{
            .command = {.code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = 7, .value = value},
            .ticket = ++ticket,
            .deadline = deadline};
        peer.Send(BytesOf(order));
        EXPECT_EQ(peer.Receive(16), HexText(Hex(StrPrintf("E0070000 10000000 %02X000000 %s", ticket, outcome))));
    }
    EXPECT_EQ(seen.checked, 2);
    EXPECT_EQ(seen.carried, 0);
    for (const auto& [committed, outcome] : {std::pair{41U, "01000000"}, {41U, "02000000"}, {42U, "02000000"}}) {
        peer.Send(BytesOf(NodeCommitPacket{.ticket = committed}));
        EXPECT_EQ(peer.Receive(16), HexText(Hex(StrPrintf("E0070000 10000000 %02X000000 %s", committed, outcome))));
    }
    EXPECT_EQ(seen.carried, 1) << "a commit is carried out once, and only for a ready order";

    // The next OUTCOME on the connection is that of the next order.
    const auto order = [&](double value, std::uint32_t number) {
        return NodeOrderPacket{
            .command = {.code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = 7, .value = value},
            .ticket = number,
            .deadline = DtGetUtcTime() + 1};
    };
    peer.Send(BytesOf(order(3, 50)));
    EXPECT_EQ(peer.Receive(16), HexText(Hex("E0070000 10000000 32000000 03000000")));
    peer.Send(BytesOf(NodeCommitPacket{.ticket = 50}));
    peer.Send(BytesOf(order(2, 51)));
    EXPECT_EQ(peer.Receive(16), HexText(Hex("E0070000 10000000 33000000 00000000")));
    EXPECT_EQ(seen.carried, 2);
}

NodeOrderPacket OrderOf(double value, std::uint32_t ticket, double deadline) {
    return {.command = {.code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = 7, .value = value},
            .ticket = ticket,
            .deadline = deadline};
}

NodeQueryPacket QueryOf(const NodeOrderPacket& order) {
    return {.command = order.command, .ticket = order.ticket, .deadline = order.deadline};
}

// A client that lost its connection before the answer to its COMMIT asks on the next one, as a client of protocol 10,
// and is told what the task answered; a client of protocol 9 is told 9 and never asks.
TEST(ControlServer, TellsAClientOfProtocolTenOnAnotherConnectionWhatBecameOfACommitted) {
    const auto take = [](int, int, ByteView packet, void*) -> int {
        return ByteReader{packet}.Read<NodeDirectPacket>().command.value == 1 ? 1 : 0;
    };
    Steer4sSetPacketProc(take, nullptr);
    const OpenServer server{kControl};
    const BarePeer older = BarePeer::Calling(8712);
    older.Send("3C000000 0C000000 09000000");
    EXPECT_EQ(int{older.Receive<NodeStatePacket>().protocol}, 9);

    const NodeOrderPacket order = OrderOf(1, 70, DtIncDateTime(DtGetUtcTime(), 3000));
    {
        const BarePeer first = BarePeer::Calling(8712);
        first.Send("3C000000 0C000000 0A000000");
        EXPECT_EQ(int{first.Receive<NodeStatePacket>().protocol}, 10);
        first.Send(BytesOf(order));
        EXPECT_EQ(first.Receive(16), HexText(Hex("E0070000 10000000 46000000 03000000")));
        first.Send(BytesOf(NodeCommitPacket{.ticket = 70}));
        EXPECT_EQ(first.Receive(16), HexText(Hex("E0070000 10000000 46000000 01000000")));
    }
    const BarePeer next = BarePeer::Calling(8712);
    next.Send("3C000000 0C000000 0A000000");
    next.Receive<NodeStatePacket>();
    next.Send(BytesOf(QueryOf(order)));
    EXPECT_EQ(next.Receive(16), HexText(Hex("E0070000 10000000 46000000 01000000")));
}

// What a server can say of a command: what the task answered, waited for while the task has it; for one it has no
// entry of, that it was never carried out once its deadline has passed, unless the book starts after the command may
// have been committed.
TEST(OutcomeBook, TellsWhatTheTaskAnsweredAndWhatWasNeverCommitted) {
    const double now = DtGetUtcTime();
    OutcomeBook book{DtIncDateTime(now, -60'000)};
    const NodeOrderPacket carried = OrderOf(1, 5, DtIncDateTime(now, 300));
    const NodeOrderPacket refused = OrderOf(2, 6, carried.deadline);
    ASSERT_TRUE(book.Begin(carried));
    book.End(carried, NodeOrderResult::Taken);
    ASSERT_TRUE(book.Begin(refused));
    book.End(refused, NodeOrderResult::Ignored);
    constexpr std::chrono::milliseconds kNoWait{0};
    EXPECT_EQ(book.Find(QueryOf(carried), kNoWait), NodeOrderResult::Taken);
    EXPECT_EQ(book.Find(QueryOf(refused), kNoWait), NodeOrderResult::Ignored);
    // The same ticket from another sender, or from this one after its restart, names another command, whose COMMIT
    // may still come until its deadline.
    const NodeOrderPacket other = OrderOf(1, 5, DtIncDateTime(carried.deadline, 1));
    EXPECT_EQ(book.Find(QueryOf(other), kPatience), NodeOrderResult::Ignored);

    // A COMMIT after the deadline is not noted, and is not taken: the book has already said that it never came.
    const NodeOrderPacket late = OrderOf(4, 8, DtIncDateTime(now, -1000));
    EXPECT_FALSE(book.Begin(late));
    EXPECT_EQ(book.Find(QueryOf(late), kNoWait), NodeOrderResult::Ignored);
    OutcomeBook restarted{now};
    EXPECT_EQ(restarted.Find(QueryOf(late), kNoWait), NodeOrderResult::Unknown);

    // One still with the task is answered once the task has done with it.
    const NodeOrderPacket pending = OrderOf(3, 7, DtIncDateTime(DtGetUtcTime(), 2000));
    ASSERT_TRUE(book.Begin(pending));
    auto found = std::async(std::launch::async, [&] { return book.Find(QueryOf(pending), kPatience); });
    EXPECT_EQ(found.wait_for(std::chrono::milliseconds{300}), std::future_status::timeout);
    book.End(pending, NodeOrderResult::Taken);
    EXPECT_EQ(found.get(), NodeOrderResult::Taken);
}

TEST(LegacyControlServer, TakesACommandAndAnswersWithBlocking) {
    Commands commands;
    Steer3sSetPacketProc(Commands::Take, &commands);
    const OpenServer server{kOldControl};
    const BarePeer peer = BarePeer::Calling(7721);
    constexpr std::string_view kSetValue = "0404 02000000 07000000 000000000000F03F";
    peer.Send("FFFF 00000100");
    peer.Send(kSetValue);
    EXPECT_EQ(commands.First(), HexText(Hex(kSetValue)));
    EXPECT_EQ(peer.ReceiveBytes(12), Bytes(12));
}

TEST(LegacyDataServer, AnswersEachRequestAndClosesAnIdleClientAtTheNextSignal) {
    Velda3sSetGetPacketProc(NextOfThree, nullptr);
    Velda3sSetFindPacketProc([](int, int, double since, void*) { return since; }, nullptr);
    const OpenServer server{kOldData};
    const auto signalUntilInput = [&](const BarePeer& peer) {
        return WaitUntil([&] { return Velda3sSendNewData(server.Handle()) == 0 && peer.HasInput(); });
    };

    const BarePeer peer = BarePeer::Calling(5436);
    peer.Send("D3070000 34000000 0000000000000000");  // PING, SYNCHRONIZE
    EXPECT_THAT(peer.Receive(41), StartsWith("D3 07 00 00 FF FF"));
    peer.Send("2B000000 000000000000F03F");  // GET ARCHIVE
    EXPECT_THAT(peer.Receive(41), StartsWith("D3 07 00 00 02 02"));
    EXPECT_THAT(peer.Receive(41), StartsWith("D3 07 00 00 03 03"));
    ASSERT_TRUE(signalUntilInput(peer));
    EXPECT_EQ(peer.Receive(1), "");

    const LogCapture log{kLogDebug};
    const BarePeer subscriber = BarePeer::Calling(5436);
    subscriber.Send("29000000 0000000000000040");
    ASSERT_TRUE(log.WaitFor("SUBSCRIBE since"));
    ASSERT_TRUE(signalUntilInput(subscriber));
    EXPECT_THAT(subscriber.Receive(41), StartsWith("D3 07 00 00 03 03"));
}

}  // namespace
}  // namespace velmora
