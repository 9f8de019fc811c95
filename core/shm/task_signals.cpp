#include "core/shm/task_signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "core/errors/errors.h"
#include "core/system/processes.h"
#include "platform/os/process.h"

namespace velmora {
namespace {

TaskRuntime* RecordAt(TaskTable table, int index) {
    return index >= 0 && index < std::ssize(table) ? &table[static_cast<std::size_t>(index)] : nullptr;
}

bool IsEventNumber(TaskEvt event) {
    return Underlying(event) >= 0 && Underlying(event) < kTaskEvtCount;
}

// The record is packed, but its place in every segment keeps the counters on 4-byte boundaries.
std::atomic_ref<std::uint32_t> SentCounter(TaskRuntime& task, int event) {
    void* counters = reinterpret_cast<std::byte*>(&task) + offsetof(TaskRuntime, sent);
    return std::atomic_ref{static_cast<std::uint32_t*>(counters)[event]};
}

int Post(TaskRuntime& task, std::uint32_t events, int count, FlagSet<SignalFlags> flags) {
    const std::uint32_t accepted = events & task.acceptedEvents;
    if (accepted == 0) return 0;
    for (int event = 0; event < kTaskEvtCount; ++event) {
        if (accepted >> event & 1U) SentCounter(task, event) += static_cast<std::uint32_t>(count);
    }
    return flags.Has(SignalFlags::NoWake) || IpcSetEvent(task.event) == 0 ? 1 : -1;
}

void TimePhase(TaskRuntime& task, TaskStatus from, TaskStatus to) {
    if (to == from) return;
    if (to == TaskStatus::Work) {
        task.workTime = 0;
        task.workStamp = SysStartTimer();
    } else if (to == TaskStatus::Config) {
        task.configTime = 0;
        task.configStamp = SysStartTimer();
    } else if (to == TaskStatus::Ready && from == TaskStatus::Work) {
        task.workTime = SysStopTimer(task.workStamp);
    } else if (to == TaskStatus::Ready && from == TaskStatus::Config) {
        task.configTime = SysStopTimer(task.configStamp);
    }
}

}  // namespace

int ShmFindTask(std::span<const TaskRecord> tasks, int taskId) {
    if (!tasks.data()) return Fail(kEINVAL);
    const auto task = std::ranges::find_if(tasks, [=](const auto& t) { return t.taskNo != 0 && t.taskId == taskId; });
    return task == tasks.end() ? Fail(kENOENT) : static_cast<int>(task - tasks.begin());
}

int ShmRegisterTask(TaskTable table, int index, std::uint32_t acceptedEvents, IpcEventRecord& event) {
    TaskRuntime* task = RecordAt(table, index);
    if (!task) return Fail(kEINVAL);
    IpcEventRecord created{};
    if (IpcCreateEvent({}, 0, created) < 0) return -1;

    for (int number = 0; number < kTaskEvtCount; ++number) {
        SentCounter(*task, number) = 0;
        task->received[number] = 0;
    }
    ++task->runCount;
    task->cycleCount = 0;
    task->processId = CurrentProcessId();
    task->threadId = gettid();
    task->event = created;
    // The mask comes last: whoever is accepted must find the event and the cleared counters.
    std::atomic_thread_fence(std::memory_order_release);
    task->acceptedEvents = acceptedEvents;
    event = created;
    return 0;
}

int ShmUnregisterTask(TaskTable table, int index) {
    TaskRuntime* task = RecordAt(table, index);
    if (!task) return Fail(kEINVAL);
    if (task->processId != CurrentProcessId()) return Fail(kEACCES);
    ShmSetTaskStatus(table, index, TaskStatus::Stop);
    --task->runCount;
    task->processId = kNoProcess;
    task->threadId = kNoProcess;
    IpcCloseEvent(task->event);
    return 0;
}

int ShmSendTaskSignal(TaskTable table, int index, TaskEvt event, int count, FlagSet<SignalFlags> flags) {
    TaskRuntime* task = RecordAt(table, index);
    if (!task || !IsEventNumber(event) || count < 0) return Fail(kEINVAL);
    return Post(*task, TaskEvtMask(event), count, flags);
}

int ShmSendTaskSignalMask(TaskTable table, int index, std::uint32_t events, FlagSet<SignalFlags> flags) {
    TaskRuntime* task = RecordAt(table, index);
    return task ? Post(*task, events, 1, flags) : Fail(kEINVAL);
}

int ShmRecvTaskSignal(TaskTable table, int index, TaskEvt event, FlagSet<SignalFlags> flags) {
    TaskRuntime* task = RecordAt(table, index);
    if (!task || !IsEventNumber(event)) return Fail(kEINVAL);
    const int number = Underlying(event);
    const std::uint32_t sent = SentCounter(*task, number);
    const std::uint32_t ahead = sent - task->received[number];
    if (!flags.Has(SignalFlags::Peek)) task->received[number] = sent;
    return static_cast<int>(std::min<std::uint32_t>({ahead, -ahead, std::numeric_limits<int>::max()}));
}

int ShmSetTaskStatus(TaskTable table, int index, TaskStatus status) {
    TaskRuntime* task = RecordAt(table, index);
    if (!task) return Fail(kEINVAL);
    if (task->processId != CurrentProcessId()) {
        _winseterrno(kEACCES);
        return 0;
    }

    TaskRuntime& administrator = table.front();
    const TaskStatus previous = task->status;
    TimePhase(*task, previous, status);
    task->status = status;
    // The other order would show the last cycle's READY under this cycle's number.
    std::atomic_thread_fence(std::memory_order_release);
    task->statusCycle = administrator.statusCycle;
    task->watchdogTime = SysGetClockCounter();
    // Nobody waits for a turn to begin, and waking the administrator for it would double the cost of the turn.
    const FlagSet<SignalFlags> flags = status == TaskStatus::Work ? SignalFlags::NoWake : FlagSet<SignalFlags>{};
    return Post(administrator, TaskEvtMask(TaskEvt::Status), 1, flags) < 0 ? -1 : Underlying(previous);
}

}  // namespace velmora
