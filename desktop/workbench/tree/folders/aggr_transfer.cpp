// Folders through the clipboard and on the server: a folder travels with its subfolders and with the points,
// programs, schemes, events and conditions in all of them. A paste recreates them under new ids in one transaction;
// references between them follow the new ids, and references into another project are found by name.
#include <functional>
#include <span>
#include <unordered_set>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/object_transfer.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "platform/base/wait_cursor.h"

namespace velmora {
namespace {

constexpr int kPointsAdded = 142, kProgramsAdded = 152, kSchemesAdded = 162, kAggrInserted = 182, kAggrDuplicated = 185,
              kEventsAdded = 222;

constexpr std::string_view kMissingFolder = "Папка не существует.\rВозможно, она удалена другим пользователем"_cp;
constexpr std::string_view kCopyOne = "Не удается скопировать папку в буфер обмена:\r\r%s."_cp;
constexpr std::string_view kCopySeveral = "Не удается скопировать папки в буфер обмена:\r\r%s."_cp;
constexpr std::string_view kDuplicateOne = "Не удается дублировать папку:\r\r%s."_cp;
constexpr std::string_view kDuplicateSeveral = "Не удается дублировать папки:\r\r%s."_cp;

// The kinds of objects that a folder holds, in the order in which they travel.
struct ObjectTable {
    std::string_view table, idField, section, countKey, procedure;
};
constexpr ObjectTable kPoints{"CFG_POINTS", "POINT_ID", "Point", "PointCount", "PROC_NEW_POINT_ID"};
constexpr ObjectTable kPrograms{"CFG_PROGRAMS", "PROGRAM_ID", "Program", "ProgramCount", "PROC_NEW_PROGRAM_ID"};
constexpr ObjectTable kSchemes{"CFG_SCHEMES", "SCHEME_ID", "Scheme", "SchemeCount", "PROC_NEW_SCHEME_ID"};
constexpr ObjectTable kEvents{"CFG_EVENTS", "EVENT_ID", "Event", "EventCount", "PROC_NEW_EVENT_ID2"};
constexpr ObjectTable kConditions{"CFG_CONDITIONS", "CONDITION_ID", "Condition", "ConditionCount",
                                  "PROC_NEW_CONDITION_ID"};
constexpr std::string_view kEventPointFields[] = {"SOURCE_POINT_ID", "STATE_POINT_ID"};
constexpr std::string_view kConditionPointFields[] = {"SOURCE_POINT_ID", "STATE_POINT_ID", "LIMIT_POINT_ID"};

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// The folders to write: each given one, then its subfolders, the direct ones of a folder before theirs, so that a
// parent always comes before its children. A folder given twice, or reached through a damaged chain, comes once.
class FolderOrder {
public:
    explicit FolderOrder(TClientDataSet2& aggrs) {
        TClientDataSet2 rows;
        rows.CloneCursor(aggrs, /*reset=*/true);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            children_[IntegerOf(rows, "PARENT_ID")].push_back(IntegerOf(rows, "AGGR_ID"));
        }
    }
    void Add(std::int32_t folder) {
        if (!seen_.insert(folder).second) return;
        order_.push_back(folder);
        AddSubfolders(folder);
    }
    const std::vector<std::int32_t>& Order() const { return order_; }

private:
    void AddSubfolders(std::int32_t folder) {
        const auto found = children_.find(folder);
        if (found == children_.end()) return;
        std::vector<std::int32_t> added;
        for (const std::int32_t child : found->second) {
            if (seen_.insert(child).second) {
                order_.push_back(child);
                added.push_back(child);
            }
        }
        for (const std::int32_t child : added) AddSubfolders(child);
    }

    std::unordered_map<std::int32_t, std::vector<std::int32_t>> children_;
    std::unordered_set<std::int32_t> seen_;
    std::vector<std::int32_t> order_;
};

std::vector<std::int32_t> IdsWith(TClientDataSet2& rows, std::string_view field, std::int32_t value,
                                  std::string_view idField) {
    std::vector<std::int32_t> ids;
    ForEachRowWith(rows, field, value, [&](TDataSet& row) { ids.push_back(IntegerOf(row, idField)); });
    return ids;
}

// Runs one step of a duplicate; its failure carries the step's prefix.
template <class Work>
void Step(std::string_view prefix, Work&& work) {
    try {
        work();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        throw Exception{std::string{prefix} + error.what()};
    }
}

}  // namespace

bool TCustomAggrItem::CanPaste() const {
    if (!TWorkbenchListItem::CanPaste()) return false;
    TVelServerModule* const module = const_cast<TCustomAggrItem*>(this)->GetServerModule();
    return module != nullptr && module->ClipboardHasFormat(TransferKind::Aggregate);
}

// The payload.

FieldLines TCustomAggrItem::BuildPayload(const TStringList& rows) {
    TVelServerModule& module = ServerModule();
    // A folder whose lists were never shown has left the object tables closed: they are read all the same, or a cut
    // would delete what it did not copy.
    for (const std::string_view table :
         {kPoints.table, kPrograms.table, kSchemes.table, kEvents.table, kConditions.table}) {
        module.RefreshDataSet(module.DataSet(table));
    }
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    FolderOrder folders{aggrs};
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        aggrs.GotoBookmark(bookmark);
        folders.Add(IntegerOf(aggrs, "AGGR_ID"));
    }
    FieldLines lines;
    module.WriteHeaderSection(TransferKind::Aggregate, lines);
    const std::size_t counters = lines.size();
    for (const std::string_view key :
         {"AggrCount", "PointCount", "ProgramCount", "SchemeCount", "EventCount", "ConditionCount"}) {
        lines.push_back(std::string{key} + "=0");
    }
    int aggrCount = 0;
    for (const std::int32_t folder : folders.Order()) {
        if (!aggrs.Locate("AGGR_ID", folder)) throw Exception{std::string{kMissingFolder}};
        module.WriteRecordSection(aggrs, PayloadReader::Numbered("Aggr", ++aggrCount), lines);
    }
    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    int counts[5] = {};
    const ObjectTable* const tables[] = {&kPoints, &kPrograms, &kSchemes, &kEvents};
    for (std::size_t kind = 0; kind < std::size(tables); ++kind) {
        const ObjectTable& table = *tables[kind];
        TClientDataSet2& objects = module.DataSet(table.table);
        for (const std::int32_t folder : folders.Order()) {
            ForEachRowWith(objects, "AGGR_ID", folder, [&](TDataSet& row) {
                module.WriteRecordSection(row, PayloadReader::Numbered(table.section, ++counts[kind]), lines);
                if (&table != &kEvents) return;
                ForEachRowWith(conditions, "EVENT_ID", IntegerOf(row, "EVENT_ID"), [&](TDataSet& condition) {
                    module.WriteRecordSection(condition, PayloadReader::Numbered(kConditions.section, ++counts[4]),
                                              lines);
                });
            });
        }
    }
    lines[counters] = "AggrCount=" + Number(aggrCount);
    for (std::size_t kind = 0; kind < 5; ++kind) {
        const ObjectTable& table = kind < 4 ? *tables[kind] : kConditions;
        lines[counters + 1 + kind] = std::string{table.countKey} + '=' + Number(counts[kind]);
    }
    module.WriteTemplateListSection("TemplateList", lines);
    module.WriteMediaListSection(kImageMedia, "ImageList", lines);
    module.WriteMediaListSection(kSoundMedia, "SoundList", lines);
    module.WritePointListSection("PointList", lines);
    return lines;
}

void TCustomAggrItem::CopyItems(const TStringList& rows) {
    ReportingAbort(*this, ByCount(rows.Count(), kCopyOne, kCopySeveral), [&] {
        const WaitCursor wait;
        ServerModule().SetClipboardLines(TransferKind::Aggregate, BuildPayload(rows));
    });
}

void TCustomAggrItem::CutItems(const TStringList& rows) {
    CopyItems(rows);
    DeleteFolders(rows);
}

int TCustomAggrItem::DuplicateItems(const TStringList& rows) {
    ReportingAbort(*this, ByCount(rows.Count(), kDuplicateOne, kDuplicateSeveral), [&] {
        const WaitCursor wait;
        PastePayload(BuildPayload(rows));
    });
    return 0;
}

void TCustomAggrItem::PasteFromClipboard() {
    ReportingAbort(*this, "Не удается вставить папку из буфера обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        FieldLines lines;
        if (ServerModule().GetClipboardLines(lines)) PastePayload(lines);
    });
}

// The paste.

void TCustomAggrItem::PastePayload(const FieldLines& lines) {
    const PayloadReader payload{lines};
    const int aggrCount = payload.Integer("Header", "AggrCount", 0);
    if (aggrCount <= 0) return;
    const auto count = [&](const ObjectTable& table) {
        return std::max(payload.Integer("Header", table.countKey, 0), 0);
    };
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    TClientDataSet2& points = module.DataSet(kPoints.table);
    TClientDataSet2& programs = module.DataSet(kPrograms.table);
    TClientDataSet2& schemes = module.DataSet(kSchemes.table);
    TClientDataSet2& events = module.DataSet(kEvents.table);
    TClientDataSet2& conditions = module.DataSet(kConditions.table);
    for (TClientDataSet2* const rows : {&aggrs, &points, &schemes, &programs, &events, &conditions}) {
        module.RefreshDataSet(*rows);
    }
    const bool foreign = payload.Value("Header", "ProjectGUID") != GetProjectGUID();
    // The points that still stand; a reference to one of this project's points that is gone takes the new id of the
    // payload's point, or becomes lost.
    std::unordered_set<std::int32_t> existing;
    if (!foreign) {
        TClientDataSet2 rows;
        rows.CloneCursor(points, /*reset=*/true);
        for (rows.First(); !rows.Eof(); rows.Next()) existing.insert(IntegerOf(rows, "POINT_ID"));
    }
    const std::string parent = Number(ItemId());
    IdMap folderIds, pointIds, eventIds;
    const auto folderOf = [&](const FieldLines& row) {
        const auto found = folderIds.find(FieldLineInteger(row, "AGGR_ID"));
        return found == folderIds.end() ? std::string{} : Number(found->second);
    };
    std::vector<std::string> unmapped;
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> newFolders = NewRecordIds(module, "PROC_NEW_AGGR_ID", aggrCount);
        const auto reserve = [&](const ObjectTable& table) {
            const int n = count(table);
            return n > 0 ? NewRecordIds(module, table.procedure, n) : std::vector<std::int32_t>{};
        };
        const std::vector<std::int32_t> newPoints = reserve(kPoints), newPrograms = reserve(kPrograms),
                                        newSchemes = reserve(kSchemes), newEvents = reserve(kEvents),
                                        newConditions = reserve(kConditions);

        for (int i = 1; i <= aggrCount; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered("Aggr", i));
            const auto parentFound = folderIds.find(FieldLineInteger(row, "PARENT_ID"));
            SetFieldLine(row, "PARENT_ID", parentFound == folderIds.end() ? parent : Number(parentFound->second));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "AGGR_NO", "0");
            module.InsertAggr(newFolders[i - 1], row);
            folderIds[FieldLineInteger(row, "AGGR_ID")] = newFolders[i - 1];
        }
        transaction.Apply(aggrs);

        for (std::size_t i = 1; i <= newPoints.size(); ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kPoints.section, static_cast<int>(i)));
            if (foreign) SetFieldLine(row, "NODE_ID", "0");
            SetFieldLine(row, "AGGR_ID", folderOf(row));
            SetFieldLine(row, "DEVICE_ID", "0");
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "POINT_NO", "0");
            module.InsertPoint(newPoints[i - 1], row);
            pointIds[FieldLineInteger(row, "POINT_ID")] = newPoints[i - 1];
        }
        if (!newPoints.empty()) transaction.Apply(points);

        // Where references go: by name into another project (the pasted points are there now); here, a point that
        // is gone to the new id of its copy, or lost.
        ForeignMaps maps;
        bool remap = foreign;
        if (foreign) {
            maps = MapForeignPayload(module, payload, /*withMedia=*/true);
        } else {
            maps.points = MapByName(
                payload, "PointList", [](std::string_view, std::int32_t&) { return false; },
                [&](std::int32_t old) {
                    if (existing.contains(old)) return old;
                    remap = true;
                    return Mapped(pointIds, old, -old);
                });
        }
        const SourceMaps sourceMaps{&maps.points, foreign ? &maps.images : nullptr, foreign ? &maps.sounds : nullptr};

        for (std::size_t i = 1; i <= newPrograms.size(); ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kPrograms.section, static_cast<int>(i)));
            if (remap && !RemapProgramRow(row, maps.points)) unmapped.push_back(RowName(row, "PROGRAM_NAME"));
            SetFieldLine(row, "AGGR_ID", folderOf(row));
            ClearCompiledProgram(row);
            module.InsertProgram(newPrograms[i - 1], row);
        }
        if (!newPrograms.empty()) transaction.Apply(programs);

        SchemeTemplates templates{module};
        for (std::size_t i = 1; i <= newSchemes.size(); ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kSchemes.section, static_cast<int>(i)));
            if (foreign) {
                const std::int32_t templateId = Mapped(maps.templates, FieldLineInteger(row, "TEMPLATE_ID"), 0);
                if (templateId != 0) {
                    SetFieldLine(row, "TEMPLATE_ID", Number(templateId));
                } else {
                    MakeSchemeRowSelfContained(row);
                }
            }
            if (remap && !RebuildSchemeRow(row, templates, sourceMaps)) unmapped.push_back(RowName(row, "SCHEME_NAME"));
            SetFieldLine(row, "AGGR_ID", folderOf(row));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "SCHEME_NO", "0");
            module.InsertScheme(newSchemes[i - 1], row);
        }
        if (!newSchemes.empty()) transaction.Apply(schemes);

        const auto mapReferences = [&](FieldLines& row, std::span<const std::string_view> fields) {
            if (foreign) MapEventField(row, "SOUND_ID", maps.sounds, /*keepUnmapped=*/false);
            if (!remap) return;
            for (const std::string_view field : fields) MapEventField(row, field, maps.points, !foreign);
        };
        for (std::size_t i = 1; i <= newEvents.size(); ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kEvents.section, static_cast<int>(i)));
            if (foreign) SetFieldLine(row, "NODE_ID", "0");
            mapReferences(row, kEventPointFields);
            SetFieldLine(row, "AGGR_ID", folderOf(row));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "EVENT_NO", "0");
            module.InsertEvent(newEvents[i - 1], row);
            eventIds[FieldLineInteger(row, "EVENT_ID")] = newEvents[i - 1];
        }
        if (!newEvents.empty()) transaction.Apply(events);

        for (std::size_t i = 1; i <= newConditions.size(); ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kConditions.section, static_cast<int>(i)));
            mapReferences(row, kConditionPointFields);
            SetFieldLine(row, "EVENT_ID", Number(Mapped(eventIds, FieldLineInteger(row, "EVENT_ID"), 0)));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "CONDITION_NO", "0");
            module.InsertCondition(newConditions[i - 1], row);
        }
        if (!newConditions.empty()) transaction.Apply(conditions);
        transaction.Commit();
    }
    NotifyChange(module, aggrs, kAggrInserted, ItemId(), 0);
    NotifyChange(module, points, kPointsAdded, 0, 0);
    NotifyChange(module, programs, kProgramsAdded, 0, 0);
    NotifyChange(module, schemes, kSchemesAdded, 0, 0);
    NotifyChange(module, events, kEventsAdded, 0, 0);
    WarnUnmappedSources(*this, unmapped);
}

// One folder.

void TAggrItem::CopyToClipboard() {
    ReportingAbort(*this, kCopyOne, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
        if (!aggrs.Locate("AGGR_ID", ItemId())) throw Exception{std::string{kMissingFolder}};
        TStringList rows;
        rows.Add(BookmarkToStr(aggrs.GetBookmark()));
        module.SetClipboardLines(TransferKind::Aggregate, BuildPayload(rows));
    });
}

void TAggrItem::CutToClipboard() {
    CopyToClipboard();
    DeleteFolder();
}

TAggrItem* TAggrItem::DuplicateFolder() {
    const WaitCursor wait;
    auto* const parent = dynamic_cast<TCustomAggrItem*>(ParentItem());
    const std::int32_t parentId = parent != nullptr ? parent->ItemId() : 0;
    TVelServerModule& module = ServerModule();
    const std::int32_t copy = ReportingAbort(*this, kDuplicateOne, [&] {
        module.OpenProject();
        TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
        for (const ObjectTable* const table : {&kPoints, &kPrograms, &kSchemes, &kEvents}) {
            module.RefreshDataSet(module.DataSet(table->table));
        }
        module.RefreshDataSet(aggrs);
        ProjectTransaction transaction{module};
        FolderOrder order{aggrs};
        order.Add(ItemId());
        const std::vector<std::int32_t>& folders = order.Order();
        const std::vector<std::int32_t> newFolders =
            NewRecordIds(module, "PROC_NEW_AGGR_ID", static_cast<std::int32_t>(folders.size()));
        IdMap copies;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (!aggrs.Locate("AGGR_ID", folders[i])) throw Exception{std::string{kMissingFolder}};
            FieldLines row;
            DataSetToStrings(aggrs, row);
            SetFieldLine(row, "AGGR_NO", "0");
            SetFieldLine(row, "PARENT_ID",
                         Number(i == 0 ? parentId : Mapped(copies, IntegerOf(aggrs, "PARENT_ID"), parentId)));
            module.InsertAggr(newFolders[i], row);
            copies[folders[i]] = newFolders[i];
        }
        transaction.Apply(aggrs);

        // The objects of every copied folder into its copy, table by table.
        struct Copier {
            const ObjectTable& table;
            std::string_view failure;
            std::function<void(std::int32_t folder, std::int32_t newId, std::int32_t id)> copy;
        };
        const Copier copiers[] = {
            {kPoints, "Ошибка дублирования точек папки.\r"_cp,
             [&](std::int32_t folder, std::int32_t newId, std::int32_t id) { module.CopyPoint(folder, 0, newId, id); }},
            {kEvents, "Ошибка дублирования событий папки.\r"_cp,
             [&](std::int32_t folder, std::int32_t newId, std::int32_t id) { module.CopyEvent(folder, newId, id); }},
            {kPrograms, "Ошибка дублирования программ папки.\r"_cp,
             [&](std::int32_t folder, std::int32_t newId, std::int32_t id) { module.CopyProgram(folder, newId, id); }},
            {kSchemes, "Ошибка дублирования мнемосхем папки.\r"_cp,
             [&](std::int32_t folder, std::int32_t newId, std::int32_t id) {
                 module.CopyScheme(folder, newId, id, 0);
             }},
        };
        for (const Copier& copier : copiers) {
            Step(copier.failure, [&] {
                TClientDataSet2& rows = module.DataSet(copier.table.table);
                std::vector<std::pair<std::int32_t, std::int32_t>> work;
                for (const std::int32_t folder : folders) {
                    for (const std::int32_t id : IdsWith(rows, "AGGR_ID", folder, copier.table.idField)) {
                        work.emplace_back(copies.at(folder), id);
                    }
                }
                if (work.empty()) return;
                const std::vector<std::int32_t> ids =
                    NewRecordIds(module, copier.table.procedure, static_cast<std::int32_t>(work.size()));
                for (std::size_t i = 0; i < work.size(); ++i) copier.copy(work[i].first, ids[i], work[i].second);
                transaction.Apply(rows);
            });
        }
        transaction.Commit();
        return newFolders.front();
    });
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    if (!aggrs.Locate("AGGR_ID", copy)) return nullptr;
    NotifyChange(module, aggrs, kAggrInserted, parentId, copy);
    NotifyChange(module, aggrs, kAggrDuplicated, 0, copy);
    return parent != nullptr ? parent->FindChildFolder(copy) : nullptr;
}

}  // namespace velmora
