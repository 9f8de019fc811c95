#include "runtime/admin/loader/queries.h"

#include "core/log/log.h"
#include "core/text/ini.h"
#include "core/text/strings.h"
#include "runtime/admin/common/config_file.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxSqlLength = kConfMaxQuerySize - 1;

constexpr ConfQuery kSystemQueries[] = {kDBaseInfoQuery,  kCheckNodeQuery, kTableSizesQuery, kLastApplyQuery,
                                        kCheckApplyQuery, kLastIdnosQuery, kTimeZoneQuery};

constexpr ConfTableQueries kTableQueries[] = {
    {
        TableFlags::Nodes,
        "4.0.2",
        {"DeletedNodes", "CFG_NODES_P", "SELECT * FROM CFG_NODES_P WHERE IDNO>$(IDNO)"},
        {"UpdatedNodes", "CFG_NODES_A", "SELECT * FROM CFG_NODES_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Tasks,
        "4.0.2",
        {"DeletedTasks", "CFG_TASKS_P", "SELECT * FROM CFG_TASKS_P WHERE IDNO>$(IDNO) AND NODE_ID=$(NODE_ID)"},
        {"UpdatedTasks", "CFG_TASKS_A", "SELECT * FROM CFG_TASKS_A WHERE IDNO>$(IDNO) AND NODE_ID=$(NODE_ID)"},
    },
    {
        TableFlags::Points,
        "4.0.2",
        {"DeletedPoints", "CFG_POINTS_P", "SELECT * FROM CFG_POINTS_P WHERE IDNO>$(IDNO)"},
        {"UpdatedPoints", "CFG_POINTS_A", "SELECT * FROM CFG_POINTS_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Devices,
        "4.0.2",
        {"DeletedDevices", "CFG_DEVICES_P", "SELECT * FROM CFG_DEVICES_P WHERE IDNO>$(IDNO)"},
        {"UpdatedDevices", "CFG_DEVICES_A", "SELECT * FROM CFG_DEVICES_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::StatusBits,
        "4.0.6",
        {},
        {"UpdatedStatusBits", "CFG_STATUS_BITS_A", "SELECT * FROM CFG_STATUS_BITS_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Programs,
        "4.0.4",
        {"DeletedPrograms", "CFG_PROGRAMS_P",
         "SELECT * FROM CFG_PROGRAMS_P WHERE IDNO>$(IDNO) AND (NODE_ID=$(NODE_ID) OR NODE_ID=0)"},
        {"UpdatedPrograms", "CFG_PROGRAMS_A", "SELECT * FROM CFG_PROGRAMS_A WHERE IDNO>$(IDNO) AND NODE_ID=$(NODE_ID)"},
        {"ProgramBlobs", "CFG_PROGRAMS_A", "SELECT * FROM CFG_PROGRAMS_A WHERE PROGRAM_ID=$(RECORD_ID)"},
        "SIC",
    },
    {
        TableFlags::Schemes,
        "4.0.9",
        {"DeletedSchemes", "CFG_SCHEMES_P",
         "SELECT * FROM CFG_SCHEMES_P WHERE IDNO>$(IDNO) AND (NODE_ID=$(NODE_ID) OR NODE_ID=0)"},
        {"UpdatedSchemes", "CFG_SCHEMES_A",
         "SELECT * FROM CFG_SCHEMES_A WHERE IDNO>$(IDNO) AND (NODE_ID=$(NODE_ID) OR SCHEME_TYPE=1)"},
        {"SchemeBlobs", "CFG_SCHEMES_A", "SELECT * FROM CFG_SCHEMES_A WHERE SCHEME_ID=$(RECORD_ID)"},
        "SRC",
    },
    {
        TableFlags::Media,
        "4.0.23",
        {"DeletedMedia", "CFG_MEDIA_P", "SELECT * FROM CFG_MEDIA_P WHERE IDNO>$(IDNO)"},
        {"UpdatedMedia", "CFG_MEDIA_A", "SELECT * FROM CFG_MEDIA_A WHERE IDNO>$(IDNO)"},
        {"MediaBlobs", "CFG_MEDIA_A", "SELECT * FROM CFG_MEDIA_A WHERE MEDIA_ID=$(RECORD_ID)"},
        "FILE_DATA",
    },
    {
        TableFlags::Aggregates,
        "4.0.25",
        {"DeletedAggrs", "CFG_AGGRS_P", "SELECT * FROM CFG_AGGRS_P WHERE IDNO>$(IDNO)"},
        {"UpdatedAggrs", "CFG_AGGRS_A", "SELECT * FROM CFG_AGGRS_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Archives,
        "4.0.33",
        {"DeletedArchives", "CFG_ARCHIVES_P", "SELECT * FROM CFG_ARCHIVES_P WHERE IDNO>$(IDNO)"},
        {"UpdatedArchives", "CFG_ARCHIVES_A", "SELECT * FROM CFG_ARCHIVES_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Users,
        "4.0.38",
        {"DeletedUsers", "CFG_USERS_P", "SELECT * FROM CFG_USERS_P WHERE IDNO>$(IDNO)"},
        {"UpdatedUsers", "CFG_USERS_A", "SELECT * FROM PROC_USERS_A(1) WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Severities,
        "4.0.51",
        {"DeletedSeverities", "CFG_SEVERITY_P", "SELECT * FROM CFG_SEVERITY_P WHERE IDNO>$(IDNO)"},
        {"UpdatedSeverities", "CFG_SEVERITY_A", "SELECT * FROM CFG_SEVERITY_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Events,
        "4.0.51",
        {"DeletedEvents", "CFG_EVENTS_P", "SELECT * FROM CFG_EVENTS_P WHERE IDNO>$(IDNO)"},
        {"UpdatedEvents", "CFG_EVENTS_A", "SELECT * FROM CFG_EVENTS_A WHERE IDNO>$(IDNO)"},
    },
    {
        TableFlags::Conditions,
        "4.0.51",
        {"DeletedConditions", "CFG_CONDITIONS_P", "SELECT * FROM CFG_CONDITIONS_P WHERE IDNO>$(IDNO)"},
        {"UpdatedConditions", "CFG_CONDITIONS_A", "SELECT * FROM CFG_CONDITIONS_A WHERE IDNO>$(IDNO)"},
    },
};

bool IsQueryKey(std::string_view key) {
    const auto ofTable = [&](const ConfTableQueries& table) {
        return key == table.deleted.key || key == table.updated.key || key == table.blobs.key;
    };
    return !key.empty() && (std::ranges::count(kSystemQueries, key, &ConfQuery::key) > 0 ||
                            std::ranges::any_of(kTableQueries, ofTable));
}

}  // namespace

std::span<const ConfTableQueries> TableQueries() {
    return kTableQueries;
}

void ConfQueryTexts::ReadOverrides(const std::filesystem::path& path) {
    LogPrintf(kLogDebug, "Loading configuration file \"%s\"\n", path);
    const std::optional<std::string> text = ReadOptionalConfigFile(path);
    if (!text) return;
    IniEnumSectionKeys(*text, "SQL", [this](std::string_view key, std::string_view value) {
        if (!IsQueryKey(key)) return true;
        const std::string_view sql = value.substr(0, kMaxSqlLength);
        overrides_[std::string{key}] = sql;
        LogPrintf(kLogRuntime, "%s SQL query is redefined to \"%s\"\n", key, sql);
        return true;
    });
}

std::string ConfQueryTexts::Expand(const ConfQuery& query, const ConfQueryValues& values) const {
    const auto overridden = overrides_.find(query.key);
    std::string sql{overridden == overrides_.end() ? query.sql : overridden->second};
    sql = StrReplace(sql, "$(NODE_ID)", std::to_string(values.nodeId), true);
    sql = StrReplace(sql, "$(IDNO)", std::to_string(values.idno), true);
    sql = StrReplace(sql, "$(RECORD_ID)", std::to_string(values.recordId), true);

    // The GUID comes from a server or a file, and must not be able to end its literal.
    sql = StrReplace(sql, "$(APPLY_GUID)", StrReplace(values.applyGuid, "'", "''", true), true);
    return sql.substr(0, kMaxSqlLength);
}

}  // namespace velmora
