// Steps of a test that types into a probe and reads what it prints.
#pragma once

#include <gmock/gmock.h>

#include "tests/support/child_process.h"
#include "tests/support/scripted_pty.h"

namespace velmora {

inline testing::AssertionResult Shows(const ChildProcess& probe, std::string_view keys, std::string_view text) {
    probe.WriteInput(keys);
    if (probe.WaitForOutput(text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no \"" << text << "\" in\n" << probe.Output() << probe.Errors();
}

// Opens the pty with short time-outs.
inline void OpenLine(const ChildProcess& probe, const ScriptedPty& device) {
    ASSERT_TRUE(Shows(probe, device.Path() + "\n\n", "Line " + device.Path() + " is opened\n"));
    ASSERT_TRUE(Shows(probe, "t150\n20\n1\n10\n", "timeouts changed\n"));
}

// Repeats the keys until the text shows, since the driver's line fills the block in the background.
inline testing::AssertionResult Eventually(const ChildProcess& probe, std::string_view keys, std::string_view text) {
    if (WaitUntil([&] {
            probe.WriteInput(keys);
            return probe.WaitForOutput(text, std::chrono::milliseconds{200});
        })) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "no \"" << text << "\" in\n" << probe.Output();
}

}  // namespace velmora
