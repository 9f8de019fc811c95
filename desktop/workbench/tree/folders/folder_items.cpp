#include "desktop/workbench/tree/folders/folder_items.h"

#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/collation.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/message_box.h"
#include "platform/remote/net/hosts.h"

namespace velmora {

VELMORA_DESCRIBE(TFavoritesItem) {}
VELMORA_DESCRIBE(TFavoriteProjectItem) {}
VELMORA_DESCRIBE(TSystemParamsItem) {}
VELMORA_DESCRIBE(TSystemTableItem) {}
VELMORA_DESCRIBE(TResourcesItem) {}
VELMORA_DESCRIBE(TLibrariesItem) {}

namespace {

// The four tables of the project's parameters, in the order the folder shows them.
struct SystemTable {
    std::string_view table;
    std::string_view name;
    std::string_view description;
    std::int32_t itemType;
    std::int32_t image;
};
constexpr SystemTable kSystemTables[] = {
    {"CFG_TIME_ZONE", "Часовой пояс"_cp, "Часовой пояс для работы с локальным временем на узлах проекта"_cp,
     item_type::kTimeZone, item_image::kTimeZone},
    {"CFG_STATUS_BITS", "Биты статуса точки"_cp, "Таблица битов статуса точки"_cp, item_type::kStatusBits,
     item_image::kStatusBits},
    {"CFG_SEVERITY", "Уровни важности событий"_cp, "Таблица уровней важности событий"_cp, item_type::kSeverity,
     item_image::kSeverity},
    {"CFG_GRANTS", "Пользовательские разрешения"_cp, "Таблица пользовательских разрешений"_cp, item_type::kUserGrants,
     item_image::kUserGrants},
};

// Builds the folder's fixed children on its first load, then marks it loaded.
template <class Item, class Make>
void LoadFixedChildren(Item& item, bool mode, bool reload, bool recursive, Make make) {
    if (reload != item.ItemsLoaded()) return;
    item.BeginUpdate();
    try {
        if (!item.ItemsLoaded() && item.GetItemCount() == 0) make();
        item.TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    } catch (...) {
        item.EndUpdate();
        throw;
    }
    item.EndUpdate();
}

TDataTreeCapabilities With(TDataTreeCapabilities capabilities, std::initializer_list<TDataTreeCapability> add,
                           std::initializer_list<TDataTreeCapability> remove = {}) {
    for (const TDataTreeCapability bit : add) capabilities.Include(bit);
    for (const TDataTreeCapability bit : remove) capabilities.Exclude(bit);
    return capabilities;
}

std::string EntryKey(std::string_view server, std::string_view guid) {
    return std::string{server} + '\\' + std::string{guid};
}

}  // namespace

// Favourites.

TFavoritesItem::TFavoritesItem() {
    SetItemName("Избранное"_cp);
    SetItemType(item_type::kFavorites);
    SetImageIndex(item_image::kFavorites);
    SetEmptyText("Список избранных проектов пуст."_cp);
    SetCapabilities(With(GetCapabilities(), {TDataTreeCapability::HasChildren, TDataTreeCapability::ItemsCount,
                                             TDataTreeCapability::Drop}));
}

std::vector<TMenuItem> TFavoritesItem::GetPopupMenu() {
    return ModulePopupMenu("FavoritesPopupMenu");
}

void TFavoritesItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchTreeItem::DragOver(source, accept);
    TWorkbenchTreeSource* const tree = GetTreeSource();
    if (tree != nullptr && tree->Favorites() != nullptr && dynamic_cast<TProjectItem*>(&source) != nullptr) {
        accept = true;
    }
}

void TFavoritesItem::DragDrop(TComponent& source) {
    auto* const project = dynamic_cast<TProjectItem*>(&source);
    TWorkbenchTreeSource* const tree = GetTreeSource();
    if (project == nullptr || tree == nullptr || tree->Favorites() == nullptr) return;
    TDataTreeItem* const root = tree->GetRootItem();
    if (root != nullptr) root->BeginUpdate();
    tree->Favorites()->AddProject(project->GetServerName(), project->GetProjectGUID(), project->GetProjectName());
    if (root != nullptr) root->EndUpdate();
}

void TFavoritesItem::LoadItems(bool mode, bool reload, bool recursive) {
    if (reload != ItemsLoaded()) return;
    TWorkbenchTreeSource* const tree = GetTreeSource();
    IProjectList* const favorites = tree != nullptr ? tree->Favorites() : nullptr;
    BeginUpdate();
    for (TDataTreeItem* const child : Items()) child->SetTag(1);
    CaselessMap<TFavoriteProjectItem*> present;
    for (TDataTreeItem* const child : Items()) {
        if (auto* const project = dynamic_cast<TFavoriteProjectItem*>(child)) {
            present.emplace(EntryKey(project->ServerName, project->ProjectGUID), project);
        }
    }
    for (int i = 0; favorites != nullptr && i < favorites->Count(); ++i) {
        const ProjectEntry entry = favorites->Entry(i);
        TFavoriteProjectItem* project = nullptr;
        if (const auto found = present.find(EntryKey(entry.server, entry.guid)); found != present.end()) {
            project = found->second;
        } else {
            project = TDataTreeItem::Create<TFavoriteProjectItem>(this);
            present.emplace(EntryKey(entry.server, entry.guid), project);
        }
        project->ServerName = entry.server;
        project->ProjectGUID = entry.guid;
        project->SetItemName(entry.name);
        project->SetTag(0);
    }
    for (TDataTreeItem* const child : std::vector{Items()}) {
        if (child->Tag() == 1) child->Free();
    }
    SortItems(false);
    TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    EndUpdate();
}

TFavoriteProjectItem::TFavoriteProjectItem() {
    SetItemType(item_type::kFavoriteProject);
    SetCapabilities(With(GetCapabilities(), {TDataTreeCapability::ClickItem, TDataTreeCapability::Delete},
                         {TDataTreeCapability::ShownInTree}));
}

std::string TFavoriteProjectItem::GetDisplayName() const {
    return ItemName() + " на "_cp + DisplayHostName(ServerName);
}

std::int32_t TFavoriteProjectItem::GetImageIndex() const {
    return IsLocalHostName(ServerName) ? item_image::kLocalProject : item_image::kProject;
}

std::vector<TMenuItem> TFavoriteProjectItem::GetPopupMenu() {
    return ModulePopupMenu("FavoriteProjectPopupMenu");
}

void TFavoriteProjectItem::ClickItem() {
    if (TWorkbenchTreeSource* const tree = GetTreeSource())
        tree->OpenProject(ServerName, ProjectGUID, true, ItemName());
}

void TFavoriteProjectItem::DeleteItem() {
    TWorkbenchTreeSource* const tree = GetTreeSource();
    if (tree == nullptr || tree->Favorites() == nullptr) return;
    const TMessageBox box{.text = "Вы действительно хотите удалить выделенный проект из списка избранных проектов?"_cp,
                          .icon = TMessageIcon::Warning,
                          .buttons = {TModalResult::mrYes, TModalResult::mrNo},
                          .caption = ApplicationTitle()};
    if (tree->MessageBox(box) != TModalResult::mrYes) return;
    const std::string server = ServerName, guid = ProjectGUID;
    tree->Favorites()->RemoveProject(server, guid);
}

// The project's parameters.

TSystemParamsItem::TSystemParamsItem() {
    SetItemName("Параметры проекта"_cp);
    SetItemDescription("Параметры и дополнительные настройки проекта"_cp);
    SetItemType(item_type::kSystemParams);
    SetImageIndex(item_image::kSystemParams);
}

void TSystemParamsItem::LoadItems(bool mode, bool reload, bool recursive) {
    LoadFixedChildren(*this, mode, reload, recursive, [this] {
        for (int i = 0; i < static_cast<int>(std::size(kSystemTables)); ++i) {
            TDataTreeItem::Create<TSystemTableItem>(this)->SetTable(i);
        }
    });
}

TSystemTableItem::TSystemTableItem() {
    // Spare is the bit through which the views offer an item's properties command.
    SetCapabilities(With(GetCapabilities(), {TDataTreeCapability::Spare, TDataTreeCapability::ClickItem},
                         {TDataTreeCapability::ShownInTree}));
}

void TSystemTableItem::SetTable(int index) {
    const SystemTable& table = kSystemTables[index];
    table_ = table.table;
    SetItemName(table.name);
    SetItemDescription(table.description);
    SetItemType(table.itemType);
    SetImageIndex(table.image);
}

bool TSystemTableItem::ShowProperties() {
    TProjectItem* const project = GetProjectItem();
    const auto& dialog = BranchServices().tableDialog;
    return project != nullptr && dialog && dialog(table_, *project);
}

// The project's resources as tables.

TResourcesItem::TResourcesItem() {
    SetItemName("Ресурсы проекта"_cp);
    SetItemDescription(
        "Все ресурсы проекта, логичеки сгруппированные в папки по типу (точки, программы, мнемосхемы, отчеты)"_cp);
    SetItemType(item_type::kResources);
    SetImageIndex(item_image::kResources);
    SetCapabilities(With(GetCapabilities(), {TDataTreeCapability::HasChildren}));
}

bool TResourcesItem::GetVisible() const {
    const TWorkbenchTreeSource* const tree = GetTreeSource();
    return tree != nullptr && tree->GroupMode() == TProjectTreeGroupMode::gmTables;
}

void TResourcesItem::LoadItems(bool mode, bool reload, bool recursive) {
    LoadFixedChildren(*this, mode, reload, recursive, [this] {
        if (TWorkbenchTreeSource* const tree = GetTreeSource()) tree->CreateFixedChildren(*this);
    });
}

TWorkbenchTreeItem* TResourcesItem::ChildOfType(std::int32_t itemType) {
    LoadItems(false, false, false);
    for (TDataTreeItem* const child : Items()) {
        if (child->ItemType() == itemType) return dynamic_cast<TWorkbenchTreeItem*>(child);
    }
    return nullptr;
}

TPointItem* TResourcesItem::NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    auto* const points = dynamic_cast<TPointListItem*>(ChildOfType(item_type::kPoints));
    return points != nullptr ? points->NewPoint(ioType, daType, name) : nullptr;
}

TEventItem* TResourcesItem::NewEvent(std::int32_t eventType, const std::string& name) {
    auto* const events = dynamic_cast<TEventListItem*>(ChildOfType(item_type::kEvents));
    return events != nullptr ? events->NewEvent(eventType, name) : nullptr;
}

TWorkbenchTreeModule::SubmenuFillers TResourcesItem::Fillers() {
    const TWorkbenchTreeModule::Target target = ItemTarget(*this);
    return {{"AddPoint1", [target](TMenuItem& head) { return TreeModule().BuildPointMenu(head, 0, target); }},
            {"AddEvent1", [target](TMenuItem& head) { return TreeModule().BuildEventMenu(head, 0, target); }},
            {"AddScheme1", [this, target](TMenuItem& head) {
                 TVelServerModule* const module = GetServerModule();
                 return module != nullptr && TreeModule().BuildTemplateMenu(head, *module, target);
             }}};
}

std::vector<TMenuItem> TResourcesItem::GetPopupMenu() {
    const TWorkbenchTreeModule::SubmenuFillers fillers = Fillers();
    std::vector<TMenuItem> items = ModulePopupMenu("ResourcesPopupMenu", fillers);
    for (const std::string_view name : {"AddPoint1", "AddEvent1"}) FillActionSubmenu(items, name, fillers.at(name));
    return items;
}

std::vector<TMenuItem> TResourcesItem::GetMainMenu(IDataTreeView* view) {
    const TWorkbenchTreeModule::SubmenuFillers fillers = Fillers();
    std::vector<TMenuItem> items = ModuleMainMenu("ResourcesMainMenu", view, fillers);
    for (const std::string_view name : {"AddPoint1", "AddEvent1"}) FillActionSubmenu(items, name, fillers.at(name));
    return items;
}

// Libraries and templates.

TLibrariesItem::TLibrariesItem() {
    SetItemName("Библиотеки и шаблоны"_cp);
    SetItemDescription("Библиотеки и шаблоны проекта (изображения, звуки, шаблоны мнемосхем)"_cp);
    SetItemType(item_type::kLibraries);
    SetImageIndex(item_image::kLibraries);
    SetCapabilities(With(GetCapabilities(), {TDataTreeCapability::HasChildren, TDataTreeCapability::KeepOrder}));
}

void TLibrariesItem::LoadItems(bool mode, bool reload, bool recursive) {
    LoadFixedChildren(*this, mode, reload, recursive, [this] {
        if (TWorkbenchTreeSource* const tree = GetTreeSource()) tree->CreateFixedChildren(*this);
    });
}

std::vector<TMenuItem> TLibrariesItem::GetPopupMenu() {
    return ModulePopupMenu("LibrariesPopupMenu");
}

std::vector<TMenuItem> TLibrariesItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("LibrariesMainMenu", view);
}

TreeBranchServices& BranchServices() {
    static TreeBranchServices services;
    return services;
}

void RegisterFolderBranch() {
    const auto make = []<class Item>(std::int32_t itemType) {
        RegisterTreeItemClass(itemType, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
            return TDataTreeItem::Create<Item>(&parent);
        });
    };
    make.operator()<TFavoritesItem>(item_type::kFavorites);
    make.operator()<TSystemParamsItem>(item_type::kSystemParams);
    make.operator()<TResourcesItem>(item_type::kResources);
    make.operator()<TLibrariesItem>(item_type::kLibraries);
}

}  // namespace velmora
