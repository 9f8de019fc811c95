#include "runtime/tasks/testing/stepped_node.h"

#include <algorithm>
#include <atomic>

#include "core/shm/cycle_limits.h"

namespace velmora {
namespace {

constexpr int kJournalCapacity = 3000;

void Require(bool condition, const std::string& complaint) {
    if (!condition) throw std::runtime_error{complaint};
}

void Append(std::span<TaskRecord> tasks, const TaskRecord& task) {
    const auto slot = std::find_if(tasks.begin() + 1, tasks.end(), [](const TaskRecord& t) { return t.taskNo == 0; });
    Require(slot != tasks.end(), "the task list is full");
    *slot = task;
    slot->taskNo = static_cast<int>(slot - tasks.begin());
}

}  // namespace

SegmentHeader SteppedNode::SmallHeader() {
    const FlagSet<TableFlags> live = TableFlags::Tasks | TableFlags::Points | TableFlags::Events;
    return {
        .version = kShmVersion,
        .type = SegmentType::Work,
        .cfgTables = live | TableFlags::Nodes | TableFlags::Devices | TableFlags::StatusBits | TableFlags::Conditions,
        .varTables = live,
        .capacity =
            {.nodes = 8, .tasks = 8, .points = 50, .devices = 50, .statusBits = 34, .events = 50, .conditions = 50},
        .nodeNo = kOwnNode,
        .cycleSize = 100,
    };
}

SteppedNode::SteppedNode(const SegmentHeader& header) : runtime_{header} {
    Shm().root->dataDir = DataFolder().string();
    Require(IpcCreateMutex(VelGetObjectName(ScratchRuntime::kAdmId, kAdmObject), 0, administrator_) >= 0, "no mutex");
    Require(LogShmCreate(LogJournalName(ScratchRuntime::kAdmId), kJournalCapacity, journal_) >= 0, "no journal");
}

void SteppedNode::List(int taskId, std::string_view name, std::string_view options) {
    Append(Shm().tasks, {.taskId = taskId, .taskName = name, .options = options});
}

void SteppedNode::ListSystemTask(int taskId, std::string_view name) {
    Append(Shm().root->tasks, {.taskId = taskId, .taskName = name});
}

TaskRuntime& SteppedNode::Runtime(int taskId) {
    const auto [table, index] = Find(taskId);
    return table[index];
}

PointRecord& SteppedNode::AddPoint(int pointNo, TBasicType type) {
    Point(pointNo) = {.valueType = type};
    return Shm().points[pointNo] = {
               .pointNo = pointNo, .pointId = pointNo, .daType = type, .nodeNo = kOwnNode, .euMax = 100};
}

EventRecord& SteppedNode::AddEvent(int eventNo, EventType type, int sourcePointNo,
                                   const std::vector<ConditionRecord>& chain) {
    const int first = conditionCount_ + 1;
    for (const ConditionRecord& condition : chain) {
        ConditionRecord& stored = Shm().conditions[++conditionCount_] = condition;
        stored.conditionNo = conditionCount_;
        stored.eventNo = eventNo;
        stored.nextCondition = &condition == &chain.back() ? 0 : conditionCount_ + 1;
    }
    return Shm().events[eventNo] = {
               .eventNo = eventNo,
               .eventId = eventNo,
               .eventType = type,
               .nodeNo = kOwnNode,
               .sourcePointNo = sourcePointNo,
               .firstCondition = chain.empty() ? 0 : first,
           };
}

std::vector<std::string> SteppedNode::Command(std::vector<std::string> words) {
    words.insert(words.begin() + 1, {"-A", std::to_string(ScratchRuntime::kAdmId)});
    return words;
}

ChildProcess& SteppedNode::Start(int taskId, const std::vector<std::string>& words) {
    Runtime(taskId).status = TaskStatus::Start;
    return Adopt(taskId, ChildProcess{Command(words)});
}

ChildProcess& SteppedNode::Adopt(int taskId, ChildProcess task) {
    const auto isReady = [&] { return Runtime(taskId).status == TaskStatus::Ready; };
    const bool ready = WaitUntil([&] { return isReady() || !task.IsRunning(); }) && isReady();
    Require(ready, "the task did not start: " + task.Errors());
    return tasks_.emplace_back(std::move(task));
}

void SteppedNode::Send(int taskId, TaskEvt event, FlagSet<SignalFlags> flags) {
    const auto [table, index] = Find(taskId);
    Require(ShmSendTaskSignal(table, index, event, 1, flags) == 1, "the task does not take the event");
}

void SteppedNode::Work(int taskId) {
    Shm().header->cycleNo = NextCycleNo(Shm().header->cycleNo);
    Await(taskId, TaskEvt::Work);
}

void SteppedNode::Switch(int taskId, FlagSet<TableFlags> changedTables) {
    TaskRuntime& administrator = Shm().taskRuntime.front();
    Shm().header->lastApplyTables = changedTables;
    administrator.status = TaskStatus::Config;
    Await(taskId, TaskEvt::Cfg);
    administrator.status = TaskStatus::Ready;
}

std::string SteppedNode::JournalText() {
    for (LogRecord record; LogShmRead(journal_, journalPosition_, {&record, 1}) > 0;) {
        journalText_ += record.text.View();
        if (!journalText_.ends_with('\n')) journalText_ += '\n';
    }
    return journalText_;
}

bool SteppedNode::WaitForJournal(std::string_view text) {
    return WaitUntil([&] { return JournalText().find(text) != std::string::npos; });
}

void SteppedNode::WriteJournal(std::string_view text) {
    LogShmWrite(journal_, {.level = kLogRuntime, .task = "test", .text = text});
}

void SteppedNode::Await(int taskId, TaskEvt event) {
    TaskRuntime& task = Runtime(taskId);
    task.status = TaskStatus::Wait;
    Send(taskId, event);
    const bool done = WaitUntil([&] { return task.status == TaskStatus::Ready; });
    std::atomic_thread_fence(std::memory_order_acquire);
    if (!done) throw std::runtime_error{"the task did not answer:\n" + JournalText()};
}

std::pair<TaskTable, int> SteppedNode::Find(int taskId) {
    if (const int index = ShmFindTask(Shm().tasks, taskId); index >= 0) return {Shm().taskRuntime, index};
    const int index = ShmFindTask(Shm().root->tasks, taskId);
    Require(index >= 0, "the task is not listed");
    return {Shm().root->taskRuntime, index};
}

}  // namespace velmora
