#include "runtime/tasks/debugjournal/journal_text.h"

#include <cstdlib>
#include <utility>

#include "core/format/formats.h"
#include "core/text/strings.h"

namespace velmora {

std::string JournalText::Next(const LogRecord& record, const TzRecord& zone) {
    return LossWarning(record.sequence) + Line(record, zone);
}

std::string JournalText::LossWarning(std::uint32_t sequence) {
    const std::optional<std::uint32_t> last = std::exchange(lastSequence_, sequence);
    if (!last) return {};
    const std::int64_t step = static_cast<std::int32_t>(sequence - *last);  // the counter wraps
    return std::abs(step) > 1 ? StrPrintf("\nWarning: lost %d message(s)\n\n", std::abs(step - 1)) : "";
}

std::string JournalText::Line(const LogRecord& record, const TzRecord& zone) const {
    const std::string text = StrRemoveLineBreaks(record.text, '\n');
    if (format_ == LogFormat::TextOnly) return text + '\n';

    const std::string time = FmtDateTimeToStr("ddddd tt.zzz", DtUtcTimeToTzTime(record.time, zone));
    if (format_ == LogFormat::TimeAndText) return StrPrintf("%s - %s\n", time, text);
    return StrPrintf("%s %-12s %2d %s\n", time, TaskColumn(record), int{record.level}, text);
}

std::string JournalText::TaskColumn(const LogRecord& record) const {
    return showThreads_ ? StrPrintf("%s.%d", record.task, std::uint32_t{record.threadId}) : record.task.Str();
}

}  // namespace velmora
