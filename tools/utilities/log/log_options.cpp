#include "tools/utilities/log/log_options.h"

#include <algorithm>
#include <sstream>

#include "core/log/journal.h"
#include "platform/os/cp1251.h"
#include "tools/viewers/frame/terminal.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:o:D:d:Ug:G:e:E:t:Tixvyb:aHf:F:",
    .title = "Velmora-4 Runtime log viewer.",
    .usage =
        "Usage: log [-A number] [-o format] [-d format] [-D format] [-U] [-g level]\n"
        "           [-G level] [-e num] [-E num] [-t task] [-T] [-i] [-x] [-v] [-y]\n"
        "           [-b count] [-a] [-H] [-f name] [-F num] [string1 string2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -o format  Set output format: 1 - full format, 2 - date and message,\n"
        "             3 - message only. Default 1.\n"
        "  -d format  Set date format: 1 - full, 2 - short, 3 - day and time,\n"
        "             4 - date only, 5 - time only, 6 - time with ms. Default 3.\n"
        "  -D format  Set date format string. Default \"d mmm hh:mm:ss\".\n"
        "  -U         Display time as UTC time. Default is local time.\n"
        "  -g level   Show only messages with log level less or equal to.\n"
        "  -G level   Show only messages with log level equal to. Allowed to specify \n"
        "             multiple levels.\n"
        "  -e num     Show last num messages (1 or more) and exit.\n"
        "  -E num     Show last num messages (0 or more), wait for new ones.\n"
        "  -t task    Show messages only from this task name. Allowed to specify\n"
        "             multiple tasks.\n"
        "  -T         Show task name with thread ID.\n"
        "  -i         Ignore case distinctions in both the patterns and message.\n"
        "  -x         Match patterns exactly.\n"
        "  -v         Show messages not matching specifying patterns.\n"
        "  -y         Truncate long lines according to the terminal width.\n"
        "  -b count   Set log read buffer size (messages). Default 100.\n"
        "  -a         Add strings to the log and exit.\n"
        "  -H         Print log header and exit.\n"
        "  -f name    Show messages from this log file.\n"
        "  -F num     Show messages from Runtime log file: 0 - velmora.log,\n"
        "             1 - velmora.1, 2 - velmora.2 etc.\n"
        "  string     Patterns to filter messages or string to add to the log.\n"
        "\n"
        "Only task name and pattern filters are allowed with -f and -F options.\n"
        "\n"
        "Log levels and its aliases:\n"
        "\n"
        "1 = START    4 = ERROR    6 = RUNTIME  8 = DATAERR  12 = TRACE\n"
        "3 = FATAL    5 = WARNING  7 = INFO     10 = DEBUG   15 = DUMP\n",
};

constexpr CodeName kLevelNames[] = {
    {kLogStart, "START"},     {kLogUsage, "USAGE"},     {kLogFatal, "FATAL"}, {kLogError, "ERROR"},
    {kLogWarning, "WARNING"}, {kLogRuntime, "RUNTIME"}, {kLogInfo, "INFO"},   {kLogDataError, "DATAERR"},
    {kLogDebug, "DEBUG"},     {kLogTrace, "TRACE"},     {kLogDump, "DUMP"},
};

constexpr std::string_view kDatePictures[] = {"ddddd tt.zzz", "ddddd t", "d mmm tt", "ddddd", "tt", "tt.zzz"};
constexpr std::size_t kMaxPictureLength = 47;
constexpr std::size_t kMaxTasks = 32;
constexpr int kOldestFileGeneration = 9;

std::uint32_t LevelBit(int level) {
    return 1U << (static_cast<unsigned>(level) % kLogMaxLevel);
}

std::uint32_t LevelsUpTo(int last) {
    std::uint32_t levels = 0;
    for (int level = 1; level <= last; ++level) levels |= LevelBit(level);
    return levels;
}

// One of the numbered choices from 1 on; whatever follows the digits is ignored.
int Choice(const ToolOptions& line, int last) {
    const int number = LeadingNumber(line.Argument());
    if (number < 1 || number > last) line.RefuseArgument();
    return number;
}

// Blanks only separate, but nothing before a comma is the empty name.
void TakeTaskNames(const ToolOptions& line, std::vector<std::string>& tasks) {
    std::istringstream list{line.Argument()};
    for (std::string item; std::getline(list, item, ',');) {
        if (item.empty()) tasks.emplace_back();
        std::istringstream names{item};
        for (std::string name; names >> name;) tasks.push_back(name);
    }
    if (tasks.size() > kMaxTasks) line.RefuseArgument();
}

void TakeOption(int letter, const ToolOptions& line, LogOptions& options) {
    switch (letter) {
        case 'A': options.admId = line.Number(1); break;
        case 'o': options.format = LogFormat{Choice(line, Underlying(LogFormat::TextOnly))}; break;
        case 'd': options.datePicture = kDatePictures[Choice(line, std::size(kDatePictures)) - 1]; break;
        case 'D': options.datePicture = line.Argument().substr(0, kMaxPictureLength); break;
        case 'U': options.utc = true; break;
        case 'g': options.levels |= LevelsUpTo(line.NameOrNumber(kLevelNames, kLogMaxLevel)); break;
        case 'G': options.levels |= LevelBit(line.NameOrNumber(kLevelNames, kLogMaxLevel)); break;
        case 'e':
        case 'E':
            options.follow = letter == 'E';
            options.lastEntries = line.Number(options.follow ? 0 : 1);
            break;
        case 't': TakeTaskNames(line, options.tasks); break;
        case 'T': options.showThread = true; break;
        case 'i': options.ignoreCase = true; break;
        case 'x': options.wholeText = true; break;
        case 'v': options.inverted = true; break;
        case 'y': options.width = TerminalWidth(); break;
        case 'b': options.bufferSize = line.Number(1) * sizeof(LogRecord); break;
        case 'a': options.action = JournalAction::Append; break;
        case 'H': options.action = JournalAction::PrintHeader; break;
        case 'f':
            options.file = line.File();
            options.fileGeneration.reset();
            break;
        case 'F': options.fileGeneration = line.Number(0, kOldestFileGeneration); break;
        default: line.RefuseOption();
    }
}

}  // namespace

bool LogOptions::ShowsLevel(int level) const {
    return levels == 0 || (levels & LevelBit(level)) != 0;
}

bool LogOptions::Passes(std::string_view text, std::span<const std::string> patterns) const {
    if (patterns.empty()) return true;
    const auto folded = [&](std::string_view any) { return ignoreCase ? ToUpper(any) : std::string{any}; };
    const std::string subject = folded(text);
    const bool matches = std::ranges::any_of(patterns, [&](const std::string& pattern) {
        return wholeText ? subject == folded(pattern) : subject.find(folded(pattern)) != std::string::npos;
    });
    return matches != inverted;
}

LogOptions ReadLogOptions(Words words) {
    LogOptions options;
    ToolOptions line{words, kHelp};
    while (const int letter = line.Next()) TakeOption(letter, line, options);
    options.strings = line.Operands();
    return options;
}

}  // namespace velmora
