#include "runtime/tasks/debugjournal/journal_copier.h"

#include "core/errors/errors.h"

namespace velmora {
namespace {

constexpr char kFileName[] = "velmora.log";
constexpr int kRecordsPerPass = 112;
constexpr std::int64_t kBytesPerKb = 1024;
constexpr std::chrono::milliseconds kPollPeriod{100};
constexpr int kSilentPassesAtEnd = 15;

bool Refuse(std::string_view action) {
    LogPrintf(kLogFatal, "Unable to %s. Error code %d. %s.\n", action, _wingeterrno(), LastErrorText());
    return false;
}

}  // namespace

JournalCopier::JournalCopier(const CopierOptions& options)
    : text_{static_cast<LogFormat>(options.format), options.showThreads},
      file_{.sizeLimit = options.sizeLimitKb * kBytesPerKb},
      buffer_(kRecordsPerPass),
      waitTime_{std::chrono::seconds{options.firstWaitSeconds}},
      nextPass_{waitTime_} {}

bool JournalCopier::Open(int admId, const std::filesystem::path& folder) {
    if (LogShmOpen(LogJournalName(admId), journal_) < 0) return Refuse("open Log SHM");

    wakeUp_ = SharedEvent::Create();
    if (!wakeUp_) SetErrorFromErrno();
    if (!wakeUp_ || LogShmSetReaderEvent(journal_, wakeUp_.Id()) < 0) return Refuse("create Log SHM event");

    const std::filesystem::path path = folder / kFileName;
    return LogFileCreate(path, file_) == 0 || Refuse(StrPrintf("create log file \"%s\"", path));
}

bool JournalCopier::CopyPass() {
    wakeUp_.Reset();
    const int count = ReadRecords();
    if (count == 0) waitTime_ = kPollPeriod;
    nextPass_ = count == kRecordsPerPass ? kNoWait : Deadline{waitTime_};
    if (count == 0) return false;

    TzRecord zone;
    TzGetSystemTimeZone(zone);
    for (const LogRecord& record : std::span{buffer_}.first(count)) LogFileWrite(file_, text_.Next(record, zone));
    return true;
}

void JournalCopier::Drain() {
    waitTime_ = kPollPeriod;
    nextPass_ = kNoWait;
    for (int silentPasses = 0; silentPasses < kSilentPassesAtEnd;) {
        WaitAny({WakeFd()}, nextPass_);
        silentPasses = CopyPass() ? 0 : silentPasses + 1;
    }
}

int JournalCopier::ReadRecords() {
    const int bytes = LogShmRead(journal_, position_, buffer_);
    if (bytes >= 0) return bytes / static_cast<int>(sizeof(LogRecord));
    LogPrintf(kLogInfo, "Unable to read log. Error code %d. %s.\n", _wingeterrno(), LastErrorText());
    return 0;
}

}  // namespace velmora
