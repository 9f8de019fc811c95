#include "platform/ui/display_check.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kShortAnswerTime{300};

// Whether the check gives `expected`, and gives it within a second of the answer time.
void ExpectAnswer(bool expected, const std::string& why) {
    const steady_clock::time_point start = steady_clock::now();
    EXPECT_EQ(DisplayAnswers(kShortAnswerTime), expected) << why;
    EXPECT_LT(steady_clock::now() - start, kShortAnswerTime + std::chrono::seconds{1}) << why;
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
}

TEST(DisplayCheck, ARunningXServerAnswersAndAFrozenOneDoesNot) {
    if (!XServer::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const ChildProcess server{{"Xvfb", "-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"}};
    ASSERT_TRUE(WaitUntil([&] { return server.Output().ends_with('\n') || !server.IsRunning(); })) << server.Errors();
    const std::string output = server.Output();
    const ScopedVariable display{"DISPLAY", ':' + output.substr(0, output.find('\n'))};
    const ScopedVariable platform{"QT_QPA_PLATFORM", "xcb"};

    EXPECT_TRUE(DisplayAnswers());
    server.Signal(SIGSTOP);
    ExpectAnswer(false, "a stopped server");
    server.Signal(SIGCONT);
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
