#include "platform/os/io/socket.h"

#include <gtest/gtest.h>

#include "platform/os/bytes.h"
#include "platform/os/files.h"
#include "tests/support/sandbox.h"
#include "tests/support/virtual_network.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

WaitLimit Patiently() {
    return {.deadline = kPatience};
}

class Tcp : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(client.Connect("localhost", endpoint.port, Patiently()), IoStatus::Ok);
        ASSERT_EQ(listener.Accept(server, Patiently()), IoStatus::Ok);
    }

    ListeningSocket listener = ListeningSocket::Listen({.address = kLoopbackAddress});
    Endpoint endpoint = listener.LocalEndpoint();
    StreamSocket client;
    StreamSocket server;
};

TEST_F(Tcp, ReadTellsSilenceStopAndCloseApart) {
    EXPECT_EQ(server.PeerEndpoint(), client.LocalEndpoint());
    Bytes buffer(5);
    EXPECT_EQ(server.ReadSome(buffer, {.deadline = 1ms}).status, IoStatus::Timeout);

    const LocalEvent stop;
    stop.Set();
    ASSERT_TRUE(client.WriteAll(AsBytes("abc"), {.stop = stop.Fd()}).Ok());
    EXPECT_EQ(server.ReadSome(buffer, {.stop = stop.Fd()}).status, IoStatus::Stopped);

    client.Close();
    const IoResult cut = server.ReadExactly(buffer, Patiently());
    EXPECT_EQ(cut.status, IoStatus::Closed);
    EXPECT_EQ(AsText(buffer).substr(0, cut.count), "abc");
}

TEST_F(Tcp, WriteToAPeerThatDoesNotReadTimesOutAndToADeadOneFails) {
    const Bytes block(1 << 20);
    EXPECT_TRUE(WaitUntil([&] { return client.WriteAll(block, {.deadline = 1ms}).status == IoStatus::Timeout; }));
    server.Close();
    EXPECT_TRUE(WaitUntil([&] { return client.WriteAll(block, Patiently()).status == IoStatus::Closed; }));
}

TEST_F(Tcp, PortIsExclusiveWhileOpenAndFreeAtOnceAfterwards) {
    EXPECT_FALSE(ListeningSocket::Listen(endpoint));
    EXPECT_EQ(errno, EADDRINUSE);
    server.Close();
    listener.Close();
    EXPECT_EQ(client.Connect(endpoint, Patiently()), IoStatus::Error);
    EXPECT_EQ(errno, ECONNREFUSED);
    EXPECT_FALSE(client);
    EXPECT_TRUE(ListeningSocket::Listen(endpoint));
}

TEST(LocalSocket, LongPathWorksAndOnlyADeadListenerIsReplaced) {
    const ScratchFolder folder;
    const std::filesystem::path path = folder / std::string(150, 'd') / "server";
    ASSERT_TRUE(EnsureFolder(path.parent_path()));
    ListeningSocket listener = ListeningSocket::ListenLocal(path);
    ASSERT_TRUE(listener);
    EXPECT_FALSE(ListeningSocket::ListenLocal(path));
    EXPECT_EQ(errno, EADDRINUSE);

    listener.Close();
    StreamSocket client;
    EXPECT_EQ(client.ConnectLocal(path, Patiently()), IoStatus::Error);
    listener = ListeningSocket::ListenLocal(path);
    EXPECT_EQ(client.ConnectLocal(path, Patiently()), IoStatus::Ok);
    EXPECT_EQ(status(path).permissions(), std::filesystem::perms{0660});
}

TEST(Address, LookUpCanBeStoppedAndDottedAddressesNeedNone) {
    const LocalEvent stop;
    stop.Set();
    EXPECT_EQ(ResolveHost("localhost", {.stop = stop.Fd()}).status, IoStatus::Stopped);
    EXPECT_EQ(ResolveHost("10.1.2.3", {.stop = stop.Fd()}).addresses, std::vector{IpAddress{0x0A010203}});
    EXPECT_EQ(ResolveHost("", Patiently()).status, IoStatus::Error);
    EXPECT_EQ(errno, kErrnoHostNotFound);
    for (const char* text : {"1.2.3", "1.2.3.256", "1.2.3.4 "}) EXPECT_FALSE(IpAddress::Parse(text)) << text;
}

TEST(Sandbox, HasNoWayOffTheMachine) {
    SKIP_UNLESS_ISOLATED();
    const std::vector<NetworkInterface> interfaces = ListNetworkInterfaces();
    ASSERT_EQ(interfaces.size(), 1U);
    EXPECT_EQ(interfaces[0].address, kLoopbackAddress);
}

TEST(Hosts, BroadcastReachesAnotherHostAndAPulledCableCutsOneNetwork) {
    SKIP_UNLESS_ISOLATED();
    constexpr std::uint16_t kPort = 502;
    VirtualNetwork network;
    const VirtualHost& host = network.AddHost();
    DatagramSocket receiver;
    ListeningSocket listener;
    {
        const HostVisit visit = host.Enter();
        EXPECT_TRUE(IsOwnAddress(host.Address(Lan::B)));
        receiver = DatagramSocket::Bind({.port = kPort});
        listener = ListeningSocket::Listen({.port = kPort});
    }
    EXPECT_FALSE(IsOwnAddress(host.Address()));

    ASSERT_TRUE(DatagramSocket::Bind({}, {.broadcast = true}).SendTo(AsBytes("hello"), {kBroadcastAddress, kPort}));
    Bytes buffer(16);
    Endpoint sender;
    EXPECT_EQ(receiver.ReceiveFrom(buffer, sender, Patiently()).count, 5U);
    EXPECT_EQ(sender.address, VirtualNetwork::OwnAddress());

    StreamSocket client;
    host.SetConnected(false, Lan::A);
    EXPECT_NE(client.Connect({host.Address(Lan::A), kPort}, {.deadline = 50ms}), IoStatus::Ok);
    EXPECT_EQ(client.Connect({host.Address(Lan::B), kPort}, Patiently()), IoStatus::Ok);
    host.SetConnected(true, Lan::A);
    EXPECT_TRUE(WaitUntil([&] { return client.Connect({host.Address(), kPort}, Patiently()) == IoStatus::Ok; }));
}

}  // namespace
}  // namespace velmora
