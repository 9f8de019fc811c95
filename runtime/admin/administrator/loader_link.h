// The administrator's end of the configuration loader's queue. It connects when there is something to send, and
// closes after an error so that the next command tries afresh. Every failure is logged here but that of Receive.
#pragma once

#include "core/queues/message_queue.h"
#include "core/records/cfg_command.h"
#include "platform/os/process.h"

namespace velmora {

class LoaderLink {
public:
    explicit LoaderLink(int admId) : admId_{admId} {}

    bool SendLoad();
    void SendSave();

    // 1 with a reply, 0 when there is none yet, -1 with the last error set.
    int Receive(CfgCommand& reply);

    void Close();

    // Call Receive when either is readable. Neither is a descriptor while the link is closed.
    int ReplyFd() const { return replyFd_; }
    int LoaderEndedFd() const { return loader_.Fd(); }

private:
    bool Connect();

    int admId_;
    MqQueue queue_;
    int replyFd_ = kNoDescriptor;
    Process loader_;
};

}  // namespace velmora
