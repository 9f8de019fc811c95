// The opening of a probe's serial line in tests, after the dialogue helpers.
#pragma once

#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {

// Opens the pty with short time-outs. The line's thread reports the port's opening and its new time-outs on its own,
// in the middle of any prompt, so the dialogue goes on only after those.
inline void OpenLine(const ChildProcess& probe, const ScriptedPty& device) {
    ASSERT_TRUE(Shows(probe, device.Path() + "\n\n", "Line " + device.Path() + " is opened\n"));
    ASSERT_TRUE(Shows(probe, "", device.Path() + ": Port opened\n"));
    ASSERT_TRUE(Shows(probe, "t150\n20\n1\n10\n", "timeouts changed\n"));
    ASSERT_TRUE(Shows(probe, "", "FBT 150, LBT 20\n"));
}

}  // namespace velmora
