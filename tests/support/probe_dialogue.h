// A probe's dialogue in tests: keys in, and the text that should follow them.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace velmora {

inline testing::AssertionResult Shows(const ChildProcess& probe, std::string_view keys, std::string_view text) {
    probe.WriteInput(keys);
    if (probe.WaitForOutput(text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no \"" << text << "\" in\n" << probe.Output() << probe.Errors();
}

// Repeats the keys until the text shows, for what a driver's line fills in the background.
inline testing::AssertionResult Eventually(const ChildProcess& probe, std::string_view keys, std::string_view text) {
    const bool shown = WaitUntil([&] {
        probe.WriteInput(keys);
        return probe.WaitForOutput(text, std::chrono::milliseconds{300});
    });
    if (shown) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no \"" << text << "\" in\n" << probe.Output();
}

}  // namespace velmora
