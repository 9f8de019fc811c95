#include "runtime/admin/common/user_request.h"

#include "core/shm/segment.h"
#include "core/shm/task_signals.h"
#include "core/system/processes.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxUserName = 32;

}  // namespace

void NoteInJournal(int admId, std::string_view action) {
    const std::string user = SysGetUserName().substr(0, kMaxUserName);
    LogSetDevice2(LogDeviceType::AdminJournal, admId);
    LogPrintTo(LogTarget::Secondary, kLogStart, StrPrintf("User \"%s\" %s", user, action));
    LogSetDevice2(LogDeviceType::None);
}

RequestResult SendUserRequest(int admId, TaskEvt event, std::string_view action, int errorLevel) {
    ShmHandle shm;
    if (ShmOpen(admId, kShmVersion, ShmOpenFlags::RootOnly, shm) < 0) {
        LogFailure(errorLevel, "Unable to open Root SHM. Error code %d. %s.\n");
        return RequestResult::NoRoot;
    }
    NoteInJournal(admId, StrPrintf("initiated %s", action));
    return ShmSendTaskSignal(shm.root->taskRuntime, 0, event) < 0 ? RequestResult::NotDelivered : RequestResult::Sent;
}

}  // namespace velmora
