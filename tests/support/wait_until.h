// Tests never sleep for something to happen: they wait until it has, with a deadline that a loaded machine meets.
//     ASSERT_TRUE(WaitUntil([&] { return line.IsConnected(); }));
#pragma once

#include <chrono>
#include <thread>

#include "platform/os/wait.h"

namespace velmora {

inline constexpr std::chrono::seconds kPatience{30};

template <typename Condition>
[[nodiscard]] bool WaitUntil(Condition&& condition, Deadline deadline = kPatience) {
    constexpr std::chrono::milliseconds kPollPeriod{2};
    while (!deadline.Passed()) {
        if (condition()) return true;
        std::this_thread::sleep_for(kPollPeriod);
    }
    return static_cast<bool>(condition());
}

}  // namespace velmora
