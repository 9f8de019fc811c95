// The process-wide values that the workbench sets once at start, before its first window: where the project server
// and the runtime are installed, and the workbench's own files and folders. Read-only afterwards.
#pragma once

#include <filesystem>

namespace velmora {

struct WorkbenchStartupValues {
    std::filesystem::path projectServerExe;  // the program of the project server's class, else the workbench
    std::filesystem::path projectServerIni;
    std::filesystem::path installationDir;
    bool localServerInstalled = false;  // the installation has bin/projecthubsvc
    bool runtimeInstalled = false;      // the installation has bin/velmora
    std::filesystem::path workbenchExe;
    std::filesystem::path workbenchIni;
    std::filesystem::path workbenchSettingsDir;  // designer and colour-palette files
    std::filesystem::path workbenchTempDir;
};

// Works them out, and makes the settings and temporary folders; a folder that cannot be made is not reported.
WorkbenchStartupValues MakeStartupValues();
void SetStartupValues(const WorkbenchStartupValues& values);
const WorkbenchStartupValues& StartupValues();

// What the windows' library exports: the program block from its window on. Returns the exit code.
using RunWorkbenchWindows = int(int argc, char** argv, const WorkbenchStartupValues* values);
inline constexpr char kWorkbenchWindowsLibrary[] = "libworkbench_shell.so";
inline constexpr char kWorkbenchWindowsEntry[] = "RunWorkbenchWindows";
// The desktop entry that the build makes for the program, less ".desktop": the windows take it as their desktop file
// name, and the progress on the task-bar button is sent for the launcher of that name.
inline constexpr char kWorkbenchDesktopEntry[] = "velmora-workbench";

struct CommandLineBackup;
// The pages of a command-line backup, which the windows' library prepares with its own state: done, failed, or no
// window to be had.
using RunBackupWindow = int(int argc, char** argv, const CommandLineBackup* options, int stopFd);
inline constexpr char kBackupWindowEntry[] = "RunUnattendedBackupWindow";
inline constexpr int kBackupWindowDone = 1, kBackupWindowFailed = 0, kNoBackupWindow = -1;

}  // namespace velmora
