// dimetixio: laser distance sensors as input and diagnostic points, and their tracking commands as outputs.
#include "runtime/io/dimetixio/dimetix_io.h"

namespace {

// The synopsis names the input entry only, although both entries take their IDs.
constexpr std::string_view kUsage = R"(Usage: dimetixio -A number [-d] [-g level] [-i number]
Options:
  -A number  Set Runtime administrator ID. Required option.
  -d         Disable daemon mode (Linux only).
  -g level   Set initial log level. Default 6.
  -i number  Set input task ID. Default 62.
  -o number  Set output task ID. Default 63.
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "dimetixio",
        .title = "Velmora-4 Runtime Dimetix DLS-C(H)/FLS-C(H) I/O Task.",
        .version = "4.0.27.14",
        .entries = {InputEntry(62), OutputEntry(63)},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces, .usage = kUsage},
    };
    return RunTask<dimetix::DimetixIo>(profile, argc, argv);
}
