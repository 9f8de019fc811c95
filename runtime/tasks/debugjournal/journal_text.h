// Turns the records of a journal into the lines of its file, and points out where records were lost.
// No I/O and no clock.
#pragma once

#include <optional>
#include <string>

#include "core/log/journal.h"
#include "core/log/log.h"
#include "core/time/time_zone.h"

namespace velmora {

class JournalText {
public:
    JournalText(LogFormat format, bool showThreads) : format_{format}, showThreads_{showThreads} {}

    // Records must come in the order in which they were read.
    std::string Next(const LogRecord& record, const TzRecord& zone);

private:
    std::string LossWarning(std::uint32_t sequence);
    std::string Line(const LogRecord& record, const TzRecord& zone) const;
    std::string TaskColumn(const LogRecord& record) const;

    LogFormat format_;
    bool showThreads_;
    std::optional<std::uint32_t> lastSequence_;
};

}  // namespace velmora
