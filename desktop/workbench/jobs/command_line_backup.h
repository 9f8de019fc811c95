// The workbench's unattended mode: a scheduler or a script backs up one project or one archive and reads the exit
// code. It needs no display and opens no window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "desktop/workbench/jobs/job_controller.h"

namespace velmora {

struct CommandLineBackup {
    char mode = 0;       // 0 a windowed start, 'p' a project, 'a' an archive, '?' the usage text
    bool usage = false;  // "-?" or "--help"; a "-b?" only ends the program
    bool minimized = false;
    std::string serverName;
    std::string projectGuid;
    std::int32_t archiveId = -1;
    std::string outputDir;
    std::string userName;
    std::optional<std::string> password;
};

struct CommandLineBackup;

// With a display and without -m the run's pages show its progress: the window prepares and runs the job to its end
// and gives whether it succeeded, or nothing when it could not be shown, and the run then goes on without one.
using BackupWindow = std::function<std::optional<bool>(const CommandLineBackup& options, int stopFd)>;

// The options of the words after the program's name; the last one of each meaning wins.
CommandLineBackup ParseBackupOptions(std::span<const std::string> words);

// The exit code when the command line asks for a backup or the usage text; nothing for a windowed start.
std::optional<int> RunCommandLineBackup(int argc, const char* const* argv, const BackupWindow& window = {});

// One unattended backup run to its end; false when no file was saved. A signal that ends the program before that
// cancels the job, leaves no file of it and is one line of failure. The view follows a run without a window.
bool ExecuteBackupUnattended(const CommandLineBackup& options, const BackupWindow& window = {},
                             const WizardView& view = {});
// The backup job of a run, its project or archive looked up and its file named; null after the failure was reported.
std::unique_ptr<IServiceJob> PrepareUnattendedBackup(const CommandLineBackup& options);

}  // namespace velmora
