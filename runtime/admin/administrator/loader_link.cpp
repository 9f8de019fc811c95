#include "runtime/admin/administrator/loader_link.h"

#include "platform/os/bytes.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {

bool LoaderLink::SendLoad() {
    const CfgCommand load{.command = CfgCommandCode::Load, .source = CfgSource::Server};
    LogPrintf(kLogRuntime, "Loading configuration, source %d\n", load.source);
    if (!Connect()) return false;
    LogPrintf(kLogDebug, "Sending LOAD command to the configuration loader, source %d\n", load.source);
    if (MqSend(queue_, BytesOf(load), MqKind::Synchronous) > 0) return true;
    LogFailure(kLogFatal, "Unable to send LOAD command to the configuration loader. Error code %d. %s.\n");
    Close();
    return false;
}

void LoaderLink::SendSave() {
    if (!Connect()) return;
    LogPrint(kLogDebug, "Sending SAVE command to the configuration loader\n");
    const CfgCommand save{.command = CfgCommandCode::Save};
    if (MqSend(queue_, BytesOf(save), MqKind::Asynchronous) > 0) return;
    LogFailure(kLogError, "Unable to send SAVE command to the configuration loader. Error code %d. %s\n");
    LogPrint(kLogWarning, "WARNING: New configuration WAS NOT SAVED and may be lost after restart\n");
    Close();
}

int LoaderLink::Receive(CfgCommand& reply) {
    IpcWaitEvent(queue_.event, 0);
    const int length = MqReceive(queue_, WritableBytesOf(reply));
    if (length < 0) return -1;
    if (length == 0) return loader_.IsRunning() ? 0 : Fail(kESRCH);
    IpcSetEvent(queue_.event);  // there may be a further one
    return 1;
}

void LoaderLink::Close() {
    if (!queue_.IsOpen()) return;
    LogPrint(kLogInfo, "Closing connection to the configuration loader\n");
    MqClose(queue_);
    replyFd_ = kNoDescriptor;
    loader_ = {};
}

bool LoaderLink::Connect() {
    if (queue_.IsOpen()) return true;
    LogPrint(kLogDebug, "Connecting to the configuration loader\n");
    if (MqOpen(VelGetObjectName(admId_, kCfgQueueObject), kMqVersion, queue_) < 0) {
        return LogFailure(kLogFatal, "Unable to connect configuration loader. Error code %d. %s.\n");
    }
    replyFd_ = IpcEventDescriptor(queue_.event);
    loader_ = Process::Open(queue_.header->ownerPid);
    return true;
}

}  // namespace velmora
