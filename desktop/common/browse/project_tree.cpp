#include "desktop/common/browse/project_tree.h"

#include <filesystem>
#include <unordered_map>

#include "desktop/common/browse/history.h"
#include "desktop/common/client/client_data_set2.h"
#include "platform/base/collation.h"
#include "platform/base/number_text.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/data/field.h"
#include "platform/os/folders.h"
#include "platform/remote/net/hosts.h"
#include "server/interfaces/constants.h"

namespace velmora {

VELMORA_DESCRIBE(TProjectTreeSource) {
    c.Field("ServerName", &TProjectTreeSource::ServerName);
    c.Field("ProjectGUID", &TProjectTreeSource::ProjectGUID);
    c.Field("ProjectName", &TProjectTreeSource::ProjectName);
}

namespace project_tree {
VELMORA_DESCRIBE(TProjectTreeItem) {}
VELMORA_DESCRIBE(TRootItem) {}
VELMORA_DESCRIBE(TNetworkItem) {}
VELMORA_DESCRIBE(TServerItem) {}
VELMORA_DESCRIBE(TMyComputerItem) {}
VELMORA_DESCRIBE(TProjectItem) {}
VELMORA_DESCRIBE(TNodeItem) {}
VELMORA_DESCRIBE(TArchiveItem) {}
VELMORA_DESCRIBE(TAggrItem) {}
VELMORA_DESCRIBE(TPointItem) {}
}  // namespace project_tree

namespace {

// A text field as the comma-delimited text of its lines, a blob as hexadecimal digits, the rest as it is shown.
std::string RecordValue(const TField& field) {
    switch (field.DataType()) {
        case FieldType::String:
        case FieldType::Memo: {
            TStringList lines;
            lines.SetText(field.AsString());
            return lines.CommaText();
        }
        case FieldType::Blob: {
            std::string hex;
            for (const char byte : field.AsString()) hex += IntToHex(static_cast<unsigned char>(byte), 2);
            return hex;
        }
        default: return field.DisplayText();
    }
}

}  // namespace

TStringList DataSetToStrings(const TDataSet& dataSet) {
    TStringList list;
    for (const TField* field : dataSet.Fields()) list.Add(field->FieldName() + "=" + RecordValue(*field));
    return list;
}

namespace {

// The versions of the database and of the server that the tables need.
struct RequiredVersions {
    const char* database;
    const char* server;
};
constexpr RequiredVersions kAnyVersion{"", ""};
constexpr RequiredVersions kAggregatesVersion{"4.0.25", "4.0.7.299"};
constexpr RequiredVersions kArchivesVersion{"4.0.33", "4.0.7.305"};

constexpr char kServiceProgram[] = "projecthubsvc";

TClientDataSet2& TableOf(TVelProjectDataModule& module, const char* provider, RequiredVersions versions) {
    TClientDataSet2& table = module.AddDataSet(provider);
    table.BeforeOpen = [&module, versions](TDataSet&) { module.OpenProject(versions.database, versions.server); };
    return table;
}

// Visits the records that the filter lets through, without filtering what the data set shows.
template <class Visit>
void ForEachMatching(TDataSet& table, const std::string& filter, Visit visit) {
    if (!table.Active()) table.Open();
    table.SetFilter(filter);
    for (bool found = table.FindFirst(); found; found = table.FindNext()) visit(table);
}

// The children of an item by their keys, marked until a row claims them.
class Claims {
public:
    explicit Claims(TDataTreeItem& parent) {
        for (TDataTreeItem* child : parent.Items()) {
            child->SetTag(1);
            byId_.emplace(child->ItemId(), child);
            if (const auto* project = dynamic_cast<project_tree::TProjectItem*>(child)) {
                byGuid_.emplace(project->ProjectGUID, child);
            }
        }
    }

    template <class Item>
    Item* Claim(TDataTreeItem* found) {
        auto* item = dynamic_cast<Item*>(found);
        if (item != nullptr) item->SetTag(0);
        return item;
    }
    template <class Item>
    Item* ById(std::int32_t id) {
        const auto found = byId_.find(id);
        return Claim<Item>(found != byId_.end() && found->second->Tag() == 1 ? found->second : nullptr);
    }
    template <class Item>
    Item* ByGuid(const std::string& guid) {
        const auto found = byGuid_.find(guid);
        return Claim<Item>(found != byGuid_.end() && found->second->Tag() == 1 ? found->second : nullptr);
    }

    static void FreeUnclaimed(TDataTreeItem& parent) {
        for (TDataTreeItem* child : std::vector{parent.Items()}) {
            if (child->Tag() == 1) child->Free();
        }
    }

private:
    std::unordered_multimap<std::int32_t, TDataTreeItem*> byId_;
    CaselessMap<TDataTreeItem*> byGuid_;
};

template <class Item>
Item* ChildById(Claims& claims, TDataTreeItem& parent, std::int32_t id) {
    Item* item = claims.ById<Item>(id);
    if (item == nullptr) {
        item = TDataTreeItem::Create<Item>(&parent);
        item->SetItemId(id);
    }
    return item;
}

}  // namespace

TProjectTreeModule::TProjectTreeModule()
    : CFG_NODES{TableOf(*this, "CFG_NODES", kAnyVersion)},
      CFG_ARCHIVES{TableOf(*this, "CFG_ARCHIVES", kArchivesVersion)},
      CFG_AGGRS{TableOf(*this, "CFG_AGGRS", kAggregatesVersion)},
      CFG_POINTS{TableOf(*this, "CFG_POINTS", kAnyVersion)} {}

TProjectTreeSource::TProjectTreeSource()
    : LocalServerInstalled{std::filesystem::exists(ProgramsFolder() / kServiceProgram)} {}

void TProjectTreeSource::SetSourceType(TProjectTreeSourceType type) {
    if (IsLoading()) {
        sourceType_ = type;
        return;
    }
    if (type == sourceType_ || !CanRefresh()) return;
    BeginRefresh();
    sourceType_ = type;
    ClearRootItem();
    EndRefresh();
}

TDataTreeItem* TProjectTreeSource::CreateRootItem() {
    return TDataTreeItem::Create<project_tree::TRootItem>(nullptr);
}

namespace project_tree {

// Context getters ask up the tree.

#define VELMORA_ASK_PARENT(Type, Name, Fallback)                    \
    Type TProjectTreeItem::Name() const {                           \
        const TProjectTreeItem* parent = Parent();                  \
        return parent != nullptr ? parent->Name() : Type{Fallback}; \
    }
VELMORA_ASK_PARENT(std::int32_t, GetAggrID, 0)
VELMORA_ASK_PARENT(std::string, GetAggrName, "")
VELMORA_ASK_PARENT(std::int32_t, GetNodeID, 0)
VELMORA_ASK_PARENT(std::string, GetNodeName, "")
VELMORA_ASK_PARENT(std::string, GetNodeAddress, "")
VELMORA_ASK_PARENT(std::string, GetProjectGUID, "")
VELMORA_ASK_PARENT(std::string, GetProjectName, "")
VELMORA_ASK_PARENT(std::string, GetServerName, "")
#undef VELMORA_ASK_PARENT

TProjectTreeModule* TProjectTreeItem::GetProjectModule() {
    TProjectTreeItem* parent = Parent();
    return parent != nullptr ? parent->GetProjectModule() : nullptr;
}

TProjectTreeModule* TProjectTreeItem::GetServerModule() {
    TProjectTreeItem* parent = Parent();
    return parent != nullptr ? parent->GetServerModule() : nullptr;
}

bool TProjectTreeItem::GetRecordValues(TStringList& /*list*/) {
    return false;
}

template <class Body>
void TProjectTreeItem::Reload(bool mode, bool loaded, bool recursive, Body body) {
    if (loaded != ItemsLoaded()) return;
    BeginUpdate();
    try {
        const WaitCursor wait;
        Claims claims{*this};
        body(claims);
        Claims::FreeUnclaimed(*this);
        SortItems(false);
        TDataTreeItem::LoadItems(mode, loaded, recursive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

namespace {

// Reports a failed load through the source, which keeps the item as it was.
template <class... Args>
void ReportLoadFailure(TProjectTreeItem& item, std::string_view pattern, const std::exception& error,
                       const Args&... args) {
    if (TDataTreeSource* source = item.GetItemSource()) source->ErrorMsgFmt(pattern, error, args..., error.what());
}

}  // namespace

// The root.

TRootItem::TRootItem() {
    SetItemType(kRoot);
    SetItemName("Root");
    SetCapabilities({TDataTreeCapability::HasChildren});
}

void TRootItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    TProjectTreeSource* source = ProjectSource();
    BeginUpdate();
    if (GetItemCount() == 0 && source != nullptr) {
        if (!source->ServerName.empty() && !source->ProjectName.empty()) {
            auto* project = Create<TProjectItem>(this);
            project->SetItemName(source->ProjectName);
            project->ProjectGUID = source->ProjectGUID;
            project->ServerName = source->ServerName;
            if (IsLocalHostName(source->ServerName)) project->SetImageIndex(kLocalProjectImage);
        } else {
            Create<TMyComputerItem>(this);
            Create<TNetworkItem>(this);
        }
    }
    TDataTreeItem::LoadItems(mode, loaded, recursive);
    EndUpdate();
}

// The network.

TNetworkItem::TNetworkItem() {
    SetItemType(kNetwork);
    SetImageIndex(kNetworkImage);
    SetItemName("Сеть"_cp);
    SetCapabilities(
        {TDataTreeCapability::HasChildren, TDataTreeCapability::ShownInTree, TDataTreeCapability::ItemsCount});
    link_.OnServerFound = [this](const std::string& name, const std::string& computerName) {
        BeginUpdate();
        AddServer(name, computerName);
        EndUpdate();
    };
}

void TNetworkItem::Done() {
    if (linked_) NetworkClient().RemoveLink(link_);
    TProjectTreeItem::Done();
}

void TNetworkItem::AddServer(const std::string& name, const std::string& computerName) {
    if (IsLocalHostName(name)) return;
    const std::string& shown = computerName.empty() ? name : computerName;
    const TDataTreeItem* existing =
        FindItemText(shown, TDataTreeFindParam::fpDisplayName,
                     {TDataTreeFindOption::foWholeWord, TDataTreeFindOption::foOnlyChildren});
    if (existing != nullptr) return;
    auto* server = Create<TServerItem>(this);
    server->SetItemName(name);
    server->ComputerName = computerName;
    ResortItem(*server);
}

void TNetworkItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    BeginUpdate();
    if (TProjectTreeSource* source = ProjectSource(); source != nullptr && source->Servers() != nullptr) {
        for (int i = 0; i < source->Servers()->GetCount(); ++i) AddServer(source->Servers()->GetFile(i), "");
    }
    for (const FoundServer& found : NetworkClient().Servers()) AddServer(found.address, found.computerName);
    if (!linked_) {
        NetworkClient().AddLink(link_);
        linked_ = true;
    }
    SortItems(false);
    TDataTreeItem::LoadItems(mode, loaded, recursive);
    EndUpdate();
}

// Servers.

TServerItem::TServerItem() {
    SetItemType(kServer);
    SetImageIndex(kServerImage);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Include(TDataTreeCapability::HasChildren);
    capabilities.Include(TDataTreeCapability::Delete);
    capabilities.Include(TDataTreeCapability::Rename);
    capabilities.Exclude(TDataTreeCapability::AutoLoad);
    SetCapabilities(capabilities);
}

void TServerItem::Done() {
    module_.reset();
    TProjectTreeItem::Done();
}

std::string TServerItem::GetDisplayName() const {
    return ComputerName.empty() ? ItemName() : ComputerName;
}

bool TServerItem::CanDelete() const {
    return ComputerName.empty() && TProjectTreeItem::CanDelete();
}

bool TServerItem::CanRename() const {
    return ComputerName.empty() && TProjectTreeItem::CanRename();
}

std::int32_t TServerItem::GetOverlayIndex() const {
    return ComputerName.empty() ? kTypedServerOverlay : TProjectTreeItem::GetOverlayIndex();
}

TProjectTreeModule* TServerItem::GetServerModule() {
    if (!module_) {
        module_ = std::make_unique<TProjectTreeModule>();
        module_->SetServerHost(GetServerName());
    }
    return module_.get();
}

bool TServerItem::PrepareRefresh(bool recursive) {
    module_.reset();
    return TProjectTreeItem::PrepareRefresh(recursive);
}

void TServerItem::DeleteItem() {
    TDataTreeSource* source = GetItemSource();
    if (source == nullptr) return;
    const TModalResult answer = source->MessageBox(
        {.text = Format("Вы действительно ходите удалить сервер проектов \"%s\" из списка сетевых серверов?"_cp,
                        GetDisplayName()),
         .icon = TMessageIcon::Warning,
         .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
    if (answer != TModalResult::mrYes) return;
    if (module_) module_->Disconnect();
    if (TProjectTreeSource* project = ProjectSource(); project != nullptr && project->Servers() != nullptr) {
        project->Servers()->Remove(ItemName());
    }
    Free();
}

void TServerItem::RenameItem(std::string_view newName) {
    if (EqualsNoCase(newName, GetDisplayName())) return;
    TDataTreeItem* network = ParentItem();
    TDataTreeSource* source = GetItemSource();
    if (network != nullptr && network->FindItemText(std::string{newName}, TDataTreeFindParam::fpDisplayName,
                                                    {TDataTreeFindOption::foWholeWord}) != nullptr) {
        if (source != nullptr) {
            source->MessageBox(
                {.text = Format("Сервер проектов \"%s\" уже существует в списке серверов."_cp, std::string{newName}),
                 .icon = TMessageIcon::Error});
        }
        return;
    }
    module_.reset();
    const std::string old = GetDisplayName();
    SetItemName(newName);
    if (network != nullptr) network->ResortItem(*this);
    if (TProjectTreeSource* project = ProjectSource(); project != nullptr && project->Servers() != nullptr) {
        project->Servers()->Remove(old);
        project->Servers()->AddServer(std::string{newName});
    }
}

void TServerItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    TProjectTreeSource* source = ProjectSource();
    const bool served = !IsMyComputer() || (source != nullptr && source->LocalServerInstalled);
    try {
        Reload(mode, loaded, recursive, [&](Claims& claims) {
            if (!served) return;
            TProjectTreeModule& module = *GetServerModule();
            if (ComputerName.empty() && source != nullptr && source->Servers() != nullptr && !IsMyComputer()) {
                source->Servers()->AddServer(GetServerName());
            }
            const auto addProjects = [&](std::int32_t attributes) {
                const TStringList projects = module.GetProjectNames(attributes);
                for (int i = 0; i < projects.Count(); ++i) {
                    const std::string guid = projects.Name(i);
                    auto* project = claims.ByGuid<TProjectItem>(guid);
                    if (project == nullptr) project = Create<TProjectItem>(this);
                    project->ProjectGUID = guid;
                    project->SetItemName(projects.ValueFromIndex(i));
                    project->Attributes = attributes == DB_ATTRIBUTE_SHARED ? DB_ATTRIBUTE_SHARED : 0;
                    project->SetImageIndex(IsMyComputer() ? kLocalProjectImage : kProjectImage);
                }
            };
            addProjects(DB_ATTRIBUTE_SHARED);
            if (IsMyComputer()) addProjects(DB_ATTRIBUTE_NORMAL);
        });
    } catch (const std::exception& error) {
        ReportLoadFailure(*this, "Не удается загрузить список проектов с сервера \"%s\":\r\r%s."_cp, error,
                          GetDisplayName());
    }
}

TMyComputerItem::TMyComputerItem() {
    SetItemType(kMyComputer);
    SetImageIndex(kMyComputerImage);
    SetItemName("Мой компьютер"_cp);
}

// Projects.

TProjectItem::TProjectItem() {
    SetItemType(kProject);
    SetImageIndex(kProjectImage);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Include(TDataTreeCapability::HasChildren);
    capabilities.Exclude(TDataTreeCapability::AutoLoad);
    SetCapabilities(capabilities);
}

std::string TProjectItem::GetServerName() const {
    return !ServerName.empty() ? ServerName : TProjectTreeItem::GetServerName();
}

TProjectTreeModule* TProjectItem::GetServerModule() {
    return !ServerName.empty() ? GetProjectModule() : TProjectTreeItem::GetServerModule();
}

TProjectTreeModule* TProjectItem::GetProjectModule() {
    if (!module_) {
        module_ = std::make_unique<TProjectTreeModule>();
        module_->SetServerHost(GetServerName());
        module_->ProjectGUID = ProjectGUID;
    }
    return module_.get();
}

std::string TProjectItem::GetDisplayName() const {
    if (ServerName.empty()) return ItemName();
    return ProjectOnServer(GetProjectName(), ServerName);
}

std::int32_t TProjectItem::GetOverlayIndex() const {
    const auto* server = dynamic_cast<const TMyComputerItem*>(ParentItem());
    return server != nullptr && (Attributes & DB_ATTRIBUTE_SHARED) != 0 ? kSharedProjectOverlay : -1;
}

namespace {

// Aggregates come before everything else among the children; 0 leaves the order to the names.
int AggregatesFirst(const TDataTreeItem& a, const TDataTreeItem& b) {
    const bool aggregateA = a.ItemType() == kAggregate;
    const bool aggregateB = b.ItemType() == kAggregate;
    if (aggregateA != aggregateB) return aggregateA ? -1 : 1;
    return 0;
}

}  // namespace

int TProjectItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    if (const int order = AggregatesFirst(a, b)) return order;
    return TProjectTreeItem::CompareItems(a, b);
}

bool TProjectItem::PrepareRefresh(bool recursive) {
    module_.reset();
    return TProjectTreeItem::PrepareRefresh(recursive);
}

namespace {

void FillAggregate(TAggrItem& item, const TDataSet& row) {
    item.SetItemNo(row.FieldByName("AGGR_NO").AsInteger());
    item.SetItemName(row.FieldByName("AGGR_NAME").AsString());
}

void FillPoint(TPointItem& item, const TDataSet& row) {
    item.SetItemNo(row.FieldByName("POINT_NO").AsInteger());
    item.SetItemName(row.FieldByName("POINT_NAME").AsString());
    item.SetItemDescription(row.FieldByName("DESCRIPTION").AsString());
    item.IO_TYPE = row.FieldByName("IO_TYPE").AsInteger();
    item.DA_TYPE = row.FieldByName("DA_TYPE").AsInteger();
    item.SetImageIndex(PointImage(item.DA_TYPE, item.IO_TYPE));
}

// The aggregates and the points of one folder of a project.
void ReadFolder(TProjectTreeItem& parent, Claims& claims, TProjectTreeModule& module, const std::string& aggregates,
                const std::string& points) {
    try {
        ForEachMatching(module.CFG_AGGRS, aggregates, [&](TDataSet& row) {
            FillAggregate(*ChildById<TAggrItem>(claims, parent, row.FieldByName("AGGR_ID").AsInteger()), row);
        });
    } catch (const std::exception& error) {
        ReportLoadFailure(parent, "Не удается загрузить список папок проекта:\r\r%s."_cp, error);
        throw EAbort{};
    }
    try {
        ForEachMatching(module.CFG_POINTS, points, [&](TDataSet& row) {
            FillPoint(*ChildById<TPointItem>(claims, parent, row.FieldByName("POINT_ID").AsInteger()), row);
        });
    } catch (const std::exception& error) {
        ReportLoadFailure(parent, "Не удается загрузить список точек:\r\r%s."_cp, error);
        throw EAbort{};
    }
}

}  // namespace

void TProjectItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    TProjectTreeSource* source = ProjectSource();
    const TProjectTreeSourceType type = source != nullptr ? source->SourceType() : TProjectTreeSourceType::stNodes;
    try {
        Reload(mode, loaded, recursive, [&](Claims& claims) {
            TProjectTreeModule& module = *GetProjectModule();
            if (type == TProjectTreeSourceType::stPoints) {
                return ReadFolder(*this, claims, module, "PARENT_ID IS NULL OR PARENT_ID=0",
                                  "(AGGR_ID IS NULL) OR (AGGR_ID=0)");
            }
            try {
                ForEachMatching(module.CFG_NODES, "", [&](TDataSet& row) {
                    auto* node = ChildById<TNodeItem>(claims, *this, row.FieldByName("NODE_ID").AsInteger());
                    node->SetItemNo(row.FieldByName("NODE_NO").AsInteger());
                    node->SetItemName(row.FieldByName("NODE_NAME").AsString());
                    node->NodeType = row.FieldByName("NODE_TYPE").AsInteger();
                    node->NodeAddress = row.FieldByName("TCP_A1").AsString();
                    const int kind = node->NodeType;
                    node->SetImageIndex(kind >= 1 && kind <= 4 ? kFirstNodeImage + kind - 1 : -1);
                });
            } catch (const std::exception& error) {
                ReportLoadFailure(*this, "Не удается загрузить список узлов проекта:\r\r%s."_cp, error);
                throw EAbort{};
            }
        });
    } catch (const EAbort&) {
        return;
    }
}

// Nodes and archives.

bool TNodeItem::HasChildren() const {
    const TProjectTreeSource* source = ProjectSource();
    return source != nullptr && source->SourceType() == TProjectTreeSourceType::stArchives;
}

void TNodeItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    try {
        Reload(mode, loaded, recursive, [&](Claims& claims) {
            TProjectTreeModule* module = GetProjectModule();
            if (module == nullptr) return;
            try {
                ForEachMatching(module->CFG_ARCHIVES, "NODE_ID=" + std::to_string(ItemId()), [&](TDataSet& row) {
                    auto* archive = ChildById<TArchiveItem>(claims, *this, row.FieldByName("ARCHIVE_ID").AsInteger());
                    archive->SetItemNo(row.FieldByName("ARCHIVE_NO").AsInteger());
                    archive->SetItemName(row.FieldByName("ARCHIVE_NAME").AsString());
                    archive->SetItemDescription(row.FieldByName("DESCRIPTION").AsString());
                    archive->ArchiveGUID = row.FieldByName("ARCHIVE_GUID").AsString();
                    archive->DriverName = row.FieldByName("DRIVER_NAME").AsString();
                    archive->DatabaseName = row.FieldByName("DATABASE_NAME").AsString();
                    archive->Params = row.FieldByName("PARAMS").AsString();
                    archive->Active = row.FieldByName("F_ACTIVE").AsInteger() != 0;
                });
            } catch (const std::exception& error) {
                ReportLoadFailure(*this, "Не удается загрузить список архивов узла:\r\r%s."_cp, error);
                throw EAbort{};
            }
        });
    } catch (const EAbort&) {
        return;
    }
}

TArchiveItem::TArchiveItem() {
    SetItemType(kArchive);
    SetImageIndex(kArchiveImage);
}

namespace {

template <class Table>
bool RecordOf(TProjectTreeItem& item, Table table, const char* key, TStringList& list) {
    TProjectTreeModule* module = item.GetProjectModule();
    if (module == nullptr) return false;
    TDataSet& data = table(*module);
    if (!data.Active() || !data.Locate(key, item.ItemId())) return false;
    list.Clear();
    const TStringList values = DataSetToStrings(data);
    for (int i = 0; i < values.Count(); ++i) list.Add(values[i]);
    return true;
}

}  // namespace

bool TArchiveItem::GetRecordValues(TStringList& list) {
    return RecordOf(
        *this, [](TProjectTreeModule& m) -> TDataSet& { return m.CFG_ARCHIVES; }, "ARCHIVE_ID", list);
}

// Aggregates and points.

TAggrItem::TAggrItem() {
    SetItemType(kAggregate);
    SetImageIndex(kAggregateImage);
    SetCapability(TDataTreeCapability::HasChildren, true);
}

int TAggrItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    if (const int order = AggregatesFirst(a, b)) return order;
    return TProjectTreeItem::CompareItems(a, b);
}

void TAggrItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    try {
        Reload(mode, loaded, recursive, [&](Claims& claims) {
            TProjectTreeModule* module = GetProjectModule();
            if (module == nullptr) return;
            const std::string id = std::to_string(ItemId());
            ReadFolder(*this, claims, *module, "PARENT_ID=" + id, "AGGR_ID=" + id);
        });
    } catch (const EAbort&) {
        return;
    }
}

TPointItem::TPointItem() {
    SetItemType(kPoint);
    SetImageIndex(kPointImage);
    SetCapability(TDataTreeCapability::ShowDescription, true);
}

bool TPointItem::GetRecordValues(TStringList& list) {
    return RecordOf(
        *this, [](TProjectTreeModule& m) -> TDataSet& { return m.CFG_POINTS; }, "POINT_ID", list);
}

std::int32_t PointImage(std::int32_t daType, std::int32_t ioType) {
    switch (daType) {
        case 1: return kPointImage + ioType;
        case 2:
        case 4: return kPointImage + 4 + ioType;
        case 3:
        case 5: return kPointImage + 8 + ioType;
        case 6:
        case 7: return kPointImage + 12 + ioType;
        default: return kPointImage;
    }
}

}  // namespace project_tree

// The pictures.

void TProjectTreeSource::LoadImages(TImageList& images) {
    if (images.Height() != TImageList::kDefaultSide) return;
    LoadProjectTreeImages(images);
}

}  // namespace velmora
