#include "runtime/link/sync/archive_thread.h"

#include "core/log/log.h"
#include "core/time/date_time.h"
#include "drivers/common/exceptions.h"

namespace velmora {
namespace {

constexpr std::string_view kReaderName = "ARCHIVE";
constexpr std::string_view kOwnQueue = "*";  // among the peers' hosts in the marks
constexpr std::chrono::seconds kPauseAfterFailure{1};

}  // namespace

ArchiveThread::ArchiveThread(std::string_view taskName, const TablePointers& tables, const RecordKind& kind,
                             ArchiveWriter& archive, ResumeMarks& marks)
    : name_{StrPrintf("%s.archive", taskName)},
      runStart_{static_cast<int>(DtDateTimeToUnixTime(tables.header->startTime))},
      archive_{archive},
      marks_{marks},
      queue_{tables, kind} {
    // The queue outlives a task of the node, not the node.
    if (const std::optional<ResumeMark> mark = marks_.Recall(kOwnQueue); mark && mark->startTime == runStart_) {
        lastPacketNo_ = mark->packetNo;
    }
    thread_ = std::thread{[this] { Run(); }};
}

ArchiveThread::~ArchiveThread() {
    stop_.Set();
    thread_.join();
}

void ArchiveThread::Run() {
    LogPrintf(kLogStart, "ARCHIVE: Thread %s started\n", name_);
    while (!stop_.IsSet()) {
        const bool waited = WaitAny({stop_.Fd(), wake_.Fd()}, kForever) != kWaitFailed;
        if ((waited ? FailOnException([this] { Drain(); }) : FailWithErrno()) >= 0) continue;
        LogPrintf(kLogWarning, "ARCHIVE: Unexpected main() loop error. Error code %d. %s\n", _wingeterrno(),
                  LastErrorText());
        Pause({kPauseAfterFailure, stop_.Fd()});
    }
    LogPrintf(kLogStart, "ARCHIVE: Thread %s stopped\n", name_);
}

void ArchiveThread::Drain() {
    if (!wake_.Take() || !queue_.Open(kReaderName)) return;
    while (queue_.ReadNext(kReaderName, lastPacketNo_) > 0) {
        // Those of other nodes were archived when they arrived.
        if (queue_.Packet().Header().node == 0) archive_.WriteOwn(queue_.Packet().Bytes());
        if (lastPacketNo_ > 0) marks_.Keep(kOwnQueue, {runStart_, lastPacketNo_});
        if (stop_.IsSet()) return;
    }
}

}  // namespace velmora
