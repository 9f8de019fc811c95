// datagen: random values for the points of a runtime, for trials without devices.
#include "runtime/tasks/datagen/data_generator.h"

namespace {

constexpr std::size_t kMaxIgnoredPoints = 512;

constexpr std::string_view kUsage = R"(Usage: datagen -A number [-d] [-g level] [-t number] [-S] [-H] [-I point]
       [-e] [-r] [-b]
Options:
  -A number  Set Runtime administrator ID. Required option.
  -d         Disable daemon mode (Linux only).
  -g level   Set initial log level. Default 6.
  -t number  Set task ID. Default 7.
  -S         Generate points directly to the SHM. Default mode.
  -H         Generate points as HISTORY.
  -I point   Ignore point with specified number. Allowed to specify
             multiple points (up to 512).
  -e         Generate only I/O points linked with devices.
  -r         Generate random points on each cycle.
  -b         Generate INF/NAN values for DOUBLE points.
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    GeneratorOptions options;
    const auto ignore = [&options](int pointNo) {
        if (options.ignoredPoints.size() < kMaxIgnoredPoints) options.ignoredPoints.push_back(pointNo);
    };
    const TaskProfile profile{
        .name = "datagen",
        .title = "Velmora-4 Runtime Debug Data Generator.",
        .version = "4.0.27.16",
        .entries = {{.taskId = 7}},
        .events = TaskEvtMask(TaskEvt::Cfg, TaskEvt::Work, TaskEvt::Stop, TaskEvt::LogSet),
        .requiredTables = TableFlags::Points,
        .options = {FlagOption('S', options.toTable), FlagOption('H', options.toHistory), NumberOption('I', ignore, 1),
                    FlagOption('e', options.onlyLinked), FlagOption('r', options.randomShare),
                    FlagOption('b', options.rawBits)},
        .wording = {.usage = kUsage},
    };
    return RunTask<DataGenerator>(profile, argc, argv, options);
}
