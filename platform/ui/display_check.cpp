#include "platform/ui/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/io/socket.h"

// The X headers define words such as None and Status as macros: they stay in this file.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace velmora {
namespace {

constexpr std::uint16_t kXTcpPortBase = 6000;
constexpr std::string_view kXSocketFolder = "/tmp/.X11-unix/X";

// The opening of an X connection without credentials: byte order, protocol 11.0, no authorisation name or data.
constexpr std::array<std::byte, 12> kSetupRequest{std::byte{'l'}, std::byte{0}, std::byte{11}};
enum class SetupReply : std::uint8_t { Refused = 0, Accepted = 1, WantsCredentials = 2 };

std::string_view Environment(const char* name) {
    const char* const value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view{value};
}

struct XAddress {
    std::string host;  // empty or "unix": the server's local socket
    int number = 0;
};

std::optional<XAddress> ParseDisplay(std::string_view display) {
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (xcb_parse_display(std::string{display}.c_str(), &host, &number, &screen) == 0) return std::nullopt;
    const std::unique_ptr<char, decltype(&std::free)> owned{host, &std::free};
    return XAddress{.host = host, .number = number};
}

// A local server is reached as Xlib reaches it: its abstract socket, its socket file, then TCP on this machine.
StreamSocket ConnectLocal(int number, WaitLimit limit) {
    const std::string name = std::string{kXSocketFolder} + std::to_string(number);
    Descriptor abstract{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    name.copy(address.sun_path + 1, sizeof address.sun_path - 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (abstract && ::connect(abstract.Fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        return StreamSocket{std::move(abstract)};
    }
    StreamSocket socket;
    if (socket.ConnectLocal(name, limit) == IoStatus::Ok) return socket;
    socket.Connect("localhost", static_cast<std::uint16_t>(kXTcpPortBase + number), limit);
    return socket;
}

// Our own socket carries the question, so that it is closed when the time has passed: a server that takes the
// connection and never answers keeps Xlib waiting without end.
std::optional<SetupReply> AskXServer(const XAddress& server, WaitLimit limit) {
    StreamSocket socket;
    if (server.host.empty() || server.host == "unix") {
        socket = ConnectLocal(server.number, limit);
    } else {
        socket.Connect(server.host, static_cast<std::uint16_t>(kXTcpPortBase + server.number), limit);
    }
    if (!socket || !socket.WriteAll(kSetupRequest, limit).Ok()) return std::nullopt;
    std::byte reply{};
    if (!socket.ReadSome({&reply, 1}, limit).Ok()) return std::nullopt;
    return static_cast<SetupReply>(reply);
}

bool XServerAnswers(std::chrono::milliseconds answerTime) {
    const std::optional<XAddress> server = ParseDisplay(Environment("DISPLAY"));
    if (!server) return false;
    const std::optional<SetupReply> reply = AskXServer(*server, {.deadline = answerTime});
    if (!reply) return false;
    if (*reply == SetupReply::Accepted) return true;
    // The server wants credentials, which Xlib finds; it has just answered, so it answers Xlib at once too.
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace

bool DisplayAnswers(std::chrono::milliseconds answerTime) {
    const std::string_view platforms = Environment("QT_QPA_PLATFORM");
    const std::string_view platform = platforms.substr(0, platforms.find_first_of(":;"));
    const bool waylandNamed = !Environment("WAYLAND_DISPLAY").empty();
    if (platform.empty()) return waylandNamed || XServerAnswers(answerTime);
    if (platform == "xcb") return XServerAnswers(answerTime);
    if (platform.starts_with("wayland")) return waylandNamed;
    return true;
}

}  // namespace velmora
