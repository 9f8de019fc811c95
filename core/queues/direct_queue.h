// The DIRECT queue: control commands from operators, masters and data servers to the control manager, which owns it.
// The senders return the command's size when it is queued, 0 with ENOSPC when the queue is full, or -1 (see MqSend).
#pragma once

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

VELMORA_API int DirectSetValue(MqQueue& queue, int pointNo, double value, int mode);
VELMORA_API int DirectSetStatus(MqQueue& queue, int pointNo, PointStatusWord mask, int mode);
VELMORA_API int DirectSetTime(MqQueue& queue, double utc, int mode);
VELMORA_API int DirectAckEvent(MqQueue& queue, int eventNo, int userNo, int cookie);

}  // namespace velmora
