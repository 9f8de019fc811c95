#include "desktop/workbench/server/module_tables.h"

#include <algorithm>

#include "platform/base/format.h"
#include "platform/data/errors.h"

namespace velmora {
namespace {

using enum FieldType;

constexpr std::string_view kBase = "4.0.0";
constexpr std::string_view kStatusDatabase = "4.0.2", kStatusServer = "4.0.2.224";
constexpr std::string_view kProgramDatabase = "4.0.2", kProgramServer = "4.0.2.225";
constexpr std::string_view kSchemeDatabase = "4.0.9", kSchemeServer = "4.0.2.251";
constexpr std::string_view kMediaDatabase = "4.0.23", kMediaServer = "4.0.7.296";
constexpr std::string_view kAggrDatabase = "4.0.25", kAggrServer = "4.0.7.299";
constexpr std::string_view kArchiveDatabase = "4.0.33", kArchiveServer = "4.0.7.305";
constexpr std::string_view kUserDatabase = "4.0.38", kUserServer = "4.0.8.409";
constexpr std::string_view kEventDatabase = "4.0.51", kEventServer = "4.0.18.431";

constexpr CalculatedField kDeviceFields[] = {
    {"DISPLAY_NAME", String, 64}, {"POINT_OUT", String, 32}, {"POINT_IN", String, 32}};
constexpr CalculatedField kPointFields[] = {{"NODE_NAME", String, 32},
                                            {"DEVICE_IN", String, 80},
                                            {"DEVICE_OUT", String, 80},
                                            {"SERVER_OUT", String, 80},
                                            {"SERVER_IN", String, 80}};
constexpr CalculatedField kNodeListField[] = {{"NODE_LIST", String, 128}};
constexpr CalculatedField kProgramNodeFields[] = {
    {"PROGRAM_NO", Integer}, {"PROGRAM_NAME", String, 32}, {"DESCRIPTION", String, 128}, {"SRC_LANG", Integer},
    {"SRC_BUILD", Integer},  {"SIC_SIZE", Integer},        {"SIC_BUILD", Integer},       {"SIC_CRC32", Integer},
    {"GRANT_MASK", Integer}, {"GRANT_LEVEL", Integer}};
constexpr CalculatedField kSchemeNodeFields[] = {
    {"SCHEME_NO", Integer},       {"SCHEME_TYPE", Integer}, {"SCHEME_NAME", String, 32},
    {"DESCRIPTION", String, 128}, {"TEMPLATE_ID", Integer}, {"SRC_SIZE", Integer},
    {"GRANT_MASK", Integer},      {"GRANT_LEVEL", Integer}, {"TEMPLATE_NAME", String, 20}};
constexpr CalculatedField kMediaFields[] = {
    {"IMAGE_WIDTH", Integer}, {"IMAGE_HEIGHT", Integer}, {"SOUND_LENGTH", Integer}};
constexpr CalculatedField kEventFields[] = {{"NODE_NAME", String, 32},
                                            {"SOURCE_POINT_NAME", String, 32},
                                            {"STATE_POINT_NAME", String, 32},
                                            {"SOUND_NAME", String, 32}};
constexpr CalculatedField kConditionFields[] = {{"SOURCE_POINT_NAME", String, 32},
                                                {"STATE_POINT_NAME", String, 32},
                                                {"LIMIT_POINT_NAME", String, 32},
                                                {"SOUND_NAME", String, 32}};

constexpr ModuleTable kTables[] = {
    {"SYS_EVENT_LOG", GateUse::OpenOnly, kBase},
    {"INF_NODES", GateUse::OpenOnly, kBase},
    {"CFG_NODES", GateUse::OpenAndApply, kBase},
    {"SYS_IDNO_MAX", GateUse::None},
    {"PROC_NEW_NODE_ID", GateUse::OpenOnly, kBase},
    {"CFG_TASKS", GateUse::OpenAndApply, kBase},
    {"INF_TASKS", GateUse::OpenOnly, kBase},
    {"PROC_NEW_TASK_ID", GateUse::OpenOnly, kBase},
    {"INF_TASK_NODES", GateUse::OpenOnly, kBase},
    {"INF_DEVICES", GateUse::OpenOnly, kBase},
    {"CFG_DEVICES", GateUse::OpenAndApply, kBase, {}, {}, false, kDeviceFields},
    {"PROC_NEW_DEVICE_ID", GateUse::OpenOnly, kBase},
    {"CFG_POINTS", GateUse::OpenAndApply, kBase, {}, {}, false, kPointFields},
    {"PROC_NEW_POINT_ID", GateUse::OpenOnly, kBase},
    {"INF_EU_FORMATS", GateUse::OpenOnly, kBase},
    {"INF_EU_UNITS", GateUse::OpenOnly, kBase},
    {"CFG_TIME_ZONE", GateUse::OpenAndApply, kBase},
    {"PROC_CFG_APPLY", GateUse::None},
    {"PROC_APPLY_DIFF", GateUse::None},
    {"CFG_STATUS_BITS", GateUse::OpenAndApply, kStatusDatabase, kStatusServer},
    {"CFG_PROGRAMS", GateUse::OpenAndApply, kProgramDatabase, kProgramServer, {}, false, kNodeListField},
    {"PROC_NEW_PROGRAM_ID", GateUse::OpenOnly, kProgramDatabase, kProgramServer},
    {"CFG_PROGRAM_NODE", GateUse::OpenThenPartner, kProgramDatabase, kProgramServer, "CFG_PROGRAMS", true,
     kProgramNodeFields},
    {"CFG_SCHEMES", GateUse::OpenAndApply, kSchemeDatabase, kSchemeServer, {}, false, kNodeListField},
    {"PROC_NEW_SCHEME_ID", GateUse::OpenOnly, kSchemeDatabase, kSchemeServer},
    {"CFG_SCHEME_NODE", GateUse::OpenThenPartner, kSchemeDatabase, kSchemeServer, "CFG_SCHEMES", true,
     kSchemeNodeFields},
    {"SYS_MAX_ROWS", GateUse::None},
    {"CFG_MEDIA", GateUse::OpenAndApply, kMediaDatabase, kMediaServer, {}, false, kMediaFields},
    {"PROC_NEW_MEDIA_ID", GateUse::OpenOnly, kMediaDatabase, kMediaServer},
    {"CFG_AGGRS", GateUse::OpenAndApply, kAggrDatabase, kAggrServer},
    {"PROC_NEW_AGGR_ID", GateUse::OpenOnly, kAggrDatabase, kAggrServer},
    {"CFG_ARCHIVES", GateUse::OpenAndApply, kArchiveDatabase, kArchiveServer},
    {"PROC_NEW_ARCHIVE_ID", GateUse::OpenOnly, kArchiveDatabase, kArchiveServer},
    {"CFG_USERS", GateUse::OpenAndApply, kUserDatabase, kUserServer},
    {"PROC_NEW_USER_ID", GateUse::OpenOnly, kUserDatabase, kUserServer},
    {"CFG_GROUPS", GateUse::OpenAndApply, kUserDatabase, kUserServer},
    {"PROC_NEW_GROUP_ID", GateUse::OpenOnly, kUserDatabase, kUserServer},
    {"CFG_GRANTS", GateUse::OpenAndApply, kUserDatabase, kUserServer},
    {"CFG_SEVERITY", GateUse::OpenAndApply, kEventDatabase, kEventServer},
    {"CFG_EVENTS", GateUse::OpenThenPartner, kEventDatabase, kEventServer, "CFG_POINTS", false, kEventFields},
    {"CFG_CONDITIONS", GateUse::OpenThenPartner, kEventDatabase, kEventServer, "CFG_POINTS", false, kConditionFields},
    {"PROC_NEW_EVENT_ID2", GateUse::OpenOnly, kEventDatabase, kEventServer},
    {"PROC_NEW_CONDITION_ID", GateUse::OpenOnly, kEventDatabase, kEventServer},
};

}  // namespace

const std::span<const ModuleTable> kModuleTables{kTables};

const ModuleTable& FindModuleTable(std::string_view name) {
    const auto found = std::ranges::find(kTables, name, &ModuleTable::name);
    if (found == std::end(kTables)) throw EDataSetError{Format("%s is not a data set of the server module", name)};
    return *found;
}

}  // namespace velmora
