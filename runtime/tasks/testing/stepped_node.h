// A node whose administrator is the test: real task programs run against tables that the test fills, and each of
// them works only when the test gives it a turn. For what must hold cycle by cycle. A task that fails to answer throws.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "core/log/journal.h"
#include "core/shm/task_signals.h"
#include "core/tests/scratch_runtime.h"

namespace velmora {

class SteppedNode {
public:
    static constexpr int kOwnNode = 1;

    // Room for a few dozen records of each kind, a cycle of 100 ms, and no record in use.
    static SegmentHeader SmallHeader();

    explicit SteppedNode(const SegmentHeader& header = SmallHeader());

    ShmHandle& Shm() { return runtime_.Shm(); }
    const std::filesystem::path& DataFolder() const { return dataFolder_.Path(); }

    // Put a task on the node's list, or on the administrator's own.
    void List(int taskId, std::string_view name, std::string_view options = {});
    void ListSystemTask(int taskId, std::string_view name);
    TaskRuntime& Runtime(int taskId);

    // Put a record of this node into its slot: a point of the range 0..100, and an event with its chain.
    PointRecord& AddPoint(int pointNo, TBasicType type = TBasicType::Lreal);
    EventRecord& AddEvent(int eventNo, EventType type, int sourcePointNo, const std::vector<ConditionRecord>& chain);
    PointRuntime& Point(int pointNo) { return Shm().pointRuntime[pointNo]; }

    // The words of a command line, with "-A" and this node's ID after the first.
    static std::vector<std::string> Command(std::vector<std::string> words);

    // Both return once the listed task is READY.
    ChildProcess& Start(int taskId, const std::vector<std::string>& words);
    ChildProcess& Adopt(int taskId, ChildProcess task);

    void Send(int taskId, TaskEvt event, FlagSet<SignalFlags> flags = {});

    // Both return once the task has done it.
    void Work(int taskId);
    void Switch(int taskId, FlagSet<TableFlags> changedTables);

    void KillAdministrator() { IpcCloseMutex(administrator_); }

    // The texts of all records so far, one after another.
    std::string JournalText();
    [[nodiscard]] bool WaitForJournal(std::string_view text);
    void WriteJournal(std::string_view text);

private:
    void Await(int taskId, TaskEvt event);
    std::pair<TaskTable, int> Find(int taskId);

    ScratchRuntime runtime_;
    ScratchFolder dataFolder_;
    NamedMutex administrator_;
    JournalHandle journal_;
    int conditionCount_ = 0;
    int journalPosition_ = kLogOldestRecord;
    std::string journalText_;
    std::list<ChildProcess> tasks_;
};

}  // namespace velmora
