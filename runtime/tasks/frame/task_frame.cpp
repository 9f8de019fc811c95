// How a task starts and ends. Its loop is in task_loop.cpp.
#include "runtime/tasks/frame/task_frame.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "core/errors/errors.h"
#include "core/shm/app_instance.h"
#include "core/shm/cycle_limits.h"
#include "core/text/options.h"
#include "platform/os/stop_signals.h"
#include "runtime/tasks/frame/error_box.h"

namespace velmora {

TaskFrame::TaskFrame(const TaskProfile& profile) : profile_{profile} {
    LogInit(kLogRuntime, LogFormat::TextOnly);
    LogSetDevice(LogDeviceType::TextCallback, StartReport());
}

TaskFrame::~TaskFrame() {
    AppDoneInstance();
    LogSetDevice(LogDeviceType::None);  // the last process to close the journal removes it
    LogDone();
}

int TaskFrame::Run(int argc, const char* const* argv, const TaskFactory& makeTask) {
    const ParseOutcome outcome = TaskParseOptions(profile_, OptGetArgv(argc, argv), arguments_);
    if (outcome == ParseOutcome::UsageShown) return EXIT_SUCCESS;
    if (outcome == ParseOutcome::Refused || !JoinRuntime()) return EXIT_FAILURE;

    Messages().started.Print(profile_.wording.startNoun, profile_.name, profile_.version);
    if (!Start(makeTask)) {
        Release();
        Messages().stoppedByError.Print(profile_.name);
        return EXIT_FAILURE;
    }
    LogSetDevice2(LogDeviceType::None);
    Loop();
    Release();
    Messages().stopped.Print(profile_.name);
    return EXIT_SUCCESS;
}

LogTextCallback TaskFrame::StartReport() const {
    return profile_.startReport ? profile_.startReport : StandardErrorBox(profile_.name);
}

const TaskRecord& TaskFrame::Record(int entry) const {
    return TaskList()[registrations_[entry].index];
}

bool TaskFrame::IsInGoodStanding(int entry) const {
    const int index = registrations_[entry].index;
    const TaskRuntime& runtime = Runtimes()[index];
    return !runtime.flags.Has(TaskFlags::Err) && runtime.status != TaskStatus::Error &&
           runtime.status != TaskStatus::Stop &&
           ShmRecvTaskSignal(Runtimes(), index, TaskEvt::Stop, SignalFlags::Peek) == 0 && CycleIsMoving();
}

std::int32_t TaskFrame::CycleNo() const {
    return SegmentCycleNo(*shm_.header);
}

bool TaskFrame::CycleIsMoving() const {
    if (shm_.header == nullptr) return true;  // a system task, which has no cycle
    cycleAsked_.store(true, std::memory_order_relaxed);
    return standstill_.Moving(*shm_.header);
}

void TaskFrame::SetStandstillLimit() {
    if (shm_.header != nullptr) standstill_.SetLimit(std::chrono::milliseconds{LongestCycleStandstill(shm_)});
}

void TaskFrame::WatchCycle() {
    if (!cycleAsked_.load(std::memory_order_relaxed)) return;
    CycleIsMoving();
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(standstill_.Limit());
    switch (standstill_.TakeChange()) {
        case StandstillWatch::Change::Stopped:
            LogPrintf(kLogWarning,
                      "The work cycle has stood still at cycle %d for more than %lld ms, what this task "
                      "holds is old and is not served\n",
                      CycleNo(), static_cast<long long>(limit.count()));
            break;
        case StandstillWatch::Change::Resumed:
            LogPrintf(kLogWarning, "The work cycle goes on at cycle %d, what this task holds is served again\n",
                      CycleNo());
            break;
        case StandstillWatch::Change::None: break;
    }
}

void TaskFrame::Watch(int fd, std::function<void()> serve) {
    watched_.push_back({fd, std::move(serve)});
}

bool TaskFrame::JoinRuntime() {
    if (!ShmIsAdmExists(AdmId())) {
        Messages().noAdministrator.Print();
        return false;
    }
    if (arguments_.logLevel) LogSetLevel(*arguments_.logLevel);
    LogInstallExceptionFilter();
    WatchStopSignals();

    std::string instance{profile_.name};
    if (profile_.instancePerTaskId) instance = StrPrintf("%s_%d", profile_.name, arguments_.taskIds.front());
    if (AppInitInstance(AdmId(), instance) != 1) return false;

    // From here the administrator waits for this task to report or end, with no time-out: an error that waited for
    // someone to close its box would hold the node's start. The errors go to the journal and to standard error.
    const LogTextCallback standardError = StandardErrorBox(profile_.name);
    if (LogSetDevice(LogDeviceType::AdminJournal, AdmId()) == 0) {
        LogSetDevice2(LogDeviceType::TextCallback, standardError);
    } else {
        LogSetDevice(LogDeviceType::TextCallback, standardError);
    }
    return true;
}

bool TaskFrame::Start(const TaskFactory& makeTask) {
    if (!Attach()) return false;
    SetStandstillLimit();
    task_ = makeTask();
    if (!task_->Open()) return false;
    for (const int taskId : arguments_.taskIds) {
        if (!Register(taskId)) return false;
    }
    PublishLogLevel();
    if (!task_->Registered()) return false;

    // While the tables are being replaced, the first pass is left to the CFG event that follows.
    // A first load that failed has been journalled; the task starts all the same, and the next CFG loads again.
    if (!AdministratorConfigures()) {
        try {
            Configure();
        } catch (const EPassFailed&) {
        }
    }
    for (int entry = 0; entry < EntryCount(); ++entry) SetStatus(entry, TaskStatus::Ready);
    return true;
}

bool TaskFrame::Attach() {
    FlagSet<ShmOpenFlags> flags;
    flags.Set(ShmOpenFlags::RootOnly, profile_.systemTask);
    if (ShmOpen(AdmId(), kShmVersion, flags, shm_) == 0) return true;
    constexpr FrameMessage kNoRootSegment{kLogFatal, "Unable to open Root SHM. Error code %d. %s.\n"};
    (profile_.systemTask ? kNoRootSegment : Messages().noWorkSegment).Print(_wingeterrno(), LastErrorText());
    return false;
}

bool TaskFrame::Register(int taskId) {
    Registration registration{.index = ShmFindTask(TaskList(), taskId)};
    if (registration.index < 0) {
        Messages().notListed.Print(profile_.name, taskId, profile_.wording.taskList);
        return false;
    }
    if (ShmRegisterTask(Runtimes(), registration.index, profile_.events, registration.event) < 0) {
        const std::string name = profile_.wording.refusalNamesTask ? StrPrintf("\"%s\" ", profile_.name) : "";
        Messages().notRegistered.Print(name, taskId, _wingeterrno(), LastErrorText());
        return false;
    }
    registrations_.push_back(registration);
    return true;
}

void TaskFrame::Release() {
    watched_.clear();
    task_.reset();
    for (const Registration& registration : registrations_) ShmUnregisterTask(Runtimes(), registration.index);
    registrations_.clear();
    ShmClose(shm_);
}

std::span<const TaskRecord> TaskFrame::TaskList() const {
    return profile_.systemTask ? std::span<TaskRecord>{shm_.root->tasks} : shm_.tasks;
}

TaskTable TaskFrame::Runtimes() const {
    return profile_.systemTask ? TaskTable{shm_.root->taskRuntime} : shm_.taskRuntime;
}

bool TaskFrame::AdministratorConfigures() const {
    return Runtimes().front().status == TaskStatus::Config;
}

void TaskFrame::SetStatus(int entry, TaskStatus status) {
    ShmSetTaskStatus(Runtimes(), registrations_[entry].index, status);
}

}  // namespace velmora
