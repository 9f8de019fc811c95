#include "tests/support/node/test_node.h"

#include <unistd.h>

#include <cmath>

#include "core/install/folders.h"
#include "core/install/task_kinds.h"
#include "core/shm/cycle_limits.h"
#include "core/shm/task_signals.h"
#include "core/text/printf.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/must.h"
#include "tests/support/node/applied_project.h"
#include "tests/support/node/row_server.h"
#include "tests/support/virtual_network.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kJournalEntries = 20'000;
constexpr double kFloatPrecision = 1e-6;
constexpr std::size_t kJournalTailInErrors = 8000;

int livingNodes = 0;

// Nothing listens there until a reload, so the node starts from its copy; and no two nodes share one.
std::string NextServerAddress() {
    constexpr std::uint32_t kFirst = 0x7F571001;  // 127.87.16.1
    static std::uint32_t issued = 0;
    return IpAddress{kFirst + issued++}.Text();
}

template <class Action>
void OnHost(const VirtualHost* host, Action action) {
    if (!host) return action();
    const HostVisit visit = host->Enter();
    action();
}

}  // namespace

struct TestNode::TaskSlot {
    TaskTable table;
    int index;
};

TestNode::TestNode(const NodeConfig& config, TestNodeOptions options)
    : options_{std::move(options)},
      home_{options_.home.empty() ? ownHome_.emplace().Path() : options_.home},
      serverAddress_{options_.servers.empty() ? NextServerAddress() : options_.servers},
      project_{std::make_unique<AppliedProject>(config)} {
    if (livingNodes == 0) lentHome_.emplace(kHomeVariable, home_);
    WriteTaskCommands();
    if (options_.start) Start();
    ++livingNodes;
}

TestNode::~TestNode() {
    --livingNodes;
    Kill();
    if (!ownHome_) return;
    const ScopedVariable home = Enter();
    std::error_code ignored;
    fs::remove_all(ObjectFolder(), ignored);
}

ScopedVariable TestNode::Enter() const {
    return {kHomeVariable, home_};
}

fs::path TestNode::DataFolder() const {
    const ScopedVariable home = Enter();
    return VelGetSpecialDir(SpecialDir::LocalSettingsData) / project_->Guid() /
           StrPrintf("node.%d", project_->NodeId());
}

void TestNode::WriteTaskCommands() const {
    std::map<int, std::string> commands = options_.taskCommands;
    for (const auto& [kind, arguments] : options_.taskArguments) {
        commands.try_emplace(kind, VelGetTaskCmd(kind)).first->second += ' ' + arguments;
    }
    if (commands.empty()) return;

    std::string text = "[Tasks]\n";
    for (const auto& [kind, command] : commands) text += StrPrintf("%d=\"%s\"\n", kind, FromUtf8(command));
    Must(EnsureFolder(home_ / "etc") && ReplaceFile(home_ / "etc" / "tasks.cfg", text), "write tasks.cfg");
}

void TestNode::Start() {
    WriteCopy();
    Launch();
    Require(WaitUntilRunning(), "The node did not start");
}

void TestNode::WriteCopy() const {
    project_->WriteCopy(DataFolder());
}

void TestNode::Launch() {
    Kill();
    std::vector<std::string> words = {
        "runtimeadmin",
        "-S" + serverAddress_,
        "-P" + project_->Guid(),
        "-TTest",
        "-z0",
        StrPrintf("-N%d", project_->NodeId()),
        "-nNode",
        StrPrintf("-l%d", kJournalEntries),
    };
    words.insert(words.end(), options_.adminArguments.begin(), options_.adminArguments.end());
    const ScopedVariable home = Enter();
    OnHost(options_.host, [&] { administrator_.emplace(words, ChildOptions{.environment = options_.environment}); });
}

bool TestNode::WaitUntilRunning() {
    const auto cycles = [this] { return Attach() && shm_.header->lastCycleStart > 0; };
    const bool settled = WaitUntil([&] { return cycles() || !administrator_->IsRunning(); });
    return settled && administrator_->IsRunning();
}

// Takes what the administrator has made so far; true once that includes the work segment.
bool TestNode::Attach() {
    if (shm_.header) return true;
    const ScopedVariable home = Enter();
    if (admId_ == 0) {
        ShmEnumRoot(kShmVersion, [this](const RootEntry& entry) {
            if (entry.processId == administrator_->Id()) admId_ = entry.admId;
            return true;
        });
    }
    if (admId_ == 0) return false;
    if (!journal_.IsOpen() && LogShmOpen(LogJournalName(admId_), journal_) < 0) return false;

    // A first load that fails halfway drops the segment and makes another, so wait until the administrator uses it.
    ShmHandle shm;
    if (ShmOpen(admId_, kShmVersion, {}, shm) < 0 || shm.header->nodeId == 0) return false;
    shm_ = std::move(shm);
    return true;
}

int TestNode::Stop() {
    const int exitCode = administrator_.value().Stop();
    Require(exitCode != ChildProcess::kStillRunning, "The node did not stop");
    Kill();
    return exitCode;
}

void TestNode::Kill() {
    if (!administrator_) return;
    const std::vector<Process> tasks = TaskProcesses();
    administrator_->Kill();
    for (const Process& task : tasks) task.Kill();
    for (const Process& task : tasks) task.WaitForEnd(kPatience);

    ReadJournal();
    const ScopedVariable home = Enter();
    server_.reset();
    ShmClose(shm_);
    LogShmClose(journal_);
    journalPosition_ = 0;
    admId_ = 0;
}

// Only the administrator's descendants are in its session; a stale record may name anybody.
std::vector<Process> TestNode::TaskProcesses() const {
    std::vector<Process> processes;
    if (!shm_.header) return processes;
    for (const TaskTable table : {TaskTable{shm_.root->taskRuntime}, shm_.taskRuntime}) {
        for (const TaskRuntime& task : table.subspan(1)) {
            const bool ours = task.processId > 0 && ::getsid(task.processId) == administrator_->Id();
            if (ours) processes.push_back(Process::Open(task.processId));
        }
    }
    return processes;
}

void TestNode::Reload(const NodeConfig& config) {
    project_->Apply(config);
    if (!server_) {
        const auto answer = [this](ConfCommand command, std::string_view sql) {
            return project_->Answer(command, sql);
        };
        OnHost(options_.host, [&] { server_ = std::make_unique<RowServer>(serverAddress_, answer); });
    }
    Signal(kTaskKindAdministrator, TaskEvt::Usr1);

    const std::string applyGuid = project_->Tables().header->lastApplyGuid.Str();
    const auto switchedIn = [&] {
        return Shm().header->lastApplyGuid.View() == applyGuid &&
               Task(kTaskKindAdministrator).status == TaskStatus::Ready;
    };
    Require(WaitUntil(switchedIn), "The node did not take the new configuration");
    WaitCycles();
}

ShmHandle& TestNode::Shm() {
    Require(administrator_ && Attach(), "The node does not run");
    return shm_;
}

PointRuntime& TestNode::Point(PointRef point) {
    const std::span<const PointRecord> points = Shm().points;
    if (!point.name.empty()) {
        const auto named = [&](const PointRecord& record) {
            return record.pointNo > 0 && record.pointName == point.name;
        };
        point.number = static_cast<int>(std::ranges::find_if(points, named) - points.begin());
    }
    Require(point.number >= 0 && point.number < std::ssize(points), "No such point");
    return shm_.pointRuntime[static_cast<std::size_t>(point.number)];
}

bool TestNode::IsGood(PointRef point) {
    return !Status(point).HasAny(kInputFaults | PointStatus::Invalid);
}

void TestNode::Write(PointRef point, double value) {
    PointRuntime& runtime = Point(point);
    runtime.time = DtGetUtcTime();
    runtime.value = value;
}

bool TestNode::WaitForValue(PointRef point, double value) {
    return WaitUntil([&] { return std::abs(Value(point) - value) <= kFloatPrecision * std::abs(value); });
}

bool TestNode::WaitForGood(PointRef point) {
    return WaitUntil([&] { return IsGood(point); });
}

bool TestNode::WaitForStatus(PointRef point, PointStatusWord bits) {
    return WaitUntil([&] { return Status(point).HasAll(bits); });
}

void TestNode::WaitCycles(int count) {
    const SegmentHeader& header = *Shm().header;
    const std::int32_t from = header.cycleNo;
    Require(WaitUntil([&] { return CycleDistance(header.cycleNo, from) > static_cast<std::uint32_t>(count); }),
            "The work cycle stands still");
}

TestNode::TaskSlot TestNode::FindTask(int kind) {
    RootEntry& root = *Shm().root;
    for (int slot = 0; slot < kRootTaskRecords; ++slot) {
        if (root.tasks[slot].taskId == kind) return {root.taskRuntime, slot};
    }
    const int index = ShmFindTask(shm_.tasks, kind);
    Require(index >= 0, "No such task");
    return {shm_.taskRuntime, index};
}

TaskRuntime& TestNode::Task(int kind) {
    const TaskSlot slot = FindTask(kind);
    return slot.table[static_cast<std::size_t>(slot.index)];
}

void TestNode::Signal(int kind, TaskEvt event) {
    const TaskSlot slot = FindTask(kind);
    const ScopedVariable home = Enter();
    Require(ShmSendTaskSignal(slot.table, slot.index, event) > 0, "The task does not take the event");
}

void TestNode::SetLogLevel(int kind, int level) {
    TaskRuntime& task = Task(kind);
    task.logLevel = level;
    Signal(kind, TaskEvt::LogSet);
    constexpr int kLogSet = Underlying(TaskEvt::LogSet);
    Require(WaitUntil([&] { return task.received[kLogSet] == task.sent[kLogSet]; }), "The task ignores its log level");
}

void TestNode::ReadJournal() {
    constexpr std::size_t kBatch = 64;
    std::array<LogRecord, kBatch> records;
    while (journal_.IsOpen()) {
        const int size = LogShmRead(journal_, journalPosition_, records);
        if (size <= 0) return;
        for (const LogRecord& record : std::span{records}.first(static_cast<std::size_t>(size) / sizeof(LogRecord))) {
            journalText_ += record.task.Str() + ": " + record.text.Str();
            if (!journalText_.ends_with('\n')) journalText_ += '\n';
        }
    }
}

std::string TestNode::Journal() {
    if (administrator_ && administrator_->IsRunning()) Attach();
    ReadJournal();
    return journalText_;
}

void TestNode::ClearJournal() {
    Journal();
    journalText_.clear();
}

bool TestNode::WaitForJournal(std::string_view text) {
    return WaitUntil([&] { return Journal().find(text) != std::string::npos; });
}

void TestNode::Require(bool done, std::string_view what) {
    if (done) return;
    ReadJournal();
    const std::size_t tail = journalText_.size() - std::min(journalText_.size(), kJournalTailInErrors);
    const std::string errors = administrator_ ? administrator_->Errors() : "";
    throw std::runtime_error{std::string{what} + ".\n" + errors + ToUtf8(journalText_.substr(tail))};
}

}  // namespace velmora
