// The base of every item of the workbench's project tree: where an item finds its folder, node, project, server and
// server module, the numbering of the kinds of items, and the list item that loads its children from a data set of
// the server module and follows the module's local change notices. A branch derives its items from these classes and
// registers the classes that a folder makes as its fixed children (RegisterTreeItemClass).
// Everything here belongs to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "desktop/common/client/server_callback.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/workbench/tree/module/tree_module.h"

namespace velmora {

class TVelServerModule;
class TWorkbenchTreeSource;
class TWorkbenchTreeModule;
class TProjectItem;
class TServerItem;

// The kinds of items, as ItemType.
namespace item_type {
enum : std::int32_t {
    kRoot = 0,
    kNetwork = 2,
    kMyComputer = 3,
    kFavorites = 4,
    kServer = 5,
    kProject = 6,
    kFavoriteProject = 7,
    kLibraries = 8,
    kMediaList = 10,
    kMedia = 11,
    kSystemParams = 17,
    kTimeZone = 18,
    kStatusBits = 19,
    kUserList = 21,
    kUser = 22,
    kResources = 25,
    kAggrList = 26,
    kAggr = 27,
    kPoints = 28,
    kPointList = 29,
    kPoint = 30,
    kProgramList = 34,
    kProgram = 35,
    kSchemeList = 36,
    kScheme = 37,
    kNodeList = 40,
    kNode = 41,
    kDeviceList = 42,
    kDevice = 43,
    kTaskList = 44,
    kTask = 45,
    kArchiveList = 46,
    kArchive = 47,
    kUserGrants = 48,
    kEvents = 49,
    kEventList = 50,
    kEvent = 51,
    kCondition = 52,
    kSeverity = 54,
};
}  // namespace item_type

// The pictures that the constructors set, as indexes into the tree's image list.
namespace item_image {
enum : std::int32_t {
    kNetwork = 9,
    kMyComputer = 10,
    kFavorites = 11,
    kServer = 12,
    kProject = 13,
    kLocalProject = 14,
    kPoint = 15,
    kTypedList = 16,
    kSystemParams = 19,
    kTimeZone = 20,
    kStatusBits = 21,
    kLibraries = 22,
    kImageList = 23,
    kImage = 24,
    kSoundList = 25,
    kSound = 26,
    kUserList = 30,
    kUser = 32,
    kResources = 35,
    kAggrList = 35,
    kPointList = 36,
    kAggr = 60,
    kNodeList = 61,
    kFirstNode = 62,  // node types 1 to 5 in order
    kIoDeviceList = 67,
    kServerList = 68,
    kTaskList = 70,
    kTask = 71,
    kArchiveList = 72,
    kArchive = 73,
    kUserGrants = 74,
    kEventList = 75,
    kEvent = 76,
    kCondition = 77,
    kSeverity = 78,
    kFirstDevice = 79,  // a device's catalogue IMAGE_INDEX counts from here
};
}  // namespace item_image

class TWorkbenchTreeItem : public TDataTreeItem {
    VELMORA_CLASS(TWorkbenchTreeItem, TDataTreeItem)

    // Each answers for the nearest item of its kind up the tree; the item of that kind answers for itself.
    virtual TWorkbenchTreeItem* GetAggrItem();
    virtual TWorkbenchTreeItem* GetNodeItem();
    virtual TProjectItem* GetProjectItem();
    virtual std::string GetProjectGUID() const;
    virtual std::string GetProjectName() const;
    // The server's display name, or "Мой компьютер" for a local host name.
    virtual std::string GetServerDisplayName() const;
    virtual TServerItem* GetServerItem();
    // The module of the item's project, or of its server above the projects; null outside a server.
    virtual TVelServerModule* GetServerModule();
    virtual std::string GetServerName() const;

    bool IsAutoLoad() const override;

    // The source that owns the tree, reached through the root.
    TWorkbenchTreeSource* GetTreeSource() const;
    // The module or an exception naming what is missing: for code that cannot go on without it.
    TVelServerModule& ServerModule();
    // The module for a view that reads the item's own rows, or null while the module is not connected: opening them
    // would dial the server from the main thread, and only a load the user asks for connects the module again.
    TVelServerModule* ConnectedServerModule();
    // What a view of the item's own rows shows when it has none: the given text, or while the module is not
    // connected that there is no connection, so that an empty view does not pass for one that was read.
    std::string RowsEmptyText(std::string text) const;

protected:
    // Asked up the tree for every item of a load: a walk of the parent's class chain, which compares no type names.
    TWorkbenchTreeItem* ParentWorkbenchItem() const;
    // The count of an item whose fixed folders may be hidden: the children the lists show, -1 while not known.
    int ShownItemsCount() const;
    // A menu of the tree module for this item, with the fillers of its "create" submenus; no menu when building it
    // fails.
    std::vector<TMenuItem> ModulePopupMenu(std::string_view menuName,
                                           const TWorkbenchTreeModule::SubmenuFillers& fillers = {});
    std::vector<TMenuItem> ModuleMainMenu(std::string_view menuName, IDataTreeView* view,
                                          const TWorkbenchTreeModule::SubmenuFillers& fillers = {});
};

// Targets of the commands: the item whose menu is open, or whatever a view has current.
std::shared_ptr<ITreeCommandTarget> ItemTarget(TWorkbenchTreeItem& item);
std::shared_ptr<ITreeCommandTarget> ViewTarget(IDataTreeView& view);

// The texts a list reports a failed load with: the first load's, then a reload's; each takes the exception text.
struct ListLoadMessages {
    std::string_view load;
    std::string_view reload;
};

// A folder that shows records of server module data sets: it loads them as children and keeps them in step with the
// module's local change notices. A branch overrides LoadRecords and, for the codes of its table, HandleChange.
class TWorkbenchListItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TWorkbenchListItem, TWorkbenchTreeItem)

    TWorkbenchListItem();

    // Attaches the change link to the module each time, following the item into another module.
    TVelServerModule* GetServerModule() override;
    void LoadItems(bool mode, bool reload, bool recursive) override;
    // The rows of ListDataSet. Rows that can no longer be read, as while the server is out of reach, leave the loaded
    // list in its load error, so that it is never shown as empty; the next load reads it again.
    TDataSet* GetDataSet() final;

    // The loaded child that shows the record with that key, or null.
    TWorkbenchTreeItem* FindChildById(std::int32_t id) const;
    // The link through which the list takes the module's change notices.
    TVelCallbackLink2& ChangeLink() const { return *link_; }

    // A keyed link holds the keys of the point children.
    int AddItem(TDataTreeItem& child) override;
    void RemoveItem(TDataTreeItem& child) override;

protected:
    void Done() override;

    // The error text's own prefix, such as "Ошибка загрузки списка узлов. %s."; the exception text fills it.
    virtual std::string_view LoadErrorFormat() const { return "%s"; }
    virtual ListLoadMessages LoadMessages() const { return {}; }
    // The data set that shows the list's records.
    virtual TDataSet* ListDataSet() { return nullptr; }
    // Refreshes the data sets the list needs and calls Claim for every record of the list.
    virtual void LoadRecords(TVelServerModule& /*module*/) {}
    // A local change notice of the module; the default does nothing. A notice that one point changed (141 with the
    // point's ID) reaches the list only while it has a point child of that ID, unless it follows every point change:
    // a list that reacts to such a notice otherwise must call FollowEveryPointChange.
    virtual void HandleChange(const ChangeNotice& /*notice*/) {}
    // Only in the constructor.
    void FollowEveryPointChange();

    void ChildKeyChanging(TDataTreeItem& child, std::int32_t id, std::int32_t type) override;

    // During LoadRecords: the child of that key, made by `make` when there is none, marked as confirmed.
    template <std::derived_from<TWorkbenchTreeItem> Item, class Make>
    Item* Claim(std::int32_t id, Make make) {
        auto* item = dynamic_cast<Item*>(TakeClaim(id));
        if (item == nullptr) {
            item = make();
            item->SetItemId(id);
            item->SetTag(0);
        }
        return item;
    }
    template <std::derived_from<TWorkbenchTreeItem> Item>
    Item* Claim(std::int32_t id) {
        return Claim<Item>(id, [this] { return TDataTreeItem::Create<Item>(this); });
    }

    // A reload of a loaded list narrowed to the rows of these keys, which the caller knows to be all that changed:
    // their children of `childType` wait to be claimed again by `read` (given the place of the key, it claims the
    // child when the list takes the key's row), those left unclaimed go, and the children are sorted when any was
    // claimed, came or went. The rest of the list stays as it is, as a full reload would leave it. A failure on the
    // way falls back to the full reload.
    void ReloadKeys(std::span<const std::int32_t> keys, std::int32_t childType,
                    const std::function<void(std::size_t index)>& read);

    // A single record that arrived or changed outside a load: updated in place, or added at its sorted position.
    void PlaceChild(TWorkbenchTreeItem& child);
    // A record that came outside a load: the loaded child of that key takes it, or a new child made of it joins this
    // list, readied by `prepare` first. A record the new child cannot take leaves nothing behind.
    template <std::derived_from<TWorkbenchTreeItem> Item, class Prepare>
    Item* AdoptRecord(std::int32_t id, const TDataSet& rows, Prepare prepare) {
        if (auto* const found = dynamic_cast<Item*>(FindChildById(id))) {
            found->Assign(rows);
            return found;
        }
        auto* const item = TDataTreeItem::Create<Item>(nullptr);
        try {
            item->SetItemId(id);
            item->Assign(rows);
            prepare(*item);
            item->SetParentItem(this);
        } catch (...) {
            item->Free();
            throw;
        }
        return item;
    }

private:
    // The change notices the list takes, on a new link.
    std::unique_ptr<TVelCallbackLink2> NewLink(int keyedCode);
    TWorkbenchTreeItem* TakeClaim(std::int32_t id);
    void RebuildIndex() const;

    std::unique_ptr<TVelCallbackLink2> link_;
    std::unordered_map<std::int32_t, TWorkbenchTreeItem*> claims_;  // during a load: the children not yet confirmed
    bool failing_ = false;  // while the list takes the error of rows it could not read
    bool loading_ = false;  // while a load runs, its failure message included
    mutable std::unordered_map<std::int32_t, TWorkbenchTreeItem*> byId_;
    mutable std::uint64_t indexVersion_ = ~std::uint64_t{0};
};

// Makes the item of a registered class under `parent`; `variant` tells apart the two device lists (1, 2), the media
// lists (1 images, 2 sounds) and the scheme lists (1 templates).
using TreeItemFactory = std::function<TWorkbenchTreeItem*(TWorkbenchTreeItem& parent, int variant)>;

// The branches register the classes that folders make as fixed children, by item type, before any tree loads. A
// folder leaves out a child whose class nobody registered.
void RegisterTreeItemClass(std::int32_t itemType, TreeItemFactory factory);
bool IsTreeItemClassRegistered(std::int32_t itemType);
TWorkbenchTreeItem* CreateTreeItem(std::int32_t itemType, TWorkbenchTreeItem& parent, int variant = 0);

// The item a control or an item offers through the data-tree item interface, when it is a workbench item.
TWorkbenchTreeItem* GetWorkbenchTreeItem(IDataTreeView* view, int flags);
bool TryGetWorkbenchTreeItem(IDataTreeView* view, int flags, TWorkbenchTreeItem*& item);
TWorkbenchTreeSource* GetWorkbenchTreeSource(IDataTreeView* view);

}  // namespace velmora
