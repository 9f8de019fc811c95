#include "desktop/workbench/shell/explorer_pages.h"

#include "desktop/common/datatree/data_tree.h"

namespace velmora {

int ExplorerPageOf(const ExplorerItemInfo& item) {
    using enum ExplorerItemKind;
    switch (item.kind) {
        case MediaList:
        case Media: return item.mediaKind == 1 ? kMedia1Page : kMedia2Page;
        case UserList:
        case User: return kUsersPage;
        case GroupList:
        case Group: return kGroupsPage;
        case AggrList:
        case Aggr: return kAggrsPage;
        case PointsFolder:
        case PointList:
        case Point: return kPointsPage;
        case ProgramList:
        case Program: return item.underNode ? kPrograms2Page : kPrograms1Page;
        case SchemeList:
        case Scheme:
            if (item.schemeKind == 1) return kSchemes1Page;
            return item.underNode ? kSchemes3Page : kSchemes2Page;
        case NodeList: return kNodesPage;
        case DeviceList:
        case Device:
            return item.deviceLevel == 1 ? kDevices1Page : item.deviceLevel == 2 ? kDevices2Page : kExplorerListPage;
        case TaskList: return kTasksPage;
        case ArchiveList:
        case Archive: return kArchivesPage;
        case EventsFolder:
        case EventList: return kEventsPage;
        case Event: return kConditionsPage;
        case Other: break;
    }
    return kExplorerListPage;
}

std::function<std::optional<ExplorerItemInfo>(const TDataTreeItem& item)>& ExplorerClassifier() {
    static std::function<std::optional<ExplorerItemInfo>(const TDataTreeItem& item)> classifier;
    return classifier;
}

std::optional<ExplorerItemInfo> ExplorerInfoOf(const TDataTreeItem* item) {
    if (item == nullptr) return std::nullopt;
    if (const auto* const explorerItem = dynamic_cast<const IExplorerItem*>(item))
        return explorerItem->GetExplorerInfo();
    if (const auto& classifier = ExplorerClassifier()) return classifier(*item);
    return std::nullopt;
}

}  // namespace velmora
