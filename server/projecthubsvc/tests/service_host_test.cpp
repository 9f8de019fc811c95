#include "server/projecthubsvc/service_host.h"

#include <future>
#include <thread>

#include "platform/os/cp1251.h"
#include "server/projecthubsvc/tests/hub_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/virtual_network.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using enum ServiceEvent;
using testing::ElementsAre;

class Service : public HubHome {
protected:
    TServiceHost& Start(ServiceOptions options = {}) {
        options.log = [this](ServiceEvent event, const std::string& text) {
            events.push_back(event);
            lastText = text;
        };
        options.stop = stop.Fd();
        return host.emplace(options);
    }

    std::vector<ServiceEvent> events;
    std::string lastText;
    LocalEvent stop;
    std::optional<TServiceHost> host;
};

TEST_F(Service, KilledServerIsReportedThenRestarted) {
    Start().Check();
    EXPECT_EQ(HubClient{Route::Local}.server->GetClientList(),
              "127.0.0.1\\service." + std::to_string(CurrentProcessId()));
    KillServer();
    host->Check();
    EXPECT_FALSE(host->Status().serverRunning);
    host->Check();
    EXPECT_TRUE(host->Status().serverRunning);
    EXPECT_EQ(host->Status().restarts, 1);
    host.reset();
    EXPECT_THAT(events, ElementsAre(Started, RemoteAccess, ServerFailed, ServerRestarted, Stopped));
}

TEST_F(Service, LastingFailureIsReportedOnce) {
    WriteClassFile(/*sockets=*/true, "/bin/false");
    Start().Check();
    host->Check();
    EXPECT_THAT(events, ElementsAre(Started, RemoteAccess, ServerFailed));
    EXPECT_THAT(lastText, testing::StartsWith("Сбой сервера проектов Велмора-САУ.\rServer execution failed"_cp));
}

// A loaded machine can keep a live server from answering for a while; its check waits past the short bound of a
// client's probe, and neither a failure nor a restart is written.
TEST_F(Service, ServerThatIsSlowToAnswerItsCheckIsWaitedForAsLongAsAnyCall) {
    Start().Check();
    HeldProcess held{HubClient{Route::Local}.ServerProcess().Id()};
    ASSERT_TRUE(held);
    std::future<void> check = std::async(std::launch::async, [this] { host->Check(); });
    EXPECT_EQ(check.wait_for(RemoteOptions{}.probeTimeout + 1s), std::future_status::timeout);
    ASSERT_TRUE(held.Continue());
    ASSERT_EQ(check.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(host->Status().serverRunning);
    EXPECT_EQ(host->Status().restarts, 0);
    EXPECT_THAT(events, ElementsAre(Started, RemoteAccess));
}

TEST_F(Service, ServerThatAsksToEndIsLetGoWithoutAnEvent) {
    Start().Check();
    const Process server = HubClient{Route::Local}.ServerProcess();
    ASSERT_TRUE(server.RequestStop() && server.WaitForEnd(kPatience));
    EXPECT_TRUE(WaitUntil([&] {
        host->Check();
        return host->Status().restarts == std::optional{1};
    }));
    EXPECT_THAT(events, ElementsAre(Started, RemoteAccess));
}

TEST_F(Service, RequestedCheckRunsAtOnceOnTheServiceThreadAndAPendingOneIsDroppedAtTheStop) {
    Start({.checkPeriod = std::chrono::hours{1}});
    std::promise<std::thread::id> checked;
    {
        const std::jthread running{&TServiceHost::Run, &*host};
        host->RequestCheck([&] { checked.set_value(std::this_thread::get_id()); });
        std::future<std::thread::id> done = checked.get_future();
        ASSERT_EQ(done.wait_for(kPatience), std::future_status::ready);
        EXPECT_EQ(done.get(), running.get_id());
        EXPECT_TRUE(host->Status().serverRunning);
        stop.Set();
    }
    int calls = 0;
    auto dropped = std::make_shared<int>();
    host->RequestCheck([&calls, dropped] { ++calls; });
    host.reset();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(dropped.use_count(), 1);
}

TEST_F(Service, PortIsRetriedAndFollowsTheSettings) {
    ListeningSocket squatter = ListeningSocket::Listen(kServiceEndpoint);
    Start();
    squatter.Close();
    WriteSettings("Port=-1");
    host->Check();
    EXPECT_TRUE(Listens(kServiceEndpoint));
    WriteSettings("Port=8800");
    host->Check();
    EXPECT_FALSE(Listens(kServiceEndpoint));
    EXPECT_TRUE(Listens({kLoopbackAddress, 8800}));
}

TEST_F(Service, ClientIsListedUntilItHasBeenSilentTooLong) {
    Start();
    StreamSocket client;
    ASSERT_EQ(client.Connect(kServiceEndpoint, {kPatience}), IoStatus::Ok);
    ASSERT_TRUE(WaitUntil([&] { return !host->Status().clients.empty(); }));
    EXPECT_EQ(host->Status().clients.front().peer, client.LocalEndpoint());

    Start({.idleLimit = 20ms});
    ASSERT_EQ(client.Connect(kServiceEndpoint, {kPatience}), IoStatus::Ok);
    std::byte unused;
    EXPECT_EQ(client.ReadSome({&unused, 1}, {kPatience}).status, IoStatus::Closed);
    EXPECT_TRUE(WaitUntil([&] { return host->Status().clients.empty(); }));
}

TEST_F(Service, AnnouncementsCrossTheLanAndOutliveAShortDatagram) {
    SKIP_UNLESS_ISOLATED();
    VirtualNetwork network;
    const VirtualHost& other = network.AddHost();
    const DatagramSocket listener = [&] {
        const HostVisit visit = other.Enter();
        return DatagramSocket::Bind({kAnyAddress, kDefaultSocketServerPort});
    }();
    Start({.announcePeriod = 10ms});
    ASSERT_TRUE(listener.SendTo(AsBytes("abc"), {network.OwnAddress(), kDefaultSocketServerPort}));
    const std::jthread running{&TServiceHost::Run, &*host};

    Bytes datagram(1024);
    Endpoint sender;
    datagram.resize(listener.ReceiveFrom(datagram, sender, {kPatience}).count);
    stop.Set();
    EXPECT_EQ(datagram.size(), 8 + MachineName().size() + 1);
    EXPECT_EQ(ParseServerAnnouncement(datagram), MachineName());
}

TEST_F(Service, WithoutRemoteAccessOnlyLoopbackListensAndNothingIsAnnounced) {
    SKIP_UNLESS_ISOLATED();
    const VirtualNetwork network;
    WriteSettings("RemoteAccess=0");
    Start({.checkPeriod = 20ms, .announcePeriod = 1ms});
    EXPECT_THAT(lastText, testing::EndsWith("запрещен."_cp));
    EXPECT_TRUE(Listens(kServiceEndpoint));
    EXPECT_FALSE(Listens({network.OwnAddress(), kDefaultSocketServerPort}));

    const auto listener = DatagramSocket::Bind({kAnyAddress, kDefaultSocketServerPort}, {.sharePort = true});
    const std::jthread running{&TServiceHost::Run, &*host};
    EXPECT_TRUE(WaitUntil([&] { return host->Status().serverRunning; }));
    stop.Set();
    EXPECT_EQ(WaitAny({listener.Fd()}, kNoWait), kWaitTimedOut);
}

TEST(Announcement, NameIsNeverReadPastTheDatagram) {
    const Bytes whole = MakeServerAnnouncement(std::string(300, 'n'));
    EXPECT_EQ(AsText(whole), std::string("\x84\0\0\0\0\1\0\0", 8) + std::string(255, 'n') + '\0');
    EXPECT_EQ(ParseServerAnnouncement(ByteView{whole}.first(10)), "nn");
    EXPECT_EQ(ParseServerAnnouncement(ByteView{whole}.first(5)), "");
    EXPECT_EQ(ParseServerAnnouncement(MakeServerQuery()), std::nullopt);
}

}  // namespace
}  // namespace velmora
