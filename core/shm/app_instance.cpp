#include "core/shm/app_instance.h"

#include <cstdio>
#include <mutex>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// A previous instance that is just ending gets this long to let go.
constexpr std::chrono::milliseconds kHandOverTime{250};
constexpr std::size_t kMaxInstanceName = 279;
constexpr std::size_t kMessageRoom = 2048;
constexpr int kBoxConfirmed = 1;

struct Instance {
    NamedMutex mutex;
    IpcEventRecord activation{};
};

struct StartupMessages {
    std::mutex lock;
    std::string text;
    int level = 0;
    std::size_t room = kMessageRoom;
    AppMessageBox box;
};

Instance instance;
StartupMessages messages;

int ReportMutexFailure() {
    SetErrorFromErrno();
    const int code = _wingeterrno();
    LogPrintf(kLogFatal, "Error creating application mutex. Error code %d. %s.\n", code, _winstrerr(code));
    return FailWith(code);
}

void ActivateRunningInstance(std::string_view instanceName) {
    IpcEventRecord activation{};
    if (IpcCreateEvent(instanceName, 0, activation) < 0) return;
    IpcSetEvent(activation);
    IpcCloseEvent(activation);
}

int PrintToStandardError(std::string_view title, std::string_view text, AppMessageKind /*kind*/) {
    std::fputs(ToUtf8(StrPrintf("%s: %s\n", title, text)).c_str(), stderr);
    return kBoxConfirmed;
}

}  // namespace

int AppInitInstance(int admId, std::string_view name, IpcEventRecord* activation) {
    const std::string instanceName =
        StrPrintf("APP_INSTANCE (%s)", VelGetObjectName(admId, name)).substr(0, kMaxInstanceName);
    const NamedMutex mutex = NamedMutex::Create(instanceName);
    const LockResult result = mutex ? mutex.Lock(kHandOverTime) : LockResult::Failed;
    if (result == LockResult::Failed) return ReportMutexFailure();
    if (result == LockResult::TimedOut) {
        ActivateRunningInstance(instanceName);
        LogPrintf(kLogUsage, "%s already running.", name);
        return 0;
    }

    AppDoneInstance();
    instance.mutex = mutex;
    if (!activation) return 1;
    if (IpcCreateEvent(instanceName, 0, instance.activation) < 0) {
        const int code = _wingeterrno();
        AppDoneInstance();
        return FailWith(code);
    }
    *activation = instance.activation;
    return 1;
}

int AppDoneInstance() {
    if (!instance.mutex) return 0;
    IpcCloseEvent(instance.activation);
    instance.mutex.Unlock();
    return IpcCloseMutex(instance.mutex);
}

int AppLogProc(int level, std::string_view text) {
    if (level < kLogUsage || level > kLogError) return 0;
    const std::lock_guard guard{messages.lock};
    if (level != messages.level) messages.text.clear();
    messages.level = level;
    const std::string_view kept = text.substr(0, messages.room);
    messages.text += kept;
    messages.room -= kept.size();
    return 0;
}

int AppLogMsg(std::string_view title, std::string_view alternativeTitle) {
    std::unique_lock guard{messages.lock};
    if (messages.text.empty()) return kBoxConfirmed;
    const std::string text = messages.text.substr(0, messages.text.find_last_not_of(".\r\n") + 1) + '.';
    const AppMessageKind kind = messages.level == kLogUsage ? AppMessageKind::Information : AppMessageKind::Error;
    const AppMessageBox box = messages.box ? messages.box : PrintToStandardError;
    guard.unlock();  // the box may log
    return box(alternativeTitle.empty() ? title : alternativeTitle, text, kind);
}

void AppSetMessageBox(AppMessageBox box) {
    const std::lock_guard guard{messages.lock};
    messages.box = std::move(box);
}

}  // namespace velmora
