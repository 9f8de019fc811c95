// Copies of single objects, the current archive of a node, what the module does when a change is announced, and the
// local purges that make the open data sets match what the server's database removed or detached by itself.
#include <unordered_set>

#include "core/digest/crc.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception_handler.h"
#include "platform/base/scope_exit.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using IdSet = std::unordered_set<std::int32_t>;

constexpr std::int32_t kSoundMedia = 2;

// Whatever the purge does is not sent to the server: the server did it already.
class UnloggedChanges {
public:
    explicit UnloggedChanges(TClientDataSet2& dataSet) : dataSet_(dataSet), logged_(dataSet.LogChanges()) {
        dataSet_.SetLogChanges(false);
    }
    UnloggedChanges(const UnloggedChanges&) = delete;
    UnloggedChanges& operator=(const UnloggedChanges&) = delete;
    ~UnloggedChanges() {
        RunIgnoringExceptions([this] { dataSet_.SetLogChanges(logged_); });
    }

private:
    TClientDataSet2& dataSet_;
    bool logged_;
};

// One walk over an open data set for the rows whose field holds one of the IDs; a failure ends the walk quietly.
// `remove` deletes the row; otherwise `clear` names the fields set to 0.
void PurgeWalk(TClientDataSet2& master, std::string_view field, const IdSet& ids, bool remove,
               std::initializer_list<std::string_view> clear = {}) {
    if (!master.Active() || ids.empty() || !master.FindField(field)) return;
    try {
        const UnloggedChanges unlogged{master};
        // The lookup clone walks without the views' events; the rows and their calculated names are shared.
        TClientDataSet2& dataSet = master.GetDetailDataSet(1);
        dataSet.SetFiltered(false);
        dataSet.First();
        while (!dataSet.Eof()) {
            if (!ids.contains(dataSet.FieldByName(field).AsInteger())) {
                dataSet.Next();
                continue;
            }
            if (remove) {
                dataSet.Delete();
                continue;
            }
            try {
                dataSet.Edit();
                for (const std::string_view name : clear) {
                    if (TField* target = dataSet.FindField(name)) target->SetValue(0);
                }
                dataSet.Post();
            } catch (...) {
                dataSet.Cancel();
                throw;
            }
            dataSet.Next();
        }
    } catch (const std::exception&) {
        // A purge never raises; the data set reads the server's state when next opened.
    }
}

// The values of `field` in the rows whose `key` is one of the IDs.
IdSet Collect(TClientDataSet2& dataSet, std::string_view key, const IdSet& ids, std::string_view field) {
    IdSet found;
    if (!dataSet.Active() || ids.empty()) return found;
    try {
        TClientDataSet2& clone = dataSet.GetDetailDataSet(1);
        clone.SetFiltered(false);
        for (clone.First(); !clone.Eof(); clone.Next()) {
            if (ids.contains(clone.FieldByName(key).AsInteger())) found.insert(clone.FieldByName(field).AsInteger());
        }
    } catch (const std::exception&) {
        found.clear();
    }
    return found;
}

// A memo comes back from its line ending with a line break, so the size and CRC are those of the text as stored.
void RecountSource(FieldLines& lines, bool withSize) {
    const std::string source = DelimitedToText(FieldLineValue(lines, "SRC"));
    SetFieldLine(lines, "SRC_CRC32", std::to_string(static_cast<std::int32_t>(Crc32String(source))));
    if (withSize) SetFieldLine(lines, "SRC_SIZE", std::to_string(source.size()));
}

// The ID with those of its children, their children and so on; a loop in a damaged chain ends the walk.
IdSet WithDescendants(TClientDataSet2& rows, std::string_view idField, std::int32_t root) {
    IdSet all{root};
    for (IdSet level{root}; !level.empty();) {
        level = Collect(rows, "PARENT_ID", level, idField);
        std::erase_if(level, [&](std::int32_t id) { return !all.insert(id).second; });
    }
    return all;
}

}  // namespace

// Codes that change rows of a table mark its cache stale; deleting a node or a folder removes rows of all three.
void TVelServerModule::DataChanged(const ChangeNotice& notice) {
    const int code = notice.changeCode;
    const int group = code / 10;
    const bool removesMany = code == TreeChangeCode(TreeTable::Nodes, TreeChange::Deleted) ||
                             code == TreeChangeCode(TreeTable::Aggregates, TreeChange::Deleted);
    if (group == static_cast<int>(TreeTable::Devices) || removesMany) InvalidateDeviceCache();
    if (group == static_cast<int>(TreeTable::Points) || removesMany) InvalidatePointCache();
    if (group == static_cast<int>(TreeTable::Events) || removesMany) InvalidateEventCache();

    const auto refresh = [this](std::initializer_list<std::string_view> tables) {
        for (const std::string_view table : tables) DataSet(table).RefreshDetail(TClientDataSet2::kViewDetail);
    };
    switch (code) {
        case 111:
        case 113: refresh({"CFG_POINTS", "CFG_PROGRAMS", "CFG_SCHEMES"}); break;
        case 131:
        case 134: refresh({"CFG_POINTS"}); break;
        case 137: refresh({"CFG_POINTS", "CFG_DEVICES"}); break;
        case 141: refresh({"CFG_DEVICES", "CFG_EVENTS", "CFG_CONDITIONS"}); break;
        case 145: refresh({"CFG_DEVICES"}); break;
        case 151: refresh({"CFG_PROGRAM_NODE"}); break;
        case 154: refresh({"CFG_PROGRAMS"}); break;
        case 161: refresh({"CFG_SCHEME_NODE"}); break;
        case 164: refresh({"CFG_SCHEMES"}); break;
        case 171:
        case 173:
            images_->RemoveImage(notice.itemId);
            sounds_->Forget(notice.itemId);
            pictureSizes_.clear();
            break;
        default: break;
    }
}

// Copies.

FieldLines TVelServerModule::CopyLines(std::string_view table, std::string_view idField, std::int32_t id,
                                       std::string_view missing, std::int32_t newId) {
    if (newId == 0) OpenProject();
    TClientDataSet2& rows = DataSet(table);
    Locate(rows, idField, id, missing);
    FieldLines lines;
    DataSetToStrings(rows, lines);
    return lines;
}

std::int32_t TVelServerModule::CopyEvent(std::int32_t aggrId, std::int32_t newId, std::int32_t eventId) {
    FieldLines lines = CopyLines("CFG_EVENTS", "EVENT_ID", eventId,
                                 "Событие не существует.\rВозможно, оно удалено другим пользователем"_cp, newId);
    SetFieldLine(lines, "EVENT_NO", "0");
    if (aggrId != 0) SetFieldLine(lines, "AGGR_ID", std::to_string(aggrId));
    return InsertEvent(newId, lines);
}

std::int32_t TVelServerModule::CopyMedia(std::int32_t newId, std::int32_t mediaId, std::int32_t mediaType) {
    static constexpr std::string_view kMissing[] = {
        "Мультимедиа файл не существует.\rВозможно, он удален другим пользователем"_cp,
        "Изображение не существует.\rВозможно, оно удалено другим пользователем"_cp,
        "Звук не существует.\rВозможно, он удален другим пользователем"_cp,
    };
    FieldLines lines =
        CopyLines("CFG_MEDIA", "MEDIA_ID", mediaId, kMissing[mediaType >= 1 && mediaType <= 2 ? mediaType : 0], newId);
    SetFieldLine(lines, "MEDIA_NO", "0");
    return InsertMedia(newId, lines);
}

std::int32_t TVelServerModule::CopyPoint(std::int32_t aggrId, std::int32_t deviceId, std::int32_t newId,
                                         std::int32_t pointId) {
    FieldLines lines = CopyLines("CFG_POINTS", "POINT_ID", pointId,
                                 "Точка не существует.\rВозможно, она удалена другим пользователем"_cp, newId);
    SetFieldLine(lines, "POINT_NO", "0");
    if (aggrId != 0) SetFieldLine(lines, "AGGR_ID", std::to_string(aggrId));
    if (deviceId != 0) SetFieldLine(lines, "DEVICE_ID", std::to_string(deviceId));
    return InsertPoint(newId, lines);
}

std::int32_t TVelServerModule::CopyProgram(std::int32_t aggrId, std::int32_t newId, std::int32_t programId) {
    FieldLines lines = CopyLines("CFG_PROGRAMS", "PROGRAM_ID", programId,
                                 "Программа не существует.\rВозможно, она удалена другим пользователем"_cp, newId);
    SetFieldLine(lines, "PROGRAM_NO", "0");
    if (aggrId != 0) SetFieldLine(lines, "AGGR_ID", std::to_string(aggrId));
    for (const std::string_view name : {"IDBLOB", "SIC", "SIC_BUILD", "SIC_SIZE", "SIC_SRC"})
        RemoveFieldLine(lines, name);
    SetFieldLine(lines, "SIC_CRC32", "0");
    RecountSource(lines, /*withSize=*/false);
    return InsertProgram(newId, lines);
}

std::int32_t TVelServerModule::CopyScheme(std::int32_t aggrId, std::int32_t newId, std::int32_t schemeId,
                                          std::int32_t schemeType) {
    FieldLines lines = CopyLines("CFG_SCHEMES", "SCHEME_ID", schemeId,
                                 schemeType == 1 ? "Шаблон мнемосхемы не существует.\rВозможно, он удален другим "
                                                   "пользователем"_cp
                                                 : "Мнемосхема не существует.\rВозможно, она удалена другим "
                                                   "пользователем"_cp,
                                 newId);
    SetFieldLine(lines, "SCHEME_NO", "0");
    if (aggrId != 0) SetFieldLine(lines, "AGGR_ID", std::to_string(aggrId));
    RecountSource(lines, /*withSize=*/true);
    return InsertScheme(newId, lines);
}

std::int32_t TVelServerModule::CopyUser(std::int32_t newId, std::int32_t userId) {
    FieldLines lines = CopyLines("CFG_USERS", "USER_ID", userId,
                                 "Пользователь не существует.\rВозможно, он удален другим пользователем"_cp, newId);
    SetFieldLine(lines, "USER_NO", "0");
    return InsertUser(newId, lines);
}

void TVelServerModule::SetCurrentArchive(std::int32_t nodeId, std::int32_t archiveId, bool current) {
    const WaitCursor busy;
    OpenProject();
    TClientDataSet2& archives = DataSet("CFG_ARCHIVES");
    Locate(archives, "ARCHIVE_ID", archiveId, "Архив не существует.\rВозможно, он удален другим пользователем"_cp);
    UndoingOnFailure(archives, [&] {
        archives.Edit();
        archives.FieldByName("F_ACTIVE").SetValue(current ? 1 : 0);
        archives.Post();
        if (current) {
            for (archives.First(); !archives.Eof(); archives.Next()) {
                if (archives.FieldByName("ARCHIVE_ID").AsInteger() == archiveId ||
                    archives.FieldByName("NODE_ID").AsInteger() != nodeId) {
                    continue;
                }
                archives.Edit();
                archives.FieldByName("F_ACTIVE").SetValue(0);
                archives.Post();
            }
        }
        archives.ApplyUpdates();
    });
    Notify(archives, TreeChangeCode(TreeTable::Archives, static_cast<TreeChange>(4)), nodeId, archiveId);
}

// Purges. They work on sets of IDs, so that a folder of thousands of points costs a few walks, not one per point.

void TVelServerModule::PurgeAggr(std::int32_t aggrId) {
    TClientDataSet2& aggrs = DataSet("CFG_AGGRS");
    if (!aggrs.Active()) return;
    const IdSet all = WithDescendants(aggrs, "AGGR_ID", aggrId);
    const IdSet points = Collect(DataSet("CFG_POINTS"), "AGGR_ID", all, "POINT_ID");
    const IdSet programs = Collect(DataSet("CFG_PROGRAMS"), "AGGR_ID", all, "PROGRAM_ID");
    const IdSet schemes = Collect(DataSet("CFG_SCHEMES"), "AGGR_ID", all, "SCHEME_ID");
    const IdSet events = Collect(DataSet("CFG_EVENTS"), "AGGR_ID", all, "EVENT_ID");
    PurgePoints(points);
    PurgeWalk(DataSet("CFG_POINTS"), "POINT_ID", points, /*remove=*/true);
    PurgeWalk(DataSet("CFG_PROGRAM_NODE"), "PROGRAM_ID", programs, true);
    PurgeWalk(DataSet("CFG_PROGRAMS"), "PROGRAM_ID", programs, true);
    PurgeWalk(DataSet("CFG_SCHEME_NODE"), "SCHEME_ID", schemes, true);
    PurgeWalk(DataSet("CFG_SCHEMES"), "SCHEME_ID", schemes, true);
    PurgeWalk(DataSet("CFG_CONDITIONS"), "EVENT_ID", events, true);
    PurgeWalk(DataSet("CFG_EVENTS"), "EVENT_ID", events, true);
    PurgeWalk(aggrs, "AGGR_ID", all, true);
    InvalidatePointCache();
    InvalidateEventCache();
}

void TVelServerModule::PurgeDevice(std::int32_t deviceId) {
    TClientDataSet2& devices = DataSet("CFG_DEVICES");
    if (!devices.Active()) return;
    const IdSet all = WithDescendants(devices, "DEVICE_ID", deviceId);
    PurgeWalk(DataSet("CFG_POINTS"), "DEVICE_ID", all, /*remove=*/false, {"DEVICE_ID"});
    PurgeWalk(devices, "DEVICE_ID", all, true);
    InvalidateDeviceCache();
    InvalidatePointCache();
}

void TVelServerModule::PurgeEvent(std::int32_t eventId) {
    PurgeWalk(DataSet("CFG_CONDITIONS"), "EVENT_ID", {eventId}, /*remove=*/true);
}

void TVelServerModule::PurgeMedia(std::int32_t mediaId, std::int32_t mediaType) {
    if (mediaType != kSoundMedia) return;
    for (const std::string_view table : {"CFG_SEVERITY", "CFG_EVENTS", "CFG_CONDITIONS"}) {
        PurgeWalk(DataSet(table), "SOUND_ID", {mediaId}, /*remove=*/false, {"SOUND_ID"});
    }
}

void TVelServerModule::PurgeNode(std::int32_t nodeId) {
    const IdSet node{nodeId};
    for (const std::string_view table :
         {"CFG_DEVICES", "CFG_TASKS", "CFG_ARCHIVES", "CFG_PROGRAM_NODE", "CFG_SCHEME_NODE"}) {
        PurgeWalk(DataSet(table), "NODE_ID", node, /*remove=*/true);
    }
    PurgeWalk(DataSet("CFG_POINTS"), "NODE_ID", node, false, {"DEVICE_ID", "NODE_ID"});
    PurgeWalk(DataSet("CFG_EVENTS"), "NODE_ID", node, false, {"NODE_ID"});
    InvalidateDeviceCache();
    InvalidatePointCache();
}

void TVelServerModule::PurgePoint(std::int32_t pointId) {
    PurgePoints({pointId});
}

void TVelServerModule::PurgePoints(const std::unordered_set<std::int32_t>& points) {
    PurgeWalk(DataSet("CFG_DEVICES"), "POINT_ID", points, /*remove=*/false, {"POINT_ID"});
    for (const std::string_view field : {"SOURCE_POINT_ID", "STATE_POINT_ID"}) {
        PurgeWalk(DataSet("CFG_EVENTS"), field, points, false, {field});
    }
    for (const std::string_view field : {"SOURCE_POINT_ID", "LIMIT_POINT_ID", "STATE_POINT_ID"}) {
        PurgeWalk(DataSet("CFG_CONDITIONS"), field, points, false, {field});
    }
    InvalidateDeviceCache();
}

void TVelServerModule::PurgeProgram(std::int32_t programId) {
    PurgeWalk(DataSet("CFG_PROGRAM_NODE"), "PROGRAM_ID", {programId}, /*remove=*/true);
}

void TVelServerModule::PurgeScheme(std::int32_t schemeId) {
    PurgeWalk(DataSet("CFG_SCHEME_NODE"), "SCHEME_ID", {schemeId}, /*remove=*/true);
}

}  // namespace velmora
