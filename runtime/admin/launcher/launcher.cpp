#include "runtime/admin/launcher/launcher.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/shm/segment.h"
#include "platform/os/process.h"
#include "runtime/admin/common/command_line.h"
#include "runtime/admin/common/log_failure.h"
#include "runtime/admin/common/user_request.h"
#include "runtime/admin/launcher/node_starter.h"
#include "runtime/admin/launcher/project_selection.h"

namespace velmora {
namespace {

constexpr std::string_view kUsage =
    "Velmora-4 Runtime Launcher.\n"
    "Version 4.0.27.20\n"
    "\n"
    "Usage: velmora [-S] [-K -A number] [-q] [-g level] [-z time] [-y time]\n"
    "Options:\n"
    "  -S         Start Runime.\n"
    "  -K         Stop Runtime.\n"
    "  -A number  Runtime administrator ID to operate on.\n"
    "  -q         Do not print informational messages; only display\n"
    "             error messages.\n"
    "  -s         Start Runtime (obsolete).\n"
    "  -g level   Set initial log level. Default 6.\n"
    "  -z time    Set delay before startup (s). Default 0 (no delay).\n"
    "  -y time    Set delay after startup (s). Default 1 s.\n";

constexpr std::chrono::milliseconds kStopPollPeriod{100};
constexpr std::chrono::milliseconds kTimeForStragglers{1500};
// As long as an administrator gives a task that ignores STOP, by default.
constexpr std::chrono::seconds kTaskEndPatience{10};

enum class Mode { Ask, Start, Stop };

struct LauncherOptions {
    Mode mode = Mode::Ask;
    int admId = 0;
    int logLevel = kLogRuntime;
    int startDelaySeconds = 0;
    int afterStartSeconds = 1;  // accepted for the sake of existing autostart entries; nothing waits for it
};

OptionsResult TakeOption(int letter, const OptState& state, LauncherOptions& options) {
    switch (letter) {
        case 'S':
        case 's': options.mode = Mode::Start; break;
        case 'K': options.mode = Mode::Stop; break;
        case 'q': options.logLevel = kLogFatal; break;
        case 'A': return TakeNumber(state, options.admId, 1);
        case 'g': return TakeNumber(state, options.logLevel, 0);
        case 'z': return TakeNumber(state, options.startDelaySeconds, 0);
        case 'y': return TakeNumber(state, options.afterStartSeconds, 0);
        default: return TakeOtherOption(state, kUsage);
    }
    return OptionsResult::Proceed;
}

// The reasons are logged as fatal so that they reach the user, also with -q.
bool CanBeStopped(int admId) {
    if (ShmEnumRoot(kShmVersion, [](const RootEntry&) { return true; }) < 1) {
        LogPrintf(kLogFatal, "%s Runtime is not running.\n", kProductName);
    } else if (admId == 0) {
        LogPrint(kLogFatal, "No Runtime administrator ID specified.\n");
    } else if (ShmIsAdmExists(admId) == 0) {
        LogPrintf(kLogFatal, "Runtime with administrator ID %d is not running.\n", admId);
    } else {
        return true;
    }
    return false;
}

// The processes of a runtime's tasks. A task may still be on its way out when its administrator has gone (the debug
// journal is the last: it copies what the others logged last), and a runtime of the node started again meanwhile
// would find the task's name taken and go without it.
std::vector<Process> TaskProcessesOf(int admId) {
    ShmHandle shm;
    if (ShmOpen(admId, kShmVersion, ShmOpenFlags::IgnoreReady, shm) < 0 &&
        ShmOpen(admId, kShmVersion, ShmOpenFlags::RootOnly, shm) < 0) {
        return {};
    }
    std::vector<Process> processes;
    const auto take = [&](std::span<const TaskRuntime> tasks) {
        for (const TaskRuntime& task : tasks.empty() ? tasks : tasks.subspan(1)) {  // record 0 is the administrator
            if (task.processId <= 0 || task.status == TaskStatus::Error) continue;
            if (Process process = Process::Open(task.processId)) processes.push_back(std::move(process));
        }
    };
    take(shm.root->taskRuntime);
    take(shm.taskRuntime);
    return processes;
}

bool StopNode(int admId) {
    if (!CanBeStopped(admId)) return false;
    const std::vector<Process> tasks = TaskProcessesOf(admId);
    const RequestResult request = SendUserRequest(admId, TaskEvt::Stop, "a Runtime STOP", kLogFatal);
    if (request == RequestResult::NotDelivered) {
        LogFailure(kLogFatal, "Unable to stop %s Runtime. Error code %d. %s.\n", kProductName);
    }
    if (request != RequestResult::Sent) return false;

    LogPrintf(kLogRuntime, "Stopping %s Runtime. Please wait...\n", kProductName);
    while (ShmIsAdmExists(admId) != 0) std::this_thread::sleep_for(kStopPollPeriod);
    const Deadline giveUp{kTaskEndPatience};
    for (const Process& task : tasks) task.WaitForEnd(giveUp);
    std::this_thread::sleep_for(kTimeForStragglers);
    return true;
}

std::vector<StartupProject> ProjectsToStart(Mode mode) {
    if (mode == Mode::Start) return ReadStartupProjects();
    const std::optional<StartupProject> chosen = AskForProject();
    return chosen ? std::vector{*chosen} : std::vector<StartupProject>{};
}

bool StartNodes(const LauncherOptions& options) {
    const std::vector<StartupProject> projects = ProjectsToStart(options.mode);
    if (projects.empty()) return false;
    const NodeStarter starter;
    std::this_thread::sleep_for(std::chrono::seconds{options.startDelaySeconds});
    return std::ranges::all_of(projects, [&](const StartupProject& project) { return starter.Start(project); });
}

}  // namespace

int LauncherMain(std::span<const std::string> words) {
    LogInit(kLogRuntime, LogFormat::TextOnly);
    LogSetDevice(LogDeviceType::TextCallback, StandardErrorReport(std::string{kProductName}));

    LauncherOptions options;
    const OptionsResult parsed = ScanOptions(
        words, "A:g:SsKqz:y:", [&](int letter, const OptState& state) { return TakeOption(letter, state, options); });
    if (parsed != OptionsResult::Proceed) return ExitCodeOf(parsed);

    LogSetLevel(options.logLevel);
    const bool done = options.mode == Mode::Stop ? StopNode(options.admId) : StartNodes(options);
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace velmora
