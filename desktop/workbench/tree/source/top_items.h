// The top of the tree in rtExpert and rtBrowseProject: the invisible root, "Мой компьютер", "Сеть" with the project
// servers that discovery found or the user added, and under each server its projects. In the other root types the
// root holds the single project that the source opens.
#pragma once

#include <memory>
#include <string>

#include "desktop/common/client/network_client.h"
#include "desktop/common/client/server_callback.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TProjectItem;

class TRootItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TRootItem, TWorkbenchTreeItem)

    TRootItem();
    std::string GetEmptyText() const override;
    void LoadItems(bool mode, bool reload, bool recursive) override;
};

class TServerItem;

class TNetworkItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TNetworkItem, TWorkbenchTreeItem)

    TNetworkItem();
    std::vector<TMenuItem> GetPopupMenu() override;
    // Null for a name of this computer; a server shown under that name already is reused.
    TServerItem* FindOrAddServer(const std::string& serverName, const std::string& displayName = {});
    // A reload only adds servers; it never removes one.
    void LoadItems(bool mode, bool reload, bool recursive) override;

protected:
    void Done() override;

private:
    TServerItem* FindOrAddOne(const std::string& serverName, const std::string& displayName);

    TNetworkClientLink link_;
    bool linked_ = false;
};

class TServerItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TServerItem, TWorkbenchTreeItem)

    TServerItem();

    // The name discovery announced the server under; empty for a server added by hand.
    std::string DisplayName;

    std::string GetDisplayName() const override;
    std::string GetItemDescription() const override;
    std::string GetEmptyText() const override;
    bool CanDelete() const override;
    bool CanRename() const override;
    std::int32_t GetOverlayIndex() const override;
    void SetError(bool isError, std::string_view text) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    TServerItem* GetServerItem() override { return this; }
    std::string GetServerName() const override { return ItemName(); }
    TVelServerModule* GetServerModule() override;
    void DeleteItem() override;
    void RenameItem(std::string_view newName) override;
    bool ShowProperties() override;
    void LoadItems(bool mode, bool reload, bool recursive) override;

    // The project of that GUID among the children, refreshed from the server, or a new one read from it.
    TProjectItem* FindOrAddProject(const std::string& projectGuid);

protected:
    void Done() override;
    // Whether a project server answers on this host at all.
    virtual bool Served() const { return true; }

private:
    std::unique_ptr<TVelCallbackLink> link_;
};

class TMyComputerItem : public TServerItem {
    VELMORA_CLASS(TMyComputerItem, TServerItem)

    TMyComputerItem();
    std::string GetServerName() const override { return "127.0.0.1"; }
    std::string GetEmptyText() const override;
    std::int32_t GetOverlayIndex() const override { return -1; }
    std::vector<TMenuItem> GetPopupMenu() override;

protected:
    bool Served() const override;
};

}  // namespace velmora
