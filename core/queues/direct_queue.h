// The DIRECT queue: control commands from operators, masters and data servers to the control manager, which owns it.
// The senders return the command's size when it is queued, 0 with ENOSPC when the queue is full, or -1 (see MqSend).
#pragma once

#include <string>

#include "core/queues/message_queue.h"
#include "core/records/direct_command.h"
#include "core/shm/segment.h"

namespace velmora {

// `version` is kMqVersion.
VELMORA_API int DirectCreateQueue(const TablePointers& tables, int version, MqQueue& queue);
VELMORA_API int DirectOpenQueue(const TablePointers& tables, int version, MqQueue& queue);
VELMORA_API int DirectCloseQueue(MqQueue& queue);

VELMORA_API int DirectSendMsg(MqQueue& queue, const DirectCommand& command);
VELMORA_API int DirectReceiveMsg(MqQueue& queue, DirectCommand& command, int timeoutMs = -1);

// Sends the command as a request and waits up to `waitMs` for its outcome: 1 with the outcome, 0 when none came (the
// request is withdrawn, and is not taken any more), -1 as MqSend, or with ESRCH or EPIPE when the control manager went
// away meanwhile. Longer than kDirectLifetimeMs, so that every outcome arrives in time.
constexpr int kDirectReplyWaitMs = 10'000;
VELMORA_API int DirectRequest(MqQueue& queue, const DirectCommand& command, DirectOutcome& outcome,
                              int waitMs = kDirectReplyWaitMs);

// How long a command for another node's point may take to reach it, from the moment the control manager takes it.
// The owning node refuses a command that comes later, and the sender gives up a second later.
constexpr int kDirectLifetimeMs = 5'000;
constexpr int kDirectGraceMs = 1'000;

// The outcome in words, for the console and the journal: "Carried out by node 2", "No connection to node 2".
VELMORA_API std::string DirectOutcomeText(const DirectOutcome& outcome);
// Why a command was not carried out, in the words of the desktop programs (code page 1251): "нет связи с узлом 2".
VELMORA_API std::string DirectFailureReason(const DirectOutcome& outcome);

VELMORA_API int DirectSetValue(MqQueue& queue, int pointNo, double value, int mode);
VELMORA_API int DirectSetStatus(MqQueue& queue, int pointNo, PointStatusWord mask, int mode);
VELMORA_API int DirectSetTime(MqQueue& queue, double utc, int mode);
VELMORA_API int DirectAckEvent(MqQueue& queue, int eventNo, int userNo, int cookie);

}  // namespace velmora
