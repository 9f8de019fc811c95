#include "desktop/workbench/tree/events/event_items.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/runtime_names/runtime_names.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/ident_map.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TEventListItem) {}
VELMORA_DESCRIBE(TEventsItem) {}
VELMORA_DESCRIBE(TEventItem) {}
VELMORA_DESCRIBE(TConditionItem) {}

namespace {

constexpr int kPointsDeleted = 143;
constexpr int kAggrDeleted = 183, kAggrDuplicated = 185;
constexpr int kEventChanged = 221, kEventsAdded = 222, kEventsDeleted = 223, kNodeEvents = 224, kFolderEvents = 225,
              kEventRecord = 226;
constexpr int kConditionChanged = 231, kConditionsAdded = 232, kConditionDeleted = 233, kEventConditions = 234,
              kConditionRecord = 235;

constexpr std::string_view kMissingEvent = "Событие не существует.\rВозможно, оно удалена другим пользователем"_cp;
constexpr std::string_view kMissingCondition = "Условие не существует.\rВозможно, оно удалено другим пользователем"_cp;
constexpr std::int32_t kNodeListImage = 18;
constexpr std::int32_t kSoundMedia = 2;
constexpr std::int32_t kEventServerTasks[] = {86, 87};
constexpr int kTypedListCount = 4;

// Conditions of these kinds stand at most once in an event.
bool IsUniqueConditionType(std::int32_t type) {
    return type >= 1 && type <= 10;
}

bool IsLowLimit(std::int32_t type) {
    return (type >= 6 && type <= 9) || type == 12;
}

std::string_view TypedListName(std::int32_t eventType) {
    const std::optional<std::string_view> name = IntToIdent(eventType, ConditionEventKindNames());
    return name ? *name : "События"_cp;
}

std::string NumberText(std::int32_t value) {
    return std::to_string(value);
}

// Payload ids through a name list of this project: 0 for an id that is missing or names nothing here.
std::string MappedId(const std::unordered_map<std::int32_t, std::int32_t>& map, std::string_view oldId) {
    const auto found = map.find(StrToIntDef(Trim(oldId), 0));
    return NumberText(found == map.end() ? 0 : found->second);
}

}  // namespace

int CompareConditions(const ConditionOrderKey& a, const ConditionOrderKey& b) {
    if (a.type != b.type) {
        if (a.type == kReturnToNormal) return 1;
        if (b.type == kReturnToNormal) return -1;
        return a.type < b.type ? -1 : 1;
    }
    constexpr std::int32_t kLastLimitType = 16;
    if (a.type > kReturnToNormal && a.type <= kLastLimitType && a.limit != b.limit) {
        const bool ascending = IsLowLimit(a.type);
        return (a.limit < b.limit) == ascending ? -1 : 1;
    }
    if (a.type <= kReturnToNormal) return 0;
    if (a.severity != b.severity) return a.severity > b.severity ? -1 : 1;
    return 0;
}

// Lists.

TEventListItem::TEventListItem() {
    SetItemName("События"_cp);
    SetItemType(item_type::kEventList);
    SetImageIndex(item_image::kEventList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Paste, TDataTreeCapability::Print,
          TDataTreeCapability::Export, TDataTreeCapability::ItemsCount, TDataTreeCapability::Drop,
          TDataTreeCapability::DeleteItems, TDataTreeCapability::DuplicateItems, TDataTreeCapability::CutItems,
          TDataTreeCapability::CopyItems, TDataTreeCapability::DragItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

std::int32_t TEventListItem::NodeId() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return node != nullptr ? node->ItemId() : 0;
}

bool TEventListItem::IsNodeList() {
    return GetNodeItem() != nullptr;
}

bool TEventListItem::FolderId(std::int32_t& aggrId) {
    TWorkbenchTreeItem* const folder = GetAggrItem();
    aggrId = folder != nullptr ? folder->ItemId() : 0;
    return folder != nullptr;
}

std::string TEventListItem::GetDisplayName() const {
    if (eventType_ != 0) return std::string{TypedListName(eventType_)};
    return const_cast<TEventListItem*>(this)->IsNodeList() ? "События узла"_cp : "События"_cp;
}

std::string TEventListItem::GetCaption() const {
    auto* const self = const_cast<TEventListItem*>(this);
    std::string caption = GetProjectName() + " - ";
    if (TWorkbenchTreeItem* const folder = self->GetAggrItem()) caption += folder->ItemName() + " - ";
    if (TWorkbenchTreeItem* const node = self->GetNodeItem()) caption += node->ItemName() + " - ";
    return caption + GetDisplayName();
}

std::string TEventListItem::GetItemDescription() const {
    auto* const self = const_cast<TEventListItem*>(this);
    std::int32_t aggr = 0;
    if (eventType_ != 0) return Format("Список событий с условиями типа \"%s\""_cp, GetDisplayName());
    if (self->IsNodeList()) return "Список событий узла, которые он формирует и рассылает на другие узлы проекта"_cp;
    if (self->FolderId(aggr)) return "Список событий папки"_cp;
    return "Все события проекта"_cp;
}

std::string TEventListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (!ItemsLoaded()) return "Загрузка списка событий..."_cp;
    auto* const self = const_cast<TEventListItem*>(this);
    std::int32_t aggr = 0;
    if (self->IsNodeList()) {
        return eventType_ != 0 ? "Нет событий этого типа, принадлежащих узлу. Щелкните здесь правой кнопкой мыши, "
                                 "чтобы создать новое или добавить существующее событие."_cp
                               : "Нет событий, принадлежащих узлу. Щелкните здесь правой кнопкой мыши, чтобы создать "
                                 "новое или добавить существующее событие."_cp;
    }
    if (self->FolderId(aggr)) {
        return "Нет событий в папке. Щелкните здесь правой кнопкой мыши, чтобы создать новое событие."_cp;
    }
    return eventType_ != 0
               ? "Нет событий этого типа.  Щелкните здесь правой кнопкой мыши, чтобы создать новое событие."_cp
               : "Нет событий в проекте. Щелкните здесь правой кнопкой мыши, чтобы создать новое событие."_cp;
}

std::int32_t TEventListItem::GetImageIndex() const {
    auto* const self = const_cast<TEventListItem*>(this);
    std::int32_t aggr = 0;
    if (eventType_ != 0) return item_image::kTypedList;
    if (self->IsNodeList() || self->FolderId(aggr)) return kNodeListImage;
    return item_image::kEventList;
}

bool TEventListItem::GetVisible() const {
    std::int32_t aggr = 0;
    if (const_cast<TEventListItem*>(this)->FolderId(aggr) && ItemsLoaded() && GetItemCount() == 0) {
        return false;
    }
    return TWorkbenchListItem::GetVisible();
}

std::string TEventListItem::GetFilterText() {
    std::string filter;
    std::int32_t aggr = 0;
    if (IsNodeList()) {
        filter = "NOT (NODE_ID IS NULL) AND NODE_ID=" + NumberText(NodeId());
    } else if (FolderId(aggr)) {
        filter = aggr != 0 ? "NOT (AGGR_ID IS NULL) AND AGGR_ID=" + NumberText(aggr)
                           : std::string{"(AGGR_ID IS NULL) OR (AGGR_ID=0)"};
    }
    if (eventType_ != 0) {
        if (!filter.empty()) filter += " AND ";
        filter += "EVENT_TYPE=" + NumberText(eventType_);
    }
    return filter;
}

TEventItem* TEventListItem::FindEventItem(std::int32_t eventId, std::int32_t /*eventType*/) {
    if (!ItemsLoaded()) LoadItems(false, false, false);
    return dynamic_cast<TEventItem*>(FindChildById(eventId));
}

TDataSet* TEventListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_EVENTS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = GetFilterText();
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(!filter.empty());
    return &view;
}

void TEventListItem::Changed(bool childItems) {
    std::int32_t aggr = 0;
    if (childItems && FolderId(aggr)) {
        if (TWorkbenchTreeItem* const folder = GetAggrItem(); folder != nullptr && folder != this) {
            folder->Changed(true);
            return;
        }
    }
    TWorkbenchListItem::Changed(childItems);
}

bool TEventListItem::CanCopy() const {
    return GetItemCount() > 0;
}

bool TEventListItem::CanPaste() const {
    try {
        if (!TWorkbenchListItem::CanPaste()) return false;
        auto* const module = const_cast<TEventListItem*>(this)->GetServerModule();
        FieldLines head;
        if (module == nullptr || !module->ClipboardHasFormat(TransferKind::Event, &head)) return false;
        if (eventType_ == 0) return true;
        return PayloadReader{head}.Integer("Header", "EventType", 0) == eventType_;
    } catch (const std::exception&) {
        return false;
    }
}

std::string_view TEventListItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка событий. %s."_cp;
}

ListLoadMessages TEventListItem::LoadMessages() const {
    std::int32_t aggr = 0;
    if (const_cast<TEventListItem*>(this)->FolderId(aggr) && aggr != 0) return {};
    return {"Не удается загрузить список событий:\r\r%s."_cp, "Не удается обновить список событий:\r\r%s."_cp};
}

TEventItem* TEventListItem::AddOrUpdateEvent(const TDataSet& record) {
    const EventFields rows{record};
    std::int32_t aggr = 0;
    const bool inFolder = FolderId(aggr);
    if ((inFolder && rows.Integer(EventFields::kAggrId) != aggr) ||
        (IsNodeList() && rows.Integer(EventFields::kNodeId) != NodeId()) ||
        (eventType_ != 0 && rows.Integer(EventFields::kEventType) != eventType_)) {
        return nullptr;
    }
    const std::int32_t id = rows.Integer(EventFields::kEventId);
    auto* event = dynamic_cast<TEventItem*>(FindChildById(id));
    if (event == nullptr) {
        event = TDataTreeItem::Create<TEventItem>(this);
        event->SetItemId(id);
        event->SetNodeLink(IsNodeList());
        try {
            event->AssignRecord(rows);
        } catch (...) {
            event->Free();
            throw;
        }
    } else {
        event->AssignRecord(rows);
    }
    return event;
}

void TEventListItem::LoadRecords(TVelServerModule& module) {
    for (const std::string_view table :
         {"CFG_TIME_ZONE", "CFG_NODES", "CFG_POINTS", "CFG_SEVERITY", "CFG_CONDITIONS", "CFG_EVENTS"}) {
        module.RefreshDataSet(module.DataSet(table));
    }
    for (TDataTreeItem* const child : Items()) {
        if (child->ItemType() != item_type::kEvent) child->SetTag(0);
    }
    const bool nodeList = IsNodeList();
    const auto take = [&](const EventFields& fields) {
        const std::int32_t id = fields.Integer(EventFields::kEventId);
        if (TEventItem* const claimed = Claim<TEventItem>(id, [&] {
                auto* const event = TDataTreeItem::Create<TEventItem>(this);
                event->SetNodeLink(nodeList);
                return event;
            })) {
            claimed->AssignRecord(fields);
        }
    };
    // A node's events come through the hash of NODE_ID and a folder's through AGGR_ID, as the point lists take
    // theirs: a filter would test every event of the project for each list.
    TClientDataSet2& events = module.DataSet("CFG_EVENTS");
    std::int32_t aggr = 0;
    const bool inFolder = !nodeList && FolderId(aggr);
    const std::int32_t key = nodeList ? NodeId() : aggr;
    if (key != 0 && (nodeList || inFolder)) {
        std::optional<EventFields> fields;  // found once for each data set the rows come from
        return ForEachRowWith(events, nodeList ? "NODE_ID" : "AGGR_ID", key, [&](const TDataSet& rows) {
            if (!fields || !fields->Reads(rows)) fields.emplace(rows);
            if (eventType_ == 0 || fields->Integer(EventFields::kEventType) == eventType_) take(*fields);
        });
    }
    TClientDataSet2 rows;
    rows.CloneCursor(events, /*reset=*/true);
    const std::string filter = GetFilterText();
    rows.SetFilter(filter);
    rows.SetFiltered(!filter.empty());
    const EventFields fields{rows};  // one pass over one data set
    for (rows.First(); !rows.Eof(); rows.Next()) take(fields);
}

void TEventListItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t parent = notice.parentId;
    const std::int32_t id = notice.itemId;
    const auto reload = [this] { LoadItems(false, true, false); };
    const auto freeChild = [this](std::int32_t eventId) {
        if (TWorkbenchTreeItem* const event = FindChildById(eventId);
            event != nullptr && event->ItemType() == item_type::kEvent) {
            ReleaseItem(*event);
        }
    };
    std::int32_t aggr = 0;
    const bool inFolder = FolderId(aggr);
    switch (notice.changeCode) {
        case kAggrDeleted: reload(); break;
        case kAggrDuplicated:
            if (!inFolder) reload();
            break;
        case kEventChanged:
            if (id == 0) {
                reload();
                Changed(true);
            } else if (auto* const event = dynamic_cast<TEventItem*>(FindChildById(id));
                       event != nullptr && notice.dataSet != nullptr) {
                event->AssignRecord(*notice.dataSet);
                ResortItem(*event);
            }
            break;
        case kEventsAdded:
            if (id == 0) {
                reload();
            } else if (ItemsLoaded() && notice.dataSet != nullptr && AddOrUpdateEvent(*notice.dataSet) != nullptr) {
                SortItems(false);
            }
            break;
        case kEventsDeleted:
            if (id == 0) {
                reload();
            } else {
                freeChild(id);
            }
            break;
        case kNodeEvents:
            if (!IsNodeList()) break;
            if (parent >= 0 || id == 0) {
                reload();
            } else if (-parent == NodeId()) {
                freeChild(id);
            }
            break;
        case kFolderEvents:
            if (!inFolder || std::abs(parent) != aggr) break;
            if (parent < 0 && id != 0) {
                freeChild(id);
            } else {
                reload();
            }
            break;
        default: break;
    }
}

// The payload.

FieldLines TEventListItem::BuildEventPayload(const TStringList& rows) {
    TVelServerModule& module = ServerModule();
    TClientDataSet2& events = module.DataSet("CFG_EVENTS");
    TClientDataSet2 conditions;
    conditions.CloneCursor(module.DataSet("CFG_CONDITIONS"), /*reset=*/true);
    FieldLines lines;
    module.WriteHeaderSection(TransferKind::Event, lines);
    const std::size_t counts = lines.size();
    lines.push_back("EventCount=0");
    lines.emplace_back();
    lines.push_back("EventType=" + NumberText(eventType_));
    int events_ = 0, conditions_ = 0;
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        events.GotoBookmark(bookmark);
        module.WriteRecordSection(events, PayloadReader::Numbered("Event", ++events_), lines);
        conditions.SetFilter("EVENT_ID=" + NumberText(IntegerOf(events, "EVENT_ID")));
        conditions.SetFiltered(true);
        for (conditions.First(); !conditions.Eof(); conditions.Next()) {
            module.WriteRecordSection(conditions, PayloadReader::Numbered("Condition", ++conditions_), lines);
        }
    }
    lines[counts] = "EventCount=" + NumberText(events_);
    lines[counts + 1] = "ConditionCount=" + NumberText(conditions_);
    module.WriteMediaListSection(kSoundMedia, "SoundList", lines);
    module.WritePointListSection("PointList", lines);
    return lines;
}

TEventItem* TEventListItem::PasteEvents(const FieldLines& lines) {
    const PayloadReader payload{lines};
    const int eventCount = payload.Integer("Header", "EventCount", 0);
    if (eventCount <= 0) return nullptr;
    const int conditionCount = std::max(payload.Integer("Header", "ConditionCount", 0), 0);
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    TClientDataSet2& events = module.DataSet("CFG_EVENTS");
    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    for (TClientDataSet2* rows : {&module.DataSet("CFG_SEVERITY"), &events, &conditions}) module.RefreshDataSet(*rows);
    const bool foreign = payload.Value("Header", "ProjectGUID") != GetProjectGUID();
    std::unordered_map<std::int32_t, std::int32_t> sounds, points, newEvents;
    if (foreign) {
        for (const auto& [oldId, name] : ReadIdSection(payload, "SoundList")) {
            std::int32_t id = 0;
            sounds[oldId] = module.FindMediaIdByName(kSoundMedia, name, id) ? id : 0;
        }
        for (const auto& [oldId, name] : ReadIdSection(payload, "PointList")) {
            std::int32_t id = 0;
            points[oldId] = module.FindPointIdByName(name, id) ? id : 0;
        }
    }
    std::int32_t aggr = 0;
    const bool inFolder = FolderId(aggr);
    const bool nodeList = IsNodeList();
    std::int32_t last = 0;
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> eventIds = NewRecordIds(module, "PROC_NEW_EVENT_ID2", eventCount);
        const std::vector<std::int32_t> conditionIds =
            conditionCount > 0 ? NewRecordIds(module, "PROC_NEW_CONDITION_ID", conditionCount)
                               : std::vector<std::int32_t>{};
        for (int i = 1; i <= eventCount; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered("Event", i));
            const std::int32_t oldId = FieldLineInteger(row, "EVENT_ID");
            if (foreign) {
                SetFieldLine(row, "NODE_ID", "0");
                SetFieldLine(row, "AGGR_ID", "0");
                for (const std::string_view field : {"SOURCE_POINT_ID", "STATE_POINT_ID"}) {
                    SetFieldLine(row, field, MappedId(points, FieldLineValue(row, field)));
                }
                SetFieldLine(row, "SOUND_ID", MappedId(sounds, FieldLineValue(row, "SOUND_ID")));
            }
            if (nodeList) SetFieldLine(row, "NODE_ID", NumberText(NodeId()));
            if (inFolder && aggr != 0) SetFieldLine(row, "AGGR_ID", NumberText(aggr));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "EVENT_NO", "0");
            last = eventIds[i - 1];
            module.InsertEvent(last, row);
            newEvents[oldId] = last;
        }
        transaction.Apply(events);
        for (int i = 1; i <= conditionCount; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered("Condition", i));
            if (foreign) {
                for (const std::string_view field : {"SOURCE_POINT_ID", "STATE_POINT_ID", "LIMIT_POINT_ID"}) {
                    SetFieldLine(row, field, MappedId(points, FieldLineValue(row, field)));
                }
                SetFieldLine(row, "SOUND_ID", MappedId(sounds, FieldLineValue(row, "SOUND_ID")));
            }
            SetFieldLine(row, "EVENT_ID", MappedId(newEvents, FieldLineValue(row, "EVENT_ID")));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "CONDITION_NO", "0");
            module.InsertCondition(conditionIds[i - 1], row);
        }
        if (conditionCount > 0) transaction.Apply(conditions);
        transaction.Commit();
    }
    NotifyChange(module, events, kEventsAdded, 0, 0);
    NotifyChange(module, events, kNodeEvents, nodeList ? NodeId() : 0, 0);
    NotifyChange(module, events, kFolderEvents, inFolder ? aggr : 0, 0);
    return dynamic_cast<TEventItem*>(FindChildById(last));
}

void TEventListItem::CopyEvents(const TStringList& rows) {
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается скопировать событие в буфер обмена:\r\r%s."_cp,
                           "Не удается скопировать события в буфер обмена:\r\r%s."_cp),
                   [&] {
                       const WaitCursor wait;
                       ServerModule().SetClipboardLines(TransferKind::Event, BuildEventPayload(rows));
                   });
}

void TEventListItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать список событий в буфер обмена:\r\r%s."_cp, [&] {
        TClientDataSet2 rows;
        rows.CloneCursor(ServerModule().DataSet("CFG_EVENTS"), true);
        const std::string filter = GetFilterText();
        rows.SetFilter(filter);
        rows.SetFiltered(!filter.empty());
        TStringList bookmarks;
        for (rows.First(); !rows.Eof(); rows.Next()) bookmarks.Add(BookmarkToStr(rows.GetBookmark()));
        CopyEvents(bookmarks);
    });
}

void TEventListItem::CopyItems(const TStringList& rows) {
    CopyEvents(rows);
}

void TEventListItem::CutItems(const TStringList& rows) {
    CopyEvents(rows);
    if (IsNodeList()) {
        RemoveFromNode(rows);
    } else {
        DeleteEvents(rows);
    }
}

void TEventListItem::DeleteItems(const TStringList& rows) {
    const bool several = rows.Count() > 1;
    if (IsNodeList()) {
        const std::string question =
            (several ? Format("Вы действительно хотите удалить привязку событий (%d шт.)?"_cp, rows.Count())
                     : std::string{"Вы действительно хотите удалить привязку события?"_cp}) +
            "\r\r" +
            (several
                 ? Format("Удаление привязки не приведет к удалению событий. %s."_cp,
                          "События больше не будут вычисляться, их сообщения не будут рассылаться на другие узлы"_cp)
                 : Format("Удаление привязки не приведет к удалению события. %s."_cp,
                          "Событие больше не будет вычисляться, его сообщения не будут рассылаться на другие "
                          "узлы"_cp));
        if (AskYesNo(*this, question)) RemoveFromNode(rows);
        return;
    }
    const std::string question = several ? Format("Вы действительно хотите удалить события (%d шт.)?"_cp, rows.Count())
                                         : std::string{"Вы действительно хотите удалить событие?"_cp};
    if (AskYesNo(*this, question)) DeleteEvents(rows);
}

void TEventListItem::DeleteEvents(const TStringList& rows) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& events = module.DataSet("CFG_EVENTS");
    std::vector<std::int32_t> deleted;
    const bool done = Reporting(
        *this, ByCount(rows.Count(), "Не удается удалить событие:\r\r%s."_cp, "Не удается удалить события:\r\r%s."_cp),
        [&] { deleted = DeleteRowsAt(events, rows, "EVENT_ID"); });
    if (!done) return;
    for (const std::int32_t id : deleted) module.PurgeEvent(id);
    NotifyChange(module, events, kEventsDeleted, 0, 0);
}

void TEventListItem::RemoveFromNode(const TStringList& rows) {
    if (!IsNodeList()) return;
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается удалить событие из списка событий узла:\r\r%s."_cp,
                           "Не удается удалить события из списка событий узла:\r\r%s."_cp),
                   [&] {
                       const WaitCursor wait;
                       TVelServerModule& module = ServerModule();
                       TClientDataSet2& events = module.DataSet("CFG_EVENTS");
                       UndoingOnFailure(events, [&] {
                           for (const TBookmark bookmark : RowBookmarks(rows)) {
                               events.GotoBookmark(bookmark);
                               events.Edit();
                               events.FieldByName("NODE_ID").SetValue(0);
                               events.Post();
                           }
                           events.ApplyUpdates();
                       });
                       NotifyChange(module, events, kNodeEvents, -NodeId(), 0);
                   });
}

int TEventListItem::DuplicateItems(const TStringList& rows) {
    return ReportingAbort(
        *this,
        ByCount(rows.Count(), "Не удается дублировать событие:\r\r%s."_cp, "Не удается дублировать события:\r\r%s."_cp),
        [&] {
            const WaitCursor wait;
            return PasteEvents(BuildEventPayload(rows)) != nullptr ? rows.Count() : 0;
        });
}

void TEventListItem::PasteFromClipboard() {
    ReportingAbort(*this, "Не удается вставить событие из буфера обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        FieldLines lines;
        if (ServerModule().GetClipboardLines(lines)) PasteEvents(lines);
    });
}

// Linking and creating.

namespace {

void AddEventServerTasks(TWorkbenchTreeItem& item, TVelServerModule& module, std::int32_t nodeId) {
    Reporting(item, "Не удается добавить задачу сервера событий в список задач узла:\r\r%s."_cp, [&] {
        module.AddTasks(std::vector<std::int32_t>(std::begin(kEventServerTasks), std::end(kEventServerTasks)), nodeId);
    });
}

}  // namespace

TEventItem* TEventListItem::LinkEvent(std::int32_t eventId) {
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    if (FolderId(aggr)) {
        ReportingAbort(*this, "Не удается переместить событие в папку:\r\r%s."_cp,
                       [&] { module.SetEventAggr(eventId, aggr); });
    }
    if (IsNodeList()) {
        const std::int32_t nodeId = NodeId();
        ReportingAbort(*this, "Не удается добавить событие в список событий узла:\r\r%s."_cp, [&] {
            TClientDataSet2& events = module.DataSet("CFG_EVENTS");
            if (!events.Locate("EVENT_ID", eventId)) throw Exception{std::string{kMissingEvent}};
            const std::int32_t oldNode = IntegerOf(events, "NODE_ID");
            if (oldNode == nodeId) return;
            EditRow(events, "EVENT_ID", eventId, kMissingEvent,
                    [&](TDataSet& row) { row.FieldByName("NODE_ID").SetValue(nodeId); });
            NotifyChange(module, events, kEventChanged, 0, eventId);
            NotifyChange(module, events, kNodeEvents, -oldNode, eventId);
            NotifyChange(module, events, kNodeEvents, nodeId, eventId);
        });
        AddEventServerTasks(*this, module, nodeId);
    }
    return FindEventItem(eventId, 0);
}

void TEventListItem::LinkEvents(const TStringList& rows) {
    if (rows.Empty()) return;
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    if (FolderId(aggr)) {
        ReportingAbort(*this,
                       ByCount(rows.Count(), "Не удается переместить событие в папку:\r\r%s."_cp,
                               "Не удается переместить события в папку:\r\r%s."_cp),
                       [&] { module.SetEventsAggr(RowBookmarks(rows), aggr); });
        return;
    }
    if (!IsNodeList()) return;
    const std::int32_t nodeId = NodeId();
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается добавить событие в список событий узла:\r\r%s."_cp,
                           "Не удается добавить события в список событий узла:\r\r%s."_cp),
                   [&] {
                       TClientDataSet2& events = module.DataSet("CFG_EVENTS");
                       UndoingOnFailure(events, [&] {
                           for (const TBookmark bookmark : RowBookmarks(rows)) {
                               events.GotoBookmark(bookmark);
                               if (IntegerOf(events, "NODE_ID") == nodeId) continue;
                               events.Edit();
                               events.FieldByName("NODE_ID").SetValue(nodeId);
                               events.Post();
                           }
                           events.ApplyUpdates();
                       });
                       NotifyChange(module, events, kNodeEvents, 0, 0);
                   });
    AddEventServerTasks(*this, module, nodeId);
}

TEventItem* TEventListItem::NewEvent(std::int32_t eventType, const std::string& name) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t eventId = ReportingAbort(*this, "Не удается создать событие:\r\r%s."_cp,
                                                [&] { return module.NewEvent(eventType, name); });
    Reporting(*this, "Не удается создать условия по умолчанию для нового события:\r\r%s."_cp,
              [&] { module.AddDefaultConditions(eventId, eventType); });
    try {
        LinkEvent(eventId);
    } catch (const std::exception&) {
        // The event stands in the project; the link is left to the user.
    }
    return FindEventItem(eventId, eventType);
}

// Drops.

void TEventListItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchListItem::DragOver(source, accept);
    std::int32_t aggr = 0;
    if (!IsNodeList() && !FolderId(aggr)) {
        accept = false;
        return;
    }
    if (auto* const event = dynamic_cast<TEventItem*>(&source)) {
        accept = event->GetProjectGUID() == GetProjectGUID() && (eventType_ == 0 || event->EventType() == eventType_);
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        auto* const list = dynamic_cast<TEventListItem*>(grid->shown);
        accept = list != nullptr && list != this && list->GetProjectGUID() == GetProjectGUID() &&
                 (eventType_ == 0 || list->EventType() == eventType_);
    }
}

void TEventListItem::DragDrop(TComponent& source) {
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    if (auto* const event = dynamic_cast<TEventItem*>(&source)) {
        LinkEvent(event->ItemId());
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        LinkEvents(grid->rows);
    }
}

TWorkbenchTreeModule::SubmenuFillers TEventListItem::Fillers() {
    return {{"AddEvent1",
             [this](TMenuItem& head) { return TreeModule().BuildEventMenu(head, eventType_, ItemTarget(*this)); }}};
}

std::vector<TMenuItem> TEventListItem::GetPopupMenu() {
    std::vector<TMenuItem> items = ModulePopupMenu("EventsPopupMenu", Fillers());
    FillActionSubmenu(items, "AddEvent1", Fillers().at("AddEvent1"));
    return items;
}

std::vector<TMenuItem> TEventListItem::GetMainMenu(IDataTreeView* view) {
    std::vector<TMenuItem> items = ModuleMainMenu("EventListMainMenu", view, Fillers());
    FillActionSubmenu(items, "AddEvent1", Fillers().at("AddEvent1"));
    return items;
}

// The events item with its typed lists.

TEventsItem::TEventsItem() {
    SetItemType(item_type::kEvents);
}

int TEventsItem::GetItemsCount() const {
    const int count = TEventListItem::GetItemsCount();
    return count < 0 ? count : std::max(count - kTypedListCount, 0);
}

int TEventsItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    const auto* first = dynamic_cast<const TEventListItem*>(&a);
    const auto* second = dynamic_cast<const TEventListItem*>(&b);
    if (first != nullptr && second != nullptr) {
        return IndexOfIdent(first->GetDisplayName(), ConditionEventKindNames()) -
               IndexOfIdent(second->GetDisplayName(), ConditionEventKindNames());
    }
    if (first != nullptr) return -1;
    if (second != nullptr) return 1;
    return TEventListItem::CompareItems(a, b);
}

void TEventsItem::DragOver(TComponent& source, bool& accept) {
    TEventListItem::DragOver(source, accept);
    if (!IsNodeList()) accept = false;
}

void TEventsItem::LoadRecords(TVelServerModule& module) {
    if (GetItemCount() == 0 || GetItem(0)->ItemType() != item_type::kEventList) {
        for (const TIdentMapEntry& kind : ConditionEventKindNames()) {
            TDataTreeItem::Create<TEventListItem>(this)->SetEventType(kind.value);
        }
    }
    TEventListItem::LoadRecords(module);
}

TEventItem* TEventsItem::FindEventItem(std::int32_t eventId, std::int32_t eventType) {
    if (!ItemsLoaded()) LoadItems(false, false, false);
    int asked = 0;
    for (TDataTreeItem* const child : Items()) {
        auto* const list = dynamic_cast<TEventListItem*>(child);
        if (list == nullptr || asked++ >= kTypedListCount) break;
        if (eventType != 0 && list->EventType() != eventType) continue;
        if (TEventItem* const event = list->FindEventItem(eventId, eventType)) return event;
    }
    return nullptr;
}

// An event.

TEventItem::TEventItem() {
    SetItemType(item_type::kEvent);
    SetImageIndex(item_image::kEvent);
    SetEmptyText("У этого события нет условий. Щелкните здесь правой кнопкой мыши, чтобы добавить условие."_cp);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::Delete, TDataTreeCapability::Rename, TDataTreeCapability::Duplicate,
          TDataTreeCapability::Cut, TDataTreeCapability::Copy, TDataTreeCapability::Print, TDataTreeCapability::Export,
          TDataTreeCapability::ItemsCount, TDataTreeCapability::Drag, TDataTreeCapability::Drop,
          TDataTreeCapability::ShowDescription, TDataTreeCapability::DeleteItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

TEventListItem* TEventItem::List() {
    return dynamic_cast<TEventListItem*>(ParentItem());
}

std::string TEventItem::GetCaption() const {
    return GetProjectName() + " - " + GetDisplayName();
}

std::int32_t TEventItem::GetOverlayIndex() const {
    return nodeLink_ ? 0 : -1;
}

TDataTreeCapabilities TEventItem::GetCapabilities() const {
    TDataTreeCapabilities capabilities = TWorkbenchListItem::GetCapabilities();
    if (!nodeLink_) {
        capabilities.Exclude(TDataTreeCapability::GotoLink);
        capabilities.Exclude(TDataTreeCapability::ShowLink);
    }
    return capabilities;
}

bool TEventItem::CanGotoLink() const {
    return nodeLink_ && TWorkbenchListItem::CanGotoLink();
}

bool TEventItem::CanShowLink() const {
    const TWorkbenchTreeSource* const source = GetTreeSource();
    return nodeLink_ && source != nullptr && source->DataTree2() != nullptr && TWorkbenchListItem::CanShowLink();
}

bool TEventItem::IsShownInTree() const {
    return ParentItem() == nullptr || ParentItem()->ItemType() != item_type::kEvents
               ? TWorkbenchListItem::IsShownInTree()
               : false;
}

std::string TEventItem::GetEmptyText() const {
    // A failed load says why there are no conditions: the event must not claim it has none.
    if (Error()) return ErrorText();
    return RowsEmptyText(TWorkbenchListItem::GetEmptyText());
}

TDataSet* TEventItem::ListDataSet() {
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    // Whether a condition's value is a limit of its point is read from its event, and a connection made again after
    // the server was lost, by a load of the conditions alone, has left the events closed: the limit would show blank
    // and a value typed there would go to the condition. The points the limit hook opens itself.
    module->RefreshDataSet(module->DataSet("CFG_EVENTS"));
    TClientDataSet2& view = module->DataSet("CFG_CONDITIONS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = "EVENT_ID=" + NumberText(ItemId());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

void TEventItem::AssignRecord(const EventFields& row) {
    if (row.Integer(EventFields::kEventId) != ItemId()) return;
    BeginUpdate();
    SetItemNo(row.Integer(EventFields::kEventNo));
    SetItemName(row.Text(EventFields::kEventName));
    SetItemDescription(row.Text(EventFields::kDescription));
    SetEventType(row.Integer(EventFields::kEventType));
    sourcePoint_ = row.Integer(EventFields::kSourcePointId);
    statePoint_ = row.Integer(EventFields::kStatePointId);
    EndUpdate();
}

void TEventItem::SetEventType(std::int32_t type) {
    if (type == eventType_) return;
    eventType_ = type;
    Changed(false);
}

std::string_view TEventItem::LoadErrorFormat() const {
    return "%s";
}

ListLoadMessages TEventItem::LoadMessages() const {
    return {"Не удается загрузить список условий события:\r\r%s."_cp,
            "Не удается обновить список условий события:\r\r%s."_cp};
}

void TEventItem::LoadRecords(TVelServerModule& module) {
    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    module.RefreshDataSet(conditions);  // opens it only: the list has read it
    // One pass over the rows of one data set: its fields are found once.
    std::optional<ConditionFields> fields;
    ForEachRowWith(conditions, "EVENT_ID", ItemId(), [&](TDataSet& row) {
        if (!fields || !fields->Reads(row)) fields.emplace(row);
        Claim<TConditionItem>(fields->Integer(ConditionFields::kConditionId))->AssignRecord(*fields);
    });
}

void TEventItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t id = notice.itemId;
    const auto reload = [this] { LoadItems(false, true, false); };
    switch (notice.changeCode) {
        case kPointsDeleted:
            if (id != 0 && sourcePoint_ == id) sourcePoint_ = 0;
            if (id != 0 && statePoint_ == id) statePoint_ = 0;
            break;
        case kEventRecord:
            if (id == ItemId() && notice.dataSet != nullptr) AssignRecord(*notice.dataSet);
            break;
        case kConditionChanged:
            if (id == 0) {
                reload();
                Changed(true);
            } else if (auto* const condition = dynamic_cast<TConditionItem*>(FindChildById(id));
                       condition != nullptr && notice.dataSet != nullptr) {
                condition->AssignRecord(*notice.dataSet);
                ResortItem(*condition);
            }
            break;
        case kConditionsAdded:
            if (id == 0) {
                reload();
            } else if (ItemsLoaded() && notice.dataSet != nullptr &&
                       IntegerOf(*notice.dataSet, "EVENT_ID") == ItemId()) {
                auto* condition = dynamic_cast<TConditionItem*>(FindChildById(id));
                if (condition == nullptr) {
                    condition = TDataTreeItem::Create<TConditionItem>(this);
                    condition->SetItemId(id);
                }
                condition->AssignRecord(*notice.dataSet);
                ResortItem(*condition);
            }
            break;
        case kConditionDeleted:
            if (id == 0) {
                reload();
            } else if (TWorkbenchTreeItem* const condition = FindChildById(id)) {
                ReleaseItem(*condition);
            }
            break;
        case kEventConditions:
            if (notice.parentId >= 0) {
                reload();
            } else if (-notice.parentId == ItemId()) {
                if (id == 0) {
                    reload();
                } else if (TWorkbenchTreeItem* const condition = FindChildById(id)) {
                    ReleaseItem(*condition);
                }
            }
            break;
        default: break;
    }
}

TStringList TEventItem::OwnBookmark() {
    TClientDataSet2& events = ServerModule().DataSet("CFG_EVENTS");
    if (!events.Locate("EVENT_ID", ItemId())) throw Exception{std::string{kMissingEvent}};
    TStringList rows;
    rows.Add(BookmarkToStr(events.GetBookmark()));
    return rows;
}

void TEventItem::CopyToClipboard() {
    TEventListItem* const list = List();
    if (list == nullptr) return;
    const TStringList rows = ReportingAbort(*this, "Не удается скопировать событие в буфер обмена:\r\r%s."_cp,
                                            [&] { return OwnBookmark(); });
    list->CopyItems(rows);
}

void TEventItem::CutToClipboard() {
    TEventListItem* const list = List();
    if (list == nullptr) return;
    const TStringList rows = ReportingAbort(*this, "Не удается скопировать событие в буфер обмена:\r\r%s."_cp,
                                            [&] { return OwnBookmark(); });
    list->CopyItems(rows);
    if (nodeLink_) {
        list->RemoveFromNode(rows);
    } else {
        list->DeleteEvents(rows);
    }
}

void TEventItem::Duplicate() {
    TEventListItem* const list = List();
    if (list == nullptr) return;
    const TStringList rows = ReportingAbort(*this, "Не удается скопировать событие в буфер обмена:\r\r%s."_cp,
                                            [&] { return OwnBookmark(); });
    list->DuplicateItems(rows);
}

void TEventItem::DeleteItem() {
    TEventListItem* const list = List();
    if (list == nullptr) return;
    if (nodeLink_) {
        const std::string question =
            std::string{"Вы действительно хотите удалить привязку события?"_cp} + "\r\r" +
            Format("Удаление привязки не приведет к удалению события. %s."_cp,
                   "Событие больше не будет вычисляться, его сообщения не будут рассылаться на другие узлы"_cp);
        if (!AskYesNo(*this, question)) return;
        const TStringList rows = OwnBookmark();
        list->RemoveFromNode(rows);
        return;
    }
    if (!AskYesNo(*this, "Вы действительно хотите удалить событие?"_cp)) return;
    const TStringList rows = OwnBookmark();
    list->DeleteEvents(rows);
}

void TEventItem::DeleteItems(const TStringList& rows) {
    const std::string question =
        rows.Count() < 2 ? std::string{"Вы действительно хотите удалить условие события?"_cp}
                         : Format("Вы действительно хотите удалить условия события (%d шт.)?"_cp, rows.Count());
    if (AskYesNo(*this, question)) DeleteConditions(rows);
}

void TEventItem::DeleteConditions(const TStringList& rows) {
    const WaitCursor wait;
    Reporting(*this,
              ByCount(rows.Count(), "Не удается удалить условие события:\r\r%s."_cp,
                      "Не удается удалить условия события:\r\r%s."_cp),
              [&] {
                  TVelServerModule& module = ServerModule();
                  TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
                  UndoingOnFailure(conditions, [&] {
                      for (const TBookmark bookmark : RowBookmarks(rows)) {
                          conditions.GotoBookmark(bookmark);
                          conditions.Delete();
                      }
                      conditions.ApplyUpdates();
                  });
                  NotifyChange(module, conditions, kEventConditions, -ItemId(), 0);
              });
}

void TEventItem::RenameItem(std::string_view newName) {
    ReportingAbort(*this, "Не удается переименовать событие:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& events = module.DataSet("CFG_EVENTS");
        EditRow(events, "EVENT_ID", ItemId(), kMissingEvent,
                [&](TDataSet& row) { row.FieldByName("EVENT_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, events, kEventChanged, 0, ItemId());
    });
}

void TEventItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchListItem::DragOver(source, accept);
    if (auto* const point = dynamic_cast<TPointItem*>(&source)) accept = point->GetProjectGUID() == GetProjectGUID();
}

void TEventItem::DragDrop(TComponent& source) {
    auto* const point = dynamic_cast<TPointItem*>(&source);
    if (point == nullptr) return;
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    SetSourcePoint(point->ItemId(), true);
}

bool TEventItem::GotoLink(IDataTreeView* view) {
    if (view == nullptr) return false;
    const WaitCursor wait;
    TEventItem* found = nullptr;
    if (TProjectItem* const project = GetProjectItem()) {
        project->LoadItems(false, false, false);
        for (TDataTreeItem* const resources : project->Items()) {
            if (resources->ItemType() != item_type::kResources) continue;
            resources->LoadItems(false, false, false);
            for (TDataTreeItem* const events : resources->Items()) {
                if (auto* const list = dynamic_cast<TEventsItem*>(events)) {
                    list->LoadItems(false, false, false);
                    found = dynamic_cast<TEventItem*>(list->FindChildById(ItemId()));
                }
            }
        }
    }
    if (found == nullptr || !view->SelectItem(found)) {
        ShowMessage(*this, Format("Не удается найти событие \"%s\"."_cp, ItemName()), TMessageIcon::Warning);
        return false;
    }
    return true;
}

bool TEventItem::ShowLink(IDataTreeView* view) {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr) return false;
    ITreeViewBinding* const first = source->DataTree();
    ITreeViewBinding* const second = source->DataTree2();
    ITreeViewBinding* const other = first != nullptr && view == first->View() ? second : first;
    return other != nullptr && GotoLink(other->View());
}

void TEventItem::RebuildConditionMenu(TMenuItem& submenu) {
    std::unordered_set<std::int32_t> present;
    // The menu is rebuilt whenever the window is idle: it reads the conditions of a connected module, but it never
    // dials a disconnected one, nor repeats a load that has failed. The entries then stay enabled, and adding a
    // condition tells whatever stands against it.
    if (!ItemsLoaded() && !Error() && ConnectedServerModule() != nullptr) LoadItems(false, false, false);
    for (TDataTreeItem* const child : Items()) {
        if (auto* const condition = dynamic_cast<TConditionItem*>(child)) present.insert(condition->ConditionType());
    }
    TreeModule().BuildConditionMenu(submenu, eventType_, ItemTarget(*this));
    for (TMenuItem& entry : submenu.items) {
        const std::optional<std::int32_t> type = LookupIdent(entry.caption, ConditionStateNames());
        if (type && IsUniqueConditionType(*type) && present.contains(*type)) entry.enabled = false;
    }
}

TWorkbenchTreeModule::SubmenuFillers TEventItem::Fillers() {
    return {{"AddCondition1", [this](TMenuItem& head) {
                 RebuildConditionMenu(head);
                 return !head.items.empty();
             }}};
}

std::vector<TMenuItem> TEventItem::GetPopupMenu() {
    std::vector<TMenuItem> items = ModulePopupMenu("EventPopupMenu", Fillers());
    FillActionSubmenu(items, "AddCondition1", Fillers().at("AddCondition1"));
    return items;
}

std::vector<TMenuItem> TEventItem::GetMainMenu(IDataTreeView* view) {
    std::vector<TMenuItem> items = ModuleMainMenu("EventMainMenu", view, Fillers());
    FillActionSubmenu(items, "AddCondition1", Fillers().at("AddCondition1"));
    return items;
}

namespace {

// The texts of an event's or a condition's two points, the source and the state point.
struct ItemPointTexts {
    std::string_view replaceState;
    std::string_view replaceSource;
    std::string_view assignState;
    std::string_view removeState;
    std::string_view assignSource;
    std::string_view removeSource;
};

constexpr ItemPointTexts kEventPointTexts{
    "Точка состояния для события \"%s\" уже назначена.\r\rЗаменить существующую точку состояния новой?"_cp,
    "Точка события \"%s\" уже назначена.\r\rЗаменить существующую точку события новой?"_cp,
    "Не удается назначить точку состояния события:\r\r%s."_cp,
    "Не удается удалить точку состояния у события:\r\r%s."_cp,
    "Не удается назначить точку события:\r\r%s."_cp,
    "Не удается удалить точку события:\r\r%s."_cp,
};

constexpr ItemPointTexts kConditionPointTexts{
    "Точка состояния для условия \"%s\" уже назначена.\r\rЗаменить существующую точку состояния новой?"_cp,
    "Точка условия \"%s\" уже назначена.\r\rЗаменить существующую точку условия новой?"_cp,
    "Не удается назначить точку состояния условия:\r\r%s."_cp,
    "Не удается удалить точку состояния условия:\r\r%s."_cp,
    "Не удается назначить точку условия:\r\r%s."_cp,
    "Не удается удалить точку условия:\r\r%s."_cp,
};

bool MayReplacePoint(TWorkbenchTreeItem& item, const ItemPointTexts& texts, bool state) {
    return AskYesNo(item, Format(state ? texts.replaceState : texts.replaceSource, item.GetDisplayName()));
}

// Stores the point through `store(module, state, pointId)`, asking first when another point is there.
template <class Item, class Store>
void AssignItemPoint(Item& item, const ItemPointTexts& texts, bool state, std::int32_t pointId, bool ask,
                     Store&& store) {
    const std::int32_t current = state ? item.StatePoint() : item.SourcePoint();
    if (ask && pointId != 0 && current != 0 && current != pointId && !MayReplacePoint(item, texts, state)) return;
    const std::string_view failure = state ? (pointId != 0 ? texts.assignState : texts.removeState)
                                           : (pointId != 0 ? texts.assignSource : texts.removeSource);
    ReportingAbort(item, failure, [&] {
        const WaitCursor wait;
        store(item.ServerModule(), state, pointId);
    });
}

// Makes a new point, gives it to the item through `assign(pointId)` and adds it to the item's node.
template <class Item, class Assign>
void NewItemPoint(Item& item, const ItemPointTexts& texts, bool state, std::int32_t ioType, std::int32_t daType,
                  const std::string& name, Assign&& assign) {
    if ((state ? item.StatePoint() : item.SourcePoint()) != 0 && !MayReplacePoint(item, texts, state)) return;
    const WaitCursor wait;
    TVelServerModule& module = item.ServerModule();
    const std::int32_t pointId = ReportingAbort(item, "Не удается создать новую точку:\r\r%s."_cp,
                                                [&] { return module.NewPoint(ioType, daType, name); });
    try {
        assign(pointId);
    } catch (const std::exception&) {
        // The new point stands in the project.
    }
    if (TWorkbenchTreeItem* const node = item.GetNodeItem()) {
        ReportingAbort(item, "Не удается добавить точку в список точек узла:\r\r%s."_cp,
                       [&] { module.SetPointNode(pointId, node->ItemId(), /*force=*/true); });
    }
}

}  // namespace

void TEventItem::SetPoint(bool state, std::int32_t pointId, bool ask) {
    AssignItemPoint(*this, kEventPointTexts, state, pointId, ask,
                    [this](TVelServerModule& module, bool toState, std::int32_t id) {
                        if (toState) {
                            module.SetEventStatePoint(ItemId(), id);
                        } else {
                            module.SetEventSourcePoint(ItemId(), id);
                        }
                    });
}

void TEventItem::SetSourcePoint(std::int32_t pointId, bool ask) {
    SetPoint(false, pointId, ask);
}

void TEventItem::SetStatePoint(std::int32_t pointId, bool ask) {
    SetPoint(true, pointId, ask);
}

void TEventItem::NewPoint(bool state, std::int32_t ioType, std::int32_t daType, const std::string& name) {
    NewItemPoint(*this, kEventPointTexts, state, ioType, daType, name,
                 [&](std::int32_t pointId) { SetPoint(state, pointId, false); });
}

void TEventItem::NewSourcePoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    NewPoint(false, ioType, daType, name);
}

void TEventItem::NewStatePoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    NewPoint(true, ioType, daType, name);
}

void TEventItem::SetFolder(std::int32_t aggrId) {
    ReportingAbort(*this,
                   aggrId != 0 ? "Не удается переместить событие в папку:\r\r%s."_cp
                               : "Не удается удалить событие из папки:\r\r%s."_cp,
                   [&] { ServerModule().SetEventAggr(ItemId(), aggrId); });
}

TConditionItem* TEventItem::NewCondition(std::int32_t conditionType) {
    const WaitCursor wait;
    // The menu offers every kind while the conditions are not read, as for a disconnected module: an event holds one
    // condition of a unique kind at most, so the one it has already is the answer, and a failed read ends here.
    if (IsUniqueConditionType(conditionType)) {
        LoadItems(false, false, false);
        if (Error()) throw EAbort{};
        for (TDataTreeItem* const child : Items()) {
            auto* const condition = dynamic_cast<TConditionItem*>(child);
            if (condition != nullptr && condition->ConditionType() == conditionType) return condition;
        }
    }
    const std::int32_t id = ReportingAbort(*this, "Не удается создать условие события:\r\r%s."_cp,
                                           [&] { return ServerModule().NewCondition(ItemId(), conditionType); });
    LoadItems(false, false, false);
    return dynamic_cast<TConditionItem*>(FindChildById(id));
}

void TEventItem::ReorderConditions() {
    const WaitCursor wait;
    LoadItems(false, false, false);
    std::vector<TConditionItem*> order;
    for (TDataTreeItem* const child : Items()) {
        if (auto* const condition = dynamic_cast<TConditionItem*>(child)) order.push_back(condition);
    }
    std::ranges::stable_sort(order, [](const TConditionItem* a, const TConditionItem* b) {
        return CompareConditions(a->OrderKey(), b->OrderKey()) < 0;
    });
    auto* const rows = dynamic_cast<TClientDataSet2*>(GetDataSet());
    if (rows == nullptr) return;
    Reporting(*this, "Не удается обновить порядок расчета условий:\r\r%s."_cp, [&] {
        UndoingOnFailure(*rows, [&] {
            std::int32_t position = 0;
            for (const TConditionItem* condition : order) {
                ++position;
                if (!rows->Locate("CONDITION_ID", condition->ItemId())) continue;
                rows->Edit();
                rows->FieldByName("CONDITION_INDEX")
                    .SetValue(condition->ConditionType() == kReturnToNormal ? kLastConditionIndex : position);
                rows->Post();
            }
            rows->ApplyUpdates();
        });
    });
}

// A condition.

TConditionItem::TConditionItem() {
    SetItemType(item_type::kCondition);
    SetImageIndex(item_image::kCondition);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Include(TDataTreeCapability::Delete);
    capabilities.Exclude(TDataTreeCapability::ShownInTree);
    SetCapabilities(capabilities);
}

std::int32_t TConditionItem::GetImageIndex() const {
    return ParentItem() != nullptr ? ParentItem()->GetImageIndex() : TWorkbenchListItem::GetImageIndex();
}

void TConditionItem::AssignRecord(const ConditionFields& row) {
    if (row.Integer(ConditionFields::kConditionId) != ItemId()) return;
    BeginUpdate();
    SetItemNo(row.Integer(ConditionFields::kConditionNo));
    SetItemName(row.Text(ConditionFields::kConditionName));
    if (const std::int32_t type = row.Integer(ConditionFields::kConditionType); type != conditionType_) {
        conditionType_ = type;
        Changed(false);
    }
    limit_ = row.Float(ConditionFields::kLimitValue);
    severity_ = row.Integer(ConditionFields::kSeverity);
    sourcePoint_ = row.Integer(ConditionFields::kSourcePointId);
    statePoint_ = row.Integer(ConditionFields::kStatePointId);
    EndUpdate();
}

void TConditionItem::HandleChange(const ChangeNotice& notice) {
    switch (notice.changeCode) {
        case kPointsDeleted:
            if (notice.itemId != 0 && sourcePoint_ == notice.itemId) sourcePoint_ = 0;
            if (notice.itemId != 0 && statePoint_ == notice.itemId) statePoint_ = 0;
            break;
        case kConditionRecord:
            if (notice.itemId == ItemId() && notice.dataSet != nullptr) AssignRecord(*notice.dataSet);
            break;
        default: break;
    }
}

void TConditionItem::DeleteItem() {
    if (AskYesNo(*this, "Вы действительно хотите удалить условие события?"_cp)) DeleteCondition();
}

void TConditionItem::DeleteCondition() {
    const WaitCursor wait;
    Reporting(*this, "Не удается удалить условие события:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
        const std::int32_t id = ItemId();
        DeleteRow(conditions, "CONDITION_ID", id);
        NotifyChange(module, conditions, kConditionDeleted, 0, id);
    });
}

std::vector<TMenuItem> TConditionItem::GetPopupMenu() {
    return ModulePopupMenu("ConditionPopupMenu");
}

std::vector<TMenuItem> TConditionItem::GetMainMenu(IDataTreeView* view) {
    TWorkbenchTreeModule::SubmenuFillers fillers;
    if (auto* const event = dynamic_cast<TEventItem*>(ParentItem())) {
        fillers.emplace("AddCondition1", [event](TMenuItem& head) {
            event->RebuildConditionMenu(head);
            return !head.items.empty();
        });
    }
    std::vector<TMenuItem> items = ModuleMainMenu("ConditionMainMenu", view, fillers);
    if (const auto fill = fillers.find("AddCondition1"); fill != fillers.end()) {
        FillActionSubmenu(items, "AddCondition1", fill->second);
    }
    return items;
}

void TConditionItem::SetPoint(bool state, std::int32_t pointId, bool ask) {
    AssignItemPoint(*this, kConditionPointTexts, state, pointId, ask,
                    [this](TVelServerModule& module, bool toState, std::int32_t id) {
                        if (toState) {
                            module.SetConditionStatePoint(ItemId(), id);
                        } else {
                            module.SetConditionSourcePoint(ItemId(), id);
                        }
                    });
}

void TConditionItem::SetSourcePoint(std::int32_t pointId, bool ask) {
    SetPoint(false, pointId, ask);
}

void TConditionItem::SetStatePoint(std::int32_t pointId, bool ask) {
    SetPoint(true, pointId, ask);
}

void TConditionItem::NewPoint(bool state, std::int32_t ioType, std::int32_t daType, const std::string& name) {
    NewItemPoint(*this, kConditionPointTexts, state, ioType, daType, name,
                 [&](std::int32_t pointId) { SetPoint(state, pointId, false); });
}

void TConditionItem::NewSourcePoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    NewPoint(false, ioType, daType, name);
}

void TConditionItem::NewStatePoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    NewPoint(true, ioType, daType, name);
}

void RegisterEventBranch() {
    RegisterTreeItemClass(item_type::kEvents, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TEventsItem>(&parent);
    });
    RegisterTreeItemClass(item_type::kEventList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TEventListItem>(&parent);
    });
}

}  // namespace velmora
