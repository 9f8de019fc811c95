#include "runtime/admin/administrator/node_runtime.h"

#include <algorithm>

#include "core/install/task_kinds.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr std::uint32_t kMainEvents = TaskEvtMask(TaskEvt::Status, TaskEvt::Stop, TaskEvt::Usr1, TaskEvt::LogSet);
constexpr std::uint32_t kCycleEvents = TaskEvtMask(TaskEvt::Status, TaskEvt::Work, TaskEvt::Timer, TaskEvt::LogSet);

constexpr std::chrono::milliseconds kPauseAfterFailedWait{100};

void InitializeWorkHeader(SegmentHeader& header, const RootEntry& root) {
    header.lastApplyTables = {};
    header.projectGuid = root.projectGuid;
    header.nodeId = root.nodeId;
    header.nodeNo = 0;
    header.nodeCpu = 1;
    header.startTime = DtGetUtcTime();
    header.cycleSize = kDefaultCycleSize;
    header.cycleState = CycleState::Stop;
}

void CloseSegment(ShmHandle& segment, std::string_view name) {
    if (!segment.header) return;
    LogPrintf(kLogDebug, "Closing %s SHM\n", name);
    ShmClose(segment);
}

}  // namespace

NodeRuntime::NodeRuntime(const AdminSettings& settings, RootEntry& root, std::string reportTitle)
    : settings_{settings},
      root_{root},
      reportTitle_{std::move(reportTitle)},
      workCycle_{work_,
                 cycle_,
                 hint_,
                 guard_,
                 settings.firstCycleDelaySeconds * kMsPerSecond,
                 {.housekeeping = [this] { DoHousekeeping(); }, .startSwitchIn = [this] { switchIn_.Start(); }}},
      watch_{{.projectServers = root.projectServers.Str(), .projectGuid = root.projectGuid, .notify = [this] {
                  return main_.Send(TaskEvt::Usr1);
              }}} {}

bool NodeRuntime::Run() {
    if (StartUp()) {
        LogSetDevice2(LogDeviceType::None);
        while (!stop_.Seen()) ServeEvents();
    }
    ShutDown();
    return stop_.Seen();
}

bool NodeRuntime::StartUp() {
    if (!RegisterMain()) return false;
    processes_.StartSystemTasks();
    if (stop_.Seen() || !LoadFirstConfiguration() || !AttachSegments() || !RegisterCycle()) return false;
    if (!hint_.Start() || !watch_.Start() || !SwitchInFirstConfiguration()) return false;
    return cycle_.Send(TaskEvt::Work) || LogFailure(kLogFatal, "Unable to start work cycle. Error code %d. %s.\n");
}

bool NodeRuntime::RegisterMain() {
    if (!main_.Register(root_.tasks, root_.taskRuntime, kMainEvents)) return false;
    main_->runCommand = settings_.commandLine;
    main_->flags.Set(TaskFlags::Guard, settings_.guard);
    return true;
}

bool NodeRuntime::LoadFirstConfiguration() {
    CfgCommand reply;
    if (!RequestLoad() || !AwaitFirstReply(reply)) return false;
    if (reply.command != CfgCommandCode::Load) {
        LogPrintf(kLogFatal, "Unable to load configuration. Unknown reply %d from configuration loader.\n",
                  reply.command);
        return false;
    }
    if (reply.result != CfgResult::Loaded) {
        LogPrintf(kLogFatal, "Unable to load configuration. %s.\n", reply.text);
        return false;
    }
    LogPrintf(kLogRuntime, "Configuration is loaded, source %d\n", reply.source);
    return true;
}

bool NodeRuntime::AwaitFirstReply(CfgCommand& reply) {
    while (!stop_.Check()) {
        const int received = loader_.Receive(reply);
        if (received < 0) return LogFailure(kLogFatal, "Unexpected configuration loader error. Error code %d. %s.\n");
        if (received > 0) {
            main_.RestoreWakeUp();
            return true;
        }
        WaitAny({main_.Fd(), stop_.SignalFd(), loader_.ReplyFd(), loader_.LoaderEndedFd()}, kForever);
        main_.TakeWakeUp();
        main_.ReceiveLogLevel(cycle_);
    }
    return false;
}

// Here an error ends start-up although it is not logged as fatal, and the user must learn why.
bool NodeRuntime::AttachSegments() {
    LogSetDevice2(LogDeviceType::TextCallback, StandardErrorReport(reportTitle_, kLogError));
    const bool attached = OpenSegments() && retention_.OpenSection();
    LogSetDevice2(LogDeviceType::TextCallback, StandardErrorReport(reportTitle_));
    return attached;
}

bool NodeRuntime::OpenSegments() {
    if (!root_.flags.Has(RootEntryFlags::Ready)) {
        LogPrint(kLogFatal, "Work SHM is not ready.\n");
        return false;
    }
    LogPrint(kLogDebug, "Opening Work SHM\n");
    if (ShmOpen(root_.admId, kShmVersion, {}, work_) < 0) {
        return LogFailure(kLogError, "Unable to open Work SHM. Error code %d. %s\n");
    }
    InitializeWorkHeader(*work_.header, root_);

    LogPrint(kLogDebug, "Opening Conf SHM\n");
    if (ShmOpen(root_.admId, kShmVersion, ShmOpenFlags::Conf, conf_) < 0) {
        return LogFailure(kLogError, "Unable to open Conf SHM. Error code %d. %s\n");
    }
    conf_.header->projectGuid = root_.projectGuid;
    conf_.header->nodeId = root_.nodeId;
    conf_.header->nodeNo = 0;
    return true;
}

bool NodeRuntime::RegisterCycle() {
    if (!cycle_.Register(work_.tasks, work_.taskRuntime, kCycleEvents)) return false;
    work_.tasks.front().waitMode = TaskWaitMode::Hard;
    work_.tasks.front().waitTime = 1;
    return true;
}

bool NodeRuntime::SwitchInFirstConfiguration() {
    switchIn_.Start();
    while (!stop_.Check() && switchIn_.InProgress()) {
        WaitAny({main_.Fd(), cycle_.Fd(), stop_.SignalFd()}, kForever);
        main_.TakeWakeUp();
        cycle_.TakeWakeUp();
        main_.ReceiveLogLevel(cycle_);
        cycle_.ReceiveLogLevel(main_);
        const bool reported = cycle_.Receive(TaskEvt::Status);
        if (cycle_.Receive(TaskEvt::Timer) || reported) ContinueSwitchIn();
    }
    main_.RestoreWakeUp();
    cycle_.RestoreWakeUp();
    return !stop_.Seen();
}

void NodeRuntime::ShutDown() {
    watch_.Stop();
    hint_.Stop();
    if (cycle_.IsRegistered()) {
        workCycle_.Stop();
        processes_.StopCycleTasks(work_);
        retention_.CloseMedium();
    }
    cycle_.Unregister();
    retention_.CloseSection();
    CloseSegment(conf_, "Conf");
    CloseSegment(work_, "Work");
    loader_.Close();
    if (main_.IsRegistered()) processes_.StopSystemTasks();
    main_.Unregister();
}

// The loader and the tasks' processes come before the cycle, which a node that overruns its slots would otherwise
// never leave; for the same reason the guard is served whenever its time has come.
void NodeRuntime::ServeEvents() {
    if (guard_.NextDue().Passed()) guard_.Serve();
    enum { kSignal, kMain, kReply, kLoaderEnded, kTasks };
    std::vector<WaitItem> sources{stop_.SignalFd(), main_.Fd(), loader_.ReplyFd(), loader_.LoaderEndedFd()};
    guard_.AddWaitItems(sources);
    const int cycle = static_cast<int>(sources.size());
    sources.emplace_back(cycle_.Fd());
    const int ready = WaitAny(sources, guard_.NextDue());
    guard_.NoteWait(ready == cycle);  // the processes' items come first
    switch (ready) {
        case kSignal:
        case kMain: return OnMainEvents();
        case kReply:
        case kLoaderEnded: return OnLoaderEvent();
        case kWaitTimedOut: return guard_.Serve();
        case kWaitFailed:
            SetErrorFromErrno();
            LogFailure(kLogWarning, "Unexpected main() loop error. Error code %d. %s\n");
            std::this_thread::sleep_for(kPauseAfterFailedWait);
            return;
        default: return ready == cycle ? OnCycleEvents() : guard_.Serve();
    }
}

void NodeRuntime::OnMainEvents() {
    main_.TakeWakeUp();
    main_.ReceiveLogLevel(cycle_);
    if (stop_.Check()) return;
    main_.Receive(TaskEvt::Status, "STATUS");
    if (main_.Receive(TaskEvt::Usr1, "FORCEUPDATE")) RequestLoad();
}

void NodeRuntime::OnCycleEvents() {
    cycle_.TakeWakeUp();
    cycle_.ReceiveLogLevel(main_);
    if (cycle_.Receive(TaskEvt::Work, "WORK")) workCycle_.IsRunning() ? workCycle_.Stop() : workCycle_.Start();
    if (cycle_.Receive(TaskEvt::Timer, "TIMER1")) switchIn_.InProgress() ? ContinueSwitchIn() : workCycle_.OnTimer();
    if (stop_.Seen()) return;
    if (cycle_.Receive(TaskEvt::Status, "STATUS")) switchIn_.InProgress() ? ContinueSwitchIn() : workCycle_.OnStatus();
}

void NodeRuntime::OnLoaderEvent() {
    CfgCommand reply;
    const int received = loader_.Receive(reply);
    if (received < 0) {
        LogFailure(kLogError, "Unable to receive reply from CFG queue. Error code %d. %s\n");
        loader_.Close();
        if (main_->status == TaskStatus::Config) FinishLoad({.result = CfgResult::LoaderDown});
    } else if (received > 0 && reply.command == CfgCommandCode::Load) {
        FinishLoad(reply);
    } else if (received > 0) {
        LogPrintf(kLogWarning, "Unknown reply %d from CFG queue, ignored\n", reply.command);
    }
}

// Any number of requests during one load become one further load.
bool NodeRuntime::RequestLoad() {
    if (main_->status != TaskStatus::Config) return SendLoad();
    main_->flags.Set(TaskFlags::ConfigPending);
    LogPrint(kLogWarning, "Pending CFG load: loading already in progress now\n");
    return true;
}

bool NodeRuntime::SendLoad() {
    // A loader left stopped after its failed restarts, or waiting for the next, is started first: only it can load.
    if (!LoaderRuns()) processes_.RestartSystemTasks();
    if (!loader_.SendLoad()) {
        lastLoadFailed_ = true;
        return false;
    }
    main_->status = TaskStatus::Config;
    return true;
}

bool NodeRuntime::LoaderRuns() {
    const std::vector<ManagedTask> tasks = SystemTasks(root_);
    return std::ranges::any_of(
        tasks, [](const ManagedTask& task) { return task.Id() == kTaskKindConfigLoader && task.ProcessRuns(); });
}

// True when that has started a load.
bool NodeRuntime::ServePendingLoad() {
    if (!main_->flags.Has(TaskFlags::ConfigPending)) return false;
    main_->flags.Clear(TaskFlags::ConfigPending);
    LogPrint(kLogRuntime, "Pending CFG load: starting\n");
    return SendLoad();
}

void NodeRuntime::FinishLoad(const CfgCommand& reply) {
    LogPrint(kLogTrace, "MAIN: Recv LOAD reply from CFG queue\n");
    const bool loaded = reply.result == CfgResult::Loaded;
    lastLoadFailed_ = !loaded;
    if (loaded) {
        LogPrintf(kLogRuntime, "Configuration is loaded, source %d\n", reply.source);
    } else {
        LogPrintf(kLogError, "Configuration is not loaded. Error code %d\n", reply.result);
    }

    if (ServePendingLoad()) return;
    if (loaded) {
        workCycle_.RequestSwitchIn();
    } else {
        main_->status = TaskStatus::Ready;
    }
}

void NodeRuntime::ContinueSwitchIn() {
    if (!switchIn_.CheckReady()) return;
    workCycle_.ResumeAfterSwitchIn();
    loader_.SendSave();
    if (!ServePendingLoad()) main_->status = TaskStatus::Ready;
}

void NodeRuntime::DoHousekeeping() {
    retention_.StorePoints();
    FlagSet<RuntimeErrors> errors;
    errors.Set(RuntimeErrors::Config, main_->status == TaskStatus::Config);
    errors.Set(RuntimeErrors::Dboper, retention_.MediumFailed());
    errors.Set(RuntimeErrors::ProjectServer, !watch_.IsWatching());
    errors.Set(RuntimeErrors::ConfigLoad, lastLoadFailed_);
    diagnostics_.Refresh(errors);
}

}  // namespace velmora
