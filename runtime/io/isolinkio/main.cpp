// isolinkio: registers of ISO 1745 stations on serial lines as points, and changed outputs written to them.
#include "runtime/io/isolinkio/isolink_io.h"

namespace {

// The synopsis names the input entry only, although both entries take their IDs.
constexpr std::string_view kUsage = R"(Usage: isolinkio -A number [-d] [-g level] [-i number]
Options:
  -A number  Set Runtime administrator ID. Required option.
  -d         Disable daemon mode (Linux only).
  -g level   Set initial log level. Default 6.
  -i number  Set input task ID. Default 70.
  -o number  Set output task ID. Default 71.
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "isolinkio",
        .title = "Velmora-4 Runtime ISO 1745 I/O Task.",
        .version = "4.0.27.5",
        .entries = {InputEntry(70, ""), OutputEntry(71, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces, .usage = kUsage},
    };
    return RunTask<isolink::IsolinkIo>(profile, argc, argv);
}
