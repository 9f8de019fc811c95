#include "runtime/admin/loader/loader_task.h"

#include "core/install/folders.h"
#include "platform/os/stop_signals.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr int kNoTimeLimit = -1;

void Terminate(std::string_view part) {
    LogPrintf(kLogFatal, "Terminating by internal %s error\n", part);
    RequestProgramStop();
}

}  // namespace

LoaderTask::LoaderTask(TaskFrame& frame, const ConfTimeouts& timeouts)
    : frame_{frame}, configuration_{*frame.Tables().root, timeouts} {}

LoaderTask::~LoaderTask() {
    worker_.reset();
    if (queue_.IsOpen()) LogPrint(kLogInfo, "Closing CFG command queue\n");
}

bool LoaderTask::Open() {
    if (frame_.Tables().root->projectServers.Empty()) LogPrint(kLogWarning, "Project server is not specified\n");
    configuration_.ReadQueryOverrides(VelGetSpecialDir(SpecialDir::Etc) / "dbtables.cfg");
    if (!CreateQueue() || !CreateWorker()) return false;

    frame_.Watch(IpcEventDescriptor(queue_.event), [this] { TakeCommand(); });
    frame_.Watch(worker_->DoneFd(), [this] { FinishLoad(); });
    return true;
}

bool LoaderTask::CreateQueue() {
    LogPrint(kLogDebug, "Creating CFG command queue\n");
    const std::string name = VelGetObjectName(frame_.AdmId(), kCfgQueueObject);
    if (MqCreate(name, kMqVersion, kCfgQueueCapacity, sizeof(CfgCommand), queue_) >= 0) return true;
    return LogFailure(kLogFatal, "Unable to create CFG command queue. Error code %d. %s.\n");
}

bool LoaderTask::CreateWorker() try {
    worker_.emplace(configuration_);
    return true;
} catch (const std::system_error& error) {
    SetErrorFromErrno(error.code().value());
    return LogFailure(kLogFatal, "Unable to create transport event. Error code %d. %s.\n");
}

void LoaderTask::TakeCommand() {
    IpcWaitEvent(queue_.event, 0);
    Request request;
    const int length = MqReceive(queue_, WritableBytesOf(request.command), kNoTimeLimit, &request.sender);
    if (length < 0) {
        LogFailure(kLogError, "Unable to receive command from CFG queue. Error code %d. %s\n");
    }
    if (length <= 0) return;
    IpcSetEvent(queue_.event);  // more may be waiting

    switch (request.command.command) {
        case CfgCommandCode::Load: return OnLoad(request);
        case CfgCommandCode::Save: return OnSave(request);
        default: return OnUnknown(request);
    }
}

void LoaderTask::OnLoad(const Request& request) {
    if (request.sender.kind != MqKind::Synchronous) {
        LogPrint(kLogError, "Command LOAD must be synchronous type, ignored\n");
        return;
    }
    LogPrintf(kLogDebug, "Received LOAD command from CFG queue, source %d\n", request.command.source);
    TraceEvent("LOAD");
    if (pendingLoad_) return Reply(request, CfgResult::Busy, "Loader is busy now");

    pendingLoad_ = request;
    try {
        worker_->Start();
    } catch (const std::system_error&) {
        Terminate("queue");
    }
}

void LoaderTask::OnSave(const Request& request) {
    if (request.sender.kind == MqKind::Synchronous) {
        LogPrint(kLogError, "Command SAVE must be asynchronous type, ignored\n");
        return Reply(request, CfgResult::NotSupported, "Command SAVE must be asynchronous type");
    }
    LogPrint(kLogDebug, "Received SAVE command from CFG queue\n");
    TraceEvent("SAVE");
    if (!pendingLoad_) configuration_.Save();
}

void LoaderTask::OnUnknown(const Request& request) {
    const CfgCommandCode code = request.command.command;
    LogPrintf(kLogWarning, "Unknown command %d from CFG queue, ignored\n", code);
    if (request.sender.kind == MqKind::Synchronous) {
        Reply(request, CfgResult::NotSupported, StrPrintf("Command %d is not supported", code));
    }
}

void LoaderTask::FinishLoad() {
    TraceEvent("TRANS");
    const std::optional<LoadOutcome> outcome = worker_->TakeOutcome();
    if (!outcome || !pendingLoad_) return Terminate("transport");

    Request request = *std::exchange(pendingLoad_, std::nullopt);
    if (outcome->serverUnreachable) request.command.source = CfgSource::ServerUnreachable;
    Reply(request, outcome->loaded ? CfgResult::Loaded : CfgResult::NotLoaded, outcome->firstError);
}

void LoaderTask::Reply(Request request, CfgResult result, std::string_view text) {
    request.command.result = result;
    request.command.text = text;
    MqReply(queue_, BytesOf(request.command), kNoTimeLimit, request.sender);
}

void LoaderTask::TraceEvent(std::string_view event) const {
    TraceConfStep("CONFIG", event, pendingLoad_ ? "LOAD" : "READY");
}

}  // namespace velmora
