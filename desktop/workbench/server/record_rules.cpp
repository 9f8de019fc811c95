// The rules that every edit of the module's data sets runs, whichever view or operation makes it: names checked
// before a post, references cleaned up, calculated names filled in and typed texts turned into stored values.
#include "desktop/workbench/server/record_rules.h"

#include <algorithm>
#include <cmath>

#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kOutputDevice = 2, kInputDevice = 1, kNoInputOutput = 0;  // IO_TYPE of devices
constexpr std::int32_t kDiagnosticPoint = 4;
constexpr std::int32_t kIoDevices = 1, kServerDevices = 2;  // IE_TYPE
constexpr std::int32_t kAlarmZoneEvent = 5;                 // EVENT_TYPE whose hysteresis is the point's ZONE_AL
constexpr std::int32_t kImage = 1, kSound = 2;
constexpr std::int32_t kLowestSeverity = 1, kHighestSeverity = 1000;
constexpr double kWholePercent = 100;

struct NameRule {
    std::string_view table;
    std::string_view field;
    std::string_view message;
    std::string_view mixedMessage{};
};

constexpr NameRule kNameRules[] = {
    {"CFG_NODES", "NODE_NAME",
     "Имя узла не может быть пустым, состоять только из пробелов, а также содержить следующие символы: %s"_cp},
    {"CFG_POINTS", "POINT_NAME",
     "Имя точки не может быть пустым или состоять только из пробелов, а также содержать следующие символы: %s"_cp,
     "Одновременное использование букв русского и латинского алфавитов в имени точки не допускается"_cp},
    {"CFG_EVENTS", "EVENT_NAME",
     "Имя событя не может быть пустым или состоять только из пробелов, а также содержать следующие символы: %s"_cp,
     "Одновременное использование букв русского и латинского алфавитов в имени события не допускается"_cp},
    {"CFG_SCHEMES", "SCHEME_NAME",
     "Имя мнемосхемы не может быть пустым, состоять только из пробелов, а также содержать следующие символы: %s"_cp},
    {"CFG_AGGRS", "AGGR_NAME",
     "Имя папки не может быть пустым, состоять только из пробелов, а также содержать следующие символы: %s"_cp},
    {"CFG_ARCHIVES", "ARCHIVE_NAME",
     "Имя архива не может быть пустым, состоять только из пробелов, а также содержать следующие символы: %s"_cp},
    {"CFG_USERS", "USER_NAME",
     "Имя пользователя не может быть пустым, состоять только из пробелов, а также содержать следующие символы: %s"_cp},
    {"CFG_GROUPS", "GROUP_NAME",
     "Имя группы не может быть пустым, состоять только из пробелов, а также содержать следующие символы: %s"_cp},
};

constexpr std::string_view kMediaNameMessages[] = {
    "Имя мультимедиа файла не может быть пустым, состоять только из пробелов, а также содержать следующие символы: "
    "%s"_cp,
    "Имя изображения не может быть пустым, состоять только из пробелов, а также содержать следующие символы: %s"_cp,
    "Имя звука не может быть пустым, состоять только из пробелов, а также содержать следующие символы: %s"_cp,
};

// The reference fields that hold null rather than 0.
struct References {
    std::string_view table;
    std::initializer_list<std::string_view> fields;
};

const References kReferences[] = {
    {"CFG_DEVICES", {"POINT_ID", "NODE_ID", "PARENT_ID"}},
    {"CFG_POINTS", {"NODE_ID", "DEVICE_ID", "AGGR_ID"}},
    {"CFG_PROGRAMS", {"AGGR_ID"}},
    {"CFG_SCHEMES", {"TEMPLATE_ID", "AGGR_ID"}},
    {"CFG_AGGRS", {"PARENT_ID"}},
    {"CFG_EVENTS", {"NODE_ID", "SOURCE_POINT_ID", "STATE_POINT_ID", "SOUND_ID", "AGGR_ID"}},
    {"CFG_CONDITIONS", {"NODE_ID", "SOURCE_POINT_ID", "STATE_POINT_ID", "LIMIT_POINT_ID", "SOUND_ID"}},
    {"CFG_SEVERITY", {"SOUND_ID"}},
};

constexpr std::string_view kPostRuleTables[] = {
    "CFG_NODES",    "CFG_TASKS",   "CFG_DEVICES",  "CFG_POINTS", "CFG_STATUS_BITS",
    "CFG_PROGRAMS", "CFG_SCHEMES", "CFG_MEDIA",    "CFG_AGGRS",  "CFG_ARCHIVES",
    "CFG_USERS",    "CFG_GROUPS",  "CFG_SEVERITY", "CFG_EVENTS", "CFG_CONDITIONS",
};

// The limit of a point that a condition of each type stands for.
struct ConditionLimit {
    std::int32_t conditionType;
    std::string_view field;
};
constexpr ConditionLimit kConditionLimits[] = {
    {2, "HHH_LIMIT"}, {3, "HH_LIMIT"}, {4, "H_LIMIT"}, {5, "NH_LIMIT"},
    {6, "LLL_LIMIT"}, {7, "LL_LIMIT"}, {8, "L_LIMIT"}, {9, "NL_LIMIT"},
};

bool Changed(const TField& field) {
    const Variant old = field.OldValue();
    return old.IsEmpty() || CompareVariants(old, field.Value()) != 0;
}

bool IsEditingOld(const TDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsEdit;
}

std::int32_t IntOf(const TDataSet& dataSet, std::string_view name) {
    const TField* field = dataSet.FindField(name);
    return field ? field->AsInteger() : 0;
}

// The field's own conversion, without the hook that called it.
void StoreText(TField& field, const std::string& text) {
    auto hook = std::move(field.OnSetText);
    field.OnSetText = nullptr;
    const ScopeExit restore{[&] { field.OnSetText = std::move(hook); }};
    field.SetText(text);
}

std::string ShownText(const TField& field) {
    auto hook = field.OnGetText;
    auto& writable = const_cast<TField&>(field);
    writable.OnGetText = nullptr;
    const ScopeExit restore{[&] { writable.OnGetText = std::move(hook); }};
    return field.Text();
}

std::string NumberText(double value) {
    return FloatToStr(value == 0 ? 0.0 : value);
}

bool InFamily(std::int32_t type, std::initializer_list<std::int32_t> family) {
    return std::ranges::find(family, type) != family.end();
}

}  // namespace

std::string PercentValueToText(const TField& field) {
    if (field.IsNull()) return {};
    const double value = field.AsFloat();
    return value > 0 ? NumberText(value) + '%' : NumberText(std::fabs(value));
}

std::string TextToPercentValue(const TField& field, std::string_view text) {
    const std::size_t percent = text.rfind('%');
    const bool isPercentage = percent != std::string_view::npos;
    const std::string number{Trim(isPercentage ? text.substr(0, percent) : text)};
    const auto value = TryStrToFloat(number);
    if (!value) return std::string{text};
    if (!isPercentage) return NumberText(-std::fabs(*value));
    if (std::fabs(*value) > kWholePercent) {
        throw EDataSetError{
            Format("%s - недопустимое значение процентов для поля \"%s\". Допустимый диапазон от 0%% до 100%%"_cp, text,
                   field.DisplayLabel.empty() ? field.FieldName() : field.DisplayLabel)};
    }
    return NumberText(std::fabs(*value));
}

std::string DeviceDisplayName(std::string_view deviceName, std::string_view hwName, std::int32_t indexType,
                              std::int32_t nIndex, std::string_view sIndex) {
    const auto kind =
        indexType == static_cast<int>(TNameIdKind::Number) || indexType == static_cast<int>(TNameIdKind::Text)
            ? static_cast<TNameIdKind>(indexType)
            : TNameIdKind::None;
    return GetNameOrId(deviceName, hwName, kind, nIndex, sIndex);
}

std::string DataSetDeviceDisplayName(const TDataSet& dataSet) {
    const auto text = [&](std::string_view name) {
        const TField* field = dataSet.FindField(name);
        return field ? field->AsString() : std::string{};
    };
    return DeviceDisplayName(text("DEVICE_NAME"), text("HW_NAME"), IntOf(dataSet, "INDEX_TYPE"),
                             IntOf(dataSet, "N_INDEX"), text("S_INDEX"));
}

bool HasMixedAlphabets(std::string_view name) {
    bool latin = false, upper = false;
    for (const char c : name) {
        latin = latin || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        upper = upper || static_cast<unsigned char>(c) >= 0x80;
    }
    return latin && upper;
}

void TVelServerModule::BindRules() {
    for (const std::string_view table : kPostRuleTables) {
        DataSet(table).BeforePost = [this](TDataSet& dataSet) { BeforePostRules(dataSet); };
    }
    DataSet("CFG_USERS").BeforeDelete = [this](TDataSet& users) {
        if (users.FieldByName("USER_NAME").AsString() == UserName) {
            throw Exception{"Пользователь не может удалить сам себя"_cp};
        }
    };
    for (const ModuleTable& table : kModuleTables) {
        if (table.partner.empty()) continue;
        DataSet(table.name).BeforeCancel = [this, partner = table.partner](TDataSet&) {
            TClientDataSet2& master = DataSet(partner);
            if (master.ChangeCount() > 0) master.CancelUpdates();
        };
    }
    DataSet("CFG_DEVICES").BeforeClose = [this](TDataSet&) { InvalidateDeviceCache(); };
    DataSet("CFG_DEVICES").AfterDelete = [this](TDataSet&) { InvalidateDeviceCache(); };
    DataSet("CFG_POINTS").AfterDelete = [this](TDataSet&) { InvalidatePointCache(); };
    DataSet("CFG_EVENTS").AfterDelete = [this](TDataSet&) { InvalidateEventCache(); };
    DataSet("CFG_POINTS").BeforeClose = [this](TDataSet&) { InvalidatePointCache(); };
    DataSet("CFG_EVENTS").BeforeClose = [this](TDataSet&) { InvalidateEventCache(); };
    DataSet("CFG_MEDIA").BeforeClose = [this](TDataSet&) {
        pictureSizes_.clear();
        images_->Clear();
        sounds_->Clear();
    };

    const auto calc = [this](std::string_view table, void (TVelServerModule::*handler)(TDataSet&)) {
        DataSet(table).OnCalcFields = [this, handler](TDataSet& dataSet) { (this->*handler)(dataSet); };
    };
    calc("CFG_DEVICES", &TVelServerModule::CalcDevice);
    calc("CFG_POINTS", &TVelServerModule::CalcPoint);
    calc("CFG_PROGRAMS", &TVelServerModule::CalcProgram);
    calc("CFG_SCHEMES", &TVelServerModule::CalcScheme);
    calc("CFG_MEDIA", &TVelServerModule::CalcMedia);
    calc("CFG_EVENTS", &TVelServerModule::CalcEvent);
    calc("CFG_CONDITIONS", &TVelServerModule::CalcCondition);
    DataSet("CFG_PROGRAM_NODE").OnCalcFields = [this](TDataSet& rows) {
        CalcBinding(rows, "CFG_PROGRAMS", "PROGRAM_ID");
    };
    DataSet("CFG_SCHEME_NODE").OnCalcFields = [this](TDataSet& rows) { CalcBinding(rows, "CFG_SCHEMES", "SCHEME_ID"); };
    for (const std::string_view table : {"CFG_DEVICES", "CFG_POINTS", "CFG_PROGRAMS", "CFG_SCHEMES", "CFG_EVENTS",
                                         "CFG_CONDITIONS", "CFG_PROGRAM_NODE", "CFG_SCHEME_NODE"}) {
        TClientDataSet2& dataSet = DataSet(table);
        dataSet.AfterOpen = [this, &dataSet](TDataSet&) { BindTextHooks(dataSet); };
    }
}

void TVelServerModule::BeforePostRules(TDataSet& dataSet) {
    // A view of a table, as the grids edit, has no name of its own but the table's provider.
    const auto* const client = dynamic_cast<const TClientDataSet*>(&dataSet);
    const std::string& table = !dataSet.Name.empty() || client == nullptr ? dataSet.Name : client->ProviderName;
    for (const NameRule& rule : kNameRules) {
        if (rule.table != table) continue;
        const TField& name = dataSet.FieldByName(rule.field);
        if (!Changed(name)) break;
        if (!IsValidFileName(name.AsString())) throw Exception{Format(rule.message, kRefusedNameCharacters)};
        if (!rule.mixedMessage.empty() && HasMixedAlphabets(name.AsString())) {
            throw Exception{std::string{rule.mixedMessage}};
        }
    }
    if (table == "CFG_MEDIA" && Changed(dataSet.FieldByName("MEDIA_NAME"))) {
        const std::int32_t type = IntOf(dataSet, "MEDIA_TYPE");
        const std::string_view message = kMediaNameMessages[type == kImage || type == kSound ? type : 0];
        if (!IsValidFileName(dataSet.FieldByName("MEDIA_NAME").AsString())) {
            throw Exception{Format(message, kRefusedNameCharacters)};
        }
    }
    if (table == "CFG_PROGRAMS" && Changed(dataSet.FieldByName("PROGRAM_NAME"))) {
        const std::string name = dataSet.FieldByName("PROGRAM_NAME").AsString();
        if (const TNameFault fault = CheckProgramName(name)) throw Exception{*fault};
        std::optional<IecNameKind> kind = GetEmbeddedNameKind(name);
        if (!kind) kind = GetLibraryNameKind(name);
        if (kind) {
            throw Exception{Format("Нельзя использовать имя \"%s\" для %s, так как уже существует %s с таким именем"_cp,
                                   name, "программы"_cp, IdentKindToStr(*kind))};
        }
    }

    for (const References& references : kReferences) {
        if (references.table != table) continue;
        for (const std::string_view name : references.fields) {
            TField* field = dataSet.FindField(name);
            if (field && !field->IsNull() && field->AsInteger() == 0) field->Clear();
        }
    }
    if (TField* grants = dataSet.FindField("GRANT_MASK"); grants && grants->IsNull()) grants->SetValue(0);

    if (table == "CFG_POINTS" && IsEditingOld(dataSet) && Changed(dataSet.FieldByName("DA_TYPE"))) {
        const std::int32_t before = dataSet.FieldByName("DA_TYPE").OldValue().AsInt();
        const std::int32_t after = dataSet.FieldByName("DA_TYPE").AsInteger();
        ClearFieldByName(dataSet, "FUNC_1");
        ClearFieldByName(dataSet, "FUNC_2");
        const bool integers = InFamily(before, {2, 4}) && InFamily(after, {2, 4});
        const bool reals = InFamily(before, {3, 5}) && InFamily(after, {3, 5});
        if (!integers && !reals) ClearFieldByName(dataSet, "EU_FORMAT");
    }
    if (table == "CFG_CONDITIONS") {
        TField& severity = dataSet.FieldByName("SEVERITY");
        if (!severity.IsNull()) severity.SetValue(std::clamp(severity.AsInteger(), kLowestSeverity, kHighestSeverity));
    }
    if (table == "CFG_SEVERITY") InvalidateSeverityCache();
    MarkCachesOnPost(dataSet);
    if (table == "CFG_USERS" && dataSet.FieldByName("USER_NAME").AsString() == UserName &&
        IntOf(dataSet, "F_DISABLED") != 0) {
        throw Exception{"Пользователь не может отключить сам себя"_cp};
    }
}

// A cache goes stale with any change of what it holds, whoever makes it; the change codes alone miss some.
void TVelServerModule::MarkCachesOnPost(const TDataSet& dataSet) {
    struct Cached {
        std::string_view table;
        std::initializer_list<std::string_view> fields;
        void (TVelServerModule::*invalidate)();
    };
    static const Cached kCached[] = {
        {"CFG_POINTS", {"POINT_ID", "POINT_NAME", "POINT_NO", "DEVICE_ID"}, &TVelServerModule::InvalidatePointCache},
        {"CFG_DEVICES",
         {"DEVICE_ID", "DEVICE_NAME", "HW_NAME", "INDEX_TYPE", "N_INDEX", "S_INDEX", "NODE_ID", "PARENT_ID", "IE_TYPE",
          "POINT_ID"},
         &TVelServerModule::InvalidateDeviceCache},
        {"CFG_EVENTS", {"EVENT_ID", "EVENT_NAME", "EVENT_NO"}, &TVelServerModule::InvalidateEventCache},
    };
    for (const Cached& cached : kCached) {
        if (cached.table != dataSet.Name) continue;
        const bool changed = std::ranges::any_of(cached.fields, [&](std::string_view name) {
            const TField* field = dataSet.FindField(name);
            return field && Changed(*field);
        });
        if (changed) (this->*cached.invalidate)();
    }
}

// Calculated fields. Lookups that fail leave the ID's text, or nothing, and never throw.

namespace {

template <class Lookup>
std::string NameOrIdText(std::int32_t id, Lookup lookup) {
    std::string name;
    try {
        if (!lookup(id, name)) name.clear();
    } catch (const std::exception&) {
        name = std::to_string(id);
    }
    return name;
}

// For the look-ups that give the ID's text for an object they do not know, such as a node that another user deleted.
template <class Lookup>
std::string RecordNameText(std::int32_t id, Lookup lookup) {
    std::string name;
    try {
        lookup(id, name);
    } catch (const std::exception&) {
        name = std::to_string(id);
    }
    return name;
}

template <class List>
std::string ListOrEmpty(List list) {
    std::string names;
    try {
        list(names);
    } catch (const std::exception&) {
        names.clear();
    }
    return names;
}

}  // namespace

void TVelServerModule::CalcDevice(TDataSet& devices) {
    devices.FieldByName("DISPLAY_NAME").SetValue(DataSetDeviceDisplayName(devices));
    if (!DataSet("CFG_DEVICES").IsDetailActive(TClientDataSet2::kViewDetail)) return;
    devices.FieldByName("POINT_OUT")
        .SetValue(NameOrIdText(IntOf(devices, "POINT_ID"),
                               [this](std::int32_t id, std::string& name) { return GetPointName(id, name); }));
    devices.FieldByName("POINT_IN").SetValue(ListOrEmpty([&](std::string& names) {
        GetDevicePointNames(IntOf(devices, "DEVICE_ID"), names);
    }));
}

void TVelServerModule::CalcPoint(TDataSet& points) {
    if (!DataSet("CFG_POINTS").IsDetailActive(TClientDataSet2::kViewDetail)) return;
    points.FieldByName("NODE_NAME")
        .SetValue(RecordNameText(IntOf(points, "NODE_ID"),
                                 [this](std::int32_t id, std::string& name) { return GetNodeName(id, name); }));
    const std::int32_t deviceId = IntOf(points, "DEVICE_ID");
    const std::int32_t pointId = IntOf(points, "POINT_ID");
    for (const auto& [input, output, ieType] :
         {std::tuple{"DEVICE_IN", "DEVICE_OUT", kIoDevices}, std::tuple{"SERVER_IN", "SERVER_OUT", kServerDevices}}) {
        std::string path;
        if (deviceId != 0) {
            path = NameOrIdText(deviceId,
                                [&](std::int32_t id, std::string& text) { return GetDevicePath(id, ieType, text); });
        }
        points.FieldByName(input).SetValue(path);
        points.FieldByName(output).SetValue(
            ListOrEmpty([&](std::string& paths) { GetPointDevicePaths(pointId, ieType, paths); }));
    }
}

void TVelServerModule::CalcProgram(TDataSet& programs) {
    if (!DataSet("CFG_PROGRAMS").IsDetailActive(TClientDataSet2::kViewDetail)) return;
    programs.FieldByName("NODE_LIST").SetValue(ListOrEmpty([&](std::string& names) {
        GetProgramNodeNames(IntOf(programs, "PROGRAM_ID"), names);
    }));
}

void TVelServerModule::CalcScheme(TDataSet& schemes) {
    if (!DataSet("CFG_SCHEMES").IsDetailActive(TClientDataSet2::kViewDetail)) return;
    schemes.FieldByName("NODE_LIST").SetValue(ListOrEmpty([&](std::string& names) {
        GetSchemeNodeNames(IntOf(schemes, "SCHEME_ID"), names);
    }));
}

void TVelServerModule::CalcBinding(TDataSet& bindings, std::string_view master, std::string_view idField) {
    const bool programs = idField == "PROGRAM_ID";
    const std::string copied = programs ? "PROGRAM_NO;PROGRAM_NAME;DESCRIPTION;SRC_LANG;SRC_BUILD;SIC_SIZE;SIC_BUILD;"
                                          "SIC_CRC32"
                                        : "SCHEME_NO;SCHEME_TYPE;SCHEME_NAME;DESCRIPTION;TEMPLATE_ID;SRC_SIZE";
    try {
        TClientDataSet2& objects = DataSet(master);
        const bool grants = objects.Active() && objects.FindField("GRANT_MASK");
        const std::string fields = grants ? copied + ";GRANT_MASK;GRANT_LEVEL" : copied;
        bindings.FieldByName("GRANT_MASK").ReadOnly = !grants;
        bindings.FieldByName("GRANT_LEVEL").ReadOnly = !grants;
        Variant values;
        if (!LookupFields(objects, {}, values, fields, IntOf(bindings, idField), idField)) return;
        const std::vector<std::string> names = SplitSemicolonList(fields);
        for (std::size_t i = 0; i < names.size(); ++i) bindings.FieldByName(names[i]).SetValue(values.AsArray()[i]);
    } catch (const std::exception&) {
        // Errors are left unshown: the copies stay as they were.
    }
}

void TVelServerModule::CalcMedia(TDataSet& media) {
    const std::int32_t type = IntOf(media, "MEDIA_TYPE");
    const std::string file = media.FieldByName("FILE_DATA").AsString();
    const std::string extension = media.FieldByName("FILE_EXT").AsString();
    if (type == kImage && Services.imageSize) {
        const auto crc = static_cast<std::uint32_t>(IntOf(media, "FILE_CRC32"));
        auto cached = pictureSizes_.find(crc);
        if (cached == pictureSizes_.end()) {
            std::optional<std::pair<int, int>> size;
            try {
                size = Services.imageSize(AsBytes(file), extension);
            } catch (const std::exception&) {
                size.reset();
            }
            cached = pictureSizes_.emplace(crc, size).first;
        }
        if (cached->second) {
            media.FieldByName("IMAGE_WIDTH").SetValue(cached->second->first);
            media.FieldByName("IMAGE_HEIGHT").SetValue(cached->second->second);
        }
    } else if (type == kSound && Services.soundLength) {
        if (const auto seconds = Services.soundLength(AsBytes(file), extension)) {
            media.FieldByName("SOUND_LENGTH").SetValue(*seconds);
        }
    }
}

void TVelServerModule::CalcEvent(TDataSet& events) {
    if (!DataSet("CFG_EVENTS").IsDetailActive(TClientDataSet2::kViewDetail)) return;
    const auto point = [this](std::int32_t id, std::string& name) { return GetPointName(id, name); };
    events.FieldByName("NODE_NAME")
        .SetValue(RecordNameText(IntOf(events, "NODE_ID"),
                                 [this](std::int32_t id, std::string& name) { return GetNodeName(id, name); }));
    events.FieldByName("SOURCE_POINT_NAME").SetValue(NameOrIdText(IntOf(events, "SOURCE_POINT_ID"), point));
    events.FieldByName("STATE_POINT_NAME").SetValue(NameOrIdText(IntOf(events, "STATE_POINT_ID"), point));
    events.FieldByName("SOUND_NAME")
        .SetValue(RecordNameText(IntOf(events, "SOUND_ID"),
                                 [this](std::int32_t id, std::string& name) { return GetMediaName(id, name); }));
}

void TVelServerModule::CalcCondition(TDataSet& conditions) {
    if (!DataSet("CFG_CONDITIONS").IsDetailActive(TClientDataSet2::kViewDetail)) return;
    const auto point = [this](std::int32_t id, std::string& name) { return GetPointName(id, name); };
    for (const auto& [name, id] :
         {std::pair{"SOURCE_POINT_NAME", "SOURCE_POINT_ID"}, std::pair{"STATE_POINT_NAME", "STATE_POINT_ID"},
          std::pair{"LIMIT_POINT_NAME", "LIMIT_POINT_ID"}}) {
        conditions.FieldByName(name).SetValue(NameOrIdText(IntOf(conditions, id), point));
    }
    conditions.FieldByName("SOUND_NAME")
        .SetValue(RecordNameText(IntOf(conditions, "SOUND_ID"),
                                 [this](std::int32_t id, std::string& name) { return GetMediaName(id, name); }));
}

// Texts typed into cells.

void TVelServerModule::WriteThrough(TClientDataSet2& master, TField& field, const std::string& text) {
    try {
        master.Edit();
        field.SetText(text);
        master.Post();
    } catch (...) {
        master.Cancel();
        master.CancelUpdates();
        throw;
    }
}

TField* TVelServerModule::AlarmZoneOfEvent(const TDataSet& event) {
    const std::int32_t pointId = IntOf(event, "SOURCE_POINT_ID");
    if (IntOf(event, "EVENT_TYPE") != kAlarmZoneEvent || pointId == 0) return nullptr;
    TClientDataSet2& points = DataSet("CFG_POINTS");
    RefreshDataSet(points);
    if (IntOf(points, "POINT_ID") != pointId && !points.Locate("POINT_ID", pointId)) return nullptr;
    return &points.FieldByName("ZONE_AL");
}

TField* TVelServerModule::LimitFieldOfCondition(const TDataSet& condition) {
    const std::int32_t eventId = IntOf(condition, "EVENT_ID");
    if (eventId == 0) return nullptr;
    TClientDataSet2& events = DataSet("CFG_EVENTS");
    if (!events.Active()) return nullptr;
    if (IntOf(events, "EVENT_ID") != eventId && !events.Locate("EVENT_ID", eventId)) return nullptr;
    if (IntOf(events, "EVENT_TYPE") != kAlarmZoneEvent) return nullptr;
    std::int32_t pointId = IntOf(condition, "SOURCE_POINT_ID");
    if (pointId == 0) pointId = IntOf(events, "SOURCE_POINT_ID");
    if (pointId == 0) return nullptr;
    TClientDataSet2& points = DataSet("CFG_POINTS");
    RefreshDataSet(points);
    if (IntOf(points, "POINT_ID") != pointId && !points.Locate("POINT_ID", pointId)) return nullptr;
    const std::int32_t type = IntOf(condition, "CONDITION_TYPE");
    const auto limit = std::ranges::find(kConditionLimits, type, &ConditionLimit::conditionType);
    return limit == std::end(kConditionLimits) ? nullptr : &points.FieldByName(limit->field);
}

// A condition of an alarm-zone event shows and sets a limit of its point instead of a value of its own.
bool TVelServerModule::StandsForPointLimit(const TDataSet& condition) {
    const std::int32_t eventId = IntOf(condition, "EVENT_ID");
    TClientDataSet2& events = DataSet("CFG_EVENTS");
    return eventId != 0 && events.Active() &&
           events.Lookup("EVENT_ID", eventId, "EVENT_TYPE").AsInt() == kAlarmZoneEvent;
}

void TVelServerModule::BindTextHooks(TClientDataSet2& dataSet) {
    const std::string& table = dataSet.Name;
    const auto hook = [&](std::string_view name, auto set) {
        if (TField* field = dataSet.FindField(name)) field->OnSetText = set;
    };
    const auto pointIdHook = [this](std::string_view idField) {
        return [this, idField = std::string{idField}](TField& field, const std::string& text) {
            std::int32_t pointId = 0;
            if (!FindPointId(text, pointId)) throw Exception{Format("Точка \"%s\" не найдена"_cp, text)};
            field.DataSet().FieldByName(idField).SetValue(pointId);
            field.SetValue(text);
        };
    };
    const auto soundHook = [this](TField& field, const std::string& text) {
        std::int32_t soundId = 0;
        if (!FindMediaId(kSound, text, soundId)) throw Exception{Format("Звук \"%s\" не найден"_cp, text)};
        field.DataSet().FieldByName("SOUND_ID").SetValue(soundId);
        field.SetValue(text);
    };
    const auto holdText = [](TField& field, const std::string& text) { field.SetValue(text); };
    const auto nodeHook = [this](bool dropsDevice) {
        return [this, dropsDevice](TField& field, const std::string& text) {
            std::int32_t nodeId = 0;
            if (!FindNodeId(text, nodeId)) throw Exception{Format("Узел \"%s\" не найден"_cp, text)};
            TDataSet& rows = field.DataSet();
            if (dropsDevice && IntOf(rows, "NODE_ID") != nodeId) rows.FieldByName("DEVICE_ID").SetValue(0);
            rows.FieldByName("NODE_ID").SetValue(nodeId);
            field.SetValue(text);
        };
    };

    if (table == "CFG_DEVICES") {
        hook("S_INDEX", [](TField& field, const std::string& text) {
            TDataSet& devices = field.DataSet();
            if (IntOf(devices, "INDEX_TYPE") == static_cast<int>(TNameIdKind::Number)) {
                devices.FieldByName("N_INDEX").SetText(text);
            } else {
                StoreText(field, text);
            }
        });
        for (const std::string_view name : {"IR_MIN", "IR_MAX"}) {
            hook(name, [](TField& field, const std::string& text) {
                if (!text.empty() && IntOf(field.DataSet(), "IO_TYPE") == kNoInputOutput) {
                    throw Exception{Format("Устройство \"%s\" не может иметь пределов АЦП"_cp,
                                           DataSetDeviceDisplayName(field.DataSet()))};
                }
                StoreText(field, text);
            });
        }
        for (const std::string_view name : {"CLB_FUNC", "KA_A", "KB_A", "KC_A", "KA_B", "KB_B", "KC_B"}) {
            hook(name, [](TField& field, const std::string& text) {
                const std::int32_t daType = IntOf(field.DataSet(), "DA_TYPE");
                if (!text.empty() && (daType < 1 || daType > 5)) {
                    throw Exception{Format("Устройство \"%s\" не поддерживает калибровочное преобразование"_cp,
                                           DataSetDeviceDisplayName(field.DataSet()))};
                }
                StoreText(field, text);
            });
        }
        // The typed input point list waits in the row; the devices grid cancels the edit and links exactly those
        // points through SetDevicePoints.
        hook("POINT_IN", holdText);
        hook("POINT_OUT", [this](TField& field, const std::string& text) {
            std::int32_t pointId = 0;
            if (!FindPointId(text, pointId)) throw Exception{Format("Точка \"%s\" не найдена"_cp, text)};
            TDataSet& devices = field.DataSet();
            if (pointId != 0 && IntOf(devices, "IO_TYPE") != kOutputDevice) {
                throw Exception{
                    Format("Устройство \"%s\" не поддерживает запись данных и не может использоваться как "
                           "устройство вывода точки"_cp,
                           DataSetDeviceDisplayName(devices))};
            }
            devices.FieldByName("POINT_ID").SetValue(pointId);
            field.SetValue(text);
        });
    } else if (table == "CFG_PROGRAMS" || table == "CFG_SCHEMES") {
        // The typed node names wait in the row; the grid cancels the edit and binds exactly those nodes.
        hook("NODE_LIST", holdText);
    } else if (table == "CFG_POINTS") {
        hook("NODE_NAME", nodeHook(/*dropsDevice=*/true));
        // The same for the output devices and data servers, which the grid binds through SetPointOutDevices.
        hook("DEVICE_OUT", holdText);
        hook("SERVER_OUT", holdText);
        for (const auto& [name, ieType] :
             {std::pair{"DEVICE_IN", kIoDevices}, std::pair{"SERVER_IN", kServerDevices}}) {
            hook(name, [this, ieType](TField& field, const std::string& text) {
                TDataSet& points = field.DataSet();
                if (TrimRight(text).empty()) {
                    points.FieldByName("DEVICE_ID").SetValue(0);
                    field.SetValue(std::string{});
                    return;
                }
                std::int32_t deviceId = 0, nodeId = 0;
                if (!FindDeviceId(text, ieType, deviceId, nodeId)) {
                    throw Exception{Format("Устройство \"%s\" не найдено"_cp, text)};
                }
                const Variant device = DataSet("CFG_DEVICES").Lookup("DEVICE_ID", deviceId, "IO_DIAG;IO_TYPE");
                if (device.HasValue()) {
                    const std::int32_t ioDiag = device.AsArray()[0].AsInt();
                    const std::int32_t ioType = device.AsArray()[1].AsInt();
                    if (IntOf(points, "IO_TYPE") == kDiagnosticPoint) {
                        if (ioDiag == 0) {
                            throw Exception{
                                Format("Устройство \"%s\" не поддерживает диагностику связи и не может быть "
                                       "связано с диагностической точкой"_cp,
                                       text)};
                        }
                    } else if (ioType != kInputDevice) {
                        throw Exception{
                            Format("Устройство \"%s\" не поддерживает чтение данных и не может "
                                   "использоваться как устройство ввода точки"_cp,
                                   text)};
                    }
                }
                points.FieldByName("NODE_ID").SetValue(nodeId);
                points.FieldByName("DEVICE_ID").SetValue(deviceId);
                field.SetValue(text);
            });
        }
    } else if (table == "CFG_EVENTS" || table == "CFG_CONDITIONS") {
        if (table == "CFG_EVENTS") hook("NODE_NAME", nodeHook(/*dropsDevice=*/false));
        hook("SOURCE_POINT_NAME", pointIdHook("SOURCE_POINT_ID"));
        hook("STATE_POINT_NAME", pointIdHook("STATE_POINT_ID"));
        hook("LIMIT_POINT_NAME", pointIdHook("LIMIT_POINT_ID"));
        hook("SOUND_NAME", soundHook);
        const bool events = table == "CFG_EVENTS";
        const std::string_view valueField = events ? "DEADBAND" : "LIMIT_VALUE";
        TField* value = dataSet.FindField(valueField);
        if (!value) return;
        value->OnGetText = [this, events](const TField& field, bool) {
            try {
                if (events) {
                    const TField* zone = AlarmZoneOfEvent(field.DataSet());
                    if (zone || (IntOf(field.DataSet(), "EVENT_TYPE") == kAlarmZoneEvent &&
                                 IntOf(field.DataSet(), "SOURCE_POINT_ID") != 0)) {
                        return zone ? PercentValueToText(*zone) : std::string{};
                    }
                    return PercentValueToText(field);
                }
                if (!StandsForPointLimit(field.DataSet())) return ShownText(field);
                const TField* limit = LimitFieldOfCondition(field.DataSet());
                return limit ? ShownText(*limit) : std::string{};
            } catch (const std::exception&) {
                return std::string{};
            }
        };
        value->OnSetText = [this, events](TField& field, const std::string& text) {
            TDataSet& row = field.DataSet();
            if (events) {
                if (IntOf(row, "EVENT_TYPE") == kAlarmZoneEvent && IntOf(row, "SOURCE_POINT_ID") != 0) {
                    if (TField* zone = AlarmZoneOfEvent(row)) {
                        WriteThrough(DataSet("CFG_POINTS"), *zone, TextToPercentValue(*zone, text));
                    }
                    return;
                }
                return StoreText(field, TextToPercentValue(field, text));
            }
            if (!StandsForPointLimit(row)) return StoreText(field, text);
            if (TField* limit = LimitFieldOfCondition(row)) WriteThrough(DataSet("CFG_POINTS"), *limit, text);
        };
    } else if (table == "CFG_PROGRAM_NODE" || table == "CFG_SCHEME_NODE") {
        const bool programs = table == "CFG_PROGRAM_NODE";
        const std::string master = programs ? "CFG_PROGRAMS" : "CFG_SCHEMES";
        const std::string idField = programs ? "PROGRAM_ID" : "SCHEME_ID";
        for (const std::string_view name :
             {programs ? "PROGRAM_NAME" : "SCHEME_NAME", "DESCRIPTION", "GRANT_MASK", "GRANT_LEVEL"}) {
            hook(name, [this, master, idField, name = std::string{name}](TField& field, const std::string& text) {
                StoreText(field, text);
                TClientDataSet2& objects = DataSet(master);
                if (!objects.Locate(idField, IntOf(field.DataSet(), idField))) return;
                WriteThrough(objects, objects.FieldByName(name), text);
            });
        }
    }
}

}  // namespace velmora
