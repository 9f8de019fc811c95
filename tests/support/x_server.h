// An X server of a test suite's own, and real pointer and key input on it: Xvfb picks a free display, xdotool
// presses and types. Where either program is missing the suite is skipped with the reason.
//
//     static void SetUpTestSuite() { skip = XServer::Start(); }
//     static void TearDownTestSuite() { XServer::Stop(); }
//     void SetUp() override { if (!skip.empty()) GTEST_SKIP() << skip; ... }
//     XServer::Xdotool({"key", "Return"});
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <optional>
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
    static std::string Start(std::string_view screen = "640x480x24") {
        for (const char* program : {"Xvfb", "xdotool"}) {
            if (!OnPath(program)) return std::string{program} + " is not installed";
        }
        Server().emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", std::string{screen},
                                                  "-nolisten", "tcp"});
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

}  // namespace velmora
