#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/common/line_loops.h"
#include "drivers/common/line_table.h"
#include "drivers/common/request_queue.h"
#include "drivers/common/serial_port.h"
#include "drivers/common/tcp_server.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

constexpr SerialLineOptions kOptions{.baudRate = 9600, .dataBits = 8, .parity = 'N', .stopBits = 1};

TEST(SlotTable, ReusesTheHighestFreeSlotAndReportsDuplicatesAndFullness) {
    SlotTable<char> table{4};
    const auto add = [&](char name) {
        return table.AddUnique([&](char other) { return other == name; },
                               [&](int) { return std::make_shared<char>(name); });
    };
    for (const char name : {'a', 'b', 'c', 'd'}) add(name);
    EXPECT_EQ(add('e'), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOMEM));
    EXPECT_EQ(add('b'), 1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));

    table.Take(1);
    table.Take(2);
    EXPECT_EQ(add('e'), 2);
    EXPECT_EQ(add('f'), 1);
}

TEST(LineTable, LineThatCannotBeMadeLeavesItsSlotFree) {
    struct Line {};
    LineTable<Line> lines;
    const auto never = [](const Line&) { return false; };
    EXPECT_EQ(lines.Create(never, [](int) -> std::shared_ptr<Line> { throw std::bad_alloc{}; }), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOMEM));
    EXPECT_EQ(lines.With(0, [](Line&) {}), -1);
    EXPECT_EQ(lines.Create(never, [](int) { return std::make_shared<Line>(); }), 0);
}

TEST(TcpServer, NamesTheStepThatFailedAndListensOnceThePortIsFree) {
    ::setenv("VELMORA_RETRY_MS", "20", 1);
    ListeningSocket holder = ListeningSocket::Listen({.address = kLoopbackAddress});
    const int port = holder.LocalEndpoint().port;
    const LogCapture captured{kLogRuntime};
    TcpServer server{"server",
                     {.name = "test.tcp", .version = "1"},
                     port,
                     [](ServedClient&) { return CloseCause::Own; },
                     kLoopbackAddress};
    ::unsetenv("VELMORA_RETRY_MS");
    EXPECT_TRUE(captured.WaitFor("server: Unable to start listening. Error code 10048."));

    // Out of descriptors, the socket itself cannot be made; those already open stay usable. Polling more
    // descriptors than the limit is refused, so the limit is kept at the three that the server polls.
    constexpr rlim_t kStandardStreams = 3;
    rlimit usual{};
    ::getrlimit(RLIMIT_NOFILE, &usual);
    const rlimit scarce{.rlim_cur = kStandardStreams, .rlim_max = usual.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &scarce);
    const bool named = captured.WaitFor("server: Unable to create server socket. Error code 10024.");
    ::setrlimit(RLIMIT_NOFILE, &usual);
    EXPECT_TRUE(named);

    holder.Close();
    EXPECT_TRUE(captured.WaitFor(StrPrintf("Listening on port %d/tcp started", port)));
}

// A port of loopback that nothing listens on now, for a server that a test starts.
std::uint16_t FreeLoopbackPort() {
    const ListeningSocket probe = ListeningSocket::Listen({.address = kLoopbackAddress});
    return probe.LocalEndpoint().port;
}

std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The kernel refuses to poll more descriptors than the process may open, so a limit of two fails the server's wait for
// three (stop, wake and listener) and no other.
TEST(TcpServer, FailedWaitIsRetriedAndTheLineServesWhenItPasses) {
    const std::uint16_t port = FreeLoopbackPort();
    const LogCapture captured{kLogDebug};
    TcpServer server{"server",
                     {.name = "test.tcp", .version = "1"},
                     port,
                     [](ServedClient& client) { return CauseOf(client.connection.Send(Hex("2A"), -1)); },
                     kLoopbackAddress};
    ASSERT_TRUE(captured.WaitFor(StrPrintf("Listening on port %d/tcp started", port)));

    rlimit usual{};
    ::getrlimit(RLIMIT_NOFILE, &usual);
    const rlimit scarce{.rlim_cur = 2, .rlim_max = usual.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &scarce);
    const bool retried = WaitUntil([&] { return CountOf(captured.Text(), "server: Unexpected server error") >= 2; });
    ::setrlimit(RLIMIT_NOFILE, &usual);
    ASSERT_TRUE(retried);
    EXPECT_THAT(captured.Text(), HasSubstr("server: Unexpected server error. Error code 10022."));

    StreamSocket client;
    ASSERT_EQ(client.Connect({kLoopbackAddress, port}, {Deadline{kPatience}}), IoStatus::Ok);
    std::byte answer{};
    EXPECT_EQ(client.ReadExactly({&answer, 1}, {Deadline{kPatience}}).status, IoStatus::Ok);
    EXPECT_EQ(answer, std::byte{0x2A});
    EXPECT_THAT(captured.Text(), Not(HasSubstr("server: Thread test.tcp stopped")));
}

// Out of descriptors, for the caller's socket or for its thread, the server refuses callers a second apart rather than
// one after another at once, and serves them again once it has descriptors. A limit of three leaves the three that the
// server polls but none for a caller; one above the lowest free descriptor leaves the caller's socket alone.
TEST(TcpServer, OutOfDescriptorsCallersAreRefusedASecondApartAndServedOnceThereAreSome) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers open descriptors of their own to check what they read, and report an error where they cannot.
    GTEST_SKIP() << "the sanitizers need descriptors that the test takes away";
#endif
    const std::uint16_t port = FreeLoopbackPort();
    const LogCapture captured{kLogRuntime};
    TcpServer server{"server",
                     {.name = "test.tcp", .version = "1"},
                     port,
                     [](ServedClient& client) { return CauseOf(client.connection.Send(Hex("2A"), -1)); },
                     kLoopbackAddress};
    ASSERT_TRUE(captured.WaitFor(StrPrintf("Listening on port %d/tcp started", port)));
    const auto served = [&] {
        StreamSocket client;
        std::byte answer{};
        return client.Connect({kLoopbackAddress, port}, {Deadline{kPatience}}) == IoStatus::Ok &&
               client.ReadExactly({&answer, 1}, {Deadline{kPatience}}).Ok() && answer == std::byte{0x2A};
    };

    // The limit, from the lowest descriptor that is free, and what the server says.
    const std::pair<rlim_t (*)(int), std::string_view> kShortages[] = {
        {[](int) -> rlim_t { return 3; }, "server: Unable to accept connection. Error code 10024."},
        {[](int lowest) -> rlim_t { return lowest + 1; }, "server: Unable to start client thread."},
    };
    for (const auto& [limitAbove, refusal] : kShortages) {
        SCOPED_TRACE(refusal);
        const std::size_t before = CountOf(captured.Text(), refusal);
        const auto refusals = [&] { return CountOf(captured.Text(), refusal) - before; };
        // The callers call only once descriptors are scarce: one that came before could be served before then.
        std::vector<Descriptor> callers;
        for (int count = 0; count < 10; ++count) {
            callers.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        }
        const int lowest = ::dup(0);
        ::close(lowest);
        rlimit usual{};
        ::getrlimit(RLIMIT_NOFILE, &usual);
        const rlimit scarce{.rlim_cur = limitAbove(lowest), .rlim_max = usual.rlim_max};
        const auto start = std::chrono::steady_clock::now();
        ::setrlimit(RLIMIT_NOFILE, &scarce);
        const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        for (const Descriptor& caller : callers) {
            ::connect(caller.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        const bool told = WaitUntil([&] { return refusals() >= 2; });
        ::setrlimit(RLIMIT_NOFILE, &usual);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(told);
        EXPECT_LE(refusals(), static_cast<std::size_t>(seconds.count()) + 2);
        EXPECT_TRUE(served());
    }
}

// A server that ends every connection itself, as one does that may no longer serve: after a request of one byte and its
// answer, once the client has sent more, which the server leaves unread.
class EndingServer : public testing::Test {
protected:
    static constexpr std::size_t kAnswerSize = 128 * 1024;

    // With a small window the client holds little of the answer, and the rest waits on the server's side.
    StreamSocket ConnectSlowReader() const {
        EXPECT_TRUE(captured_.WaitFor("Listening on port"));
        Descriptor socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
        const int window = 4096;
        ::setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        const sockaddr_in address{
            .sin_family = AF_INET, .sin_port = htons(port_), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        EXPECT_EQ(::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return StreamSocket{std::move(socket)};
    }

    const LogCapture captured_;

private:
    static CloseCause Converse(ServedClient& client) {
        if (!client.connection.Receive(1, -1).Ok()) return CloseCause::Peer;
        if (client.connection.Send(Bytes(kAnswerSize, std::byte{0x55}), -1) != IoStatus::Ok) return CloseCause::Own;
        const int fd = client.connection.Fd();
        EXPECT_TRUE(WaitUntil([fd] {
            int waiting = 0;
            return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
        }));
        return CloseCause::Own;
    }

    const std::uint16_t port_ = FreeLoopbackPort();
    TcpServer server_{"server", {.name = "test.tcp", .version = "1"}, port_, Converse, kLoopbackAddress};
};

TEST_F(EndingServer, ClientThatReadsSlowlyGetsTheWholeLastAnswer) {
    const StreamSocket client = ConnectSlowReader();
    ASSERT_EQ(client.WriteAll(Hex("01"), {Deadline{kPatience}}).status, IoStatus::Ok);
    ASSERT_EQ(WaitFor(client.Fd(), {Deadline{kPatience}}), IoStatus::Ok);
    ASSERT_EQ(client.WriteAll(Hex("02 03"), {Deadline{kPatience}}).status, IoStatus::Ok);
    ASSERT_TRUE(captured_.WaitFor(": Connection closed"));

    std::size_t received = 0;
    Bytes buffer(kAnswerSize);
    for (IoResult part; part.Ok(); received += part.count) part = client.ReadSome(buffer, {Deadline{kPatience}});
    EXPECT_EQ(received, kAnswerSize);
}

TEST_F(EndingServer, ClientThatKeepsSendingIsLeftAfterAWhile) {
    const StreamSocket client = ConnectSlowReader();
    std::atomic<bool> closed = false;
    std::jthread sender{[&] {
        const Bytes burst(kAnswerSize);
        while (!closed && client.WriteAll(burst, {Deadline{kPatience}}).Ok()) {
        }
    }};
    EXPECT_TRUE(captured_.WaitFor(": Connection closed"));
    closed = true;
}

// A full server takes a newcomer in the slot of the connection that has waited longest for its client's close, of
// those that it has ended; the others keep theirs until more newcomers come, one slot for each.
TEST(TcpServer, FullServerTakesANewcomerInTheSlotOfTheOldestEndedConnection) {
    const std::uint16_t port = FreeLoopbackPort();
    const LogCapture captured{kLogInfo};
    std::mutex mutex;
    std::vector<std::string> ended;  // in the order in which the server ended them
    // Greets each client, and ends the connection when the client asks it to with 01. An ended connection waits for
    // its client's close for longer than the test takes.
    TcpServer server{"server",
                     {.name = "test.tcp", .version = "1"},
                     port,
                     [&](ServedClient& client) {
                         if (client.connection.Send(Hex("2A"), -1) != IoStatus::Ok) return CloseCause::Own;
                         const Received asked = client.connection.Receive(1, -1);
                         if (!asked.Ok() || asked.bytes[0] != std::byte{0x01}) return CloseCause::Peer;
                         const std::scoped_lock lock{mutex};
                         ended.push_back(client.log.Name());
                         return CloseCause::Own;
                     },
                     kLoopbackAddress,
                     std::chrono::hours{1}};
    ASSERT_TRUE(captured.WaitFor("Listening on port"));

    const auto connect = [&] {
        StreamSocket client;
        EXPECT_EQ(client.Connect({kLoopbackAddress, port}, {Deadline{kPatience}}), IoStatus::Ok);
        return client;
    };
    const auto greeted = [](const StreamSocket& client) {
        std::byte greeting{};
        return client.ReadExactly({&greeting, 1}, {Deadline{kPatience}}).Ok() && greeting == std::byte{0x2A};
    };
    std::vector<StreamSocket> clients;
    for (int count = 0; count < TcpServer::kMaxClients; ++count) {
        clients.push_back(connect());
        ASSERT_TRUE(greeted(clients.back()));
    }
    // Three are ended by the server, the oldest in none of the end slots, and keep their ends open.
    for (const int index : {40, 3, 20}) {
        ASSERT_EQ(clients[index].WriteAll(Hex("01"), {Deadline{kPatience}}).status, IoStatus::Ok);
        std::byte rest{};
        ASSERT_EQ(clients[index].ReadSome({&rest, 1}, {Deadline{kPatience}}).status, IoStatus::Closed);
    }

    const std::scoped_lock lock{mutex};
    ASSERT_EQ(ended.size(), 3);

    // Each newcomer ends one of them, the one that has waited longest.
    std::vector<StreamSocket> newcomers;
    for (std::size_t taken = 1; taken <= ended.size(); ++taken) {
        newcomers.push_back(connect());
        ASSERT_TRUE(greeted(newcomers.back()));
        const std::string log = captured.Text();
        for (std::size_t index = 0; index < ended.size(); ++index) {
            EXPECT_EQ(log.find("Client " + ended[index] + " removed") != log.npos, index < taken) << ended[index];
        }
    }
    // With none left of those, the client that came first and has sent nothing makes room.
    const StreamSocket latecomer = connect();
    EXPECT_TRUE(greeted(latecomer));
    std::byte rest{};
    EXPECT_EQ(clients[0].ReadSome({&rest, 1}, {Deadline{kPatience}}).status, IoStatus::Closed);
    EXPECT_THAT(captured.Text(), Not(HasSubstr("Server is full")));
}

// Many connections from one host that send nothing, more than the server has places: masters from another host and
// from that same one are served at once and keep their places while more come, and the one that worked before goes on
// undisturbed.
TEST(TcpServer, ClientsThatSendNothingMakeRoomForMastersAndTheirHostForTheOthers) {
    constexpr IpAddress kMaster{0x7F000001};
    constexpr IpAddress kCrowd{0x7F000002};
    constexpr IpAddress kOther{0x7F000003};
    constexpr int kCrowdSize = 3 * TcpServer::kMaxClients;
    constexpr int kOthers = TcpServer::kMaxClients - TcpServer::kAddressShare;
    const std::uint16_t port = FreeLoopbackPort();
    const LogCapture captured{kLogInfo};
    // Answers every byte with its successor, which makes it a request of its own.
    TcpServer server{
        "server",
        {.name = "test.tcp", .version = "1"},
        port,
        [](ServedClient& client) {
            while (true) {
                const Received request = client.connection.Receive(1, -1);
                if (!request.Ok()) return CauseOf(request.status);
                const Answering answering = client.HeardRequest();
                const std::byte answer{static_cast<std::uint8_t>(std::to_integer<int>(request.bytes[0]) + 1)};
                const IoStatus sent = client.connection.Send({&answer, 1}, -1);
                if (sent != IoStatus::Ok) return CauseOf(sent);
            }
        },
        kAnyAddress};
    ASSERT_TRUE(captured.WaitFor("Listening on port"));

    const auto connect = [&](IpAddress from) {
        StreamSocket client;
        EXPECT_EQ(client.Connect({kLoopbackAddress, port}, {Deadline{kPatience}}, from), IoStatus::Ok);
        return client;
    };
    const auto served = [](const StreamSocket& client) {
        const std::byte request{0x41};
        std::byte answer{};
        return client.WriteAll({&request, 1}, {Deadline{kPatience}}).Ok() &&
               client.ReadExactly({&answer, 1}, {Deadline{kPatience}}).Ok() && answer == std::byte{0x42};
    };
    const auto stillIn = [](const std::vector<StreamSocket>& clients) {
        return std::ranges::count_if(clients, [](const StreamSocket& client) {
            return WaitFor(client.Fd(), {kNoWait}) == IoStatus::Timeout;  // neither closed nor sent to
        });
    };
    const auto added = [&](int count) {
        return WaitUntil(
            [&] { return CountOf(captured.Text(), "added to the list") == static_cast<std::size_t>(count); });
    };
    const StreamSocket master = connect(kMaster);
    ASSERT_TRUE(served(master));

    std::vector<StreamSocket> crowd;
    for (int count = 0; count < kCrowdSize; ++count) crowd.push_back(connect(kCrowd));
    ASSERT_TRUE(added(1 + kCrowdSize));
    EXPECT_EQ(stillIn(crowd), TcpServer::kMaxClients - 1);
    const StreamSocket fromTheCrowd = connect(kCrowd);
    EXPECT_TRUE(served(fromTheCrowd));

    // Others that have yet to send anything stay while the crowd comes back.
    std::vector<StreamSocket> others;
    for (int count = 0; count < kOthers; ++count) others.push_back(connect(kOther));
    for (int count = 0; count < kCrowdSize; ++count) crowd.push_back(connect(kCrowd));
    ASSERT_TRUE(added(2 + kOthers + 2 * kCrowdSize));
    EXPECT_EQ(stillIn(others), kOthers);
    for (const StreamSocket& other : others) EXPECT_TRUE(served(other));
    EXPECT_TRUE(served(fromTheCrowd));
    EXPECT_TRUE(served(master));
    EXPECT_THAT(captured.Text(), Not(HasSubstr("Server is full")));
}

// With every place taken, neither a client that is being answered nor one that came a moment ago and has yet to ask
// makes room for a newcomer: the newcomer is served at once, without waiting for the answer, and the one being
// answered gets its answer.
TEST(TcpServer, NeitherAClientBeingAnsweredNorANewOneYetToAskMakesRoom) {
    constexpr IpAddress kCrowd{0x7F000002};
    constexpr IpAddress kWaiting{0x7F000003};
    constexpr IpAddress kOther{0x7F000004};
    constexpr int kOthers = TcpServer::kMaxClients - TcpServer::kAddressShare;
    const std::uint16_t port = FreeLoopbackPort();
    const LogCapture captured{kLogInfo};
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Answers a byte with its successor; 0x01 only once the test releases it.
    TcpServer server{
        "server",
        {.name = "test.tcp", .version = "1"},
        port,
        [released](ServedClient& client) {
            while (true) {
                const Received request = client.connection.Receive(1, -1);
                if (!request.Ok()) return CauseOf(request.status);
                const Answering answering = client.HeardRequest();
                if (request.bytes[0] == std::byte{0x01}) {
                    client.log.Print(kLogInfo, "Held");
                    released.wait();
                }
                const std::byte answer{static_cast<std::uint8_t>(std::to_integer<int>(request.bytes[0]) + 1)};
                const IoStatus sent = client.connection.Send({&answer, 1}, -1);
                if (sent != IoStatus::Ok) return CauseOf(sent);
            }
        },
        kAnyAddress,
        TcpServer::kLinger,
        std::chrono::hours{1}};
    ASSERT_TRUE(captured.WaitFor("Listening on port"));
    const auto connect = [&](IpAddress from) {
        StreamSocket client;
        EXPECT_EQ(client.Connect({kLoopbackAddress, port}, {Deadline{kPatience}}, from), IoStatus::Ok);
        return client;
    };
    const auto ask = [](const StreamSocket& client, std::uint8_t request) {
        const std::byte byte{request};
        return client.WriteAll({&byte, 1}, {Deadline{kPatience}}).Ok();
    };
    const auto answer = [](const StreamSocket& client) {
        std::byte answer{};
        return client.ReadExactly({&answer, 1}, {Deadline{kPatience}}).Ok() ? std::to_integer<int>(answer) : -1;
    };
    const auto served = [&](const StreamSocket& client) { return ask(client, 0x41) && answer(client) == 0x42; };

    // The crowd's first is being answered and has been quiet longest; the crowd stays below its share.
    const StreamSocket held = connect(kCrowd);
    ASSERT_TRUE(ask(held, 0x01));
    ASSERT_TRUE(captured.WaitFor("Held"));
    const StreamSocket waiting = connect(kWaiting);
    std::vector<StreamSocket> others;
    while (others.size() < kOthers) {
        others.push_back(connect(kOther));
        ASSERT_TRUE(served(others.back()));
    }
    std::vector<StreamSocket> crowd;
    while (crowd.size() < TcpServer::kAddressShare - 2) {
        crowd.push_back(connect(kCrowd));
        ASSERT_TRUE(served(crowd.back()));
    }
    const StreamSocket newcomer = connect(kCrowd);
    EXPECT_TRUE(served(newcomer)) << "served while the first waits for its answer";
    EXPECT_EQ(WaitFor(waiting.Fd(), {kNoWait}), IoStatus::Timeout) << "neither closed nor sent to";
    release.set_value();
    EXPECT_EQ(answer(held), 0x02);
    std::byte rest{};
    EXPECT_EQ(crowd.front().ReadSome({&rest, 1}, {Deadline{kPatience}}).status, IoStatus::Closed)
        << "the quietest of the crowd made room";
}

TEST(SerialTiming, CountsNegativeTimeoutsInCharacters) {
    const SerialTiming fast{{.baudRate = 19200, .firstByteTimeout = -10, .lastByteTimeout = -1}};
    EXPECT_EQ(std::tuple(fast.perByte, fast.firstByte, fast.lastByte), std::tuple(1ms, 6ms, 2ms));
    const SerialTiming slow{{.baudRate = 4800, .firstByteTimeout = 500, .lastByteTimeout = -3}};
    EXPECT_EQ(std::tuple(slow.perByte, slow.firstByte, slow.lastByte), std::tuple(2ms, 500ms, 8ms));
}

TEST(SerialPort, RepeatedFailureIsLoggedOnceAndNewOptionsMendIt) {
    const LogCapture captured{kLogRuntime};
    const Pty pty;
    LineLog log{pty.Path()};
    SerialLineOptions wrong = kOptions;
    wrong.parity = 'n';
    SerialPort port{log, kNoDescriptor, wrong};

    EXPECT_FALSE(port.Open());
    const std::string firstAttempt = captured.Text();
    EXPECT_THAT(firstAttempt, HasSubstr(pty.Path() + ": Unable to set port options. Error code 87."));
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(captured.Text(), firstAttempt);

    port.SetOptions(kOptions);
    EXPECT_TRUE(port.Open());
    port.SetOptions(wrong);
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, FrameRunsAcrossShortGapsAndUnpluggingClosesThePort) {
    const LogCapture captured;
    std::optional<Pty> pty{std::in_place};
    LineLog log{pty->Path()};
    SerialPort port{log, kNoDescriptor, kOptions};
    ASSERT_TRUE(port.Open());

    Bytes buffer(4);
    pty->Write(Hex("01 02"));
    auto read = std::async([&] { return port.Read(buffer, {.firstByte = kPatience, .gap = kPatience}); });
    EXPECT_EQ(read.wait_for(20ms), std::future_status::timeout);
    pty->Write(Hex("03 04"));
    EXPECT_EQ(read.get().count, 4u);
    EXPECT_EQ(HexText(buffer), "01 02 03 04");

    pty.reset();
    EXPECT_EQ(port.Read(buffer, {.firstByte = kPatience, .gap = 1ms}).status, IoStatus::Error);
    EXPECT_FALSE(port.IsOpen());
}

// Echoes the first byte of each frame, and leaves a frame that begins with 00 unanswered. One round of its choosing
// takes its options until a request has come.
struct EchoingLine final : RespondingLine {
    explicit EchoingLine(SerialPort& served) : port{served} {}

    void TakeNewOptions() override {
        if (++rounds != slowRound) return;
        takingOptions = true;
        EXPECT_EQ(WaitFor(port.Fd(), {kPatience}), IoStatus::Ok);
    }
    void Respond(std::span<std::byte> frame) override {
        if (frame.front() != std::byte{0}) port.Write(frame.first(1));
    }

    SerialPort& port;
    std::atomic<int> rounds = 0;
    std::atomic<int> slowRound = 0;
    std::atomic<bool> takingOptions = false;
};

// The second round is slow: a request that comes before it waits again must not be dropped.
class RespondLoop : public testing::Test {
protected:
    RespondLoop() {
        line.slowRound = 2;
        worker.Start(
            log, {"echo.com", "1"}, [this] { RunRespondLoop(worker, port, buffer, line); }, [this] { port.Close(); });
        EXPECT_TRUE(WaitUntil([&] { return port.IsOpen(); }));
    }
    ~RespondLoop() override { worker.Stop(); }

    void EchoesARequestThatComesMeanwhile() {
        EXPECT_TRUE(WaitUntil([&] { return line.takingOptions.load(); }));
        pty.Write(Hex("02"));
        EXPECT_EQ(HexText(pty.Read(1)), "02");
    }

    const LogCapture captured;
    const Pty pty;
    LineLog log{pty.Path()};
    Worker worker;
    SerialPort port{log, worker.StopFd(), kOptions, {.describe = DescribeSlavePort, .role = SerialRole::Answers}};
    EchoingLine line{port};
    std::array<std::byte, 8> buffer{};
};

TEST_F(RespondLoop, RequestThatComesWhileNewOptionsAreTakenIsAnswered) {
    worker.Wake();  // as new options do
    EchoesARequestThatComesMeanwhile();
}

// A master that expects no reply sends its next request at once.
TEST_F(RespondLoop, RequestThatFollowsOneLeftUnansweredIsAnswered) {
    pty.Write(Hex("00"));
    EchoesARequestThatComesMeanwhile();
}

TEST_F(RespondLoop, RestOfAFrameLongerThanTheBufferIsNoRequest) {
    pty.Write(Hex("01 00 00 00 00 00 00 00 03 00"));
    EXPECT_EQ(HexText(pty.Read(1)), "01");
    EchoesARequestThatComesMeanwhile();
}

// The port's name leads to one pty and then, as if the adapter were plugged in again, to another.
TEST(RespondLoopOnAPortThatHangsUp, TellsAReadTimeoutAndServesOnceThePortOpensAgain) {
    const LogCapture captured;
    const ScratchFolder folder;
    const std::filesystem::path link = folder / "port";
    const auto plug = [&](const Pty& pty) {
        std::filesystem::create_symlink(pty.Path(), folder / "new");
        std::filesystem::rename(folder / "new", link);
    };
    std::optional<Pty> first{std::in_place};
    plug(*first);
    LineLog log{link.string()};
    Worker worker;
    SerialPort port{log, worker.StopFd(), kOptions, {.describe = DescribeSlavePort, .role = SerialRole::Answers}};
    EchoingLine line{port};
    std::array<std::byte, 8> buffer{};
    worker.Start(
        log, {"echo.com", "1"}, [&] { RunRespondLoop(worker, port, buffer, line); }, [&] { port.Close(); });
    EXPECT_TRUE(WaitUntil([&] { return port.IsOpen(); }));

    const Pty second;
    plug(second);
    first.reset();
    const std::string timedOut = link.string() + ": Read timeout";
    EXPECT_TRUE(WaitUntil([&] { return captured.TextUpTo(kLogError).find(timedOut) != std::string::npos; }));
    // Opening drops what has come, so the request waits for it.
    EXPECT_TRUE(WaitUntil([&] {
        const std::string text = captured.Text();
        return text.find("Port opened", text.find(timedOut)) != std::string::npos;
    }));
    second.Write(Hex("02"));
    EXPECT_EQ(HexText(second.Read(1)), "02");
    worker.Stop();
}

TEST(RequestQueue, KeepsOrderRefusesOverflowAndCancelsWhenTheLineGoesDown) {
    const LogCapture captured;
    const LineLog log{"line"};
    const Worker worker;
    RequestQueue queue{log, worker};
    IpcEventRecord event;
    ASSERT_EQ(IpcCreateEvent({}, 0, event), kIpcCreated);
    std::vector<int> statuses(RequestQueue::kCapacity, 99);
    const Bytes request = Hex("01 07");

    queue.SetOpen(true);
    for (int& status : statuses) ASSERT_GT(queue.Submit(request, {.status = &status, .event = &event}), 0);
    EXPECT_EQ(queue.Submit(request, {.event = &event}), 0);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEBUSY));

    queue.Cancel(2);
    EXPECT_EQ(IpcWaitEvent(event, 0), 1);
    EXPECT_FALSE(queue.IsQueued(2));
    queue.TakeOldest()->Complete({}, kRequestDone);
    EXPECT_EQ(queue.TakeOldest()->Id(), 3);
    EXPECT_TRUE(queue.IsQueued(4));

    queue.SetOpen(false);
    EXPECT_EQ(statuses.front(), kRequestDone);
    EXPECT_EQ(std::ranges::count(statuses, kRequestFailed), std::ssize(statuses) - 1);
    int length = 99;
    EXPECT_EQ(queue.Submit(request, {.responseLength = &length}), 0);
    EXPECT_EQ(length, 0);
    IpcCloseEvent(event);
}

}  // namespace
}  // namespace velmora
