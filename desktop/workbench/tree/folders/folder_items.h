// Small folders of the tree: the favourite projects at the top of the expert tree, and in a project its parameters
// (four tables with dialogs of their own), its resources as tables, and its libraries and templates. The lists inside
// them are the registered classes of their branches.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TPointItem;
class TEventItem;

class TFavoritesItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TFavoritesItem, TWorkbenchTreeItem)

    TFavoritesItem();

    std::vector<TMenuItem> GetPopupMenu() override;
    void DragOver(TComponent& source, bool& accept) override;
    void DragDrop(TComponent& source) override;
    void LoadItems(bool mode, bool reload, bool recursive) override;
};

class TFavoriteProjectItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TFavoriteProjectItem, TWorkbenchTreeItem)

    TFavoriteProjectItem();

    std::string ServerName;
    std::string ProjectGUID;

    std::string GetDisplayName() const override;
    std::int32_t GetImageIndex() const override;
    std::int32_t GetOverlayIndex() const override { return 0; }
    std::vector<TMenuItem> GetPopupMenu() override;
    void ClickItem() override;
    void DeleteItem() override;
    std::string GetProjectGUID() const override { return ProjectGUID; }
    std::string GetProjectName() const override { return ItemName(); }
    std::string GetServerName() const override { return ServerName; }
};

class TSystemParamsItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TSystemParamsItem, TWorkbenchTreeItem)

    TSystemParamsItem();

    void LoadItems(bool mode, bool reload, bool recursive) override;
};

// One of the project's four parameter tables, opened in its dialog.
class TSystemTableItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TSystemTableItem, TWorkbenchTreeItem)

    TSystemTableItem();

    void SetTable(int index);
    const std::string& Table() const { return table_; }

    void ClickItem() override { ShowProperties(); }
    bool ShowProperties() override;

private:
    std::string table_;
};

class TResourcesItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TResourcesItem, TWorkbenchTreeItem)

    TResourcesItem();

    bool GetVisible() const override;
    void LoadItems(bool mode, bool reload, bool recursive) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;

    // Each creates in the folder's list of that kind; null when there is none.
    TPointItem* NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name);
    TEventItem* NewEvent(std::int32_t eventType, const std::string& name);

private:
    TWorkbenchTreeModule::SubmenuFillers Fillers();
    TWorkbenchTreeItem* ChildOfType(std::int32_t itemType);
};

class TLibrariesItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TLibrariesItem, TWorkbenchTreeItem)

    TLibrariesItem();

    void LoadItems(bool mode, bool reload, bool recursive) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
};

void RegisterFolderBranch();

}  // namespace velmora
