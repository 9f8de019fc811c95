#include <gtest/gtest.h>

#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"
#include "platform/remote/net/hosts.h"
#include "platform/remote/net/socket_errors.h"
#include "platform/remote/net/udp_client_socket.h"

namespace velmora {
namespace {

TEST(Hosts, ThisComputerIsRecognised) {
    EXPECT_EQ(ConnectHostName("МОЙ КОМПЬЮТЕР"_cp), "127.0.0.1");
    EXPECT_EQ(DisplayHostName("localhost"), "Мой компьютер"_cp);
    EXPECT_FALSE(IsLocalHostName("LOCALHOST"));
    EXPECT_TRUE(IsLocalAddress("127.0.1.1"));
    EXPECT_FALSE(IsLocalAddress("192.0.2.1"));
    EXPECT_FALSE(IsLocalAddress(""));
    EXPECT_TRUE(IsLocalSubnet(*IpAddress::Parse("127.3.2.1")));
    EXPECT_FALSE(IsLocalSubnet(*IpAddress::Parse("192.0.2.1")));
}

TEST(Hosts, UnknownServiceGivesTheDefaultOrABadPort) {
    EXPECT_EQ(ServicePortText("no_such", "8717", IpProtocol::Udp), "8717");
    EXPECT_EQ(ServicePortText("99", "8717", IpProtocol::Udp), "99");

    TUDPClientSocket socket;
    std::string reported;
    socket.OnError = [&](int, const std::string& message) { reported = message; };
    socket.Port = "70000";
    EXPECT_FALSE(socket.Open());
    EXPECT_EQ(reported, "Неправильный порт (70000)"_cp);
}

TEST(SocketErrors, ErrnoKeepsTheListedTexts) {
    EXPECT_EQ(WinSockErrorText(SocketErrorFromErrno(ENETUNREACH)), "Network is unreachable");
    EXPECT_EQ(WinSockErrorText(5), "Not a Winsock error (5). " + SystemErrorText(5));
}

}  // namespace
}  // namespace velmora
