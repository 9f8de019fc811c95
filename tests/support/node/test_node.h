// A running node for a test: the real administrator, loader and tasks, started from rows with no database. Link
// `test_node`, and name the task's program under NEEDS. What cannot be done throws, with the journal in its text.
//
//     NodeConfig config;
//     config.AddTask(kTaskKind, TaskGroup::Input);
//     const PointRecord& level = config.AddInput("Level", TBasicType::Real, config.AddChain({{kLine, 1}, {kInput,
//     7}})); TestNode node{config}; ASSERT_TRUE(node.WaitForValue(level, 42)) << node.Journal();
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/log/journal.h"
#include "tests/support/child_process.h"
#include "tests/support/node/node_config.h"
#include "tests/support/sandbox.h"

namespace velmora {

class AppliedProject;
class RowServer;
class VirtualHost;

struct TestNodeOptions {
    std::map<int, std::string> taskArguments{};  // by task kind, added to its command: {{kind, "-g 10"}}
    std::map<int, std::string> taskCommands{};   // by task kind, in place of its command
    std::vector<std::string> adminArguments{};   // after the fixture's own, so they win
    std::vector<std::string> environment{};      // "NAME=value", inherited by the tasks
    const VirtualHost* host = nullptr;           // the test's own when null
    std::filesystem::path home{};                // an existing home to run in; a fresh one when empty
    std::string servers{};                       // project servers of the test's own; Reload cannot be used then
    bool start = true;                           // false leaves it to Start or Launch
};

// A point by its row, its number or its name.
struct PointRef {
    PointRef(const PointRecord& point) : number{point.pointNo} {}
    PointRef(int pointNo) : number{pointNo} {}
    PointRef(const char* pointName) : name{pointName} {}

    int number = 0;
    std::string_view name;
};

// Every node has a home of its own. That of the first node is also the test's while the node lives, so the test can
// open its queues and run tools against it; for the same with any further node hold its Enter().
class TestNode {
public:
    explicit TestNode(const NodeConfig& config, TestNodeOptions options = {});
    TestNode(const TestNode&) = delete;
    TestNode& operator=(const TestNode&) = delete;
    ~TestNode();  // kills whatever still runs

    // Writes the rows as the last-known-good copy, launches the node, and returns after its first whole cycle.
    void Start();
    void WriteCopy() const;
    void Launch();                          // with the files as they are, and without waiting
    [[nodiscard]] bool WaitUntilRunning();  // false as soon as the administrator has ended

    // Both return once the administrator and its tasks are gone. Stop is orderly and gives the exit code.
    int Stop();
    void Kill();

    // Applies the rows as an engineer would, and returns after the first whole cycle with them. Only rows that differ
    // count as changed. Each table has room for AppliedProject::kSpareRows more than it had at the construction.
    void Reload(const NodeConfig& config);

    // The work segment, while the node runs.
    ShmHandle& Shm();
    int AdmId() const { return admId_; }
    std::string AdmOption() const { return "-A" + std::to_string(admId_); }
    const ChildProcess& Administrator() const { return administrator_.value(); }

    PointRuntime& Point(PointRef point);
    double Value(PointRef point) { return Point(point).value; }
    PointStatusWord Status(PointRef point) { return Point(point).status; }
    bool IsGood(PointRef point);               // no input fault, and not invalid
    void Write(PointRef point, double value);  // with the present time; the status stays

    [[nodiscard]] bool WaitForValue(PointRef point, double value);  // to a float's precision, whatever the status
    [[nodiscard]] bool WaitForGood(PointRef point);
    [[nodiscard]] bool WaitForStatus(PointRef point, PointStatusWord bits);  // all of them set

    // Returns when that many cycles have begun and ended since the call.
    void WaitCycles(int count = 1);

    // A cycle task or a system task, by its kind.
    TaskRuntime& Task(int kind);
    void Signal(int kind, TaskEvt event);
    void SetLogLevel(int kind, int level);  // returns once the task has it

    // The messages since the first launch or ClearJournal, as lines of "task: text" in CP1251.
    std::string Journal();
    void ClearJournal();
    [[nodiscard]] bool WaitForJournal(std::string_view text);

    const std::filesystem::path& Home() const { return home_; }
    std::filesystem::path DataFolder() const;
    [[nodiscard]] ScopedVariable Enter() const;

private:
    struct TaskSlot;

    void WriteTaskCommands() const;
    bool Attach();
    std::vector<Process> TaskProcesses() const;
    TaskSlot FindTask(int kind);
    void ReadJournal();
    void Require(bool done, std::string_view what);

    TestNodeOptions options_;
    std::optional<ScratchFolder> ownHome_;
    std::filesystem::path home_;
    std::optional<ScopedVariable> lentHome_;
    std::string serverAddress_;
    std::unique_ptr<AppliedProject> project_;
    std::unique_ptr<RowServer> server_;
    std::optional<ChildProcess> administrator_;

    int admId_ = 0;
    ShmHandle shm_;
    JournalHandle journal_;
    int journalPosition_ = 0;
    std::string journalText_;
};

}  // namespace velmora
