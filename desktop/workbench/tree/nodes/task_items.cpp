#include "desktop/workbench/tree/nodes/task_items.h"

#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"

#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TTaskListItem) {}
VELMORA_DESCRIBE(TTaskItem) {}

namespace {

constexpr int kTaskChanged = TreeChangeCode(TreeTable::Tasks, TreeChange::Changed);
constexpr int kTasksAdded = TreeChangeCode(TreeTable::Tasks, TreeChange::Added);
constexpr int kTaskDeleted = TreeChangeCode(TreeTable::Tasks, TreeChange::Deleted);
constexpr int kTasksOfNodeDeleted = TreeChangeCode(TreeTable::Tasks, TreeChange::NodeMoved);  // 124
constexpr std::string_view kDeleteOne = "Вы действительно хотите удалить задачу?"_cp;

Variant TaskKey(std::int32_t nodeId, std::int32_t taskId) {
    return Variant{VarArray{nodeId, taskId}};
}

}  // namespace

TTaskListItem::TTaskListItem() {
    SetItemName("Задачи рабочего цикла"_cp);
    SetItemDescription("Список задач, исполняемых в рабочем цикле узла"_cp);
    SetItemType(item_type::kTaskList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit : {TDataTreeCapability::Print, TDataTreeCapability::Export,
                                          TDataTreeCapability::ItemsCount, TDataTreeCapability::DeleteItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
    SetImageIndex(item_image::kTaskList);
}

std::int32_t TTaskListItem::NodeId() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return node != nullptr ? node->ItemId() : 0;
}

TDataSet* TTaskListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_TASKS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = "NODE_ID=" + std::to_string(NodeId());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

std::string TTaskListItem::GetCaption() const {
    auto* const node = const_cast<TTaskListItem*>(this)->GetNodeItem();
    return GetProjectName() + " - " + (node != nullptr ? node->ItemName() : std::string{}) + " - " + GetDisplayName();
}

std::string TTaskListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    return ItemsLoaded()
               ? "Нет задач, исполняемых на узле. Щелкните здесь правой кнопкой мыши, чтобы добавить задачу."_cp
               : "Загрузка списка задач..."_cp;
}

std::string_view TTaskListItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка задач. %s."_cp;
}

ListLoadMessages TTaskListItem::LoadMessages() const {
    return {"Не удается загрузить список задач:\r\r%s."_cp, "Не удается обновить список задач:\r\r%s."_cp};
}

int TTaskListItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    const auto* first = dynamic_cast<const TTaskItem*>(&a);
    const auto* second = dynamic_cast<const TTaskItem*>(&b);
    if (first != nullptr && second != nullptr) {
        if (first->GroupId() != second->GroupId()) return first->GroupId() < second->GroupId() ? -1 : 1;
        if (first->GroupIndex() != second->GroupIndex()) return first->GroupIndex() < second->GroupIndex() ? -1 : 1;
    }
    return TWorkbenchListItem::CompareItems(a, b);
}

bool TTaskListItem::FillAddMenu(TMenuItem& head) {
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return false;
    // A task kind the node already runs is offered, but disabled.
    return TreeModule().BuildTaskMenu(head, *module, ItemTarget(*this), [this](std::int32_t taskId) {
        const TWorkbenchTreeItem* const task = FindChildById(taskId);
        return task != nullptr && task->ItemType() == item_type::kTask;
    });
}

TWorkbenchTreeModule::SubmenuFillers TTaskListItem::Fillers() {
    return {{"AddTask1", [this](TMenuItem& head) { return FillAddMenu(head); }}};
}

std::vector<TMenuItem> TTaskListItem::GetPopupMenu() {
    return ModulePopupMenu("TasksPopupMenu", Fillers());
}

std::vector<TMenuItem> TTaskListItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("TasksMainMenu", view, Fillers());
}

void TTaskListItem::LoadRecords(TVelServerModule& module) {
    module.RefreshDataSet(module.DataSet("INF_TASKS"));
    module.RefreshDataSet(module.DataSet("INF_TASK_NODES"));
    TClientDataSet2& tasks = module.DataSet("CFG_TASKS");
    module.RefreshDataSet(tasks);
    const std::int32_t nodeId = NodeId();
    TClientDataSet2 rows;
    rows.CloneCursor(tasks, /*reset=*/true);
    rows.SetFilter("NODE_ID=" + std::to_string(nodeId));
    rows.SetFiltered(true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        Claim<TTaskItem>(IntegerOf(rows, "TASK_ID"))->Assign(rows);
    }
}

TTaskItem* TTaskListItem::FindOrAddTask(const TDataSet& rows) {
    if (IntegerOf(rows, "NODE_ID") != NodeId()) return nullptr;
    const std::int32_t id = IntegerOf(rows, "TASK_ID");
    auto* task = dynamic_cast<TTaskItem*>(FindChildById(id));
    if (task == nullptr) {
        task = TDataTreeItem::Create<TTaskItem>(this);
        task->SetItemId(id);
    }
    task->Assign(rows);
    return task;
}

TTaskItem* TTaskListItem::AddTask(std::int32_t taskId) {
    const WaitCursor wait;
    ReportingAbort(*this, "Не удается добавить новую задачу:\r\r%s."_cp,
                   [&] { ServerModule().AddTask(taskId, NodeId()); });
    return dynamic_cast<TTaskItem*>(FindChildById(taskId));
}

void TTaskListItem::DeleteItems(const TStringList& rows) {
    const std::string question = rows.Count() < 2
                                     ? std::string{kDeleteOne}
                                     : Format("Вы действительно хотите удалить задачи (%d шт.)?"_cp, rows.Count());
    if (AskYesNo(*this, question)) DeleteTasks(rows);
}

void TTaskListItem::DeleteTasks(const TStringList& rows) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& tasks = module.DataSet("CFG_TASKS");
    const std::int32_t nodeId = NodeId();
    const bool done = Reporting(
        *this, ByCount(rows.Count(), "Не удается удалить задачу:\r\r%s."_cp, "Не удается удалить задачи:\r\r%s."_cp),
        [&] {
            UndoingOnFailure(tasks, [&] {
                std::vector<std::int32_t> pairs;
                for (const TBookmark bookmark : RowBookmarks(rows)) {
                    tasks.GotoBookmark(bookmark);
                    pairs.push_back(IntegerOf(tasks, "PAIR_ID"));
                    tasks.Delete();
                }
                for (const std::int32_t pair : pairs) {
                    if (tasks.Locate("NODE_ID;PAIR_ID", Variant{VarArray{nodeId, pair}})) {
                        tasks.Delete();
                    }
                }
                tasks.ApplyUpdates();
            });
        });
    // With no task named every node's list of this node reloads.
    if (done) NotifyChange(module, tasks, kTasksOfNodeDeleted, -nodeId, 0);
}

void TTaskListItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t id = notice.itemId;
    switch (notice.changeCode) {
        case kTaskChanged:
            if (id == 0) {
                LoadItems(false, true, false);
                Changed(true);
            } else if (auto* const task = dynamic_cast<TTaskItem*>(FindChildById(id));
                       task != nullptr && notice.dataSet != nullptr) {
                task->Assign(*notice.dataSet);
                ResortItem(*task);
            }
            break;
        case kTasksAdded:
            if (notice.parentId == 1 && notice.dataSet != nullptr) {
                if (ItemsLoaded() && FindOrAddTask(*notice.dataSet) != nullptr) SortItems(false);
            } else {
                LoadItems(false, true, false);
            }
            break;
        case kTaskDeleted:
            if (id == 0) {
                LoadItems(false, true, false);
            } else if (TWorkbenchTreeItem* const task = FindChildById(id)) {
                ReleaseItem(*task);
            }
            break;
        case kTasksOfNodeDeleted:
            if (std::abs(notice.parentId) != NodeId()) break;
            if (notice.parentId < 0 && id != 0) {
                if (TWorkbenchTreeItem* const task = FindChildById(id)) ReleaseItem(*task);
            } else {
                LoadItems(false, true, false);
            }
            break;
        default: break;
    }
}

// A task.

TTaskItem::TTaskItem() {
    SetItemType(item_type::kTask);
    SetImageIndex(item_image::kTask);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Include(TDataTreeCapability::Delete);
    capabilities.Exclude(TDataTreeCapability::ShownInTree);
    SetCapabilities(capabilities);
}

void TTaskItem::Assign(const TDataSet& rows) {
    if (IntegerOf(rows, "TASK_ID") != ItemId()) return;
    BeginUpdate();
    SetItemNo(IntegerOf(rows, "TASK_NO"));
    SetItemName(TextOf(rows, "TASK_NAME"));
    SetItemDescription(TextOf(rows, "DESCRIPTION"));
    groupId_ = IntegerOf(rows, "GROUP_ID");
    groupIndex_ = IntegerOf(rows, "GROUP_INDEX");
    pairId_ = IntegerOf(rows, "PAIR_ID");
    required_ = IntegerOf(rows, "F_REQUIRED") != 0;
    EndUpdate();
}

std::vector<TMenuItem> TTaskItem::GetMainMenu(IDataTreeView* view) {
    auto* const list = dynamic_cast<TWorkbenchTreeItem*>(ParentItem());
    return list != nullptr ? list->GetMainMenu(view) : std::vector<TMenuItem>{};
}

void TTaskItem::DeleteItem() {
    if (AskYesNo(*this, std::string{kDeleteOne})) DeleteTask();
}

void TTaskItem::DeleteTask() {
    auto* const list = dynamic_cast<TTaskListItem*>(ParentItem());
    if (list == nullptr) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& tasks = module.DataSet("CFG_TASKS");
    const std::int32_t nodeId = list->NodeId();
    const std::int32_t taskId = ItemId();
    std::int32_t partner = 0;
    const bool done = Reporting(*this, "Не удается удалить задачу:\r\r%s."_cp, [&] {
        UndoingOnFailure(tasks, [&] {
            for (TDataTreeItem* const child : list->Items()) {
                auto* const other = dynamic_cast<TTaskItem*>(child);
                if (other == nullptr || other == this || other->pairId_ != pairId_) continue;
                if (tasks.Locate("NODE_ID;TASK_ID", TaskKey(nodeId, other->ItemId()))) {
                    tasks.Delete();
                    partner = other->ItemId();
                }
            }
            if (tasks.Locate("NODE_ID;TASK_ID", TaskKey(nodeId, taskId))) tasks.Delete();
            tasks.ApplyUpdates();
        });
    });
    if (!done) return;
    NotifyChange(module, tasks, kTasksOfNodeDeleted, -nodeId, taskId);
    NotifyChange(module, tasks, kTasksOfNodeDeleted, -nodeId, partner);
}

void RegisterTaskBranch() {
    RegisterTreeItemClass(item_type::kTaskList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TTaskListItem>(&parent);
    });
}

}  // namespace velmora
