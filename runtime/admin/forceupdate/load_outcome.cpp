#include "runtime/admin/forceupdate/load_outcome.h"

#include <array>
#include <thread>

#include "core/log/log.h"
#include "core/shm/segment.h"
#include "platform/os/wait.h"

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kPollPeriod{50};
constexpr int kRecordsPerRead = 64;

// Only these two speak of the load; the lines of other tasks may say anything.
bool IsOfTheLoad(const LogRecord& record) {
    const std::string_view task = record.task.View();
    return task == "runtimeadmin" || task == "configloader";
}

std::string LineOf(const LogRecord& record) {
    std::string text{record.text.View()};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

std::optional<LoadOutcome> LoadLines::Take(const LogRecord& record) {
    if (!IsOfTheLoad(record)) return std::nullopt;
    const std::string line = LineOf(record);
    const auto says = [&](std::string_view start) { return line.starts_with(start); };
    // A load that runs when the request comes takes it as pending; one that another request finds running is ours.
    if (says("Pending CFG load: loading already in progress now")) {
        waitingForPending_ = waitingForPending_ || !answered_;
        answered_ = true;
        return std::nullopt;
    }
    if (says("Loading configuration")) {
        answered_ = true;
        return std::nullopt;
    }
    if (says("Pending CFG load: starting")) {
        waitingForPending_ = false;
        return std::nullopt;
    }
    if (says("Unable to connect configuration loader") || says("Unable to send LOAD command")) {
        return LoadOutcome{.reason = line};
    }
    // The load that was running when the request came ends first, and the request's own follows it.
    if (waitingForPending_) return std::nullopt;
    if (says("Configuration is loaded")) return LoadOutcome{.loaded = true};
    if (says("Configuration is not loaded")) return LoadOutcome{.reason = lastError_.empty() ? line : lastError_};
    if (record.level <= kLogError) lastError_ = line;
    return std::nullopt;
}

LoadWatch::LoadWatch(int admId) : admId_{admId} {
    if (LogShmOpen(LogJournalName(admId), journal_) >= 0) position_ = journal_.Header().writeIndex;
}

LoadOutcome LoadWatch::Await(std::chrono::milliseconds answerTime) {
    if (!journal_.IsOpen()) return {.reason = "The journal of the runtime cannot be read."};
    const Deadline answerDeadline{answerTime};
    std::array<LogRecord, kRecordsPerRead> records;
    for (;;) {
        const int size = LogShmRead(journal_, position_, records);
        const int count = size > 0 ? size / static_cast<int>(sizeof(LogRecord)) : 0;
        for (int index = 0; index < count; ++index) {
            if (std::optional<LoadOutcome> outcome = lines_.Take(records[index])) return *outcome;
        }
        if (count == kRecordsPerRead) continue;
        if (!ShmIsAdmExists(admId_)) return {.reason = "The runtime has ended."};
        if (!lines_.Answered() && answerDeadline.Passed()) {
            return {.reason = "The runtime administrator has not taken the request."};
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
}

}  // namespace velmora
