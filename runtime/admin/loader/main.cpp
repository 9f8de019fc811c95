#include "core/install/task_kinds.h"
#include "runtime/admin/loader/loader_task.h"

namespace velmora {
namespace {

constexpr std::string_view kUsage =
    "Usage: configloader -A number [-d] [-g level] [-t number] [-C time] [-S time]\n"
    "                [-R time] [-P time]\n"
    "Options:\n"
    "  -A number  Set Runtime administrator ID. Required option.\n"
    "  -d         Disable daemon mode (Linux only).\n"
    "  -g level   Set initial log level. Default 6.\n"
    "  -t number  Set task ID. Default 9.\n"
    "  -C time    TCP/IP connect timeout (ms). Default 4500.\n"
    "  -S time    TCP/IP send timeout (ms). Default 300000.\n"
    "  -R time    TCP/IP receive timeout (ms). Default 300000.\n"
    "  -P time    TCP/IP progress timeout (ms). Default 60000.\n";

TaskOption TimeOption(char letter, std::chrono::milliseconds& time) {
    const auto take = [&time](int milliseconds) { time = std::chrono::milliseconds{milliseconds}; };
    return NumberOption(letter, take, 1);
}

int Run(int argc, const char* const* argv) {
    ConfTimeouts timeouts;
    std::chrono::milliseconds progressTimeout{};  // accepted, and without effect
    const TaskProfile profile{
        .name = "configloader",
        .title = "Velmora-4 Runtime Configuration Loader.",
        .version = "4.0.23.47",
        .entries = {{.taskId = kTaskKindConfigLoader}},
        .events = TaskEvtMask(TaskEvt::Stop, TaskEvt::LogSet),
        .systemTask = true,
        .options = {TimeOption('C', timeouts.connect), TimeOption('S', timeouts.send),
                    TimeOption('R', timeouts.receive), TimeOption('P', progressTimeout)},
        .wording = {.indexedTraces = kPlainTraces, .usage = kUsage},
    };
    return RunTask<LoaderTask>(profile, argc, argv, timeouts);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    return velmora::Run(argc, argv);
}
