// A task: its configuration record, and the run-time record through which other processes signal and watch it.
// Record 0 of each task table is the administrator's own.
#pragma once

#include <cstdint>

#include "core/ipc/ipc.h"
#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"

namespace velmora {

enum class TaskEvt : std::int32_t {
    Status = 0,
    Cfg = 1,
    Work = 2,
    Stop = 4,
    Timer = 15,
    Usr1 = 16,
    Usr2 = 17,
    Usr3 = 18,
    LogSet = 25,
    LogCfg = 26,
};

constexpr int kTaskEvtCount = 32;

// The mask that accepts or posts the given events.
template <class... Events>
constexpr std::uint32_t TaskEvtMask(TaskEvt first, Events... more) {
    return ((1U << Underlying(first)) | ... | TaskEvtMask(more));
}

constexpr std::uint32_t kCycleTaskEvents =
    TaskEvtMask(TaskEvt::Cfg, TaskEvt::Work, TaskEvt::Stop, TaskEvt::LogSet, TaskEvt::LogCfg);

enum class TaskStatus : std::int32_t {
    Error = 0,
    Wait = 1,
    Work = 2,
    Ready = 3,
    Config = 4,
    Start = 5,
    Stop = 6,
};

enum class TaskWaitMode : std::int32_t {
    None = 0,    // gets no WORK
    Hard = 1,    // waited for without limit
    Soft = 2,    // waited for up to its wait time
    Notify = 3,  // NTFY: not waited for
};

enum class TaskGroup : std::int32_t {
    Begin = 0,
    Input = 10,
    Calc = 20,
    Output = 30,
    Link = 40,
    Serv = 50,
    Hmi = 60,
    Arch = 70,
    End = 100,
};

enum class TaskFlags : std::uint32_t {
    Jump = 0x1,
    Del = 0x10,  // being stopped
    Up = 0x20,
    Err = 0x40,
    Delay = 0x80,
    Failed = 0x200,           // ended or hung too often, and left stopped
    ConfigReady = 0x10000,    // CREADY
    ConfigPending = 0x20000,  // CPEND
    Cycle = 0x100000,
    Guard = 0x10000000,
};
VELMORA_FLAGS(TaskFlags);

// The process and thread ID of a record whose task has left.
constexpr std::int32_t kNoProcess = -1;

struct [[gnu::packed]] TaskRecord {
    std::int32_t taskNo = 0;  // 0 in a free slot
    std::int32_t taskId = 0;  // the task kind
    std::int32_t idno = 0;
    FixedText<32> taskName;
    FixedText<256> options;
    TaskGroup groupId = {};
    std::int32_t groupIndex = 0;
    TaskWaitMode waitMode = {};
    std::int32_t waitTime = 0;  // ms
};
static_assert(sizeof(TaskRecord) == 316);

// Times and stamps are in milliseconds.
struct [[gnu::packed]] TaskRuntime {
    FixedText<280> runCommand;
    std::int32_t runCount = 0;
    std::uint32_t watchdogTime = 0;  // clock counter at the last status change
    std::int32_t processId = 0;
    std::int32_t threadId = 0;
    std::int32_t nextTask = 0;  // in the cycle chain
    std::int32_t cycleCount = 0;
    double configTime = 0;
    double configStamp = 0;
    double workTime = 0;
    double workStamp = 0;
    double lagTime = 0;
    std::int32_t hintTime = 0;
    double workSentStamp = 0;
    TaskStatus status = {};
    std::int32_t statusCycle = 0;  // cycle number at the last status change
    IpcEventRecord event = {};
    std::uint32_t acceptedEvents = 0;
    std::uint32_t sent[kTaskEvtCount] = {};  // many writers: only through ShmSendTaskSignal
    std::uint32_t received[kTaskEvtCount] = {};
    std::int32_t collisions = 0;
    FlagSet<TaskFlags> flags;
    std::int32_t logLevel = 0;  // taken over by the task on LOG_SET
    std::uint8_t reserved[64] = {};
};
static_assert(sizeof(TaskRuntime) == 708);

}  // namespace velmora
