// watchdog: reports a work cycle that has stalled, and runs a script for it. It drives no hardware and never reboots.
#include <utility>

#include "core/errors/errors.h"
#include "core/install/folders.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/os/ticks.h"
#include "runtime/tasks/frame/task_frame.h"
#include "runtime/tasks/watchdog/cycle_watch.h"
#include "runtime/tasks/watchdog/stall_reports.h"

namespace velmora {
namespace {

constexpr int kWatchdogHwType = 1400;

constexpr std::string_view kUsage = R"(Usage: watchdog -A number [-d] [-g level] [-t number] [-z delay] [-b file]
Options:
  -A number  Set Runtime administrator ID. Required option.
  -d         Disable daemon mode (Linux only).
  -g level   Set initial log level. Default 6.
  -t number  Set task ID. Default 11.
  -z delay   Set delay before activate watchdog (s). Default 30.
  -b file    Set bat-file to run when extreme situation. Default none.
)";

struct WatchdogOptions {
    int activateDelaySeconds = 30;
    std::string script;  // UTF-8, relative to the bin folder
};

class Watchdog : public Task {
public:
    Watchdog(const TaskFrame& frame, const WatchdogOptions& options)
        : frame_{frame}, script_{options.script}, watch_{options.activateDelaySeconds * kMsPerSecond} {
        SetThreadPriority(ThreadPriority::TimeCritical);
    }

    void BeforeConfigure() override { watch_.Postpone(); }

    void Configure(const Reload& /*reload*/) override {
        for (const DeviceRecord& device : frame_.Tables().devices) {
            if (device.deviceNo == 0 || device.ieType != DeviceGroup::IoDevice) continue;
            if (device.hwType != kWatchdogHwType) continue;
            LogPrintf(kLogWarning, "Device %d disabled: Watchdog PC type %d not supported\n", device.deviceNo,
                      device.nIndex);
        }
        watch_.UseTimer({});
    }

    void Woken() override {
        const std::uint32_t previous = std::exchange(lastWakeUp_, TickCount());
        const bool cycleRuns = frame_.Tables().taskRuntime.front().flags.Has(TaskFlags::Cycle);
        if (!watch_.Advance(TicksBetween(previous, lastWakeUp_), cycleRuns)) return;
        ReportStall(frame_.Profile(), frame_.Tables());
        if (!script_.empty()) RunScript();
    }

    void Work(int /*entry*/) override {
        if (watch_.Feed()) ReportRecovery(frame_.Profile(), frame_.Tables());
    }

    void Dump() override { watch_.Dump(FromUtf8(script_.native())); }

private:
    void RunScript() const {
        const std::filesystem::path program = VelGetSpecialDir(SpecialDir::Bin) / script_.relative_path();
        if (Process::Spawn({program})) return;
        SetErrorFromErrno();
        LogPrintf(kLogError, "Unable to run \"%s\". Error code %d. %s\n", program, _wingeterrno(), LastErrorText());
    }

    const TaskFrame& frame_;
    std::filesystem::path script_;
    CycleWatch watch_;
    std::uint32_t lastWakeUp_ = TickCount();
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    WatchdogOptions options;
    const TaskProfile profile{
        .name = "watchdog",
        .title = "Velmora-4 Runtime Watchdog.",
        .version = "4.0.27.22",
        .entries = {{.taskId = 11}},
        .requiredTables = TableFlags::Devices,
        .options = {NumberOption('z', options.activateDelaySeconds, 0, kNoUpperLimit / kMsPerSecond),
                    TextOption('b', options.script)},
        .wording = {.usage = kUsage},
    };
    return RunTask<Watchdog>(profile, argc, argv, options);
}
