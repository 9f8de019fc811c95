#include "platform/ui/display_check.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kShortAnswerTime{300};

// Whether the check gives `expected`, and gives it soon after the answer time rather than never: the bound is a loaded
// machine's.
void ExpectAnswer(bool expected, const std::string& why) {
    const steady_clock::time_point start = steady_clock::now();
    EXPECT_EQ(DisplayAnswers(kShortAnswerTime), expected) << why;
    EXPECT_LT(steady_clock::now() - start, kShortAnswerTime + std::chrono::seconds{10}) << why;
}

TEST(DisplayCheck, AnXServerThatIsMissingOrDoesNotAnswerIsNoDisplay) {
    const SilentXServer silent;
    const ScopedVariable platform{"QT_QPA_PLATFORM", "xcb"};
    const ScopedVariable wayland{"WAYLAND_DISPLAY", "wayland-0"};
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "no DISPLAY"},
        {"", "an empty DISPLAY"},
        {silent.Display(1), "no server on the display"},
        {silent.Display(), "a server that does not answer"},
    };
    for (const auto& [display, why] : cases) {
        const ScopedVariable variable{"DISPLAY", display};
        ExpectAnswer(false, why);
    }
    // The program runs on without windows, and keeps no connection to the server that did not answer.
    EXPECT_TRUE(silent.CallersHungUp());
}

TEST(DisplayCheck, ARunningXServerAnswersAndAFrozenOneDoesNot) {
    if (!XServer::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const ChildProcess server{
        {"Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", "320x240x24", "-nolisten", "tcp", "-nolisten", "unix"}};
    ASSERT_TRUE(WaitUntil([&] { return server.Output().ends_with('\n') || !server.IsRunning(); })) << server.Errors();
    const std::string output = server.Output();
    const ScopedVariable display{"DISPLAY", ':' + output.substr(0, output.find('\n'))};
    const ScopedVariable platform{"QT_QPA_PLATFORM", "xcb"};

    EXPECT_TRUE(DisplayAnswers());
    HeldProcess held{server.Id()};
    ASSERT_TRUE(held);
    ExpectAnswer(false, "a stopped server");
    ASSERT_TRUE(held.Continue());
}

// An authority file that offers one cookie for every display: family "wild", no address, no display number.
void WriteCookieFile(const std::filesystem::path& file, const std::string& cookie) {
    const auto field = [](const std::string& text) {
        return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xFF)} + text;
    };
    std::ofstream{file, std::ios::binary} << "\xFF\xFF" << field("") << field("") << field("MIT-MAGIC-COOKIE-1")
                                          << field(cookie);
}

TEST(DisplayCheck, AServerThatWantsCredentialsAnswersWhenOursAreAccepted) {
    if (!XServer::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const ScratchFolder folder;
    const std::string cookie = "0123456789abcdef";
    WriteCookieFile(folder / "server", cookie);
    // Without -noreset the server starts afresh whenever its last client leaves, and a loaded machine can lose the
    // connection of the next case in that moment.
    const ChildProcess server{{"Xvfb", "-displayfd", "1", "-noreset", "-auth", (folder / "server").string(), "-screen",
                               "0", "320x240x24", "-nolisten", "tcp", "-nolisten", "unix"}};
    ASSERT_TRUE(WaitUntil([&] { return server.Output().ends_with('\n') || !server.IsRunning(); })) << server.Errors();
    const std::string output = server.Output();
    const ScopedVariable display{"DISPLAY", ':' + output.substr(0, output.find('\n'))};
    const ScopedVariable platform{"QT_QPA_PLATFORM", "xcb"};

    WriteCookieFile(folder / "right", cookie);
    WriteCookieFile(folder / "wrong", "fedcba9876543210");
    for (const auto& [file, answers] : {std::pair{"right", true}, {"wrong", false}}) {
        const ScopedVariable authority{"XAUTHORITY", (folder / file).string()};
        ExpectAnswer(answers, file);
    }
}

TEST(DisplayCheck, ThePlatformDecidesWhatIsAsked) {
    const SilentXServer silent;
    const ScopedVariable display{"DISPLAY", silent.Display()};
    struct Case {
        std::optional<std::string> platform, wayland;
        bool answers;
    };
    const Case cases[] = {
        {"offscreen", std::nullopt, true},   {"minimal", std::nullopt, true}, {std::nullopt, "wayland-0", true},
        {std::nullopt, std::nullopt, false}, {"wayland", "wayland-0", true},  {"wayland-egl", std::nullopt, false},
        {"xcb:nograb", "wayland-0", false},
    };
    for (const Case& test : cases) {
        const ScopedVariable platform{"QT_QPA_PLATFORM", test.platform};
        const ScopedVariable wayland{"WAYLAND_DISPLAY", test.wayland};
        ExpectAnswer(test.answers, test.platform.value_or("no platform") + ", " + test.wayland.value_or("no Wayland"));
    }
}

}  // namespace
}  // namespace velmora
