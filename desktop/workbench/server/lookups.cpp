// Names from IDs and IDs from typed texts. Data-set look-ups run on the lookup clone, so that no view loses its
// place; points, events and devices go through the hashed caches, rebuilt after a change marked them stale.
#include <algorithm>

#include "desktop/workbench/server/record_rules.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kLookupClone = 1;

std::optional<std::int32_t> NumberOf(std::string_view text) {
    return TryStrToInt(Trim(text));
}

void PrepareClone(TClientDataSet2& clone, std::string_view filter, std::string_view order) {
    clone.SetIndexFieldNames(std::string{order});
    clone.SetFilter(std::string{filter});
    clone.SetFiltered(!filter.empty());
}

std::string Sorted(std::vector<std::string> items) {
    std::ranges::stable_sort(items, [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return JoinSemicolonList(items);
}

}  // namespace

void TVelServerModule::ReadFieldList(TClientDataSet2& dataSet, std::string_view field, NameList& list,
                                     std::string_view filter, std::string_view orderFields, std::string_view idField) {
    RefreshDataSet(dataSet);
    TClientDataSet2& clone = dataSet.GetDetailDataSet(kLookupClone);
    PrepareClone(clone, filter, orderFields);
    for (clone.First(); !clone.Eof(); clone.Next()) {
        list.push_back({clone.FieldByName(field).Text(), idField.empty() ? 0 : clone.FieldByName(idField).AsInteger()});
    }
}

bool TVelServerModule::GetFieldList(TClientDataSet2& dataSet, std::string_view field, NameList& list,
                                    std::string_view filter, std::string_view orderFields, std::string_view idField) {
    try {
        ReadFieldList(dataSet, field, list, filter, orderFields, idField);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TVelServerModule::LookupFields(TClientDataSet2& dataSet, std::string_view filter, Variant& values,
                                    std::string_view resultFields, const Variant& keyValues,
                                    std::string_view keyFields) {
    RefreshDataSet(dataSet);
    if (filter.empty()) {
        values = dataSet.Lookup(keyFields, keyValues, resultFields);
    } else {
        TClientDataSet2& clone = dataSet.GetDetailDataSet(kLookupClone);
        PrepareClone(clone, filter, {});
        values = clone.Lookup(keyFields, keyValues, resultFields);
    }
    return values.HasValue();
}

bool TVelServerModule::FindRecordId(TClientDataSet2& dataSet, std::string_view filter, std::int32_t& id,
                                    std::string_view idField, std::string_view numberField, std::string_view text,
                                    std::string_view nameField) {
    if (TrimRight(text).empty()) {
        id = 0;
        return true;
    }
    Variant found;
    if (LookupFields(dataSet, filter, found, idField, std::string{text}, nameField)) {
        id = found.AsInt();
        return true;
    }
    if (numberField.empty()) return false;
    const auto number = NumberOf(text);
    if (number && LookupFields(dataSet, filter, found, idField, *number, numberField)) {
        id = found.AsInt();
        return true;
    }
    return false;
}

bool TVelServerModule::GetRecordName(TClientDataSet2& dataSet, std::string_view filter, std::string& text,
                                     std::string_view nameField, std::int32_t id, std::string_view idField) {
    if (id == 0) {
        text.clear();
        return true;
    }
    Variant found;
    if (LookupFields(dataSet, filter, found, nameField, id, idField)) {
        text = found.AsString();
        return true;
    }
    text = std::to_string(id);
    return false;
}

bool TVelServerModule::FindNodeId(std::string_view text, std::int32_t& nodeId) {
    return FindRecordId(DataSet("CFG_NODES"), {}, nodeId, "NODE_ID", "NODE_NO", text, "NODE_NAME");
}

bool TVelServerModule::GetNodeName(std::int32_t nodeId, std::string& name) {
    return GetRecordName(DataSet("CFG_NODES"), {}, name, "NODE_NAME", nodeId, "NODE_ID");
}

bool TVelServerModule::FindProgramId(std::string_view text, std::int32_t& programId) {
    return FindRecordId(DataSet("CFG_PROGRAMS"), {}, programId, "PROGRAM_ID", "PROGRAM_NO", text, "PROGRAM_NAME");
}

bool TVelServerModule::FindSchemeId(std::string_view text, std::int32_t& schemeId) {
    return FindRecordId(DataSet("CFG_SCHEMES"), {}, schemeId, "SCHEME_ID", "SCHEME_NO", text, "SCHEME_NAME");
}

bool TVelServerModule::FindTemplateIdByName(std::string_view name, std::int32_t& templateId) {
    return FindRecordId(DataSet("CFG_SCHEMES"), "SCHEME_TYPE=1", templateId, "SCHEME_ID", {}, name, "SCHEME_NAME");
}

bool TVelServerModule::GetSchemeName(std::int32_t schemeId, std::string& name) {
    return GetRecordName(DataSet("CFG_SCHEMES"), {}, name, "SCHEME_NAME", schemeId, "SCHEME_ID");
}

bool TVelServerModule::FindArchiveId(std::string_view text, std::int32_t& archiveId) {
    return FindRecordId(DataSet("CFG_ARCHIVES"), {}, archiveId, "ARCHIVE_ID", "ARCHIVE_NO", text, "ARCHIVE_NAME");
}

bool TVelServerModule::GetArchiveName(std::int32_t archiveId, std::string& name) {
    return GetRecordName(DataSet("CFG_ARCHIVES"), {}, name, "ARCHIVE_NAME", archiveId, "ARCHIVE_ID");
}

bool TVelServerModule::FindMediaId(std::int32_t mediaType, std::string_view text, std::int32_t& mediaId) {
    return FindRecordId(DataSet("CFG_MEDIA"), "MEDIA_TYPE=" + std::to_string(mediaType), mediaId, "MEDIA_ID",
                        "MEDIA_NO", text, "MEDIA_NAME");
}

bool TVelServerModule::FindMediaIdByName(std::int32_t mediaType, std::string_view name, std::int32_t& mediaId) {
    return FindRecordId(DataSet("CFG_MEDIA"), "MEDIA_TYPE=" + std::to_string(mediaType), mediaId, "MEDIA_ID", {}, name,
                        "MEDIA_NAME");
}

bool TVelServerModule::GetMediaName(std::int32_t mediaId, std::string& name) {
    return GetRecordName(DataSet("CFG_MEDIA"), {}, name, "MEDIA_NAME", mediaId, "MEDIA_ID");
}

bool TVelServerModule::FindSeverity(std::string_view text, std::int32_t& severity) {
    return FindRecordId(DataSet("CFG_SEVERITY"), {}, severity, "SEVERITY", "SEVERITY", text, "SEVERITY_NAME");
}

bool TVelServerModule::GetPointDataType(std::int32_t pointId, std::int32_t& daType) {
    Variant value;
    if (!LookupFields(DataSet("CFG_POINTS"), {}, value, "DA_TYPE", pointId, "POINT_ID")) return false;
    daType = value.AsInt();
    return true;
}

bool TVelServerModule::GetPointIoType(std::int32_t pointId, std::int32_t& ioType) {
    Variant value;
    if (!LookupFields(DataSet("CFG_POINTS"), {}, value, "IO_TYPE", pointId, "POINT_ID")) return false;
    ioType = value.AsInt();
    return true;
}

bool TVelServerModule::GetPointDescription(std::int32_t pointId, std::string& description) {
    return GetRecordName(DataSet("CFG_POINTS"), {}, description, "DESCRIPTION", pointId, "POINT_ID");
}

bool TVelServerModule::GetMaxRows(std::int32_t tableId, std::int32_t& maxRows) {
    Variant value;
    if (!LookupFields(DataSet("SYS_MAX_ROWS"), {}, value, "MAX_ROWS", tableId, "TABLE_ID")) return false;
    maxRows = value.AsInt();
    return true;
}

bool TVelServerModule::FindPointId(std::string_view text, std::int32_t& pointId) {
    const auto number = NumberOf(text);
    if (TrimRight(text).empty() || number == 0) {
        pointId = 0;
        return true;
    }
    BuildPointCache();
    int index = pointByName_.ValueOf(std::string{text});
    if (index == TIntegerHash::kAbsent && number) index = pointByNo_.ValueOf(*number);
    if (index == TIntegerHash::kAbsent) return false;
    pointId = pointCache_.GetItem(index).pointId;
    return true;
}

bool TVelServerModule::FindPointIdByName(std::string_view name, std::int32_t& pointId) {
    if (TrimRight(name).empty()) {
        pointId = 0;
        return true;
    }
    BuildPointCache();
    const int index = pointByName_.ValueOf(std::string{name});
    if (index == TIntegerHash::kAbsent) return false;
    pointId = pointCache_.GetItem(index).pointId;
    return true;
}

bool TVelServerModule::GetPointNameAndNo(std::int32_t pointId, std::string& name, std::int32_t& number) {
    if (pointId == 0) {
        name.clear();
        number = 0;
        return true;
    }
    BuildPointCache();
    const int index = pointById_.ValueOf(pointId);
    if (index == TIntegerHash::kAbsent) return false;
    const CachedPoint& point = pointCache_.GetItem(index);
    name = point.pointName;
    number = point.number;
    return true;
}

bool TVelServerModule::GetPointName(std::int32_t pointId, std::string& name) {
    std::int32_t number = 0;
    return GetPointNameAndNo(pointId, name, number);
}

bool TVelServerModule::GetPointNo(std::int32_t pointId, std::int32_t& number) {
    std::string name;
    return GetPointNameAndNo(pointId, name, number);
}

bool TVelServerModule::FindEventId(std::string_view text, std::int32_t& eventId) {
    const auto number = NumberOf(text);
    if (TrimRight(text).empty() || number == 0) {
        eventId = 0;
        return true;
    }
    BuildEventCache();
    int index = eventByName_.ValueOf(std::string{text});
    if (index == TIntegerHash::kAbsent && number) index = eventByNo_.ValueOf(*number);
    if (index == TIntegerHash::kAbsent) return false;
    eventId = eventCache_.GetItem(index).id;
    return true;
}

bool TVelServerModule::FindDeviceId(std::string_view path, std::int32_t ieType, std::int32_t& deviceId,
                                    std::int32_t& nodeId) {
    if (TrimRight(path).empty()) {
        deviceId = 0;
        nodeId = 0;
        return true;
    }
    const std::string& delimiter = Services.deviceDelimiter;
    const std::size_t split = path.find(delimiter);
    if (split == std::string_view::npos) return false;
    std::int32_t node = 0;
    if (!FindNodeId(path.substr(0, split), node)) return false;
    const std::string_view rest = path.substr(split + delimiter.size());
    const std::size_t last = rest.find_last_of(delimiter);
    const std::string name{last == std::string_view::npos ? rest : rest.substr(last + 1)};
    if (name.empty()) return false;
    BuildDeviceCache();
    for (const int index : devicesByName_.Find(name)) {
        const CachedDevice& device = deviceCache_.GetItem(index);
        if ((ieType == 0 || device.ieType == ieType) && device.nodeId == node && GetCachedDevicePath(index) == rest) {
            deviceId = device.deviceId;
            nodeId = device.nodeId;
            return true;
        }
    }
    return false;
}

bool TVelServerModule::GetDevicePath(std::int32_t deviceId, std::int32_t ieType, std::string& path) {
    BuildDeviceCache();
    const int index = deviceById_.ValueOf(deviceId);
    if (index == TIntegerHash::kAbsent) return false;
    const CachedDevice& device = deviceCache_.GetItem(index);
    if (ieType != 0 && device.ieType != ieType) return false;
    std::string node;
    GetNodeName(device.nodeId, node);
    path = node + Services.deviceDelimiter + GetCachedDevicePath(index);
    return true;
}

int TVelServerModule::GetDevicePointNames(std::int32_t deviceId, std::string& names) {
    names.clear();
    if (deviceId == 0) return 0;
    BuildPointCache();
    std::vector<std::string> found;
    for (const int index : pointsByDevice_.Find(deviceId)) found.push_back(pointCache_.GetItem(index).pointName);
    names = Sorted(found);
    return static_cast<int>(found.size());
}

int TVelServerModule::GetPointDeviceIds(std::int32_t pointId, std::int32_t ieType, std::string& ids) {
    ids.clear();
    if (pointId == 0) return 0;
    BuildDeviceCache();
    std::vector<std::string> found;
    for (const int index : devicesByPoint_.Find(pointId)) {
        const CachedDevice& device = deviceCache_.GetItem(index);
        if (ieType == 0 || device.ieType == ieType) found.push_back(std::to_string(device.deviceId));
    }
    ids = JoinSemicolonList(found);
    return static_cast<int>(found.size());
}

int TVelServerModule::GetPointDevicePaths(std::int32_t pointId, std::int32_t ieType, std::string& paths) {
    paths.clear();
    std::string ids;
    if (GetPointDeviceIds(pointId, ieType, ids) == 0) return 0;
    std::vector<std::string> found;
    for (const std::string& id : SplitSemicolonList(ids)) {
        std::string path = id;
        GetDevicePath(StrToInt(id), 0, path);
        found.push_back(std::move(path));
    }
    paths = Sorted(found);
    return static_cast<int>(found.size());
}

namespace {

template <class Module>
int BoundNodeNames(Module& module, std::string_view binding, std::string_view idField, std::int32_t id,
                   std::string& names) {
    names.clear();
    if (id == 0) return 0;
    TClientDataSet2& rows = module.DataSet(binding);
    if (!rows.Active()) module.OpenProject();
    module.RefreshDataSet(rows);
    TClientDataSet2& clone = rows.GetDetailDataSet(kLookupClone);
    PrepareClone(clone, std::string{idField} + "=" + std::to_string(id), {});
    std::vector<std::string> found;
    for (clone.First(); !clone.Eof(); clone.Next()) {
        std::string name;
        module.GetNodeName(clone.FieldByName("NODE_ID").AsInteger(), name);
        found.push_back(std::move(name));
    }
    names = Sorted(found);
    return static_cast<int>(found.size());
}

template <class Find>
int NamesToIds(std::string_view names, std::string& ids, std::string_view missing, Find find) {
    std::vector<std::string> found;
    for (const std::string& item : SplitSemicolonList(names)) {
        std::int32_t id = 0;
        if (!find(item, id)) throw Exception{Format(missing, item)};
        found.push_back(std::to_string(id));
    }
    ids = JoinSemicolonList(found);
    return static_cast<int>(found.size());
}

}  // namespace

int TVelServerModule::GetProgramNodeNames(std::int32_t programId, std::string& names) {
    return BoundNodeNames(*this, "CFG_PROGRAM_NODE", "PROGRAM_ID", programId, names);
}

int TVelServerModule::GetSchemeNodeNames(std::int32_t schemeId, std::string& names) {
    return BoundNodeNames(*this, "CFG_SCHEME_NODE", "SCHEME_ID", schemeId, names);
}

int TVelServerModule::NodeNamesToIds(std::string_view names, std::string& ids) {
    return NamesToIds(names, ids, "Узел \"%s\" не найден"_cp,
                      [this](const std::string& item, std::int32_t& id) { return FindNodeId(item, id); });
}

int TVelServerModule::PointNamesToIds(std::string_view names, std::string& ids) {
    return NamesToIds(names, ids, "Точка \"%s\" не найдена"_cp,
                      [this](const std::string& item, std::int32_t& id) { return FindPointId(item, id); });
}

int TVelServerModule::DeviceNamesToIds(std::string_view paths, std::int32_t ieType, std::string& ids) {
    return NamesToIds(paths, ids, "Устройство \"%s\" не найдено"_cp, [&](const std::string& item, std::int32_t& id) {
        std::int32_t nodeId = 0;
        return FindDeviceId(item, ieType, id, nodeId);
    });
}

// The caches.

void TVelServerModule::BuildDeviceCache() {
    if (deviceCacheValid_) return;
    const WaitCursor busy;
    deviceCache_.Clear();
    deviceById_.Clear();
    devicesByName_.Clear();
    devicesByPoint_.Clear();
    TClientDataSet2& devices = DataSet("CFG_DEVICES");
    RefreshDataSet(devices);
    TClientDataSet2& clone = devices.GetDetailDataSet(kLookupClone);
    clone.SetFiltered(false);
    for (clone.First(); !clone.Eof(); clone.Next()) {
        const int index = deviceCache_.Add({.deviceId = clone.FieldByName("DEVICE_ID").AsInteger(),
                                            .displayName = clone.FieldByName("DISPLAY_NAME").AsString(),
                                            .ieType = clone.FieldByName("IE_TYPE").AsInteger(),
                                            .parentId = clone.FieldByName("PARENT_ID").AsInteger(),
                                            .nodeId = clone.FieldByName("NODE_ID").AsInteger()});
        const CachedDevice& device = deviceCache_.GetItem(index);
        deviceById_.Add(device.deviceId, index);
        devicesByName_.Add(device.displayName, index);
        if (const std::int32_t pointId = clone.FieldByName("POINT_ID").AsInteger(); pointId != 0) {
            devicesByPoint_.Add(pointId, index);
        }
    }
    for (int index = 0; index < deviceCache_.Count(); ++index) {
        CachedDevice& device = deviceCache_.GetItem(index);
        device.parentIndex = device.parentId == 0 ? TIntegerHash::kAbsent : deviceById_.ValueOf(device.parentId);
    }
    deviceCacheValid_ = true;
}

void TVelServerModule::BuildPointCache() {
    if (pointCacheValid_) return;
    const WaitCursor busy;
    pointCache_.Clear();
    pointById_.Clear();
    pointByNo_.Clear();
    pointByName_.Clear();
    pointsByDevice_.Clear();
    TClientDataSet2& points = DataSet("CFG_POINTS");
    RefreshDataSet(points);
    TClientDataSet2& clone = points.GetDetailDataSet(kLookupClone);
    clone.SetFiltered(false);
    for (clone.First(); !clone.Eof(); clone.Next()) {
        const int index = pointCache_.Add({.pointId = clone.FieldByName("POINT_ID").AsInteger(),
                                           .pointName = clone.FieldByName("POINT_NAME").AsString(),
                                           .number = clone.FieldByName("POINT_NO").AsInteger()});
        const CachedPoint& point = pointCache_.GetItem(index);
        // The first of equal keys is the one a walk through the table would find.
        if (!pointById_.Find(point.pointId)) pointById_.Add(point.pointId, index);
        if (!pointByNo_.Find(point.number)) pointByNo_.Add(point.number, index);
        if (!pointByName_.Find(point.pointName)) pointByName_.Add(point.pointName, index);
        if (const std::int32_t deviceId = clone.FieldByName("DEVICE_ID").AsInteger(); deviceId != 0) {
            pointsByDevice_.Add(deviceId, index);
        }
    }
    pointCacheValid_ = true;
}

void TVelServerModule::BuildEventCache() {
    if (eventCacheValid_) return;
    const WaitCursor busy;
    eventCache_.Clear();
    eventById_.Clear();
    eventByNo_.Clear();
    eventByName_.Clear();
    TClientDataSet2& events = DataSet("CFG_EVENTS");
    RefreshDataSet(events);
    TClientDataSet2& clone = events.GetDetailDataSet(kLookupClone);
    clone.SetFiltered(false);
    for (clone.First(); !clone.Eof(); clone.Next()) {
        const int index = eventCache_.Add({.id = clone.FieldByName("EVENT_ID").AsInteger(),
                                           .name = clone.FieldByName("EVENT_NAME").AsString(),
                                           .number = clone.FieldByName("EVENT_NO").AsInteger()});
        const CachedName& event = eventCache_.GetItem(index);
        if (!eventById_.Find(event.id)) eventById_.Add(event.id, index);
        if (!eventByNo_.Find(event.number)) eventByNo_.Add(event.number, index);
        if (!eventByName_.Find(event.name)) eventByName_.Add(event.name, index);
    }
    eventCacheValid_ = true;
}

std::string TVelServerModule::GetCachedDevicePath(int cacheIndex) const {
    const CachedDevice* device = &deviceCache_.GetItem(cacheIndex);
    std::string path = device->displayName;
    // A parent chain that loops back would be a damaged table; the walk stops after every device has been seen.
    for (int steps = 0; device->parentIndex != TIntegerHash::kAbsent && steps < deviceCache_.Count(); ++steps) {
        device = &deviceCache_.GetItem(device->parentIndex);
        path = device->displayName + Services.deviceDelimiter + path;
    }
    return path;
}

}  // namespace velmora
