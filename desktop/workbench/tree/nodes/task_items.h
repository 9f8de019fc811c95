// The "Задачи рабочего цикла" folder of a node: the runtime processes of its work cycle, in cycle order. Tasks of a
// redundant pair share a PAIR_ID and come and go together.
#pragma once

#include <cstdint>

#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TTaskItem;

class TTaskListItem : public TWorkbenchListItem {
    VELMORA_CLASS(TTaskListItem, TWorkbenchListItem)

    TTaskListItem();

    TDataSet* ListDataSet() override;
    std::string GetCaption() const override;
    std::string GetEmptyText() const override;
    int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    void DeleteItems(const TStringList& rows) override;

    // Adds the catalogue task with its partners; the new child, or null.
    TTaskItem* AddTask(std::int32_t taskId);
    void DeleteTasks(const TStringList& rows);
    std::int32_t NodeId();

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TWorkbenchTreeModule::SubmenuFillers Fillers();
    bool FillAddMenu(TMenuItem& head);
    TTaskItem* FindOrAddTask(const TDataSet& rows);
    friend class TTaskItem;
};

class TTaskItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TTaskItem, TWorkbenchTreeItem)

    TTaskItem();

    std::int32_t PairId() const { return pairId_; }
    std::int32_t GroupId() const { return groupId_; }
    std::int32_t GroupIndex() const { return groupIndex_; }
    bool Required() const { return required_; }

    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    void DeleteItem() override;

    void Assign(const TDataSet& rows);
    void DeleteTask();

private:
    std::int32_t pairId_ = 0;
    std::int32_t groupId_ = 0;
    std::int32_t groupIndex_ = 0;
    bool required_ = false;
};

void RegisterTaskBranch();

}  // namespace velmora
