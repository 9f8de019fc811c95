// Filters journal entries and the lines of journal files, and prints those that pass.
// It remembers the last sequence number, to tell when the ring has overtaken the reader.
#pragma once

#include "core/log/journal.h"
#include "tools/utilities/log/log_options.h"

namespace velmora {

class EntryPrinter {
public:
    explicit EntryPrinter(const LogOptions& options);

    void PrintEntry(const LogRecord& entry);
    void PrintFileLine(std::string_view line) const;

private:
    void WarnOfLostEntries(std::uint32_t sequence);
    std::string Prefix(const LogRecord& entry, std::string_view task) const;
    void PrintLines(std::string_view prefix, std::string_view text) const;

    const LogOptions& options_;
    Style style_;
    std::optional<std::uint32_t> lastSequence_;
};

}  // namespace velmora
