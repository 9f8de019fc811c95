#include <gtest/gtest.h>

#include <sstream>

#include "desktop/common/launcher/launcher_entry.h"
#include "desktop/workbench/startup_values.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

// The value of `key` in the entry's main group; nothing when it is absent.
std::optional<std::string> EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines{entry};
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

// The desktop must find the launcher that the progress is sent for, and that launcher must start this build's program.
TEST(DesktopEntry, TheBuildsEntryIsValidAndStartsTheProgramOfItsLauncherEntry) {
    const std::string uri = LauncherEntryUri(kWorkbenchDesktopEntry);
    const std::string prefix = "application://";
    ASSERT_TRUE(uri.starts_with(prefix)) << uri;
    const std::filesystem::path file = InstallationFolder() / "share" / "applications" / uri.substr(prefix.size());
    const std::optional<std::string> entry = ReadWholeFile(file);
    ASSERT_TRUE(entry) << file;

    const ProgramResult check = RunProgram({"desktop-file-validate", file.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output << check.errors;
    EXPECT_EQ(check.output + check.errors, "");

    const std::filesystem::path program = InstallationFolder() / "bin" / "workbench";
    EXPECT_EQ(EntryValue(*entry, "Exec"), '"' + program.string() + '"');
    EXPECT_EQ(EntryValue(*entry, "Type"), "Application");
    // A dock knows the program's windows by their instance name, the program's file name.
    EXPECT_EQ(EntryValue(*entry, "StartupWMClass"), program.filename().string());
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_regular_file(program, error)) << program;
}

}  // namespace
}  // namespace velmora
