// Pick lists of names, device trees, and the project's severities and status bits in the runtime's records.
#include <algorithm>
#include <map>

#include "desktop/workbench/server/record_rules.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/collation.h"
#include "platform/base/string_list.h"
#include "platform/base/wait_cursor.h"

namespace velmora {
namespace {

constexpr int kLookupClone = 1;
constexpr std::int32_t kAllProjects =
    DB_ATTRIBUTE_READONLY | DB_ATTRIBUTE_HIDDEN | DB_ATTRIBUTE_SHARED | DB_ATTRIBUTE_NORMAL;
constexpr std::int32_t kIoDevices = 1, kServerDevices = 2;
constexpr std::string_view kIndent = "   ";

// INT and REAL points share the formats of DINT and LREAL.
std::int32_t FormatFamily(std::int32_t daType) {
    if (daType == 4) return 2;
    if (daType == 5) return 3;
    return daType;
}

void SortByName(NameList& list) {
    std::ranges::stable_sort(list, [](const NamedId& a, const NamedId& b) { return CompareText(a.name, b.name) < 0; });
}

}  // namespace

bool TVelServerModule::GetArchiveList(NameList& list) {
    return GetFieldList(DataSet("CFG_ARCHIVES"), "ARCHIVE_NAME", list, {}, "ARCHIVE_NAME", "ARCHIVE_ID");
}

bool TVelServerModule::GetEuFormatList(std::int32_t daType, NameList& list) {
    return GetFieldList(DataSet("INF_EU_FORMATS"), "FORMAT_STR", list,
                        "DA_TYPE=" + std::to_string(FormatFamily(daType)), "FORMAT_STR");
}

bool TVelServerModule::GetEuUnitList(NameList& list) {
    return GetFieldList(DataSet("INF_EU_UNITS"), "UNIT_STR", list, {}, "UNIT_STR");
}

void TVelServerModule::ReadGrantList(NameList& list) {
    OpenProject("4.0.38", "4.0.8.409");
    ReadFieldList(DataSet("CFG_GRANTS"), "GRANT_NAME", list, {}, "GRANT_NO", "GRANT_NO");
}

bool TVelServerModule::GetGrantList(NameList& list) {
    try {
        ReadGrantList(list);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TVelServerModule::GetMediaList(std::int32_t mediaType, NameList& list) {
    return GetFieldList(DataSet("CFG_MEDIA"), "MEDIA_NAME", list, "MEDIA_TYPE=" + std::to_string(mediaType),
                        "MEDIA_NAME", "MEDIA_ID");
}

bool TVelServerModule::GetSchemeList(std::int32_t schemeType, NameList& list) {
    return GetFieldList(DataSet("CFG_SCHEMES"), "SCHEME_NAME", list, "SCHEME_TYPE=" + std::to_string(schemeType),
                        "SCHEME_NAME", "SCHEME_ID");
}

bool TVelServerModule::GetSeverityList(NameList& list) {
    return GetFieldList(DataSet("CFG_SEVERITY"), "SEVERITY_NAME", list, "SEVERITY<=1000", "SEVERITY_NAME", "SEVERITY");
}

bool TVelServerModule::GetNodeList(NameList& list) {
    return GetFieldList(DataSet("CFG_NODES"), "NODE_NAME", list, {}, "NODE_NAME", "NODE_ID");
}

bool TVelServerModule::GetPointList(NameList& list) {
    try {
        const WaitCursor busy;
        BuildPointCache();
        for (int i = 0; i < pointCache_.Count(); ++i) {
            const CachedPoint& point = pointCache_.GetItem(i);
            list.push_back({point.pointName, point.pointId});
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TVelServerModule::GetServerProjectList(std::vector<std::string>& list) {
    try {
        TStringList projects;
        projects.SetCommaText(GetProjectListIntf()->GetProjectList(kAllProjects));
        list = projects.Lines();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Devices are grouped by parent once, so a tree of thousands costs one walk rather than a filter per device.
bool TVelServerModule::GetDeviceTree(std::int32_t nodeId, std::int32_t ioType, std::int32_t ieType, NameList& list) {
    if (nodeId == 0) return true;
    try {
        const WaitCursor busy;
        TClientDataSet2& devices = DataSet("CFG_DEVICES");
        if (!devices.Active()) OpenProject();
        RefreshDataSet(devices);
        TClientDataSet2& clone = devices.GetDetailDataSet(kLookupClone);
        clone.SetFiltered(false);
        clone.SetIndexFieldNames({});
        struct Child {
            NamedId device;
            std::int32_t ieType;
        };
        std::map<std::int32_t, std::vector<Child>> children;  // by parent DEVICE_ID, 0 for the node's top
        for (clone.First(); !clone.Eof(); clone.Next()) {
            if (clone.FieldByName("NODE_ID").AsInteger() != nodeId && clone.FieldByName("PARENT_ID").AsInteger() == 0) {
                continue;
            }
            const std::int32_t deviceIo = clone.FieldByName("IO_TYPE").AsInteger();
            if (deviceIo != ioType && deviceIo != 0) continue;
            children[clone.FieldByName("PARENT_ID").AsInteger()].push_back(
                {{DataSetDeviceDisplayName(clone), clone.FieldByName("DEVICE_ID").AsInteger()},
                 clone.FieldByName("IE_TYPE").AsInteger()});
        }
        const auto branch = [&](auto& self, std::int32_t category, std::int32_t parent, const std::string& indent) {
            const auto found = children.find(parent);
            if (found == children.end()) return;
            NameList level;
            for (const Child& child : found->second) {
                if (child.ieType == category) level.push_back(child.device);
            }
            SortByName(level);
            for (const NamedId& device : level) {
                list.push_back({indent + device.name, device.id});
                self(self, category, device.id, indent + std::string{kIndent});
            }
        };
        for (const std::int32_t category : {kIoDevices, kServerDevices}) {
            if (ieType == 0 || ieType == category) branch(branch, category, 0, std::string{kIndent});
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TVelServerModule::GetNodeDeviceTree(std::int32_t ioType, std::int32_t ieType, NameList& list) {
    try {
        const WaitCursor busy;
        TClientDataSet2& nodes = DataSet("CFG_NODES");
        if (!nodes.Active()) OpenProject();
        RefreshDataSet(nodes);
        TClientDataSet2& clone = nodes.GetDetailDataSet(kLookupClone);
        clone.SetFiltered(false);
        NameList all;
        for (clone.First(); !clone.Eof(); clone.Next()) {
            all.push_back({clone.FieldByName("NODE_NAME").AsString(), clone.FieldByName("NODE_ID").AsInteger()});
        }
        SortByName(all);
        for (const NamedId& node : all) {
            list.push_back({node.name, 0});
            const std::size_t count = list.size();
            if (!GetDeviceTree(node.id, ioType, ieType, list)) return false;
            if (list.size() == count) list.pop_back();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TVelServerModule::GetCatalogueDevice(std::int32_t addrId, FieldLines& lines) {
    TClientDataSet2& catalogue = DataSet("INF_DEVICES");
    RefreshDataSet(catalogue);
    TClientDataSet2& clone = catalogue.GetDetailDataSet(kLookupClone);
    clone.SetFilter({});
    clone.SetFiltered(false);
    if (clone.Locate("ADDR_ID", addrId)) DataSetToStrings(clone, lines);
}

std::string TVelServerModule::GetProjectTimeZone() {
    Variant values;
    if (!LookupFields(DataSet("CFG_TIME_ZONE"), {}, values, "TZ_SOURCE;POSIX_TZ", 1, "CONFIG_ID")) return {};
    return values.AsArray()[0].AsInt() != 0 ? values.AsArray()[1].AsString() : std::string{};
}

bool TVelServerModule::GetPointInfo(TrendPointInfo& info) {
    if (info.pointId <= 0) return true;
    try {
        TClientDataSet2& points = DataSet("CFG_POINTS");
        if (!points.Active()) OpenProject();
        RefreshDataSet(points);
        TClientDataSet2& clone = points.GetDetailDataSet(kLookupClone);
        clone.SetFiltered(false);
        if (!clone.Locate("POINT_ID", info.pointId)) return true;
        info.found = true;
        const auto text = [&](std::string_view name) { return clone.FieldByName(name).AsString(); };
        const auto number = [&](std::string_view name) { return clone.FieldByName(name).AsFloat(); };
        info.description = text("DESCRIPTION");
        info.pointName = text("POINT_NAME");
        info.euUnits = text("EU_UNITS");
        info.euFormat = text("EU_FORMAT");
        info.daType = static_cast<std::int16_t>(clone.FieldByName("DA_TYPE").AsInteger());
        info.euMax = number("EU_MAX");
        info.euMin = number("EU_MIN");
        info.hLimit = number("H_LIMIT");
        info.hhLimit = number("HH_LIMIT");
        info.lLimit = number("L_LIMIT");
        info.llLimit = number("LL_LIMIT");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TVelServerModule::UpdateTrendChannel(TTrendServerChannel& channel) {
    TrendPointInfo info{.pointId = channel.PointId()};
    if (!GetPointInfo(info)) return;
    channel.BeginUpdate();
    channel.SetPointName(info.pointName);
    channel.SetDescription(info.description);
    channel.SetEuUnits(info.euUnits);
    channel.SetEuFormat(info.euFormat);
    channel.SetDataType(info.daType);
    channel.SetEuMin(info.euMin);
    channel.SetEuMax(info.euMax);
    channel.SetLLLimit(info.llLimit);
    channel.SetLLimit(info.lLimit);
    channel.SetHHLimit(info.hhLimit);
    channel.SetHLimit(info.hLimit);
    channel.EndUpdate();
}

int TVelServerModule::GetSeverityTable(std::span<SeverityRecord, kStatusTableSize> table) {
    if (severityCount_ == 0) {
        severities_.fill({});
        const WaitCursor busy;
        TClientDataSet2& severities = DataSet("CFG_SEVERITY");
        RefreshDataSet(severities);
        TClientDataSet2& clone = severities.GetDetailDataSet(kLookupClone);
        clone.SetFiltered(false);
        for (clone.First(); !clone.Eof() && severityCount_ < static_cast<int>(kStatusTableSize); clone.Next()) {
            SeverityRecord& record = severities_[static_cast<std::size_t>(severityCount_++)];
            record.severity = clone.FieldByName("SEVERITY").AsInteger();
            record.severityName = clone.FieldByName("SEVERITY_NAME").AsString();
            record.backColor = GetFieldAsInteger(clone, "BACK_COLOR", 0);
            record.textColor = GetFieldAsInteger(clone, "TEXT_COLOR", 0);
            record.soundNo = GetFieldAsInteger(clone, "SOUND_ID", 0);
        }
    }
    std::copy_n(severities_.begin(), severityCount_, table.begin());
    return severityCount_;
}

// BIT_NO is filled too: the runtime's look-ups pass over rows whose number is 0.
int TVelServerModule::GetStatusBitTable(std::span<StatusBitRecord, kStatusTableSize> table) {
    std::ranges::fill(table, StatusBitRecord{});
    TClientDataSet2& bits = DataSet("CFG_STATUS_BITS");
    RefreshDataSet(bits);
    TClientDataSet2& clone = bits.GetDetailDataSet(kLookupClone);
    clone.SetFiltered(false);
    int count = 0;
    for (clone.First(); !clone.Eof() && count < static_cast<int>(kStatusTableSize); clone.Next()) {
        StatusBitRecord& record = table[static_cast<std::size_t>(count++)];
        record.bitNo = GetFieldAsInteger(clone, "BIT_NO", 0);
        record.bitMask = PointStatusWord{static_cast<PointStatusWord::Word>(GetFieldAsInteger(clone, "BIT_MASK", 0))};
        record.bitName = clone.FieldByName("BIT_NAME").AsString();
        record.shortName = clone.FieldByName("SHORT_NAME").AsString();
        record.color = GetFieldAsInteger(clone, "COLOR", 0);
        record.priority = GetFieldAsInteger(clone, "PRIORITY", 0);
        if (GetFieldAsInteger(clone, "F_MESSAGE", 0) != 0) record.flags.Set(StatusBitFlags::Message);
    }
    return count;
}

}  // namespace velmora
