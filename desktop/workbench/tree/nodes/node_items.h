// The "Узлы системы" folder of a project and its nodes: creating and deleting nodes, renaming one, choosing which of
// its folders show, and starting its runtime on this computer now, at every login or from a desktop entry. A node's
// folders (devices, points, events, programs, schemes, archives, tasks) are the registered classes of their branches.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/nodes/node_launch.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TNodeItem;

// Bits of a node's RESOURCES mask: which of its folders show.
namespace node_resource {
enum : std::uint16_t {
    kIoDevices = 0x0001,
    kServers = 0x0002,
    kFolders = 0x0004,
    kPoints = 0x0008,
    kEvents = 0x0010,
    kPrograms = 0x0020,
    kTasks = 0x0040,
    kSchemes = 0x0080,
    kReports = 0x0100,
    kArchives = 0x0200,
    kDefaults = 0xFFFF,  // the node kind's own mask
};
}  // namespace node_resource

class TNodeListItem : public TWorkbenchListItem {
    VELMORA_CLASS(TNodeListItem, TWorkbenchListItem)

    TNodeListItem();

    TDataSet* ListDataSet() override;
    std::string GetCaption() const override;
    std::string GetEmptyText() const override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    void DeleteItems(const TStringList& rows) override;

    // Creates the node with the catalogue's tasks for its kind; the new child, or null.
    TNodeItem* NewNode(std::int32_t nodeType, std::int32_t nodeOs, const std::string& name);
    void DeleteNodes(const TStringList& rows);

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TWorkbenchTreeModule::SubmenuFillers Fillers();
    TNodeItem* FindOrAddNode(TDataSet& rows);
};

class TNodeItem : public TWorkbenchTreeItem, public INodeCommands {
    VELMORA_CLASS(TNodeItem, TWorkbenchTreeItem)

    TNodeItem();

    std::int32_t NodeType() const { return nodeType_; }
    std::int32_t NodeOs() const { return nodeOs_; }
    std::uint16_t Resources() const { return resources_; }
    const std::array<std::string, 4>& Addresses() const { return addresses_; }

    std::int32_t GetImageIndex() const override;
    bool HasChildren() const override;
    // The resource mask hides folders; they are not counted.
    int GetItemsCount() const override { return ShownItemsCount(); }
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    TWorkbenchTreeItem* GetNodeItem() override { return this; }
    void LoadItems(bool mode, bool reload, bool recursive) override;
    void DeleteItem() override;
    void RenameItem(std::string_view newName) override;

    void Assign(TDataSet& rows);
    void SetResources(std::uint16_t mask);

    // The node commands.
    std::int32_t ResourceMask() const override { return resources_; }
    void ChangeResources(std::int32_t mask) override;
    void StartRuntime() override;
    void SetStartup() override;
    bool IsStartup() override;
    void RemoveStartup() override;
    void CreateShortcut() override;

    NodeLaunchInfo LaunchInfo();
    NodeAddressCheck IsOnThisComputer();

private:
    bool ConfirmForeignComputer(std::string_view lastQuestion);
    void ApplyVisibility();

    std::int32_t nodeType_ = 0;
    std::int32_t nodeOs_ = 0;
    std::uint16_t resources_ = 0;
    bool running_ = false;  // scratch of StartRuntime
    std::array<std::string, 4> addresses_;
};

// The node branch's classes for the folders that make them.
void RegisterNodeBranch();

}  // namespace velmora
