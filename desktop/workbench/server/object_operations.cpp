// Links between project objects: folders, input and output devices, the points of events and conditions, the nodes
// that run programs and show schemes, archives of nodes; and the sections of object payloads.
#include <algorithm>
#include <set>

#include "core/time/date_time.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr std::int32_t kOutputDevice = 2;
constexpr std::int32_t kVirtualMachineTask = 23, kOperatorStationTask = 33;
constexpr std::int32_t kShownInWindow = 1;  // WINDOW_TYPE of a new scheme binding
constexpr std::int32_t kArchiveCategory = 2;
constexpr std::string_view kArchiveServerVersion = "4.0.7.360";
constexpr std::int32_t kNormalAttributes = DB_ATTRIBUTE_NORMAL;

constexpr std::string_view kConditionMissing = "Условие не существует.\rВозможно, оно удалено другим пользователем"_cp;
constexpr std::string_view kDeviceMissing = "Устройство не существут.\rВозможно, оно удалено другим пользователем"_cp;
constexpr std::string_view kEventMissing = "Событие не существует.\rВозможно, оно удалено другим пользователем"_cp;
constexpr std::string_view kPointMissing = "Точка не существует.\rВозможно, она удалена другим пользователем"_cp;
constexpr std::string_view kProgramMissing = "Программа не существует.\rВозможно, она удалена другим пользователем"_cp;
constexpr std::string_view kSchemeMissing = "Мнемосхема не существует.\rВозможно, она удалена другим пользователем"_cp;

// The IDs of a ";" list, sorted and without repeats.
std::set<std::int32_t> IdSet(const std::string& list) {
    std::set<std::int32_t> ids;
    for (const std::string& item : SplitSemicolonList(list)) {
        if (const auto id = TryStrToInt(Trim(item))) ids.insert(*id);
    }
    return ids;
}

}  // namespace

void TVelServerModule::Locate(TClientDataSet2& dataSet, std::string_view idField, std::int32_t id,
                              std::string_view missing) {
    RefreshDataSet(dataSet);
    if (!dataSet.Locate(idField, id)) throw Exception{std::string{missing}};
}

// codes: (code, -old, item) then (code, new, item); a leading "changed" code when given, with parent 0.
void TVelServerModule::SetLink(std::string_view table, std::string_view idField, std::int32_t id,
                               std::string_view linkField, std::int32_t value, std::string_view missing,
                               std::span<const int> changedCodes, int moveCode) {
    const WaitCursor busy;
    OpenProject();
    TClientDataSet2& rows = DataSet(table);
    Locate(rows, idField, id, missing);
    const std::int32_t old = rows.FieldByName(linkField).AsInteger();
    if (old == value) return;
    UndoingOnFailure(rows, [&] {
        rows.Edit();
        rows.FieldByName(linkField).SetValue(value);
        rows.Post();
        rows.ApplyUpdates();
    });
    for (const int code : changedCodes) Notify(rows, code, 0, id);
    Notify(rows, moveCode, -old, id);
    Notify(rows, moveCode, value, id);
}

void TVelServerModule::SetConditionSourcePoint(std::int32_t conditionId, std::int32_t pointId) {
    SetLink("CFG_CONDITIONS", "CONDITION_ID", conditionId, "SOURCE_POINT_ID", pointId, kConditionMissing, {}, 235);
}

void TVelServerModule::SetConditionStatePoint(std::int32_t conditionId, std::int32_t pointId) {
    SetLink("CFG_CONDITIONS", "CONDITION_ID", conditionId, "STATE_POINT_ID", pointId, kConditionMissing, {}, 235);
}

void TVelServerModule::SetDevicePoint(std::int32_t deviceId, std::int32_t pointId) {
    SetLink("CFG_DEVICES", "DEVICE_ID", deviceId, "POINT_ID", pointId, kDeviceMissing, {}, 134);
}

void TVelServerModule::SetEventAggr(std::int32_t eventId, std::int32_t aggrId) {
    constexpr int kChanged[] = {221};
    SetLink("CFG_EVENTS", "EVENT_ID", eventId, "AGGR_ID", aggrId, kEventMissing, kChanged, 225);
}

void TVelServerModule::SetEventSourcePoint(std::int32_t eventId, std::int32_t pointId) {
    SetLink("CFG_EVENTS", "EVENT_ID", eventId, "SOURCE_POINT_ID", pointId, kEventMissing, {}, 226);
}

void TVelServerModule::SetEventStatePoint(std::int32_t eventId, std::int32_t pointId) {
    SetLink("CFG_EVENTS", "EVENT_ID", eventId, "STATE_POINT_ID", pointId, kEventMissing, {}, 226);
}

void TVelServerModule::SetPointAggr(std::int32_t pointId, std::int32_t aggrId) {
    constexpr int kChanged[] = {141};
    SetLink("CFG_POINTS", "POINT_ID", pointId, "AGGR_ID", aggrId, kPointMissing, kChanged, 147);
}

void TVelServerModule::SetProgramAggr(std::int32_t programId, std::int32_t aggrId) {
    constexpr int kChanged[] = {151};
    SetLink("CFG_PROGRAMS", "PROGRAM_ID", programId, "AGGR_ID", aggrId, kProgramMissing, kChanged, 155);
}

void TVelServerModule::SetSchemeAggr(std::int32_t schemeId, std::int32_t aggrId) {
    constexpr int kChanged[] = {161};
    SetLink("CFG_SCHEMES", "SCHEME_ID", schemeId, "AGGR_ID", aggrId, kSchemeMissing, kChanged, 166);
}

void TVelServerModule::SetPointDevice(std::int32_t pointId, std::int32_t deviceId, std::int32_t nodeId) {
    const WaitCursor busy;
    OpenProject();
    TClientDataSet2& points = DataSet("CFG_POINTS");
    Locate(points, "POINT_ID", pointId, kPointMissing);
    const std::int32_t oldDevice = points.FieldByName("DEVICE_ID").AsInteger();
    const std::int32_t oldNode = points.FieldByName("NODE_ID").AsInteger();
    if (oldDevice == deviceId) return;
    UndoingOnFailure(points, [&] {
        points.Edit();
        if (nodeId != 0) points.FieldByName("NODE_ID").SetValue(nodeId);
        points.FieldByName("DEVICE_ID").SetValue(deviceId);
        points.Post();
        points.ApplyUpdates();
    });
    Notify(points, 141, 0, pointId);
    Notify(points, 145, -oldDevice, pointId);
    Notify(points, 145, deviceId, pointId);
    if (nodeId != 0 && nodeId != oldNode) {
        Notify(points, 144, -oldNode, pointId);
        Notify(points, 144, nodeId, pointId);
    }
}

void TVelServerModule::SetPointNode(std::int32_t pointId, std::int32_t nodeId, bool force) {
    const WaitCursor busy;
    OpenProject();
    TClientDataSet2& points = DataSet("CFG_POINTS");
    Locate(points, "POINT_ID", pointId, kPointMissing);
    const TField& node = points.FieldByName("NODE_ID");
    if (!force && !node.IsNull()) return;
    const std::int32_t oldNode = node.AsInteger();
    const std::int32_t oldDevice = points.FieldByName("DEVICE_ID").AsInteger();
    if (nodeId == oldNode) return;
    UndoingOnFailure(points, [&] {
        points.Edit();
        points.FieldByName("DEVICE_ID").SetValue(0);
        points.FieldByName("NODE_ID").SetValue(nodeId);
        points.Post();
        points.ApplyUpdates();
    });
    Notify(points, 141, 0, pointId);
    Notify(points, 145, -oldDevice, pointId);
    Notify(points, 144, -oldNode, pointId);
    Notify(points, 144, nodeId, pointId);
}

void TVelServerModule::SetPointOutDevices(const std::string& deviceIds, std::int32_t pointId) {
    const WaitCursor busy;
    std::set<std::int32_t> listed = IdSet(deviceIds);
    OpenProject();
    TClientDataSet2& devices = DataSet("CFG_DEVICES");
    RefreshDataSet(devices);
    std::vector<std::pair<std::int32_t, std::int32_t>> unlinked;  // device, old point
    UndoingOnFailure(devices, [&] {
        for (devices.First(); !devices.Eof(); devices.Next()) {
            const std::int32_t device = devices.FieldByName("DEVICE_ID").AsInteger();
            const std::int32_t old = devices.FieldByName("POINT_ID").AsInteger();
            const bool isListed = listed.contains(device);
            if (old == pointId && !isListed) {
                unlinked.emplace_back(device, old);
                devices.Edit();
                devices.FieldByName("POINT_ID").SetValue(0);
                devices.Post();
            } else if (isListed && old != pointId) {
                if (old != 0) unlinked.emplace_back(device, old);
                if (devices.FieldByName("IO_TYPE").AsInteger() != kOutputDevice) {
                    std::string path = std::to_string(device);
                    GetDevicePath(device, 0, path);
                    throw Exception{
                        Format("Устройство \"%s\" не поддерживает запись данных и не может "
                               "использоваться как устройство вывода точки"_cp,
                               path)};
                }
                devices.Edit();
                devices.FieldByName("POINT_ID").SetValue(pointId);
                devices.Post();
            } else if (isListed) {
                listed.erase(device);
            }
        }
        devices.ApplyUpdates();
    });
    for (const auto& [device, old] : unlinked) Notify(devices, 134, -old, device);
    for (const std::int32_t device : listed) Notify(devices, 134, pointId, device);
}

void TVelServerModule::SetDevicePoints(const std::string& pointIds, std::int32_t deviceId, std::int32_t nodeId) {
    const WaitCursor busy;
    std::set<std::int32_t> listed = IdSet(pointIds);
    OpenProject();
    TClientDataSet2& points = DataSet("CFG_POINTS");
    RefreshDataSet(points);
    std::vector<std::pair<std::int32_t, std::int32_t>> unlinked, moved;  // point, old device or node
    UndoingOnFailure(points, [&] {
        for (points.First(); !points.Eof(); points.Next()) {
            const std::int32_t point = points.FieldByName("POINT_ID").AsInteger();
            const std::int32_t oldDevice = points.FieldByName("DEVICE_ID").AsInteger();
            const std::int32_t oldNode = points.FieldByName("NODE_ID").AsInteger();
            const bool isListed = listed.contains(point);
            if (oldDevice == deviceId && !isListed) {
                unlinked.emplace_back(point, oldDevice);
                points.Edit();
                points.FieldByName("DEVICE_ID").SetValue(0);
                points.Post();
            } else if (isListed && oldDevice != deviceId) {
                if (oldDevice != 0) unlinked.emplace_back(point, oldDevice);
                if (oldNode != 0) moved.emplace_back(point, oldNode);
                points.Edit();
                points.FieldByName("NODE_ID").SetValue(nodeId);
                points.FieldByName("DEVICE_ID").SetValue(deviceId);
                points.Post();
            } else if (isListed) {
                listed.erase(point);
            }
        }
        points.ApplyUpdates();
    });
    for (const auto& [point, old] : unlinked) Notify(points, 145, -old, point);
    for (const auto& [point, old] : moved) Notify(points, 144, -old, point);
    for (const std::int32_t point : listed) {
        Notify(points, 145, deviceId, point);
        Notify(points, 144, nodeId, point);
    }
}

// The session is not checked again: the rows come from a view of data sets already open.
void TVelServerModule::SetAggrs(std::string_view table, const std::vector<TBookmark>& rows, std::int32_t aggrId,
                                int code) {
    if (rows.empty()) return;
    const WaitCursor busy;
    TClientDataSet2& dataSet = DataSet(table);
    dataSet.GotoBookmark(rows.front());
    const std::int32_t old = dataSet.FieldByName("AGGR_ID").AsInteger();
    UndoingOnFailure(dataSet, [&] {
        for (const TBookmark row : rows) {
            dataSet.GotoBookmark(row);
            dataSet.Edit();
            dataSet.FieldByName("AGGR_ID").SetValue(aggrId);
            dataSet.Post();
        }
        dataSet.ApplyUpdates();
    });
    Notify(dataSet, code, -old, 0);
    Notify(dataSet, code, aggrId, 0);
}

void TVelServerModule::SetEventsAggr(const std::vector<TBookmark>& events, std::int32_t aggrId) {
    SetAggrs("CFG_EVENTS", events, aggrId, 225);
}

void TVelServerModule::SetPointsAggr(const std::vector<TBookmark>& points, std::int32_t aggrId) {
    SetAggrs("CFG_POINTS", points, aggrId, 147);
}

void TVelServerModule::SetProgramsAggr(const std::vector<TBookmark>& programs, std::int32_t aggrId) {
    SetAggrs("CFG_PROGRAMS", programs, aggrId, 155);
}

void TVelServerModule::SetSchemesAggr(const std::vector<TBookmark>& schemes, std::int32_t aggrId) {
    SetAggrs("CFG_SCHEMES", schemes, aggrId, 166);
}

void TVelServerModule::SetBinding(std::string_view master, std::string_view binding, std::string_view idField,
                                  std::string_view missing, std::int32_t objectId, std::int32_t signedNodeId,
                                  int code) {
    const WaitCursor busy;
    OpenProject();
    Locate(DataSet(master), idField, objectId, missing);
    TClientDataSet2& rows = DataSet(binding);
    RefreshDataSet(rows);
    const std::int32_t nodeId = std::abs(signedNodeId);
    const bool present = rows.Locate(std::string{"NODE_ID;"} + std::string{idField}, VarArray{nodeId, objectId});
    UndoingOnFailure(rows, [&] {
        if (signedNodeId < 0 && present) {
            rows.Delete();
            rows.ApplyUpdates();
        } else if (signedNodeId > 0 && !present) {
            rows.Append();
            rows.FieldByName("CONFIG_ID").SetValue(1);
            rows.FieldByName("NODE_ID").SetValue(nodeId);
            rows.FieldByName(idField).SetValue(objectId);
            if (TField* window = rows.FindField("WINDOW_TYPE")) window->SetValue(kShownInWindow);
            rows.Post();
            rows.ApplyUpdates();
            rows.Reload();
        }
    });
    Notify(rows, code, signedNodeId, objectId);
}

void TVelServerModule::SetProgramNode(std::int32_t programId, std::int32_t signedNodeId) {
    SetBinding("CFG_PROGRAMS", "CFG_PROGRAM_NODE", "PROGRAM_ID", kProgramMissing, programId, signedNodeId, 154);
}

void TVelServerModule::SetSchemeNode(std::int32_t schemeId, std::int32_t signedNodeId) {
    SetBinding("CFG_SCHEMES", "CFG_SCHEME_NODE", "SCHEME_ID", kSchemeMissing, schemeId, signedNodeId, 164);
}

void TVelServerModule::SetBindings(std::string_view master, std::string_view binding, std::string_view idField,
                                   const std::vector<TBookmark>& rows, std::int32_t nodeId, int code) {
    const WaitCursor busy;
    TClientDataSet2& objects = DataSet(master);
    TClientDataSet2& bindings = DataSet(binding);
    UndoingOnFailure(bindings, [&] {
        for (const TBookmark row : rows) {
            if (nodeId > 0) {
                objects.GotoBookmark(row);
                const std::int32_t objectId = objects.FieldByName(idField).AsInteger();
                const Variant key = VarArray{nodeId, objectId};
                if (!bindings.Lookup(std::string{"NODE_ID;"} + std::string{idField}, key, "NODE_ID").IsNull()) continue;
                bindings.Append();
                bindings.FieldByName("CONFIG_ID").SetValue(1);
                bindings.FieldByName("NODE_ID").SetValue(nodeId);
                bindings.FieldByName(idField).SetValue(objectId);
                if (TField* window = bindings.FindField("WINDOW_TYPE")) window->SetValue(kShownInWindow);
                bindings.Post();
            } else {
                bindings.GotoBookmark(row);
                bindings.Delete();
            }
        }
        bindings.ApplyUpdates();
    });
    Notify(bindings, code, nodeId, 0);
}

void TVelServerModule::SetProgramsNode(const std::vector<TBookmark>& rows, std::int32_t nodeId) {
    SetBindings("CFG_PROGRAMS", "CFG_PROGRAM_NODE", "PROGRAM_ID", rows, nodeId, 154);
}

void TVelServerModule::SetSchemesNode(const std::vector<TBookmark>& rows, std::int32_t nodeId) {
    SetBindings("CFG_SCHEMES", "CFG_SCHEME_NODE", "SCHEME_ID", rows, nodeId, 164);
}

void TVelServerModule::SetNodeList(std::string_view master, std::string_view binding, std::string_view idField,
                                   std::int32_t objectId, const std::string& nodeIds, int code,
                                   std::int32_t neededTask) {
    const WaitCursor busy;
    const std::set<std::int32_t> listed = IdSet(nodeIds);
    std::set<std::int32_t> present;
    std::vector<std::int32_t> removed;
    OpenProject();
    TClientDataSet2& rows = DataSet(binding);
    RefreshDataSet(rows);
    UndoingOnFailure(rows, [&] {
        rows.First();
        while (!rows.Eof()) {
            if (rows.FieldByName(idField).AsInteger() != objectId) {
                rows.Next();
                continue;
            }
            const std::int32_t node = rows.FieldByName("NODE_ID").AsInteger();
            if (listed.contains(node)) {
                present.insert(node);
                rows.Next();
            } else {
                removed.push_back(node);
                rows.Delete();
            }
        }
        for (const std::int32_t node : listed) {
            if (present.contains(node)) continue;
            rows.Append();
            rows.FieldByName("CONFIG_ID").SetValue(1);
            rows.FieldByName("NODE_ID").SetValue(node);
            rows.FieldByName(idField).SetValue(objectId);
            if (TField* window = rows.FindField("WINDOW_TYPE")) window->SetValue(kShownInWindow);
            rows.Post();
        }
        rows.ApplyUpdates();
    });
    TClientDataSet2& objects = DataSet(master);
    for (const std::int32_t node : removed) Notify(objects, code, -node, objectId);
    for (const std::int32_t node : listed) Notify(objects, code, node, objectId);
    for (const std::int32_t node : listed) {
        RunIgnoringExceptions([&] { AddTasks({neededTask}, node); });
    }
}

void TVelServerModule::SetProgramNodes(std::int32_t programId, const std::string& nodeIds) {
    SetNodeList("CFG_PROGRAMS", "CFG_PROGRAM_NODE", "PROGRAM_ID", programId, nodeIds, 154, kVirtualMachineTask);
}

void TVelServerModule::SetSchemeNodes(std::int32_t schemeId, const std::string& nodeIds) {
    SetNodeList("CFG_SCHEMES", "CFG_SCHEME_NODE", "SCHEME_ID", schemeId, nodeIds, 164, kOperatorStationTask);
}

void TVelServerModule::LogInForArchive(TVelServerModule& archive) const {
    if (UserName.empty()) return;
    RunIgnoringExceptions([&] {
        const auto server = archive.GetAppServer();
        server->ProjectList()->Open(ProjectGUID());
        server->ActiveDatabase()->Login(LoginName(UserName), Password);
    });
}

std::int32_t TVelServerModule::AttachArchive(std::int32_t nodeId, const std::string& nodeName,
                                             const std::string& params, const std::string& databaseName,
                                             const std::string& driverName, const std::string& archiveGuid,
                                             const std::string& archiveName, const std::string& serverName) {
    const WaitCursor busy;
    TVelServerModule& archive = ServerModuleList().FindOrCreate(serverName, archiveGuid);
    const ScopeExit disconnect{[&] { RunIgnoringExceptions([&] { archive.Disconnect(true); }); }};
    archive.ConnectServer(kArchiveServerVersion);
    LogInForArchive(archive);
    const auto database = archive.OpenDatabase(DB_TYPE_ARCHIVE, driverName, databaseName, params, kNormalAttributes,
                                               archiveName, archiveGuid);
    const ScopeExit close{[&] { archive.CloseDatabase(); }};
    database->Connect();
    const ScopeExit release{[&] { RunIgnoringExceptions([&] { database->Disconnect(/*force=*/true); }); }};
    database->StartTransaction();
    try {
        database->SetVersion("PROJECT_GUID", ProjectGUID());
        database->ReportEvent(0, kArchiveCategory,
                              Format("%s подключил архив к узлу \"%s\" (номер %d) проекта \"%s\" на \"%s\""_cp,
                                     GetJournalUserName(), nodeName, nodeId, ProjectName, serverName),
                              Format("SERVER_NAME=%s;PROJECT_GUID=%s;NODE_ID=%d", serverName, ProjectGUID(), nodeId));
        const std::int32_t archiveId =
            NewArchive(nodeId, archiveName, false, params, databaseName, driverName, archiveGuid);
        database->Commit();
        return archiveId;
    } catch (...) {
        RunIgnoringExceptions([&] { database->Rollback(); });
        throw;
    }
}

// Payload sections.

std::string TransferFormatName(TransferKind kind) {
    static constexpr std::string_view kNames[] = {"Unknown", "Point",  "Program",   "Scheme", "Template",
                                                  "Media",   "Image",  "Sound",     "User",   "Group",
                                                  "Device",  "Server", "Aggregate", "Event"};
    const auto index = static_cast<std::size_t>(kind);
    return "Velmora 4.0 " + std::string{kNames[index < std::size(kNames) ? index : 0]};
}

void TVelServerModule::WriteHeaderSection(TransferKind kind, FieldLines& lines) {
    const TFormatSettings settings = GetWorkbenchFormatSettings();
    lines.insert(
        lines.end(),
        {"[Header]", "Label=Велмора-САУ"_cp, "Generator=" + FromUtf8(RunningProgram().filename().string()),
         "Version=" + GetFileVersionString(RunningProgram(), "FileVersion"),
         "DateTime=" + FormatDateTime("dd/mm/yyyy hh:mm:ss", DtGetUtcTime(), settings), "ServerName=" + ServerName(),
         "ProjectName=" + ProjectName, "ProjectGUID=" + ProjectGUID(), "Format=" + TransferFormatName(kind)});
}

void TVelServerModule::WriteRecordSection(const TDataSet& dataSet, std::string_view section, FieldLines& lines) {
    lines.emplace_back();
    lines.push_back("[" + std::string{section} + "]");
    DataSetToStrings(dataSet, lines);
}

namespace {

void AppendList(FieldLines& lines, std::string_view section, const NameList& list) {
    lines.emplace_back();
    lines.push_back("[" + std::string{section} + "]");
    for (const NamedId& item : list) lines.push_back(std::to_string(item.id) + '=' + item.name);
}

}  // namespace

void TVelServerModule::WriteMediaListSection(std::int32_t mediaType, std::string_view section, FieldLines& lines) {
    NameList media;
    GetMediaList(mediaType, media);
    AppendList(lines, section, media);
}

void TVelServerModule::WritePointListSection(std::string_view section, FieldLines& lines) {
    NameList points;
    GetPointList(points);
    AppendList(lines, section, points);
}

void TVelServerModule::WriteTemplateListSection(std::string_view section, FieldLines& lines) {
    NameList templates;
    GetSchemeList(/*schemeType=*/1, templates);
    AppendList(lines, section, templates);
}

}  // namespace velmora
