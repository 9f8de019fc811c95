// How the load that a configuration update asked for ended, as the node's journal tells it: the administrator's and
// the configuration loader's own lines, read from the moment before the request on.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/log/journal.h"

namespace velmora {

struct LoadOutcome {
    bool loaded = false;
    std::string reason;  // of a failure: the line that tells it
};

// Reads one journal line after another and keeps what they say of a load.
class LoadLines {
public:
    // Nothing when the lines so far have not ended the load.
    std::optional<LoadOutcome> Take(const LogRecord& record);
    bool Answered() const { return answered_; }  // the administrator has begun to serve the request

private:
    bool answered_ = false;
    bool waitingForPending_ = false;
    std::string lastError_;
};

class LoadWatch {
public:
    // Opens the journal at its end; call it before the request is sent.
    explicit LoadWatch(int admId);

    // Follows the journal until the load has ended or the administrator has gone, or has not begun to serve the
    // request within `answerTime`.
    LoadOutcome Await(std::chrono::milliseconds answerTime);

private:
    int admId_;
    JournalHandle journal_;
    int position_ = 0;
    LoadLines lines_;
};

}  // namespace velmora
