// Runs the viewers and utilities as their users do, and compares what they print.
// All texts here are UTF-8, as they are on a terminal.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace velmora {

using CommandWords = std::vector<std::string>;

// A command, parts of what it must print, and its exit code.
struct ToolRun {
    CommandWords words;
    std::vector<std::string> prints{};
    int exitCode = 0;
};

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

inline void ExpectRuns(const std::vector<ToolRun>& runs) {
    for (const ToolRun& run : runs) {
        SCOPED_TRACE(testing::PrintToString(run.words));
        const ProgramResult result = RunProgram(run.words);
        EXPECT_EQ(result.exitCode, run.exitCode) << result.output;
        EXPECT_EQ(result.errors, "");
        for (const std::string& part : run.prints)
            EXPECT_TRUE(Contains(result.output, part)) << part << "\nis not in\n" << result.output;
    }
}

inline std::string OutputOf(const CommandWords& words) {
    return RunProgram(words).output;
}

// The tool's exit code when its output goes to a reader that leaves after the first line.
inline int ExitCodeIntoHead(CommandWords words) {
    words.front() = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../bin" / words.front();
    words.insert(words.begin(), {"bash", "-o", "pipefail", "-c", "\"$@\" | head -n 1", "bash"});
    const ProgramResult result = RunProgram(words);
    EXPECT_EQ(result.errors, "");
    return result.exitCode;
}

}  // namespace velmora
