// Follows a runtime's shared journal and appends its records to "velmora.log".
// It needs nothing of the administrator once it is open, so it can go on after the runtime has stopped.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "core/log/log_file.h"
#include "runtime/tasks/debugjournal/journal_text.h"

namespace velmora {

struct CopierOptions {
    int sizeLimitKb = 512;  // 0: the file is never set aside
    int firstWaitSeconds = 1;
    int format = static_cast<int>(LogFormat::Full);
    bool showThreads = false;
};

class JournalCopier {
public:
    explicit JournalCopier(const CopierOptions& options);

    // Logs the reason of a failure as fatal.
    bool Open(int admId, const std::filesystem::path& folder);

    // A pass is wanted when the descriptor is readable, and at the deadline.
    int WakeFd() const { return wakeUp_.Fd(); }
    Deadline NextPass() const { return nextPass_; }

    // False when there was nothing new.
    bool CopyPass();

    // Copies until the journal has been silent for a while, so that the last words of a runtime reach the file.
    void Drain();

private:
    int ReadRecords();

    JournalText text_;
    JournalHandle journal_;
    SharedEvent wakeUp_;
    LogFile file_;
    std::vector<LogRecord> buffer_;
    int position_ = kLogOldestRecord;
    std::chrono::milliseconds waitTime_;
    Deadline nextPass_;
};

}  // namespace velmora
