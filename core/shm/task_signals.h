// How tasks register in their run-time records, post events to each other and report their status.
// Events are counted, and a wake-up only says "look at the counters". A bad table or index gives -1 with EINVAL.
#pragma once

#include <cstdint>
#include <span>

#include "core/records/task.h"
#include "platform/os/export.h"

namespace velmora {

// The task run-time table of a work segment or of a root entry.
using TaskTable = std::span<TaskRuntime>;

enum class SignalFlags : unsigned {
    NoWake = 0x2,  // sending: only count
    Peek = 0x4,    // receiving: leave the events pending
};
VELMORA_FLAGS(SignalFlags);

// The index of the first present record of that task kind; -1 with ENOENT.
VELMORA_API int ShmFindTask(std::span<const TaskRecord> tasks, int taskId);

// Makes the calling process the record's owner. `event` is what it then waits on; see TaskEvtMask for the mask.
VELMORA_API int ShmRegisterTask(TaskTable table, int index, std::uint32_t acceptedEvents, IpcEventRecord& event);

// Reports STOP and closes the event; EACCES for any process but the owner.
VELMORA_API int ShmUnregisterTask(TaskTable table, int index);

// 1 posted, 0 not accepted by the task, -1 counted but the task could not be woken (its process is gone).
VELMORA_API int ShmSendTaskSignal(TaskTable table, int index, TaskEvt event, int count = 1,
                                  FlagSet<SignalFlags> flags = {});
VELMORA_API int ShmSendTaskSignalMask(TaskTable table, int index, std::uint32_t events,
                                      FlagSet<SignalFlags> flags = {});

// How many times the event was posted since it was last received.
VELMORA_API int ShmRecvTaskSignal(TaskTable table, int index, TaskEvt event, FlagSet<SignalFlags> flags = {});

// Posts STATUS to record 0 and returns the previous status, or -1 when record 0 cannot be woken.
// The status Work is counted without a wake-up.
// Any process but the owner gets 0 with EACCES, which is not the status Error.
VELMORA_API int ShmSetTaskStatus(TaskTable table, int index, TaskStatus status);

}  // namespace velmora
