// An X server of a test suite's own, and real pointer and key input on it: Xvfb picks a free display, xdotool
// presses and types. Where either program is missing the suite is skipped with the reason.
//
//     static void SetUpTestSuite() { skip = XServer::Start(); }
//     static void TearDownTestSuite() { XServer::Stop(); }
//     void SetUp() override { if (!skip.empty()) GTEST_SKIP() << skip; ... }
//     XServer::Xdotool({"key", "Return"});
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace velmora {

class XServer {
public:
    static bool OnPath(const std::string& program) {
        const char* const path = std::getenv("PATH");
        std::string_view rest = path != nullptr ? path : "";
        while (!rest.empty()) {
            const size_t end = std::min(rest.find(':'), rest.size());
            if (access((std::string{rest.substr(0, end)} + '/' + program).c_str(), X_OK) == 0) return true;
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        return false;
    }

    // Starts the server and points DISPLAY and Qt's platform at it; an empty text, or why the suite must be skipped.
    // The server listens only on its abstract socket. A sandbox has a network namespace, and with it abstract sockets,
    // of its own, but shares /tmp/.X11-unix, where a client that found our abstract socket closed for a moment would
    // fall back to a file socket of another test's server. -noreset keeps that moment away too: without it the server
    // starts afresh, and opens its sockets anew, whenever its last client leaves. The display's number is this
    // process's id, which no other running test has: every server writes the keymap that it compiles, at its start and
    // at each change of layout, to a file named after its display in the machine's one folder for them, and two
    // sandboxes' servers of one number spoil each other's keymap, or one of them does not start. With no file socket
    // there is nothing for a lock file in /tmp to guard.
    // A server already running is kept: a suite whose application stays for the rest of the process, run again by
    // --gtest_repeat, must find the display that the application is connected to.
    static std::string Start(std::string_view screen = "640x480x24") {
        if (Server() && Server()->IsRunning()) return {};
        for (const char* program : {"Xvfb", "xdotool"}) {
            if (!OnPath(program)) return std::string{program} + " is not installed";
        }
        Server().emplace(std::vector<std::string>{"Xvfb", ":" + std::to_string(::getpid()), "-displayfd", "1",
                                                  "-screen", "0", std::string{screen}, "-noreset", "-nolock",
                                                  "-nolisten", "tcp", "-nolisten", "unix"});
        ChildProcess& server = *Server();
        if (!WaitUntil([&] { return server.Output().ends_with('\n') || !server.IsRunning(); }) || !server.IsRunning()) {
            return "Xvfb did not start: " + server.Errors();
        }
        const std::string output = server.Output();
        setenv("DISPLAY", (':' + output.substr(0, output.find('\n'))).c_str(), 1);
        setenv("VELMORA_TEST_PLATFORM", "xcb", 1);
        return {};
    }

    static void Stop() {
        if (Server()) Server()->Stop();
        Server().reset();
    }

    static ProgramResult Xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), "xdotool");
        return RunProgram(words);
    }

private:
    static std::optional<ChildProcess>& Server() {
        static std::optional<ChildProcess> server;
        return server;
    }
};

// The address of an X server that takes every connection and never answers: a socket listening on loopback.
class SilentXServer {
public:
    SilentXServer() : socket_{::socket(AF_INET, SOCK_STREAM, 0)} {
        for (number_ = 50; number_ < 100; ++number_) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(6000 + number_);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        }
        if (::listen(socket_, 4) != 0) throw std::runtime_error{"no port for a silent X server"};
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;
    ~SilentXServer() { ::close(socket_); }

    // An offset of 1 names a display where nothing listens.
    std::string Display(int offset = 0) const { return "127.0.0.1:" + std::to_string(number_ + offset); }

    // Whether every caller that has connected so far has closed its end again; each is taken and dropped.
    bool CallersHungUp() const {
        pollfd waiting{.fd = socket_, .events = POLLIN, .revents = 0};
        while (::poll(&waiting, 1, 0) == 1) {
            const int caller = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK);
            if (caller < 0) return false;
            char request[64];
            ssize_t received = 0;
            while ((received = ::recv(caller, request, sizeof request, 0)) > 0) {
            }
            ::close(caller);
            if (received != 0) return false;
        }
        return true;
    }

private:
    int socket_;
    int number_ = 0;
};

}  // namespace velmora
