// Which page of the explorer notebook shows the first navigator's current item: the children as a list, or the grid
// of the project table that the item stands for. The items tell what they are through IExplorerItem.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

class TDataTreeItem;

enum class ExplorerItemKind {
    Other,
    MediaList,
    Media,
    UserList,
    User,
    GroupList,
    Group,
    AggrList,
    Aggr,
    PointsFolder,
    PointList,
    Point,
    ProgramList,
    Program,
    SchemeList,
    Scheme,
    NodeList,
    DeviceList,
    Device,
    TaskList,
    ArchiveList,
    Archive,
    EventsFolder,
    EventList,
    Event,
};

struct ExplorerItemInfo {
    ExplorerItemKind kind = ExplorerItemKind::Other;
    std::int32_t mediaKind = 0;    // 1 images, 2 sounds
    std::int32_t schemeKind = 0;   // 1 templates
    std::int32_t deviceLevel = 0;  // IE_TYPE of a device list or device: 1 input/output devices, 2 servers
    bool underNode = false;        // the item lies below a node
};

// The project tree's items implement it; any other item shows the list page.
class IExplorerItem {
public:
    virtual ~IExplorerItem() = default;
    virtual ExplorerItemInfo GetExplorerInfo() const = 0;
};

// Page indexes of the explorer notebook.
enum ExplorerPage : int {
    kExplorerListPage = 0,
    kNodesPage,
    kTasksPage,
    kDevices1Page,
    kDevices2Page,
    kPointsPage,
    kPrograms1Page,
    kPrograms2Page,
    kSchemes1Page,
    kSchemes2Page,
    kSchemes3Page,
    kMedia1Page,
    kMedia2Page,
    kAggrsPage,
    kArchivesPage,
    kUsersPage,
    kGroupsPage,
    kEventsPage,
    kConditionsPage,
    kExplorerPageCount
};

int ExplorerPageOf(const ExplorerItemInfo& item);

// Tells what an item that does not implement IExplorerItem is; the part that owns the grid pages sets it.
std::function<std::optional<ExplorerItemInfo>(const TDataTreeItem& item)>& ExplorerClassifier();
// Through IExplorerItem, else the classifier; nullopt for any other item.
std::optional<ExplorerItemInfo> ExplorerInfoOf(const TDataTreeItem* item);

}  // namespace velmora
