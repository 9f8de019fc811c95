#include "core/text/ini.h"
#include "platform/os/io/address.h"
#include "runtime/admin/administrator/tables/changed_records.h"
#include "runtime/admin/administrator/tables/table_rules.h"
#include "runtime/admin/administrator/work_cycle.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kLookupPatience{10};

bool IsThisComputer(std::string_view host) {
    if (host.empty()) return false;
    return std::ranges::any_of(ResolveHost(host, {.deadline = kLookupPatience}).addresses, IsOwnAddress);
}

// The gradient limits are kept per cycle, also in the points that this switch-in does not touch.
void SetCycleSize(const TablePointers& work, int cycleSize) {
    if (cycleSize <= 0) {
        LogPrintf(kLogWarning, "Invalid work cycle size %d ms. Using default value %d ms\n", cycleSize,
                  kDefaultCycleSize);
        cycleSize = kDefaultCycleSize;
    }
    const int previous = work.header->cycleSize;
    work.header->cycleSize = cycleSize;
    if (cycleSize == previous) return;
    for (PointRecord& point : work.points) {
        if (IsPresent(point)) point.euGrLimit = point.euGrLimit * cycleSize / previous;
    }
}

void BecomeNode(const TablePointers& work, const NodeRecord& node) {
    SegmentHeader& header = *work.header;
    header.nodeNo = node.nodeNo;
    header.nodeCpu = IsThisComputer(node.tcpB1) ? 0 : 1;
    LogPrintf(kLogInfo, "This is node %c, node ID %d, index %d\n", ComputerLetter(header), node.nodeId, node.nodeNo);
    SetCycleSize(work, node.cycleSize);
    work.root->dboperPeriod = IniReadInteger(node.environment, kIniNoSection, "NvramUpdate", kDefaultRetentionPeriod);
    work.root->nodeName = node.nodeName;
}

// The CYCLE record names the first task and each task the next.
void LinkCycleChain(const TablePointers& work) {
    std::vector<int> order;
    for (int no = 1; no < std::ssize(work.tasks); ++no) {
        if (IsPresent(work.tasks[no])) order.push_back(no);
    }
    std::ranges::stable_sort(order, {}, [&](int no) {
        const TaskRecord& task = work.tasks[no];
        return std::pair{Underlying(task.groupId), int{task.groupIndex}};
    });

    int previous = 0;
    for (const int no : order) work.taskRuntime[std::exchange(previous, no)].nextTask = no;
    work.taskRuntime[previous].nextTask = 0;
    if (order.empty()) LogPrint(kLogWarning, "No cycle tasks found\n");
}

}  // namespace

bool UpdateNodes(const TablePointers& work, const TablePointers& conf) {
    const ChangedRecords<NodeRecord> changed{{"Nodes", "node"}, work.nodes, conf.nodes, conf.changes.nodes};
    if (!changed.Update([](int, NodeRecord& node, const NodeRecord& loaded) { node = loaded; })) return false;

    const int nodeId = work.root->nodeId;
    const auto isOurs = [=](const NodeRecord& node) { return IsPresent(node) && node.nodeId == nodeId; };
    const int nodeNo = work.header->nodeNo;
    if (nodeNo < std::ssize(work.nodes) && isOurs(work.nodes[nodeNo]) && !changed.Contains(nodeNo)) return true;

    if (const auto node = std::ranges::find_if(work.nodes, isOurs); node != work.nodes.end()) {
        BecomeNode(work, *node);
    } else {
        work.header->nodeNo = 0;
        LogPrintf(kLogWarning, "Node ID %d was not found in the project\n", nodeId);
    }
    return true;
}

bool UpdateTasks(const TablePointers& work, const TablePointers& conf) {
    const ChangedRecords<TaskRecord> changed{{"Tasks", "task"}, work.tasks, conf.tasks, conf.changes.tasks};
    const bool any = changed.Update([&](int no, TaskRecord& task, const TaskRecord& loaded) {
        if (IsPresent(loaded) && (!IsPresent(task) || task.taskId != loaded.taskId)) {
            work.taskRuntime[no] = {.processId = kNoProcess, .threadId = kNoProcess};
        }
        CopyRecord(task, loaded);
        if (task.waitMode == TaskWaitMode::Soft && task.waitTime <= 0) task.waitMode = TaskWaitMode::Notify;
    });
    if (any) LinkCycleChain(work);
    return any;
}

}  // namespace velmora
