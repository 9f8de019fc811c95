// archivecopier: moves finished archive data files to another folder, for instance off a controller.
#include <charconv>
#include <cstdlib>
#include <new>
#include <optional>

#include "core/log/log.h"
#include "core/text/options.h"
#include "platform/os/cp1251.h"
#include "tools/utilities/archivecopier/history_copier.h"

namespace velmora {
namespace {

constexpr int kBadOption = -1;

constexpr std::string_view kUsage =
    "Velmora-4 history copy utility.\n"
    "Version 4.0.27.1\n"
    "Moves finished archive data files, oldest first.\n"
    "\n"
    "Usage: archivecopier [-v] [-q] SOURCE DEST\n"
    "  -c           Copy only mode. Do not remove history files from the\n"
    "               source directory.\n"
    "  -v           Show the files being copied.\n"
    "  -q           Quiet mode.\n"
    "  SOURCE       Source directory with history files.\n"
    "  DEST         Destination directory.\n";

struct Settings {
    int logLevel = kLogRuntime;
    bool copyOnly = false;
};

bool ReadLevel(std::string_view text, int& level) {
    const auto [end, error] = std::from_chars(text.begin(), text.end(), level);
    return error == std::errc{} && end == text.end() && level >= 0;
}

int RefuseOption(int letter) {
    if (letter == '?') {
        LogPrint(kLogUsage, kUsage);
        return EXIT_SUCCESS;
    }
    LogPrintf(kLogFatal, "archivecopier: unknown option \"%c\"\n", letter);
    return kBadOption;
}

// Gives the exit code if the program is to end here.
std::optional<int> ReadOptions(std::span<const std::string> words, OptState& scan, Settings& settings) {
    for (int letter = 0; (letter = OptGet(words, "cqvg:", scan)) != kOptEnd;) {
        switch (letter) {
            case 'c': settings.copyOnly = true; break;
            case 'q': settings.logLevel = kLogFatal; break;
            case 'v': settings.logLevel = kLogInfo; break;
            case 'g':
                if (ReadLevel(scan.argument, settings.logLevel)) break;
                LogPrintf(kLogFatal, "archivecopier: invalid argument \"%s\" for option \"%c\"\n",
                          FromUtf8(scan.argument), letter);
                return kBadOption;
            default: return RefuseOption(scan.option);
        }
    }
    return std::nullopt;
}

int Copy(const std::string& source, const std::string& destination, bool copyOnly) {
    HistoryCopier copier{copyOnly};
    bool finished = false;
    try {
        finished = copier.Walk(source, destination);
    } catch (const std::bad_alloc&) {
        LogPrint(kLogFatal, "archivecopier: out of nemory\n");
    }
    const HistoryCopier::Counts& totals = copier.Totals();
    LogPrintf(kLogRuntime, "archivecopier: moved %d of %d files\n", totals.moved, totals.found);
    return finished && totals.failed == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Run(std::span<const std::string> words) {
    OptState scan;
    Settings settings;
    if (const std::optional<int> exitCode = ReadOptions(words, scan, settings)) return *exitCode;
    LogSetLevel(settings.logLevel);

    const std::span<const std::string> paths = words.subspan(std::min(scan.index, words.size()));
    if (paths.size() >= 2) return Copy(paths[0], paths[1], settings.copyOnly);
    LogPrint(kLogFatal,
             paths.empty() ? "archivecopier: missing source path\n" : "archivecopier: missing destination path\n");
    return EXIT_FAILURE;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    return velmora::Run(velmora::OptGetArgv(argc, argv));
}
