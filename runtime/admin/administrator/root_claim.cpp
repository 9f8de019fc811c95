#include "runtime/admin/administrator/root_claim.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/shm/segment.h"
#include "platform/os/process.h"
#include "platform/os/wait.h"
#include "runtime/admin/administrator/retention.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

// The kernel lets go of a killed administrator's mutex a moment after its process has ended, so a node started
// again right away waits for that moment. The mutex alone decides; the process only says it is worth the wait.
constexpr std::chrono::seconds kMutexRelease{5};
constexpr std::chrono::milliseconds kMutexPoll{5};

bool IsInUse(const RootEntry& entry) {
    if (entry.admId == 0) return false;
    const Deadline giveUp{kMutexRelease};
    while (ShmIsAdmExists(entry.admId) != 0) {
        if (ProcessIsAlive(entry.processId) || giveUp.Passed()) return true;
        std::this_thread::sleep_for(kMutexPoll);
    }
    return false;
}

}  // namespace

RootClaim::~RootClaim() {
    if (!entry_) return;
    const NamedMutexGuard guard{rootMutex_};
    *entry_ = {};
}

bool RootClaim::Claim(const AdminSettings& settings) {
    const std::string name = VelGetObjectName(0, kRootObject);
    if (IpcCreateMutex(name, 0, rootMutex_) < 0) {
        return LogFailure(kLogFatal, "Unable to create Root SHM mutex. Error code %d. %s.\n");
    }
    const NamedMutexGuard guard{rootMutex_};
    if (!guard) {
        SetErrorFromErrno();
        return LogFailure(kLogFatal, "Unable to lock Root SHM mutex. Error code %d. %s.\n");
    }
    return OpenSegment(name) && TakeEntry(settings);
}

bool RootClaim::OpenSegment(std::string_view name) {
    const int result = IpcCreateShm(name, sizeof(RootSegment), 0, section_);
    if (result < 0) return LogFailure(kLogFatal, "Unable to create Root SHM. Error code %d. %s.\n");
    if (result == kIpcCreated) Segment().version = kShmVersion;
    if (Segment().version == kShmVersion) return true;
    LogPrintf(kLogFatal, "Root SHM version mismatch (found %d, required %d).\n", Segment().version, kShmVersion);
    return false;
}

bool RootClaim::TakeEntry(const AdminSettings& settings) {
    RootSegment& segment = Segment();
    RootEntry* const entry = std::ranges::find_if_not(segment.entries, IsInUse);
    if (entry == std::end(segment.entries)) {
        LogPrintf(kLogFatal, "It is impossible to run more then %d nodes.\n", kRootEntryCount);
        return false;
    }

    const int admId = ++segment.lastAdmId;
    if (IpcCreateMutex(VelGetObjectName(admId, kAdmObject), 0, admMutex_) < 0) {
        return LogFailure(kLogFatal, "Unable to create Administrator ID mutex. Error code %d. %s.\n");
    }
    *entry = {
        .slot = static_cast<int>(entry - segment.entries),
        .admId = admId,
        .processId = CurrentProcessId(),
        .threadId = CurrentThreadId(),
        .dboperType = settings.retentionMedium,
        .dboperPeriod = kDefaultRetentionPeriod,
        .projectServers = settings.projectServers,
        .projectGuid = settings.projectGuid,
        .nodeId = settings.nodeId,
        .projectName = settings.projectName,
        .nodeName = settings.nodeName,
    };
    entry_ = entry;
    return true;
}

bool RootClaim::CheckUnique() const {
    const NamedMutexGuard guard{rootMutex_};
    if (!guard) {
        SetErrorFromErrno();
        return LogFailure(kLogFatal, "Unable to lock Root SHM. Error code %d. %s.\n");
    }
    if (entry_->projectServers.Empty() || entry_->projectGuid.Empty() || entry_->nodeId < 1) {
        LogPrintf(kLogFatal, "This program must be run under %s.\n", kProductName);
        return false;
    }
    for (const RootEntry& other : Segment().entries) {
        const bool sameNode = other.nodeId == entry_->nodeId && other.projectGuid == entry_->projectGuid;
        if (&other == entry_ || !sameNode || !IsInUse(other)) continue;
        LogPrintf(kLogFatal, "Node \"%s\" of project \"%s\" already running.\n", other.nodeName, other.projectName);
        return false;
    }
    return true;
}

}  // namespace velmora
