#include <gtest/gtest.h>

#include "desktop/companions/runtimeadmin/user_monitor.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class UserMonitor : public testing::Test {
protected:
    UserMonitor() {
        SetUserMonitorSources([this] { return now; }, [this] { return display; });
    }
    ~UserMonitor() override {
        DoneUserMonitor();
        SetUserMonitorSources(nullptr, nullptr);
    }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 400h;
    std::optional<std::chrono::milliseconds> display;
};

TEST_F(UserMonitor, CountsFromTheStartNotFromTheMachinesUptime) {
    EXPECT_EQ(GetUserIdleTime(), 0u);  // not started
    InitUserMonitor();
    EXPECT_EQ(GetUserIdleTime(), 0u);
    now += 1500ms;
    EXPECT_EQ(GetUserIdleTime(), 1500u);
    NoteUserInput();
    now += 20ms;
    EXPECT_EQ(GetUserIdleTime(), 20u);
    DoneUserMonitor();
    EXPECT_EQ(GetUserIdleTime(), 0u);
}

TEST_F(UserMonitor, InputElsewhereOnTheDisplayCountsAndLongIdleNeverRunsBackwards) {
    InitUserMonitor();
    InitUserMonitor();  // a second start changes nothing
    now += 10s;
    display = 3s;
    EXPECT_EQ(GetUserIdleTime(), 3000u);
    display.reset();
    now += std::chrono::days{30};
    const std::uint32_t month = GetUserIdleTime();
    now += std::chrono::days{30};
    EXPECT_GE(GetUserIdleTime(), month);
}

}  // namespace
}  // namespace velmora
