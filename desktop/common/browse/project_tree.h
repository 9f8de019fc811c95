// The browse tree of project servers: this computer and the network, their servers, each server's projects, and below
// a project its nodes and their archives, or its aggregates and points. Each level is read from the servers through
// connection modules when it is first opened. One tree shows only one project when a server and a project are named.
#pragma once

#include <memory>
#include <string>

#include "desktop/common/client/database_modules.h"
#include "desktop/common/client/network_client.h"
#include "desktop/common/datatree/data_tree.h"

namespace velmora {

class TRecentServers;
class TClientDataSet2;
class TImageList;

enum class TProjectTreeSourceType { stNodes, stArchives, stPoints };

// Puts the pictures of the kinds of items at the indexes they name, for lists of 16 pixels.
void LoadProjectTreeImages(TImageList& images);
// The same pictures of the network and its servers, at the indexes of the tree of computers.
void LoadNetworkTreeImages(TImageList& images);
// One of these pictures by its icon's name ("computer", "server", "folder", "point" and the like) at an index.
void PutTreeImage(TImageList& images, int index, std::string_view icon);

// The record as name=value lines.
TStringList DataSetToStrings(const TDataSet& dataSet);

// A project's connection with the tables the tree reads; each opens the project first.
class TProjectTreeModule : public TVelProjectDataModule {
public:
    TProjectTreeModule();

    TClientDataSet2& CFG_NODES;
    TClientDataSet2& CFG_ARCHIVES;
    TClientDataSet2& CFG_AGGRS;
    TClientDataSet2& CFG_POINTS;
};

class TProjectTreeSource : public TDataTreeSource {
    VELMORA_CLASS(TProjectTreeSource, TDataTreeSource)

    TProjectTreeSource();

    TProjectTreeSourceType SourceType() const { return sourceType_; }
    void SetSourceType(TProjectTreeSourceType type);
    TRecentServers* Servers() const { return servers_; }
    void SetServers(TRecentServers* servers) { servers_ = servers; }
    std::string ServerName, ProjectGUID, ProjectName;
    // Whether this computer runs a project server: the service program lies beside this one.
    bool LocalServerInstalled;

    TDataTreeItem* CreateRootItem() override;
    void LoadImages(TImageList& images) override;

private:
    TProjectTreeSourceType sourceType_ = TProjectTreeSourceType::stNodes;
    TRecentServers* servers_ = nullptr;
};

namespace project_tree {

// The kinds, as ItemType.
enum : std::int32_t {
    kRoot = 0,
    kNetwork = 1,
    kMyComputer = 2,
    kServer = 3,
    kProject = 4,
    kNode = 5,
    kArchive = 6,
    kAggregate = 7,
    kPoint = 9
};

// The picture of each kind in the image lists of the forms that show the tree.
enum : std::int32_t {
    kNetworkImage = 8,
    kMyComputerImage = 9,
    kServerImage = 10,
    kProjectImage = 11,
    kLocalProjectImage = 12,
    kFirstNodeImage = 13,  // by NODE_TYPE 1 .. 4
    kArchiveImage = 17,
    kAggregateImage = 18,
    kPointImage = 19,  // and after it by DA_TYPE and IO_TYPE
};
// Overlays.
enum : std::int32_t { kTypedServerOverlay = 0, kActiveArchiveOverlay = 2, kSharedProjectOverlay = 3 };

class TProjectTreeItem : public TDataTreeItem {
    VELMORA_CLASS(TProjectTreeItem, TDataTreeItem)

    virtual std::int32_t GetAggrID() const;
    virtual std::string GetAggrName() const;
    virtual std::int32_t GetNodeID() const;
    virtual std::string GetNodeName() const;
    virtual std::string GetNodeAddress() const;
    virtual std::string GetProjectGUID() const;
    virtual TProjectTreeModule* GetProjectModule();
    virtual std::string GetProjectName() const;
    virtual TProjectTreeModule* GetServerModule();
    virtual std::string GetServerName() const;
    virtual bool GetRecordValues(TStringList& list);

    TProjectTreeSource* ProjectSource() const { return dynamic_cast<TProjectTreeSource*>(GetItemSource()); }

protected:
    TProjectTreeItem* Parent() const { return dynamic_cast<TProjectTreeItem*>(ParentItem()); }
    // The pattern of every load: the children are matched to rows by key, the new ones made, the rest freed.
    template <class Body>
    void Reload(bool mode, bool loaded, bool recursive, Body body);
};

class TRootItem : public TProjectTreeItem {
    VELMORA_CLASS(TRootItem, TProjectTreeItem)
    TRootItem();
    void LoadItems(bool mode, bool loaded, bool recursive) override;
};

class TNetworkItem : public TProjectTreeItem {
    VELMORA_CLASS(TNetworkItem, TProjectTreeItem)
    TNetworkItem();
    void LoadItems(bool mode, bool loaded, bool recursive) override;
    // Nothing for a name of this computer; a server listed under the same name is reused.
    void AddServer(const std::string& name, const std::string& computerName);

protected:
    void Done() override;

private:
    TNetworkClientLink link_;
    bool linked_ = false;
};

class TServerItem : public TProjectTreeItem {
    VELMORA_CLASS(TServerItem, TProjectTreeItem)
    TServerItem();
    std::string ComputerName;  // of a server found by discovery

    std::string GetDisplayName() const override;
    bool CanDelete() const override;
    bool CanRename() const override;
    std::int32_t GetOverlayIndex() const override;
    std::string GetServerName() const override { return ItemName(); }
    TProjectTreeModule* GetServerModule() override;
    bool PrepareRefresh(bool recursive) override;
    void DeleteItem() override;
    void RenameItem(std::string_view newName) override;
    void LoadItems(bool mode, bool loaded, bool recursive) override;

protected:
    void Done() override;
    virtual bool IsMyComputer() const { return false; }
    std::unique_ptr<TProjectTreeModule> module_;
};

class TMyComputerItem : public TServerItem {
    VELMORA_CLASS(TMyComputerItem, TServerItem)
    TMyComputerItem();
    std::string GetServerName() const override { return "127.0.0.1"; }
    std::int32_t GetOverlayIndex() const override { return -1; }

protected:
    bool IsMyComputer() const override { return true; }
};

class TProjectItem : public TProjectTreeItem {
    VELMORA_CLASS(TProjectItem, TProjectTreeItem)
    TProjectItem();
    std::string ServerName;  // only in the tree of one project
    std::string ProjectGUID;
    std::int32_t Attributes = 0;

    std::string GetProjectGUID() const override { return ProjectGUID; }
    std::string GetProjectName() const override { return ItemName().empty() ? ProjectGUID : ItemName(); }
    std::string GetServerName() const override;
    TProjectTreeModule* GetServerModule() override;
    TProjectTreeModule* GetProjectModule() override;
    std::string GetDisplayName() const override;
    std::int32_t GetOverlayIndex() const override;
    int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const override;
    bool PrepareRefresh(bool recursive) override;
    void LoadItems(bool mode, bool loaded, bool recursive) override;

private:
    std::unique_ptr<TProjectTreeModule> module_;
};

class TNodeItem : public TProjectTreeItem {
    VELMORA_CLASS(TNodeItem, TProjectTreeItem)
    std::int32_t NodeType = 0;
    std::string NodeAddress;

    bool HasChildren() const override;
    std::int32_t GetNodeID() const override { return ItemId(); }
    std::string GetNodeName() const override { return ItemName(); }
    std::string GetNodeAddress() const override { return NodeAddress; }
    void LoadItems(bool mode, bool loaded, bool recursive) override;
};

class TArchiveItem : public TProjectTreeItem {
    VELMORA_CLASS(TArchiveItem, TProjectTreeItem)
    TArchiveItem();
    std::string ArchiveGUID, DriverName, DatabaseName, Params;
    bool Active = false;

    std::int32_t GetOverlayIndex() const override { return Active ? kActiveArchiveOverlay : -1; }
    bool GetRecordValues(TStringList& list) override;
};

class TAggrItem : public TProjectTreeItem {
    VELMORA_CLASS(TAggrItem, TProjectTreeItem)
    TAggrItem();
    std::int32_t GetAggrID() const override { return ItemId(); }
    std::string GetAggrName() const override { return ItemName(); }
    int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const override;
    void LoadItems(bool mode, bool loaded, bool recursive) override;
};

class TPointItem : public TProjectTreeItem {
    VELMORA_CLASS(TPointItem, TProjectTreeItem)
    TPointItem();
    std::int32_t IO_TYPE = 0;
    std::int32_t DA_TYPE = 0;

    bool GetRecordValues(TStringList& list) override;
};

// The picture of a point by its kinds.
std::int32_t PointImage(std::int32_t daType, std::int32_t ioType);

}  // namespace project_tree
}  // namespace velmora
