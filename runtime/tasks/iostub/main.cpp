// iostub: stands in for any task, and only lets time pass in its turn. For trying out the timing of the work cycle.
#include <random>

#include "platform/os/random.h"
#include "platform/os/stop_signals.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: iostub -A number -t number [-R] [-d] [-g level] [-w delay] [-c delay] [-r]
Options:
  -A number  Set Runtime administrator ID. Required option.
  -t number  Set task ID. Required option.
  -R         Register as system task.
  -d         Disable daemon mode (Linux only).
  -g level   Set initial log level. Default 6.
  -w delay   Set max work delay (ms). Default 0 (no delay).
  -c delay   Set max configuration delay (ms). Default 0 (no delay).
  -r         Simulate random delay from 0 to max.
)";

struct Delays {
    int workMs = 0;
    int configMs = 0;
    bool random = false;
};

class IoStub : public Task {
public:
    IoStub(const TaskFrame& frame, const Delays& delays) : frame_{frame}, delays_{delays} {}

    bool Registered() override {
        const TaskRecord& record = frame_.Record();
        LogPrintf(kLogRuntime, "Registered as %stask \"%s\" (ID %d)\n", frame_.Profile().systemTask ? "system " : "",
                  record.taskName, int{record.taskId});
        return true;
    }

    void Configure(const Reload& /*reload*/) override {
        LogPrintf(kLogRuntime, "SHM update: elapsed time %d ms\n", Sleep(delays_.configMs));
    }

    void Work(int /*entry*/) override { Sleep(delays_.workMs); }

    void Dump() override {
        LogPrintf(kLogRuntime, "Work Delay:   %d ms\n", delays_.workMs);
        LogPrintf(kLogRuntime, "Config Delay: %d ms\n", delays_.configMs);
        LogPrintf(kLogRuntime, "Random Delay: %s\n", delays_.random ? "ON" : "OFF");
    }

private:
    // Returns the milliseconds drawn.
    std::int64_t Sleep(std::int64_t longest) {
        const std::int64_t share = delays_.random ? std::uniform_int_distribution{0, kRandMax}(generator_) : kRandMax;
        const std::chrono::milliseconds delay{longest * share / kRandMax};
        if (delay.count() > 0) Pause({.deadline = delay, .stop = WatchStopSignals()});
        return delay.count();
    }

    const TaskFrame& frame_;
    Delays delays_;
    std::minstd_rand generator_;  // not seeded, so that a trial can be repeated
};

TaskOption SystemTaskOption(TaskProfile& profile) {
    const auto apply = [&profile](std::string_view) {
        profile.systemTask = true;
        profile.wording.taskList = "system task list";
        return true;
    };
    return {.letter = 'R', .apply = apply};
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    Delays delays;
    TaskProfile profile{
        .name = "iostub",
        .title = "Velmora-4 Runtime Dummy Task.",
        .version = "4.0.27.6",
        .entries = {{.taskId = kTaskIdRequired}},
        .instancePerTaskId = true,
        .wording = {.indexedTraces = kPlainTraces, .refusalNamesTask = false, .usage = kUsage},
    };
    profile.options = {SystemTaskOption(profile), NumberOption('w', delays.workMs, 0),
                       NumberOption('c', delays.configMs, 0), FlagOption('r', delays.random)};
    return RunTask<IoStub>(profile, argc, argv, delays);
}
