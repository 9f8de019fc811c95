#include "tools/utilities/log/entry_printer.h"

#include <algorithm>

#include "core/text/strings.h"

namespace velmora {
namespace {

constexpr int kTabWidth = 8;

int ColumnAfter(int column, char character) {
    return character == '\t' ? (column + 1) / kTabWidth * kTabWidth + kTabWidth : column + 1;
}

// A line that is too long for the terminal ends in a blank and a '>' in the last column but one.
std::string CutToWidth(std::string_view line, int prefixWidth, int width) {
    const int markColumn = width - 1;
    int column = prefixWidth;
    std::size_t keptLength = 0;
    int keptColumn = column;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (column + 1 < markColumn) {
            keptLength = i;
            keptColumn = column;
        }
        column = ColumnAfter(column, line[i]);
    }
    if (column <= markColumn) return std::string{line};
    return std::string{line.substr(0, keptLength)}.append(std::max(markColumn - 1 - keptColumn, 0), ' ') + '>';
}

}  // namespace

EntryPrinter::EntryPrinter(const LogOptions& options) : options_{options} {
    if (!options.utc) TzGetSystemTimeZone(style_.zone.emplace());
}

void EntryPrinter::PrintEntry(const LogRecord& entry) {
    WarnOfLostEntries(entry.sequence);
    if (!options_.ShowsLevel(entry.level)) return;
    const std::string taskAndThread = StrPrintf("%s.%d", entry.task, entry.threadId);
    const std::string text = StrRemoveLineBreaks(entry.text, '\n');
    if (!options_.ShowsTask(taskAndThread) || !options_.ShowsText(text)) return;
    PrintLines(Prefix(entry, options_.showThread ? taskAndThread : entry.task.Str()), text);
}

void EntryPrinter::PrintFileLine(std::string_view line) const {
    const std::string text = StrRemoveLineBreaks(line, '\n');
    if (options_.ShowsTask(text) && options_.ShowsText(text)) PrintLines("", text);
}

void EntryPrinter::WarnOfLostEntries(std::uint32_t sequence) {
    if (lastSequence_) {
        const std::uint32_t distance = std::min(sequence - *lastSequence_, *lastSequence_ - sequence);
        if (distance > 1) Print("Warning: lost %d message(s)\n", distance - 1);
    }
    lastSequence_ = sequence;
}

std::string EntryPrinter::Prefix(const LogRecord& entry, std::string_view task) const {
    if (options_.format == LogFormat::TextOnly) return {};
    const std::string time = TimeText(entry.time, style_, options_.datePicture);
    if (options_.format == LogFormat::TimeAndText) return StrPrintf("%s - ", time);
    return StrPrintf("%s %-12s %2d ", time, task, entry.level);
}

void EntryPrinter::PrintLines(std::string_view prefix, std::string_view text) const {
    do {
        const std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(line.size() + 1, text.size()));
        const int prefixWidth = static_cast<int>(prefix.size());
        Print("%s%s\n", prefix, options_.width ? CutToWidth(line, prefixWidth, *options_.width) : std::string{line});
    } while (!text.empty());
}

}  // namespace velmora
