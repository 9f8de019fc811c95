// New project objects: their default fields, the IDs the server hands out, the insert with the record rules, the
// apply and the change codes that tell the views.
#include <algorithm>

#include "core/digest/crc.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/number_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kConfigurationLines = 1;  // CONFIG_ID of the edited configuration
constexpr std::int32_t kOperatorNode = 2;        // NODE_TYPE that needs no address
constexpr std::int32_t kQnxOs = 1;
constexpr std::int32_t kStructuredText = 3, kFunctionBlockDiagram = 5;
constexpr std::int32_t kTemplate = 1;
constexpr std::int32_t kSoundMedia = 2;
constexpr std::int32_t kAdministrator = 0;  // USER_TYPE
constexpr std::int32_t kReturnToNormal = 1;
constexpr std::int32_t kLastEvaluated = 2147483647;
constexpr std::int32_t kTransparentByDefault = 0x20000000;
constexpr std::int32_t kFullDay = 0xFFFFFF;  // TIME_MASK: every hour
constexpr std::int32_t kUserGrants = 119, kAllGrants = 2147483647;
constexpr std::int32_t kDefaultStatusFalse = 63, kDefaultStatusControl = 0x3D0000;

enum class InsertGate { None, Plain, Versioned };

// A code sent after the insert, with the value of a line as its parent, or 0 when the line is empty.
struct InsertCode {
    int code;
    std::string_view parentLine{};
    bool onlyWithParent = false;
};

struct InsertSpec {
    std::string_view table;
    std::string_view idField;
    std::string_view procedure;
    InsertGate gate = InsertGate::None;
    std::string_view database{};
    std::string_view server{};
    std::string_view alsoOpen{};
    bool opensTable = true;
    std::initializer_list<InsertCode> codes{};
};

const InsertSpec kInserts[] = {
    {"CFG_NODES", "NODE_ID", "PROC_NEW_NODE_ID", InsertGate::Plain, {}, {}, {}, true, {{112}}},
    {"CFG_DEVICES", "DEVICE_ID", "PROC_NEW_DEVICE_ID", InsertGate::None, {}, {}, {}, true, {{132, "PARENT_ID"}}},
    {"CFG_POINTS",
     "POINT_ID",
     "PROC_NEW_POINT_ID",
     InsertGate::None,
     {},
     {},
     {},
     true,
     {{142}, {144, "NODE_ID", true}, {145, "DEVICE_ID", true}, {147, "AGGR_ID", true}}},
    {"CFG_PROGRAMS",
     "PROGRAM_ID",
     "PROC_NEW_PROGRAM_ID",
     InsertGate::Versioned,
     "4.0.2",
     "4.0.2.225",
     "CFG_PROGRAM_NODE",
     true,
     {{152}}},
    {"CFG_SCHEMES",
     "SCHEME_ID",
     "PROC_NEW_SCHEME_ID",
     InsertGate::Versioned,
     "4.0.9",
     "4.0.2.251",
     "CFG_SCHEME_NODE",
     true,
     {{162}}},
    {"CFG_MEDIA", "MEDIA_ID", "PROC_NEW_MEDIA_ID", InsertGate::Versioned, "4.0.23", "4.0.7.296", {}, true, {{172}}},
    {"CFG_AGGRS",
     "AGGR_ID",
     "PROC_NEW_AGGR_ID",
     InsertGate::Versioned,
     "4.0.25",
     "4.0.7.299",
     {},
     true,
     {{182, "PARENT_ID"}}},
    {"CFG_ARCHIVES",
     "ARCHIVE_ID",
     "PROC_NEW_ARCHIVE_ID",
     InsertGate::Versioned,
     "4.0.33",
     "4.0.7.305",
     {},
     true,
     {{192, "NODE_ID"}}},
    {"CFG_USERS", "USER_ID", "PROC_NEW_USER_ID", InsertGate::None, {}, {}, {}, true, {{202}}},
    {"CFG_GROUPS", "GROUP_ID", "PROC_NEW_GROUP_ID", InsertGate::Versioned, "4.0.38", "4.0.8.409", {}, true, {{212}}},
    {"CFG_EVENTS",
     "EVENT_ID",
     "PROC_NEW_EVENT_ID2",
     InsertGate::None,
     {},
     {},
     {},
     true,
     {{222}, {224, "NODE_ID", true}, {225, "AGGR_ID", true}}},
    {"CFG_CONDITIONS", "CONDITION_ID", "PROC_NEW_CONDITION_ID", InsertGate::None, {}, {}, {}, false, {{232}}},
};

const InsertSpec& SpecOf(std::string_view table) {
    return *std::ranges::find(kInserts, table, &InsertSpec::table);
}

struct ConditionDefault {
    std::int32_t type;
    std::string_view message;
    std::int32_t severity;
    std::string_view limit;
    std::string_view ackRequired;
};

constexpr ConditionDefault kConditionDefaults[] = {
    {1, "вне нормы СНЯТО"_cp, 1, "", ""},
    {2, "предел HHH"_cp, 800, "", "1"},
    {3, "предел HH"_cp, 800, "", "1"},
    {4, "предел H"_cp, 400, "", "1"},
    {5, "", 1, "", ""},
    {6, "предел LLL"_cp, 800, "", "1"},
    {7, "предел LL"_cp, 800, "", "1"},
    {8, "предел L"_cp, 400, "", "1"},
    {9, "", 1, "", ""},
    {10, "высок. скор. изменения"_cp, 800, "", "1"},
    {11, "макс."_cp, 800, "", "1"},
    {12, "мин."_cp, 800, "", "1"},
    {13, "вне нормы"_cp, 800, "1", "1"},
    {14, "вне нормы"_cp, 800, "0", "1"},
    {15, "установлено"_cp, 800, "0", "1"},
};

struct EventConditions {
    std::int32_t eventType;
    std::initializer_list<std::int32_t> conditionTypes;
};

const EventConditions kEventConditions[] = {
    {3, {2, 3, 4, 5, 9, 8, 7, 6, 1}}, {4, {13, 1}}, {5, {2, 3, 4, 8, 7, 6, 1}}, {6, {11, 12, 1}}, {9, {15, 1}},
};

std::string Line(std::string_view field, std::string_view value) {
    return std::string{field} + '=' + std::string{value};
}

std::string Line(std::string_view field, std::int64_t value) {
    return Line(field, std::to_string(value));
}

void AddConditionDefaults(FieldLines& lines, std::int32_t conditionType) {
    const auto found = std::ranges::find(kConditionDefaults, conditionType, &ConditionDefault::type);
    if (found == std::end(kConditionDefaults)) return;
    lines.push_back(Line("MSG_TEXT", found->message));
    lines.push_back(Line("SEVERITY", found->severity));
    lines.push_back(Line("LIMIT_VALUE", found->limit));
    lines.push_back(Line("F_ACK_REQUIRED", found->ackRequired));
    if (conditionType == kReturnToNormal) lines.push_back(Line("CONDITION_INDEX", kLastEvaluated));
}

// A memo goes through its stored form, so that its CRC is that of the text the database keeps.
std::string StoredMemo(std::string_view text) {
    return DelimitedToText(TextToDelimited(text));
}

std::int32_t SignedCrc(std::uint32_t crc) {
    return static_cast<std::int32_t>(crc);
}

}  // namespace

void TVelServerModule::ApplyOrCancel(TClientDataSet2& dataSet) {
    UndoingOnFailure(dataSet, [&] { dataSet.ApplyUpdates(); });
}

void TVelServerModule::Notify(TDataSet& dataSet, int code, std::int32_t parentId, std::int32_t itemId) {
    callback_->NotifyChange(&dataSet, code, itemId, parentId);
}

std::vector<std::int32_t> TVelServerModule::NewIds(std::string_view procedure, std::int32_t count) {
    TClientDataSet2& ids = DataSet(procedure);
    ids.Close();
    ids.Request.params.Set("RECORD_COUNT", count);
    ids.Open();
    std::vector<std::int32_t> result;
    for (ids.First(); !ids.Eof(); ids.Next()) result.push_back(ids.Fields().front()->AsInteger());
    ids.Close();
    return result;
}

std::int32_t TVelServerModule::InsertRecord(std::string_view table, std::int32_t id, const FieldLines& lines) {
    const InsertSpec& spec = SpecOf(table);
    TClientDataSet2& rows = DataSet(table);
    const bool givenId = id != 0;
    if (!givenId) {
        if (spec.gate == InsertGate::Plain) OpenProject();
        if (spec.gate == InsertGate::Versioned) OpenProject(spec.database, spec.server);
        if (spec.opensTable) RefreshDataSet(rows);
        if (!spec.alsoOpen.empty()) RefreshDataSet(DataSet(spec.alsoOpen));
        const std::vector<std::int32_t> ids = NewIds(spec.procedure, 1);
        if (ids.empty()) throw EDataSetError{std::string{kNoRowsText}};
        id = ids.front();
    }
    rows.CheckActive();
    try {
        rows.Append();
        StringsToDataSet(rows, lines);
        rows.FieldByName(spec.idField).SetValue(id);
        rows.Post();
    } catch (...) {
        if (rows.IsEditing()) rows.Cancel();
        throw;
    }
    if (givenId) return id;
    ApplyOrCancel(rows);
    rows.Reload();
    for (const InsertCode& code : spec.codes) {
        const std::int32_t parent =
            code.parentLine.empty() ? 0 : StrToIntDef(FieldLineValue(lines, code.parentLine), 0);
        if (code.onlyWithParent && parent == 0) continue;
        Notify(rows, code.code, parent, id);
    }
    return id;
}

std::int32_t TVelServerModule::InsertNode(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_NODES", id, lines);
}

std::int32_t TVelServerModule::InsertDevice(std::int32_t id, const FieldLines& lines, std::int32_t* taskId) {
    const std::int32_t deviceId = InsertRecord("CFG_DEVICES", id, lines);
    if (taskId) *taskId = DataSet("CFG_DEVICES").FieldByName("TASK_ID").AsInteger();
    return deviceId;
}

std::int32_t TVelServerModule::InsertPoint(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_POINTS", id, lines);
}

std::int32_t TVelServerModule::InsertProgram(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_PROGRAMS", id, lines);
}

std::int32_t TVelServerModule::InsertScheme(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_SCHEMES", id, lines);
}

std::int32_t TVelServerModule::InsertMedia(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_MEDIA", id, lines);
}

std::int32_t TVelServerModule::InsertAggr(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_AGGRS", id, lines);
}

std::int32_t TVelServerModule::InsertArchive(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_ARCHIVES", id, lines);
}

std::int32_t TVelServerModule::InsertUser(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_USERS", id, lines);
}

std::int32_t TVelServerModule::InsertGroup(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_GROUPS", id, lines);
}

std::int32_t TVelServerModule::InsertEvent(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_EVENTS", id, lines);
}

std::int32_t TVelServerModule::InsertCondition(std::int32_t id, const FieldLines& lines) {
    return InsertRecord("CFG_CONDITIONS", id, lines);
}

std::int32_t TVelServerModule::NewNode(std::int32_t nodeType, std::int32_t nodeOs, const std::string& name) {
    OpenProject();
    FieldLines lines;
    TClientDataSet2& catalogue = DataSet("INF_NODES");
    RefreshDataSet(catalogue);
    catalogue.SetFilter({});
    catalogue.SetFiltered(false);
    if (catalogue.Locate("NODE_TYPE", nodeType)) DataSetToStrings(catalogue, lines);
    if (nodeType != kOperatorNode) lines.push_back("TCP_A1=127.0.0.1");
    if (nodeOs == kQnxOs) lines.push_back("QNX_NODE_A=1");
    lines.push_back(Line("CONFIG_ID", kConfigurationLines));
    lines.push_back("NODE_NO=0");
    lines.push_back(Line("NODE_NAME", name.empty() ? "Point" : name));
    lines.push_back(Line("NODE_TYPE", nodeType));
    lines.push_back(Line("NODE_OS", nodeOs));
    lines.push_back(Line("GUID", CreateGUIDText()));
    return InsertNode(0, lines);
}

std::int32_t TVelServerModule::NewDevice(std::int32_t addrId, std::int32_t nodeId, std::int32_t& taskId,
                                         const std::string& sIndex, std::int32_t parentId, std::int32_t ieType) {
    OpenProject();
    FieldLines lines;
    GetCatalogueDevice(addrId, lines);
    lines.push_back(Line("CONFIG_ID", kConfigurationLines));
    lines.push_back("DEVICE_NO=0");
    lines.push_back(Line("NODE_ID", nodeId));
    lines.push_back(Line("ADDR_ID", addrId));
    lines.push_back(Line("IE_TYPE", ieType));
    lines.push_back(Line("PARENT_ID", parentId));
    if (!sIndex.empty()) lines.push_back(Line("S_INDEX", sIndex));
    return InsertDevice(0, lines, &taskId);
}

std::int32_t TVelServerModule::CountDefaultDevices(std::int32_t addrId) {
    std::int32_t count = 0;
    for (const std::int32_t child : DefaultChildren(addrId)) count += 1 + CountDefaultDevices(child);
    return count;
}

std::vector<std::int32_t> TVelServerModule::DefaultChildren(std::int32_t addrId) {
    TClientDataSet2& catalogue = DataSet("INF_DEVICES");
    TClientDataSet2& clone = catalogue.GetDetailDataSet(1);
    clone.SetFilter("ADDR_PARENT=" + std::to_string(addrId));
    clone.SetFiltered(true);
    std::vector<std::int32_t> children;
    for (clone.First(); !clone.Eof(); clone.Next()) {
        if (clone.FieldByName("F_DEFAULT").AsInteger() != 0)
            children.push_back(clone.FieldByName("ADDR_ID").AsInteger());
    }
    return children;
}

void TVelServerModule::CreateDefaultDevices(std::int32_t addrId, std::int32_t parentId, std::int32_t nodeId,
                                            std::int32_t ieType, const std::vector<std::int32_t>& ids,
                                            std::size_t& next) {
    std::vector<std::pair<std::int32_t, std::int32_t>> created;  // catalogue entry, new device
    for (const std::int32_t child : DefaultChildren(addrId)) {
        const std::int32_t deviceId = ids.at(next++);
        FieldLines lines;
        GetCatalogueDevice(child, lines);
        lines.push_back(Line("CONFIG_ID", kConfigurationLines));
        lines.push_back("DEVICE_NO=0");
        lines.push_back(Line("NODE_ID", nodeId));
        lines.push_back(Line("ADDR_ID", child));
        lines.push_back(Line("IE_TYPE", ieType));
        lines.push_back(Line("PARENT_ID", parentId));
        InsertDevice(deviceId, lines);
        created.emplace_back(child, deviceId);
    }
    for (const auto& [child, deviceId] : created) CreateDefaultDevices(child, deviceId, nodeId, ieType, ids, next);
}

std::int32_t TVelServerModule::AddDefaultDevices(std::int32_t addrId, std::int32_t nodeId, std::int32_t parentId,
                                                 std::int32_t ieType) {
    OpenProject();
    RefreshDataSet(DataSet("INF_DEVICES"));
    TClientDataSet2& devices = DataSet("CFG_DEVICES");
    RefreshDataSet(devices);
    const std::int32_t count = CountDefaultDevices(addrId);
    if (count == 0) return 0;
    const std::vector<std::int32_t> ids = NewIds("PROC_NEW_DEVICE_ID", count);
    std::size_t next = 0;
    UndoingOnFailure(devices, [&] { CreateDefaultDevices(addrId, parentId, nodeId, ieType, ids, next); });
    ApplyOrCancel(devices);
    return count;
}

std::int32_t TVelServerModule::NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    OpenProject();
    FieldLines lines;
    if (daType == 3 || daType == 5) {
        lines.insert(lines.end(), {"DEADBAND=0.2", "ZONE_KZ=0.5", "ZONE_OB=0.5"});
    }
    if (daType >= 2 && daType <= 5) lines.insert(lines.end(), {"EU_MIN=0", "EU_MAX=100"});
    if (daType == 1 || daType == 7) lines.insert(lines.end(), {"EU_MIN=0", "EU_MAX=2"});
    if (daType == 6) lines.insert(lines.end(), {"EU_MIN=0", "EU_MAX=10000"});
    lines.push_back(Line("STAT_FALSE_SET", kDefaultStatusFalse));
    lines.push_back(Line("STAT_FALSE_CLR", kDefaultStatusFalse));
    lines.push_back(Line("STAT_CONTROL", kDefaultStatusControl));
    lines.push_back(Line("CONFIG_ID", kConfigurationLines));
    lines.push_back("POINT_NO=0");
    lines.push_back(Line("POINT_NAME", name.empty() ? "Point" : name));
    lines.push_back(Line("IO_TYPE", ioType));
    lines.push_back(Line("DA_TYPE", daType));
    return InsertPoint(0, lines);
}

std::int32_t TVelServerModule::NewProgram(std::int32_t srcLang, const std::string& name, const std::string& source) {
    if (srcLang != kStructuredText && srcLang != kFunctionBlockDiagram) {
        throw Exception{Format("Язык программирования %d не поддерживается в данной версии программы"_cp, srcLang)};
    }
    const auto language = static_cast<IecLangType>(srcLang);
    const std::string programName = name.empty() ? GetProgramComponentName(language) : name;
    const std::string text = StoredMemo(source.empty() ? NewProgramText(language, programName) : source);
    const FieldLines lines{Line("CONFIG_ID", kConfigurationLines),
                           "PROGRAM_NO=0",
                           Line("PROGRAM_NAME", programName),
                           Line("SRC_LANG", srcLang),
                           Line("SRC", TextToDelimited(text)),
                           "SIC_CRC32=0",
                           Line("SRC_CRC32", SignedCrc(Crc32String(text)))};
    return InsertProgram(0, lines);
}

std::int32_t TVelServerModule::NewScheme(std::int32_t schemeType, std::int32_t templateId, const std::string& name) {
    const std::string schemeName = name.empty() ? (schemeType == kTemplate ? "Template" : "Scheme") : name;
    const std::string source =
        templateId == 0 ? "object Scheme: TScheme\r\nend\r\n" : "inherited Scheme: TScheme\r\nend\r\n";
    const FieldLines lines{Line("CONFIG_ID", kConfigurationLines),
                           "SCHEME_NO=0",
                           Line("SCHEME_NAME", schemeName),
                           Line("SCHEME_TYPE", schemeType),
                           Line("TEMPLATE_ID", templateId),
                           Line("SRC", TextToDelimited(source)),
                           Line("SRC_SIZE", static_cast<std::int64_t>(source.size())),
                           Line("SRC_CRC32", SignedCrc(Crc32String(source)))};
    return InsertScheme(0, lines);
}

std::int32_t TVelServerModule::NewMedia(std::int32_t mediaType, const std::string& name, ByteView file,
                                        const std::string& extension) {
    const std::string mediaName = name.empty() ? (mediaType == kSoundMedia ? "Sound" : "Image") : name;
    const std::string bytes{reinterpret_cast<const char*>(file.data()), file.size()};
    const FieldLines lines{Line("CONFIG_ID", kConfigurationLines),
                           "MEDIA_NO=0",
                           Line("MEDIA_NAME", mediaName),
                           Line("MEDIA_TYPE", mediaType),
                           Line("FILE_EXT", extension),
                           Line("FILE_DATA", StrToHexText(bytes)),
                           Line("FILE_SIZE", static_cast<std::int64_t>(file.size())),
                           Line("FILE_CRC32", SignedCrc(Crc32(file))),
                           Line("TRANS_COLOR", kTransparentByDefault)};
    return InsertMedia(0, lines);
}

std::int32_t TVelServerModule::NewAggr(std::int32_t parentId, const std::string& name) {
    return InsertAggr(0,
                      {Line("CONFIG_ID", kConfigurationLines), "AGGR_NO=0",
                       Line("AGGR_NAME", name.empty() ? std::string{"Папка"_cp} : name), Line("PARENT_ID", parentId)});
}

std::int32_t TVelServerModule::NewArchive(std::int32_t nodeId, const std::string& name, bool active,
                                          const std::string& params, const std::string& databaseName,
                                          const std::string& driverName, const std::string& archiveGuid) {
    return InsertArchive(0, {Line("CONFIG_ID", kConfigurationLines), "ARCHIVE_NO=0", Line("NODE_ID", nodeId),
                             Line("ARCHIVE_NAME", name.empty() ? "Archive" : name), Line("ARCHIVE_GUID", archiveGuid),
                             Line("DATABASE_NAME", databaseName), Line("DRIVER_NAME", driverName),
                             Line("PARAMS", params), Line("F_ACTIVE", active ? 1 : 0)});
}

std::int32_t TVelServerModule::NewUser(std::int32_t userType, const std::string& name) {
    const std::string userName =
        !name.empty() ? name : std::string{userType == kAdministrator ? kAdministratorUserName : "Пользователь"_cp};
    FieldLines lines{Line("CONFIG_ID", kConfigurationLines),
                     "USER_NO=0",
                     Line("USER_TYPE", userType),
                     Line("USER_NAME", userName),
                     Line("PASSWD", NewPasswdStr(MD5Str(""))),
                     Line("GRANT_MASK_1", kUserGrants),
                     Line("TIME_MASK", kFullDay),
                     "OPTIONS=IdleTimeout=0"};
    if (userType == kAdministrator) {
        lines.push_back(Line("GRANT_MASK_2", kAllGrants));
        lines.push_back(Line("GRANT_LEVEL", kAllGrants));
    }
    return InsertUser(0, lines);
}

std::int32_t TVelServerModule::NewGroup(const std::string& name) {
    return InsertGroup(
        0, {Line("CONFIG_ID", kConfigurationLines), "GROUP_NO=0",
            Line("GROUP_NAME", name.empty() ? std::string{"Группа"_cp} : name), Line("TIME_MASK", kFullDay)});
}

std::int32_t TVelServerModule::NewEvent(std::int32_t eventType, const std::string& name) {
    OpenProject();
    return InsertEvent(
        0, {Line("CONFIG_ID", kConfigurationLines), "EVENT_NO=0", Line("EVENT_NAME", name.empty() ? "Event" : name),
            Line("EVENT_TYPE", eventType), "F_ARCHIVE=1"});
}

std::int32_t TVelServerModule::NewCondition(std::int32_t eventId, std::int32_t conditionType) {
    OpenProject();
    // The insert needs the conditions open, and a connection made again after the server was lost has them closed.
    RefreshDataSet(DataSet("CFG_CONDITIONS"));
    FieldLines lines;
    AddConditionDefaults(lines, conditionType);
    lines.push_back(Line("CONFIG_ID", kConfigurationLines));
    lines.push_back("CONDITION_NO=0");
    lines.push_back("CONDITION_NAME=Condition");
    lines.push_back(Line("CONDITION_TYPE", conditionType));
    lines.push_back(Line("EVENT_ID", eventId));
    return InsertCondition(0, lines);
}

std::int32_t TVelServerModule::AddDefaultConditions(std::int32_t eventId, std::int32_t eventType) {
    const auto list = std::ranges::find(kEventConditions, eventType, &EventConditions::eventType);
    TClientDataSet2& conditions = DataSet("CFG_CONDITIONS");
    std::int32_t last = 0;
    if (list != std::end(kEventConditions)) {
        const std::vector<std::int32_t> ids =
            NewIds("PROC_NEW_CONDITION_ID", static_cast<std::int32_t>(list->conditionTypes.size()));
        RefreshDataSet(conditions);
        std::int32_t index = 0;
        try {
            for (const std::int32_t type : list->conditionTypes) {
                FieldLines lines{Line("CONFIG_ID", kConfigurationLines),
                                 "CONDITION_NO=0",
                                 "CONDITION_NAME=Condition",
                                 Line("CONDITION_TYPE", type),
                                 Line("CONDITION_INDEX", index + 1),
                                 Line("EVENT_ID", eventId)};
                AddConditionDefaults(lines, type);
                last = InsertCondition(ids.at(static_cast<std::size_t>(index++)), lines);
            }
        } catch (...) {
            conditions.CancelUpdates();
            throw;
        }
    }
    if (conditions.Active()) ApplyOrCancel(conditions);
    return last;
}

std::int32_t TVelServerModule::AddTask(std::int32_t taskId, std::int32_t nodeId) {
    OpenProject();
    TClientDataSet2& catalogue = DataSet("INF_TASKS");
    for (const std::string_view table : {"INF_TASKS", "INF_TASK_NODES", "CFG_TASKS"}) RefreshDataSet(DataSet(table));
    std::vector<std::int32_t> tasks;
    const Variant pairId = catalogue.Lookup("TASK_ID", taskId, "PAIR_ID");
    if (!catalogue.Lookup("TASK_ID", taskId, "TASK_ID").IsNull()) {
        TClientDataSet2& clone = catalogue.GetDetailDataSet(1);
        clone.SetFiltered(false);
        for (clone.First(); !clone.Eof(); clone.Next()) {
            const std::int32_t other = clone.FieldByName("TASK_ID").AsInteger();
            if (other != taskId && CompareVariants(clone.FieldByName("PAIR_ID").Value(), pairId) == 0 &&
                pairId.HasValue()) {
                tasks.push_back(other);
            }
        }
    }
    tasks.push_back(taskId);
    AddTasks(tasks, nodeId);
    return taskId;
}

std::int32_t TVelServerModule::AddTasks(const std::vector<std::int32_t>& taskIds, std::int32_t nodeId) {
    if (taskIds.empty()) return 0;
    OpenProject();
    for (const std::string_view table : {"INF_TASKS", "INF_TASK_NODES", "CFG_TASKS"}) RefreshDataSet(DataSet(table));
    NewIds("PROC_NEW_TASK_ID", static_cast<std::int32_t>(taskIds.size()));
    TClientDataSet2& tasks = DataSet("CFG_TASKS");
    TClientDataSet2& catalogue = DataSet("INF_TASKS");
    TClientDataSet2& clone = catalogue.GetDetailDataSet(1);
    clone.SetFilter({});
    clone.SetFiltered(false);
    UndoingOnFailure(tasks, [&] {
        for (const std::int32_t taskId : taskIds) {
            if (!tasks.Lookup("NODE_ID;TASK_ID", VarArray{nodeId, taskId}, "TASK_ID").IsNull()) continue;
            FieldLines lines;
            if (clone.Locate("TASK_ID", taskId)) DataSetToStrings(clone, lines);
            lines.insert(lines.end(), {Line("CONFIG_ID", kConfigurationLines), Line("NODE_ID", nodeId),
                                       Line("TASK_ID", taskId), "TASK_NO=0"});
            tasks.Append();
            StringsToDataSet(tasks, lines);
            tasks.Post();
        }
    });
    ApplyOrCancel(tasks);
    if (!tasks.IsEmpty()) tasks.Reload();
    Notify(tasks, TreeChangeCode(TreeTable::Tasks, TreeChange::Added), static_cast<std::int32_t>(taskIds.size()),
           taskIds.back());
    return taskIds.back();
}

std::int32_t TVelServerModule::AddNodeTypeTasks(std::int32_t nodeId, std::int32_t nodeType) {
    OpenProject();
    for (const std::string_view table : {"INF_TASKS", "INF_TASK_NODES", "CFG_TASKS"}) RefreshDataSet(DataSet(table));
    TClientDataSet2& clone = DataSet("INF_TASK_NODES").GetDetailDataSet(1);
    clone.SetFiltered(false);
    std::vector<std::int32_t> tasks;
    for (clone.First(); !clone.Eof(); clone.Next()) {
        if (clone.FieldByName("NODE_TYPE").AsInteger() == nodeType)
            tasks.push_back(clone.FieldByName("TASK_ID").AsInteger());
    }
    return AddTasks(tasks, nodeId);
}

}  // namespace velmora
