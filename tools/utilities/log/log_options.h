// The command line of `log`: what it is to do, which entries it shows and how.
// Texts are CP1251.
#pragma once

#include "tools/viewers/frame/viewer.h"

namespace velmora {

enum class JournalAction { Read, Append, PrintHeader };

constexpr std::size_t kDefaultReadBuffer = 32767;

struct LogOptions {
    bool ShowsLevel(int level) const;
    bool ShowsTask(std::string_view task) const { return Passes(task, tasks); }
    bool ShowsText(std::string_view text) const { return Passes(text, strings); }

    int admId = kAnyAdministrator;
    JournalAction action = JournalAction::Read;
    std::filesystem::path file;
    std::optional<int> fileGeneration;  // of the runtime's own files: 0 is the newest
    std::optional<int> lastEntries;     // all that are kept when empty
    bool follow = true;
    std::size_t bufferSize = kDefaultReadBuffer;  // bytes

    LogFormat format = LogFormat::Full;
    std::string datePicture = "d mmm tt";
    bool utc = false;
    bool showThread = false;
    std::optional<int> width;  // lines are not cut when empty

    std::uint32_t levels = 0;  // a bit for each level modulo 32; 0 shows all
    std::vector<std::string> tasks;
    std::vector<std::string> strings;  // patterns, or the lines to append
    bool ignoreCase = false;
    bool wholeText = false;
    bool inverted = false;

private:
    bool Passes(std::string_view text, std::span<const std::string> patterns) const;
};

LogOptions ReadLogOptions(Words words);

}  // namespace velmora
