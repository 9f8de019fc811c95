#include "desktop/workbench/grids/grid_frames.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QTimer>

#include "core/points/display_defaults.h"
#include "desktop/common/client/client_data_set2.h"
#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/dialogs/columns_dialog.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/explorer_pages.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "desktop/workbench/shell/workbench_settings.h"
#include "desktop/workbench/tree/archives/archive_items.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/media/media_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/nodes/task_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "desktop/workbench/tree/users/user_items.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/format_settings.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/message_box.h"
#include "platform/data/errors.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"

namespace velmora {
namespace {

// The current record of a data set as the conversions read it.
class DataSetRow : public CellRow {
public:
    explicit DataSetRow(const TDataSet& rows) : rows_(rows) {}
    bool IsNull(std::string_view field) const override {
        const TField* const found = rows_.FindField(field);
        return found == nullptr || found->IsNull();
    }
    double Number(std::string_view field) const override {
        const TField* const found = rows_.FindField(field);
        return found == nullptr || found->IsNull() ? 0 : found->AsFloat();
    }
    std::string Text(std::string_view field) const override {
        const TField* const found = rows_.FindField(field);
        return found == nullptr ? std::string{} : found->AsString();
    }
    int Size(std::string_view field) const override {
        const TField* const found = rows_.FindField(field);
        return found == nullptr ? 0 : found->Size();
    }

private:
    const TDataSet& rows_;
};

// The lookups of the grid's project; painting asks only the module's caches.
class ModuleLookups : public CellLookups {
public:
    explicit ModuleLookups(TVelServerModule* module) : module_(module) {}
    std::optional<std::string> ProjectTimeZone() override {
        if (module_ == nullptr) return std::nullopt;
        return module_->GetProjectTimeZone();
    }
    // The full texts behind a cut cell are fetched only over a live connection: painting never reconnects.
    std::optional<std::string> DevicePath(std::int32_t deviceId, int kind) override {
        std::string path;
        if (!Connected() || !module_->GetDevicePath(deviceId, kind, path)) return std::nullopt;
        return path;
    }
    std::optional<std::string> PointDevicePaths(std::int32_t pointId, int kind) override {
        std::string paths;
        if (!Connected()) return std::nullopt;
        module_->GetPointDevicePaths(pointId, kind, paths);
        return paths;
    }
    std::optional<std::string> ProgramNodeNames(std::int32_t programId) override {
        std::string names;
        if (!Connected()) return std::nullopt;
        module_->GetProgramNodeNames(programId, names);
        return names;
    }
    std::optional<std::string> SchemeNodeNames(std::int32_t schemeId) override {
        std::string names;
        if (!Connected()) return std::nullopt;
        module_->GetSchemeNodeNames(schemeId, names);
        return names;
    }
    std::optional<std::string> SchemeName(std::int32_t schemeId) override {
        std::string name;
        if (module_ == nullptr || !module_->GetSchemeName(schemeId, name)) return std::nullopt;
        return name;
    }

    std::optional<std::string> PointName(std::int32_t pointId) override {
        std::string name;
        if (module_ == nullptr || !module_->GetPointName(pointId, name)) return std::nullopt;
        return name;
    }
    std::optional<std::string> SeverityName(std::int32_t level) override {
        if (module_ == nullptr) return std::nullopt;
        std::array<SeverityRecord, kStatusTableSize> table{};
        const int count = module_->GetSeverityTable(table);
        return std::string{ShmGetSeverityName(level, SeverityTable{table.data(), static_cast<std::size_t>(count)})};
    }
    std::optional<std::int32_t> FindSeverity(std::string_view text) override {
        std::int32_t level = 0;
        if (module_ == nullptr || !module_->FindSeverity(text, level)) return std::nullopt;
        return level;
    }
    std::optional<EventFacts> EventOf(std::int32_t eventId) override {
        if (module_ == nullptr) return std::nullopt;
        TClientDataSet2& events = module_->DataSet("CFG_EVENTS");
        if (!events.Active()) return std::nullopt;
        if (IntegerOf(events, "EVENT_ID") != eventId && !events.Locate("EVENT_ID", eventId)) return std::nullopt;
        EventFacts facts{.eventType = IntegerOf(events, "EVENT_TYPE")};
        if (const TField* const point = events.FindField("SOURCE_POINT_ID"); point != nullptr && !point->IsNull()) {
            facts.sourcePoint = IntegerOf(events, "SOURCE_POINT_ID");
        }
        return facts;
    }

private:
    bool Connected() const { return module_ != nullptr && module_->IsConnected(); }
    static std::int32_t IntegerOf(const TDataSet& rows, std::string_view field) {
        const TField* const found = rows.FindField(field);
        return found == nullptr || found->IsNull() ? 0 : static_cast<std::int32_t>(std::lround(found->AsFloat()));
    }

    TVelServerModule* module_;
};

struct PageOfFrame {
    GridFrame frame;
    int page;
};
constexpr PageOfFrame kPages[] = {
    {GridFrame::Nodes, kNodesPage},         {GridFrame::Tasks, kTasksPage},
    {GridFrame::Points, kPointsPage},       {GridFrame::Programs1, kPrograms1Page},
    {GridFrame::Programs2, kPrograms2Page}, {GridFrame::Schemes1, kSchemes1Page},
    {GridFrame::Schemes2, kSchemes2Page},   {GridFrame::Schemes3, kSchemes3Page},
    {GridFrame::Media1, kMedia1Page},       {GridFrame::Media2, kMedia2Page},
    {GridFrame::Aggrs, kAggrsPage},         {GridFrame::Archives, kArchivesPage},
    {GridFrame::Users, kUsersPage},         {GridFrame::Groups, kGroupsPage},
    {GridFrame::Events, kEventsPage},       {GridFrame::Conditions, kConditionsPage},
};

bool BelowNode(const TDataTreeItem& item) {
    auto* const own = dynamic_cast<TWorkbenchTreeItem*>(const_cast<TDataTreeItem*>(&item));
    return own != nullptr && own->GetNodeItem() != nullptr;
}

template <class... Classes>
bool IsOneOf(const TDataTreeItem* item) {
    return ((dynamic_cast<const Classes*>(item) != nullptr) || ...);
}

// 1 for a template's item, 0 for another scheme item, none for any other item.
std::optional<int> SchemeKindOf(const TDataTreeItem* item) {
    const auto* const scheme = dynamic_cast<const TCustomSchemeItem*>(item);
    if (scheme == nullptr) return std::nullopt;
    return scheme->IsTemplate() ? 1 : 0;
}

std::optional<std::int32_t> MediaKindOf(const TDataTreeItem* item) {
    const auto* const media = dynamic_cast<const TCustomMediaItem*>(item);
    if (media == nullptr) return std::nullopt;
    return media->MediaType();
}

// The accept test of each frame: a class test on the item, and for families one more of its properties.
bool FrameAccepts(GridFrame frame, const TDataTreeItem* item) {
    if (item == nullptr) return false;
    switch (frame) {
        case GridFrame::Nodes: return IsOneOf<TNodeListItem>(item);
        case GridFrame::Tasks: return IsOneOf<TTaskListItem>(item);
        case GridFrame::Points: return IsOneOf<TPointListItem, TPointItem>(item);
        case GridFrame::Programs1: return IsOneOf<TProgramListItem, TProgramItem>(item) && !BelowNode(*item);
        case GridFrame::Programs2: return IsOneOf<TProgramListItem, TProgramItem>(item) && BelowNode(*item);
        case GridFrame::Aggrs: return IsOneOf<TCustomAggrItem>(item);
        case GridFrame::Archives: return IsOneOf<TArchiveListItem>(item);
        case GridFrame::Users: return IsOneOf<TUserListItem>(item);
        case GridFrame::Events: return IsOneOf<TEventListItem>(item);
        case GridFrame::Conditions: return IsOneOf<TEventItem>(item);
        case GridFrame::Schemes1: return SchemeKindOf(item) == 1;
        case GridFrame::Schemes2: return SchemeKindOf(item) == 0 && !BelowNode(*item);
        case GridFrame::Schemes3: return SchemeKindOf(item) == 0 && BelowNode(*item);
        case GridFrame::Media1: return MediaKindOf(item) == 1;
        case GridFrame::Media2: return MediaKindOf(item) == 2;
        case GridFrame::Groups: return false;  // no tree item lists the groups
    }
    return false;
}

// What the project tree's items are, for the explorer's choice of page.
std::optional<ExplorerItemInfo> ClassifyItem(const TDataTreeItem& item) {
    using enum ExplorerItemKind;
    const auto info = [&](ExplorerItemKind kind) {
        return ExplorerItemInfo{.kind = kind, .underNode = BelowNode(item)};
    };
    if (IsOneOf<TUserListItem>(&item)) return info(UserList);
    if (IsOneOf<TUserItem>(&item)) return info(User);
    if (IsOneOf<TNodeListItem>(&item)) return info(NodeList);
    if (IsOneOf<TTaskListItem>(&item)) return info(TaskList);
    if (IsOneOf<TPointListItem>(&item)) return info(PointList);
    if (IsOneOf<TPointItem>(&item)) return info(Point);
    if (IsOneOf<TProgramListItem>(&item)) return info(ProgramList);
    if (IsOneOf<TProgramItem>(&item)) return info(Program);
    if (IsOneOf<TCustomAggrItem>(&item)) return info(AggrList);
    if (IsOneOf<TArchiveListItem>(&item)) return info(ArchiveList);
    if (IsOneOf<TArchiveItem>(&item)) return info(Archive);
    if (const std::optional<int> scheme = SchemeKindOf(&item)) {
        ExplorerItemInfo shown = info(IsOneOf<TSchemeItem>(&item) ? Scheme : SchemeList);
        shown.schemeKind = *scheme;
        return shown;
    }
    if (const std::optional<std::int32_t> media = MediaKindOf(&item)) {
        ExplorerItemInfo shown = info(IsOneOf<TMediaListItem>(&item) ? MediaList : Media);
        shown.mediaKind = *media;
        return shown;
    }
    if (IsOneOf<TEventsItem>(&item)) return info(EventsFolder);
    if (IsOneOf<TEventListItem>(&item)) return info(EventList);
    if (IsOneOf<TEventItem>(&item)) return info(Event);
    return std::nullopt;
}

constexpr int kPointsChanged = 141, kPointTypeMoved = 146, kPointNodeMoved = 144, kPointDeviceMoved = 145,
              kPointFolderMoved = 147;

TVelServerModule* ModuleOf(const TDataDBGridView& grid) {
    auto* const item = dynamic_cast<TWorkbenchTreeItem*>(grid.ShownItem());
    return item != nullptr ? item->GetServerModule() : nullptr;
}

std::int32_t IntegerOf(const TDataSet& rows, std::string_view field) {
    const TField* const found = rows.FindField(field);
    return found == nullptr || found->IsNull() ? 0 : static_cast<std::int32_t>(std::lround(found->AsFloat()));
}

// The column of the table that the grid's column shows, whatever the user moved or hid.
int TableColumn(TDataDBGridView& grid, const GridFrameTable& table, int gridColumn) {
    if (gridColumn < 0 || gridColumn >= grid.ColumnCount()) return -1;
    const int index = grid.GetColumn(gridColumn).Tag();
    return index >= 0 && index < static_cast<int>(table.columns.size()) ? index : -1;
}

// A device's ID rides on its line of the pick list.
TObject* IdObject(std::int32_t id) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(id));
}
std::int32_t IdOf(const TObject* object) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(object));
}

std::string DisplayNameOf(const TField& field) {
    return field.DisplayLabel.empty() ? field.FieldName() : field.DisplayLabel;
}

[[noreturn]] void Refused(const GridFrameTable& table, const TDataSet& rows, const std::exception& error) {
    const std::string_view typeField = table.failureBy == FailureBy::SchemeType  ? "SCHEME_TYPE"
                                       : table.failureBy == FailureBy::MediaType ? "MEDIA_TYPE"
                                                                                 : "";
    const std::string_view message = FailureMessage(table, typeField.empty() ? 0 : IntegerOf(rows, typeField));
    throw Exception{Format(message, std::string{error.what()})};
}

// Runs the write; a refusal cancels the data set's changes, and those of `partner` when given.
template <class Work>
void Applying(const GridFrameTable& table, TClientDataSet2& rows, TClientDataSet2* partner, Work work) {
    try {
        work();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        if (rows.IsEditing()) rows.Cancel();
        rows.CancelUpdates();
        if (partner != nullptr) {
            if (partner->IsEditing()) partner->Cancel();
            partner->CancelUpdates();
        }
        Refused(table, rows, error);
    }
}

void Notify(TVelServerModule& module, TDataSet& rows, int code, std::int32_t parent, std::int32_t key) {
    module.Callback().NotifyChange(&rows, code, key, parent);
}

std::string JoinIds(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + ";" + second;
}

void WritePointCell(TVelServerModule& module, TClientDataSet2& rows, const GridFrameTable& table, TField& field,
                    const std::string& text) {
    struct Place {
        std::int32_t node, ioType, device, folder;
        bool operator==(const Place&) const = default;
    };
    const auto placeOf = [&] {
        return Place{IntegerOf(rows, "NODE_ID"), IntegerOf(rows, "IO_TYPE"), IntegerOf(rows, "DEVICE_ID"),
                     IntegerOf(rows, "AGGR_ID")};
    };
    const std::int32_t pointId = IntegerOf(rows, table.idField);
    const Place before = placeOf();
    Place after = before;
    const std::string& name = field.FieldName();
    if (name == "DEVICE_OUT" || name == "SERVER_OUT") {
        rows.Cancel();
        const int kind = name == "DEVICE_OUT" ? 1 : 2;
        Applying(table, rows, nullptr, [&] {
            std::string ids, others;
            module.DeviceNamesToIds(text, kind, ids);
            module.GetPointDeviceIds(pointId, 3 - kind, others);
            module.SetPointOutDevices(JoinIds(ids, others), pointId);
        });
    } else {
        Applying(table, rows, nullptr, [&] {
            field.SetText(text);
            if (name == "STAT_FALSE_SET") {
                if (TField* const clear = rows.FindField("STAT_FALSE_CLR")) clear->SetText(text);
            }
            after = placeOf();
            rows.Post();
            rows.ApplyUpdates();
        });
    }
    Notify(module, rows, kPointsChanged, 0, pointId);
    const std::pair<int, std::int32_t Place::*> moves[] = {{kPointTypeMoved, &Place::ioType},
                                                           {kPointNodeMoved, &Place::node},
                                                           {kPointDeviceMoved, &Place::device},
                                                           {kPointFolderMoved, &Place::folder}};
    for (const auto& [code, member] : moves) {
        if (before.*member == after.*member) continue;
        Notify(module, rows, code, -(before.*member), pointId);
        Notify(module, rows, code, after.*member, pointId);
    }
}

void WriteEventCell(TVelServerModule& module, TClientDataSet2& rows, const GridFrameTable& table, TField& field,
                    const std::string& text) {
    const std::int32_t eventId = IntegerOf(rows, table.idField);
    const std::int32_t oldNode = IntegerOf(rows, "NODE_ID"), oldFolder = IntegerOf(rows, "AGGR_ID");
    std::int32_t newNode = oldNode, newFolder = oldFolder;
    Applying(table, rows, nullptr, [&] {
        field.SetText(text);
        newNode = IntegerOf(rows, "NODE_ID");
        newFolder = IntegerOf(rows, "AGGR_ID");
        rows.Post();
        rows.ApplyUpdates();
    });
    Notify(module, rows, table.changeCode, 0, eventId);
    constexpr int kEventNodeMoved = 224, kEventFolderMoved = 225;
    if (newNode != oldNode) {
        Notify(module, rows, kEventNodeMoved, -oldNode, eventId);
        Notify(module, rows, kEventNodeMoved, newNode, eventId);
    }
    if (newFolder != oldFolder) {
        Notify(module, rows, kEventFolderMoved, -oldFolder, eventId);
        Notify(module, rows, kEventFolderMoved, newFolder, eventId);
    }
}

void WriteCell(TDataDBGridView& grid, const GridFrameTable& table, TField& field, const std::string& text) {
    auto* const rows = dynamic_cast<TClientDataSet2*>(&field.DataSet());
    TVelServerModule* const module = ModuleOf(grid);
    if (rows == nullptr || module == nullptr || !rows->IsEditing()) return;
    if (table.writeBack == WriteBack::Points) return WritePointCell(*module, *rows, table, field, text);
    if (table.writeBack == WriteBack::Events) return WriteEventCell(*module, *rows, table, field, text);

    const std::int32_t key = IntegerOf(*rows, table.idField);
    const std::string& name = field.FieldName();
    TDataSet* notified = rows;
    const bool programs = table.writeBack == WriteBack::Programs;
    if ((programs || table.writeBack == WriteBack::Schemes) && name == "NODE_LIST") {
        rows->Cancel();
        Applying(table, *rows, nullptr, [&] {
            std::string ids;
            module->NodeNamesToIds(text, ids);
            programs ? module->SetProgramNodes(key, ids) : module->SetSchemeNodes(key, ids);
        });
    } else if ((programs || table.writeBack == WriteBack::Schemes) && field.Kind() == FieldKind::Calculated) {
        // The setter posts into the project table itself; cancelling this view keeps that change, and applying the
        // view applies the project table first.
        TClientDataSet2& master = module->DataSet(programs ? "CFG_PROGRAMS" : "CFG_SCHEMES");
        Applying(table, *rows, &master, [&] {
            field.SetText(text);
            rows->Cancel();
            rows->ApplyUpdates();
            if (master.ChangeCount() > 0) master.ApplyUpdates();
        });
        notified = &master;
    } else if (table.writeBack == WriteBack::Archives && name == "F_ACTIVE") {
        Applying(table, *rows, nullptr, [&] {
            field.SetText(text);
            rows->Post();
            module->SetCurrentArchive(IntegerOf(*rows, "NODE_ID"), key, IntegerOf(*rows, "F_ACTIVE") != 0);
        });
    } else {
        Applying(table, *rows, nullptr, [&] {
            field.SetText(text);
            rows->Post();
            rows->ApplyUpdates();
        });
    }
    Notify(*module, *notified, table.changeCode, 0, key);
}

bool AskToDisableAdministrator(const TDataSet& rows) {
    if (IntegerOf(rows, "USER_TYPE") != 0 || IntegerOf(rows, "F_DISABLED") != 0) return true;
    return ShowMessageBox({.text = DisableAdministratorQuestion(),
                           .icon = TMessageIcon::Warning,
                           .buttons = {TModalResult::mrYes, TModalResult::mrNo}}) == TModalResult::mrYes;
}

void FillPickList(TDataDBGridView& grid, const GridFrameTable& table, int column, TStringList& items) {
    TDataSet* const rows = grid.DataSet();
    if (rows == nullptr) return;
    const DataSetRow row{*rows};
    const GridColumn& spec = table.columns[static_cast<std::size_t>(column)];
    for (const std::string& name : VocabularyList(table, column, row)) items.Add(name);
    TVelServerModule* const module = ModuleOf(grid);
    if (module == nullptr) return;
    NameList list;
    try {
        switch (spec.pickSource) {
            case PickSource::NodeNames: module->GetNodeList(list); break;
            case PickSource::EuUnits: module->GetEuUnitList(list); break;
            case PickSource::EuFormats: module->GetEuFormatList(IntegerOf(*rows, "DA_TYPE"), list); break;
            case PickSource::InputIoDevices: module->GetNodeDeviceTree(1, 1, list); break;
            case PickSource::OutputIoDevices: module->GetNodeDeviceTree(2, 1, list); break;
            case PickSource::OutputServers: module->GetNodeDeviceTree(2, 2, list); break;
            case PickSource::InputServers: module->GetNodeDeviceTree(1, 2, list); break;
            case PickSource::SoundNames: module->GetMediaList(2, list); break;
            case PickSource::Severities: module->GetSeverityList(list); break;
            case PickSource::None:
            case PickSource::Vocabulary:
            case PickSource::Colours: break;
        }
    } catch (const std::exception&) {
        list.clear();
    }
    const bool devices = spec.kind == CellConversion::DevicePath || spec.kind == CellConversion::DevicePaths;
    for (const NamedId& entry : list) items.Add(entry.name, devices ? IdObject(entry.id) : nullptr);
}

// The first visible column carries the row's image.
bool FirstVisibleColumn(TDataDBGridView& grid, int column) {
    for (int index = 0; index < grid.ColumnCount(); ++index) {
        if (grid.GetColumn(index).Visible()) return index == column;
    }
    return false;
}

void AddColumns(TDataDBGridView& grid, const GridFrameTable& table) {
    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        const GridColumn& spec = table.columns[index];
        auto& column = static_cast<TDataDBGridColumn&>(grid.Columns().Add());
        column.SetTag(static_cast<int>(index));
        column.SetDefaultColumn(false);
        column.SetFieldName(std::string{spec.field});
        column.SetCaption(std::string{spec.caption});
        column.SetMinWidth(kColumnMinWidth);
        column.SetWidth(spec.width);
        column.SetReadOnly(spec.readOnly);
        column.SetVisible(!spec.hidden);
        column.SetEditStyle(spec.style == EditStyle::PickList   ? TGridEditStyle::gePickList
                            : spec.style == EditStyle::Ellipsis ? TGridEditStyle::geEllipsis
                                                                : TGridEditStyle::geSimple);
        if (!spec.sortFields.empty()) column.SetIndexFields(std::string{spec.sortFields});
        if (spec.kind == CellConversion::TransColor) {
            grid.SetCheckBoxes(true);
            column.SetCheckKind(TGridCheckKind::gcUserDefine);
        }
    }
}

// The colour dialog at the stored transparent colour; the colour text of the one chosen.
bool ChooseTransColor(const TDataSet& rows, std::string& text) {
    TColor color{IntegerOf(rows, "TRANS_COLOR")};
    std::vector<TColor> custom;
    if (!Dialogs().ChooseColor(color, custom)) return false;
    text = TransColorText(static_cast<std::int32_t>(color));
    return true;
}

// An image's transparent colour as a swatch on a background of its inverse; the two reserved values show no swatch.
void DrawTransColorSwatch(std::int32_t value, TBitmap& picture) {
    constexpr std::int32_t kColourBits = 0xFFFFFF, kWhite = 0xFFFFFF, kLightGrey = 0xC0C0C0;
    const bool reserved = value == kNoTransparency || value == kAutoTransparency;
    const std::int32_t colour = value & kColourBits;
    const TColor background{(colour == kWhite ? kLightGrey : colour) ^ kColourBits};
    picture.Fill(background);
    TBitmapCanvas canvas{picture};
    canvas.pen.color = clBlack;
    canvas.brush.color = reserved ? background : TColor{colour};
    canvas.Rectangle({2, 2, picture.Width() - 2, picture.Height() - 2});
}

// The grids of the explorer pages that exist; the main window's settings keep each one's layout under its name.
std::vector<Ref<TDataDBGridView>>& LiveGrids() {
    static std::vector<Ref<TDataDBGridView>> grids;
    return grids;
}

void ForEachLiveGrid(const std::function<void(TDataDBGridView&)>& visit) {
    std::erase_if(LiveGrids(), [](const Ref<TDataDBGridView>& grid) { return grid.Get() == nullptr; });
    for (const Ref<TDataDBGridView>& grid : LiveGrids()) visit(*grid.Get());
}

constexpr char kColumnLayout[] = "ColumnLayout", kSortColumn[] = "SortColumn", kSortDesc[] = "SortDesc";

void LoadGridLayouts(const TCustomIniFile& settings) {
    ForEachLiveGrid([&](TDataDBGridView& grid) {
        const std::string& section = grid.Name();
        grid.Columns().SetWidthsText(settings.ReadString(section, kColumnLayout));
        grid.SetSort(settings.ReadInteger(section, kSortColumn, -1), settings.ReadBool(section, kSortDesc, false));
        grid.SetGrayReadOnly(Settings().grayReadOnlyCells);
    });
}

void SaveGridLayouts(TCustomIniFile& settings) {
    ForEachLiveGrid([&](TDataDBGridView& grid) {
        const std::string& section = grid.Name();
        settings.WriteString(section, kColumnLayout, grid.Columns().GetWidthsText());
        settings.WriteInteger(section, kSortColumn, grid.SortColumn());
        settings.WriteBool(section, kSortDesc, grid.SortDescending());
    });
}

}  // namespace

TDataDBGridView* MakeProjectGrid(GridFrame frame) {
    const GridFrameTable& table = FrameTable(frame);
    auto* const grid = New<TDataDBGridView>(nullptr);
    grid->SetName(std::string{table.gridName});
    grid->ItemIdField = std::string{table.idField};
    grid->ItemNameField = std::string{table.nameField};
    grid->ItemNoField = std::string{table.noField};
    grid->ItemIndexField = std::string{table.indexFields};
    grid->ItemType = table.itemType;
    grid->AllowDeleteRecord = false;
    grid->AllowInsertRecord = false;
    grid->CancelOnDeactivate = true;
    grid->SetColumnClick(true);
    grid->SetMultiSelect(true);
    grid->SetShowIndicator(false);
    grid->SetDefaultLayout(false);
    grid->Header().SetFlat(false);
    grid->SetHighlightFocusRow(true);
    grid->SetShowCellTips(true);
    grid->SetShowGridHint(true);
    grid->SetColumnsFullDrag(true);
    grid->SetCursorKeys({TGridCursorKey::gkArrows, TGridCursorKey::gkMouse, TGridCursorKey::gkMouseWheel});
    grid->SetDefaultEditMenu(true);
    grid->SetDefaultHeaderMenu(true);
    grid->SetImageIndexDef(-1);
    grid->Header().SetSynchronized(true);
    grid->Header().SetFullSynchronizing(true);
    AddColumns(*grid, table);
    // The fixed part can hold no more columns than there are, so it is set once they exist.
    grid->Fixed().SetCount(1);

    grid->OnAcceptItem = [frame](TObject&, TDataTreeItem* item, bool& accept) { accept = FrameAccepts(frame, item); };
    grid->OnHeaderDetailsClick = [grid](TObject&) { ShowColumnsDialog({}, {}, grid, 0); };
    grid->OnGetCellText = [grid, &table](TObject&, TGridCell cell, std::string& text) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, table, cell.Col);
        if (rows == nullptr || column < 0) return;
        ModuleLookups lookups{ModuleOf(*grid)};
        if (std::optional<std::string> shown = CellText(table, column, DataSetRow{*rows}, lookups)) {
            text = std::move(*shown);
        }
    };
    // A condition that takes its point from its event shows that point in grey, and its editor starts empty.
    const auto inherited = [grid, &table](TGridCell cell) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, table, cell.Col);
        return rows != nullptr && rows->Active() && !rows->IsEmpty() && column >= 0 &&
               CellInherited(table, column, DataSetRow{*rows});
    };
    grid->OnGetCellColors = [grid, inherited](TObject&, TGridCell cell, TCanvas& canvas) {
        const bool edited = grid->EditorShown() && grid->EditorCell() == cell;
        if (!edited && inherited(cell)) canvas.font.color = clGrayText;
    };
    grid->OnGetEditText = [inherited](TObject&, TGridCell cell, std::string& text) {
        if (inherited(cell)) text.clear();
    };
    grid->OnGetCheckImage = [grid, &table](TObject&, TGridCell cell, TBitmap& picture) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, table, cell.Col);
        if (rows == nullptr || !rows->Active() || rows->IsEmpty() || column < 0) return;
        const GridColumn& spec = table.columns[static_cast<std::size_t>(column)];
        if (spec.kind != CellConversion::TransColor || rows->FieldByName(spec.field).IsNull()) {
            picture = {};
            return;
        }
        DrawTransColorSwatch(IntegerOf(*rows, spec.field), picture);
    };
    // The output devices of a point, one per line in the cell's hint.
    grid->OnGetTipsText = [grid, &table](TObject&, TGridCell cell, std::string& text) {
        const int column = TableColumn(*grid, table, cell.Col);
        if (column < 0) return;
        const std::string_view field = table.columns[static_cast<std::size_t>(column)].field;
        if (field == "DEVICE_OUT" || field == "SERVER_OUT") std::ranges::replace(text, ';', '\n');
    };
    // An opened list of input devices starts at the device that the editor names.
    grid->OnGetEditListIndex = [grid, &table](TObject&, TGridCell cell, const TStringList& items,
                                              const std::string& text, int& index) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, table, cell.Col);
        if (rows == nullptr || column < 0) return;
        const PickSource source = table.columns[static_cast<std::size_t>(column)].pickSource;
        if (source != PickSource::InputIoDevices && source != PickSource::InputServers) return;
        const std::int32_t ieType = source == PickSource::InputIoDevices ? 1 : 2;
        std::int32_t deviceId = IntegerOf(*rows, "DEVICE_ID");
        if (TVelServerModule* const module = ModuleOf(*grid)) {
            try {
                std::int32_t nodeId = 0;
                if (!module->FindDeviceId(text, ieType, deviceId, nodeId)) deviceId = 0;
            } catch (const std::exception&) {
                deviceId = 0;
            }
        }
        if (const int found = items.IndexOfObject(IdObject(deviceId)); found >= 0) index = found;
    };
    grid->OnGetEditList = [grid, &table](TObject&, TGridCell cell, TStringList& items) {
        const int column = TableColumn(*grid, table, cell.Col);
        if (column >= 0) FillPickList(*grid, table, column, items);
    };
    grid->OnSetEditText = [grid, &table](TObject&, TGridCell cell, std::string& text) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, table, cell.Col);
        TField* const field = grid->GetColumn(cell.Col).GetField();
        if (rows == nullptr || column < 0 || field == nullptr) return;
        const GridColumn& spec = table.columns[static_cast<std::size_t>(column)];
        const DataSetRow row{*rows};
        ModuleLookups lookups{ModuleOf(*grid)};
        std::string stored = EditToFieldText(table, column, text, row, lookups, DisplayNameOf(*field)).text;
        stored = FieldRuleText(table, column, *field, stored);
        if (spec.kind == CellConversion::UserState && stored == "1" && !AskToDisableAdministrator(*rows)) Abort();
        text = std::move(stored);
    };
    grid->OnSetFieldText = [grid, &table](TObject&, TField& field, const std::string& text) {
        WriteCell(*grid, table, field, text);
    };
    grid->OnGetCellReadOnly = [grid, &table](TObject&, TGridCell cell, bool& readOnly) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, table, cell.Col);
        if (rows == nullptr || column < 0) return;
        ModuleLookups lookups{ModuleOf(*grid)};
        if (CellReadOnly(table, column, DataSetRow{*rows}, lookups)) readOnly = true;
    };
    grid->OnGetEditStyle = [grid, &table](TObject&, TGridCell cell, TGridEditStyle& style) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, table, cell.Col);
        if (rows == nullptr || column < 0) return;
        if (CellPlain(table, column, DataSetRow{*rows})) {
            style = TGridEditStyle::geSimple;
            return;
        }
        switch (table.columns[static_cast<std::size_t>(column)].style) {
            case EditStyle::PickList: style = TGridEditStyle::gePickList; break;
            case EditStyle::Ellipsis: style = TGridEditStyle::geEllipsis; break;
            case EditStyle::Plain: break;
        }
    };
    grid->OnEditAcceptKey = [grid, &table](TObject&, TGridCell cell, char key, bool& accept) {
        const int column = TableColumn(*grid, table, cell.Col);
        const TFormatSettings& settings = FormatSettings();
        if (!accept && column >= 0) {
            accept = CellAcceptsKey(table, column, key, settings.timeSeparator, settings.dateSeparator);
        }
    };
    grid->OnEditCloseUpEx = [grid, &table](TObject&, TGridCell cell, const TStringList& items, int index,
                                           std::string& itemText, bool& accept) {
        const int column = TableColumn(*grid, table, cell.Col);
        if (!accept || column < 0 || index < 0 || index >= items.Count()) return;
        const CellConversion kind = table.columns[static_cast<std::size_t>(column)].kind;
        if (kind == CellConversion::TransColor && index == items.Count() - 1) {
            // "Другой...".
            accept = grid->DataSet() != nullptr && ChooseTransColor(*grid->DataSet(), itemText);
            return;
        }
        if (kind == CellConversion::DevicePath || kind == CellConversion::DevicePaths) {
            // The list shows the device tree; the editor takes the chosen device's path.
            if (TVelServerModule* const module = ModuleOf(*grid)) {
                try {
                    std::string path;
                    if (module->GetDevicePath(IdOf(items.Object(index)), 0, path)) itemText = std::move(path);
                } catch (const std::exception&) {
                    // the list's own text then
                }
            }
        }
        if (kind != CellConversion::NodeList && kind != CellConversion::DevicePaths) return;
        // A picked name joins those in the editor.
        const std::string current = grid->Edit() != nullptr ? grid->Edit()->Text() : std::string{};
        if (!current.empty()) itemText = current + ";" + itemText;
    };
    // The point chooser of a point column puts the chosen point's name into the editor, as if typed; the button of a
    // transparent colour opens the colour dialog.
    grid->OnEditButtonPress = [grid, &table](TObject&, TGridCell cell) {
        TDataSet* const rows = grid->DataSet();
        TVelServerModule* const module = ModuleOf(*grid);
        const int column = TableColumn(*grid, table, cell.Col);
        if (rows == nullptr || column < 0) return;
        const GridColumn& spec = table.columns[static_cast<std::size_t>(column)];
        if (spec.kind == CellConversion::TransColor) {
            std::string text;
            if (!ChooseTransColor(*rows, text)) return;
            grid->PutEditorText(text);
            if (TCustomGridEdit* const edit = grid->Edit()) edit->SelectAll();
            return;
        }
        if (module == nullptr) return;
        if (spec.kind != CellConversion::PointName && spec.kind != CellConversion::ConditionPoint) return;
        const std::string idField = spec.field == "STATE_POINT_NAME" ? "STATE_POINT_ID" : "SOURCE_POINT_ID";
        std::int32_t pointId = IntegerOf(*rows, idField);
        if (!BrowsePoint(module->ServerName(), module->ProjectGUID(), module->ProjectName, pointId)) return;
        std::string name;
        if (module->GetPointName(pointId, name)) grid->PutEditorText(name);
    };
    grid->OnEditCanceled = [grid](TObject&, TGridCell) {
        if (TDataSet* const rows = grid->DataSet(); rows != nullptr && rows->IsEditing()) rows->Cancel();
    };
    grid->OnGetCellImageEx = [grid, &table](TObject&, TGridCell cell, int& image, int& overlay) {
        TDataSet* const rows = grid->DataSet();
        if (rows == nullptr || !rows->Active() || !FirstVisibleColumn(*grid, cell.Col)) return;
        const bool belowNode = grid->ShownItem() != nullptr && BelowNode(*grid->ShownItem());
        const RowImage shown = FrameRowImage(table, DataSetRow{*rows}, belowNode);
        image = shown.image;
        overlay = shown.overlay;
    };
    grid->OnDataUpdateError = [grid](TObject&, const std::exception& error, TDBGridDataAction& action) {
        TDataTreeItem* const item = grid->ShownItem();
        if (item == nullptr) return;
        TDataTreeSource* const source = item->GetItemSource();
        // Refused input is told as it stands, not as a fault of the program, and keeps the editor open with its
        // text; only a refused write ends the edit.
        if (dynamic_cast<const EDataSetError*>(&error) != nullptr) {
            if (source == nullptr) return;
            source->ErrorFmt("%s."_cp, std::string{error.what()});
            action = TDBGridDataAction::gdaAbort;
            return;
        }
        if (TDataSet* const rows = grid->DataSet(); rows != nullptr && rows->IsEditing()) rows->Cancel();
        if (source != nullptr) source->ErrorFmt("%s."_cp, std::string{error.what()});
        action = TDBGridDataAction::gdaAbort;
        // After the message box has given the window back.
        if (ControlHost* const host = ControlHost::Of(*grid)) {
            QTimer::singleShot(0, host, [host, grid] {
                host->activateWindow();
                host->setFocus();
                grid->SetFocus();
            });
        }
    };
    if (TMainForm* const window = TMainForm::Instance()) grid->SetDataTree(&window->ProjectTreeView(0));
    grid->SetGrayReadOnly(Settings().grayReadOnlyCells);
    LiveGrids().emplace_back(grid);
    return grid;
}

void RegisterProjectGrids() {
    ShellPlugins& plugins = Plugins();
    ExplorerClassifier() = ClassifyItem;
    plugins.loadSettings.emplace_back(LoadGridLayouts);
    plugins.saveSettings.emplace_back(SaveGridLayouts);
    plugins.showColumns = [](QWidget* page) {
        auto* const host = dynamic_cast<ControlHost*>(page);
        auto* const grid = host != nullptr ? dynamic_cast<TCustomGridView*>(host->Control()) : nullptr;
        if (grid != nullptr) ShowColumnsDialog({}, {}, grid, 0);
    };
    for (const PageOfFrame& entry : kPages) {
        plugins.explorerPages[static_cast<std::size_t>(entry.page)] = [entry](QWidget* parent) -> QWidget* {
            TDataDBGridView* const grid = MakeProjectGrid(entry.frame);
            auto* const host = new ControlHost{*grid, parent};
            host->setObjectName(QString::fromStdString(std::string{FrameTable(entry.frame).page}));
            return host;
        };
    }
}

}  // namespace velmora
