// One project of a project server. Opening the item opens the project in its server module, logs in and makes the
// project's folders; the item renames and removes the project on the server, keeps the history current, shows the
// change log, switches the password protection and checks and applies the configuration.
#pragma once

#include <memory>
#include <string>

#include "desktop/common/client/server_callback.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class IEditorWindow;

class TProjectItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TProjectItem, TWorkbenchTreeItem)

    TProjectItem();

    // Set only while the project is the root's single one.
    std::string ServerName;
    std::string ProjectGUID;
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& name);
    std::int32_t Attributes() const { return attributes_; }
    void SetAttributes(std::int32_t attributes);
    IEditorWindow* EventLogWindow() const { return eventLogWindow_; }

    std::string GetDisplayName() const override;
    std::string GetCaption() const override;
    std::string GetItemDescription() const override;
    std::string GetEmptyText() const override;
    std::int32_t GetImageIndex() const override;
    std::int32_t GetOverlayIndex() const override;
    bool GetCut() const override;
    bool HasChildren() const override;
    int GetItemsCount() const override;
    TDataTreeCapabilities GetCapabilities() const override;
    bool CanDelete() const override;
    bool CanRename() const override;
    bool CanDuplicate() const override;
    bool CanExport() const override;
    bool CanPrint() const override;
    TDataSet* GetDataSet() override;
    std::vector<TMenuItem> GetPopupMenu() override;
    void SetError(bool isError, std::string_view text) override;
    void ClearItems() override;
    bool ShowProperties() override;
    TProjectItem* GetProjectItem() override { return this; }
    std::string GetProjectGUID() const override { return ProjectGUID; }
    std::string GetProjectName() const override { return ItemName(); }
    std::string GetServerName() const override;
    TVelServerModule* GetServerModule() override;
    void LoadItems(bool mode, bool reload, bool recursive) override;
    void UserExpands() override;
    void DeleteItem() override;
    void RenameItem(std::string_view newName) override;

    // Reads the name, database, attributes and creation time from the project server.
    void UpdateInfo(TVelServerModule& module);
    bool IsProtected();
    void ChangeUser();
    void ShowInfo();
    void ShowEventLog();
    void SetProtection(bool enable);
    void CheckConfiguration();
    void ApplyConfiguration();

    // The ItemId of a creation time: whole seconds since 1970.
    static std::int32_t CreationTimeToId(double creationTime);

protected:
    void Done() override;

private:
    void CloseEventLog();
    bool CloseQueryWithChildren();
    void ReloadChildren(bool recursive);

    std::unique_ptr<TVelCallbackLink> link_;
    std::string databaseName_;
    std::int32_t attributes_ = 0;
    IEditorWindow* eventLogWindow_ = nullptr;
};

}  // namespace velmora
