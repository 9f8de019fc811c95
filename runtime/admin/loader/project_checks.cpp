#include "runtime/admin/loader/project_checks.h"

#include "core/log/log.h"
#include "core/text/numbers.h"
#include "core/text/strings.h"

namespace velmora {
namespace {

constexpr int kProjectDatabaseType = 1;
constexpr std::string_view kOldestDatabaseVersion = "4.0.23";

constexpr ConfField kInfoFields[] = {
    ConfField{"TABLE_NAME", ConfFieldType::Text, 32}.Required(),
    ConfField{"METADATA_VERSION", ConfFieldType::Text, 280}.Required(),
};
enum InfoField : std::size_t { kInfoName, kInfoValue };

constexpr ConfField kLimitFields[] = {
    ConfField{"TABLE_ID", ConfFieldType::Int32, 4}.Required(),
    ConfField{"TABLE_NAME", ConfFieldType::Text, 32}.Required(),
    ConfField{"MAX_ROWS", ConfFieldType::Int32, 4}.Required(),
};
enum LimitField : std::size_t { kLimitTable, kLimitName, kLimitMaxRows };

bool IsOlder(std::string_view version, std::string_view than) {
    return StrCompareVersions(version, than) > 0;
}

// Collects the four confirmations that SYS_VERSION_INFO must give.
class DatabaseCheck {
public:
    DatabaseCheck(std::string_view projectGuid, LoadErrors& errors) : projectGuid_{projectGuid}, errors_{errors} {}

    void Take(std::string_view name, std::string_view value) {
        if (name == "DATABASE_TYPE") isProject_ = CheckType(value);
        if (name == "DATABASE_SYNC") synchronized_ = CheckSync(value);
        if (name == "DATABASE_GUID") isOurs_ = CheckGuid(value);
        if (name == "DATABASE") supported_ = CheckVersion(value);
    }

    bool Passed() const { return isProject_ && synchronized_ && isOurs_ && supported_; }
    FlagSet<TableFlags> UnsupportedTables() const { return unsupportedTables_; }

private:
    bool Refuse(std::string_view text) const {
        errors_.Record(text);
        return false;
    }

    bool CheckType(std::string_view value) const {
        if (ParseCInteger(StrTrim(value)) != kProjectDatabaseType) {
            return Refuse(StrPrintf("Project databse is not a valid project database (found type %s, required %d)",
                                    value, kProjectDatabaseType));
        }
        LogPrintf(kLogInfo, "Database is a project database (type %d)\n", kProjectDatabaseType);
        return true;
    }

    bool CheckSync(std::string_view value) const {
        if (ParseCInteger(StrTrim(value)).value_or(0) == 0) {
            return Refuse("Project database is not synchronized with master project");
        }
        LogPrint(kLogInfo, "Database is a master database or synchronized slave database\n");
        return true;
    }

    bool CheckGuid(std::string_view guid) const {
        LogPrintf(kLogInfo, "Database GUID is %s\n", guid);
        return guid == projectGuid_ || Refuse("Project database fake detected");
    }

    bool CheckVersion(std::string_view version) {
        if (IsOlder(version, kOldestDatabaseVersion)) {
            return Refuse(StrPrintf("Project database version %s is not supported, required %s of above", version,
                                    kOldestDatabaseVersion));
        }
        LogPrintf(kLogInfo, "Database version is %s\n", version);
        for (const ConfTableQueries& queries : TableQueries()) {
            if (!IsOlder(version, queries.minimumVersion)) continue;
            unsupportedTables_.Set(queries.table);
            LogPrintf(kLogRuntime, "Table %s is not supported, required database version %s or above\n",
                      ConfTable(queries.table).keyName, queries.minimumVersion);
        }
        return true;
    }

    std::string_view projectGuid_;
    LoadErrors& errors_;
    bool isProject_ = false;
    bool synchronized_ = false;
    bool isOurs_ = false;
    bool supported_ = false;
    FlagSet<TableFlags> unsupportedTables_;
};

ConfTableLimit LimitOf(const ConfTableDesc& table, std::int64_t maxRows, std::int64_t blobDataSize) {
    ConfTableLimit limit{.capacity = std::max<std::int64_t>(maxRows + 1, 1)};
    LogPrintf(kLogInfo, "Database %s table size is %d records\n", table.displayName, limit.capacity - 1);
    if (table.HasBlobs()) {
        limit.blobAreaSize = BlobAreaSize(limit.capacity, blobDataSize);
        LogPrintf(kLogInfo, "Database %s blobs size is %d bytes\n", table.displayName, limit.blobAreaSize);
    }
    return limit;
}

}  // namespace

FlagSet<TableFlags> CheckProjectDatabase(ProjectSession& session, std::string_view projectGuid, LoadErrors& errors) {
    ProjectSession::Step("CHECKDBASE", kLogRuntime, "Validating project database\n");
    DatabaseCheck check{projectGuid, errors};
    session.ReadRows({kDBaseInfoQuery}, kInfoFields,
                     [&](const ConfRow& row) { check.Take(row.Text(kInfoName), row.Text(kInfoValue)); });
    if (!check.Passed()) throw ConfError{"Database is not ready for loading"};
    LogPrint(kLogInfo, "Database is ready for loading\n");
    return check.UnsupportedTables();
}

void CheckProjectNode(ProjectSession& session, int nodeId, std::string_view nodeName) {
    ProjectSession::Step("CHECKNODE", kLogRuntime, StrPrintf("Validating node ID %d\n", nodeId));
    if (session.ReadRows({kCheckNodeQuery}, RecordFields(ConfTable(TableFlags::Nodes))) == 0) {
        ThrowConfError(
            "Node \"%s\" (ID %d) was not found in the project. Possible it is a new node and you need to apply "
            "configuration before run it or it is the old node that was deleted from the project",
            nodeName, nodeId);
    }
    LogPrintf(kLogInfo, "Node ID %d exists in the project\n", nodeId);
}

ConfLimits ReadProjectLimits(ProjectSession& session) {
    ProjectSession::Step("GETSIZES", kLogRuntime, "Loading configuration limits from project database\n");
    ByTableNumber<int> maxRows{};
    ByTableNumber<int> blobDataSizes{};
    session.ReadRows({kTableSizesQuery}, kLimitFields, [&](const ConfRow& row) {
        for (const ConfTableDesc& table : kConfTables) {
            const int number = table.Number();
            if (row.Number(kLimitTable) == number) maxRows[number] = row.Number(kLimitMaxRows);
            if (row.Number(kLimitTable) == kBlobLimitBase + number) blobDataSizes[number] = row.Number(kLimitMaxRows);
        }
    });

    ConfLimits limits;
    for (const ConfTableDesc& table : kConfTables) {
        limits[table.Number()] = LimitOf(table, maxRows[table.Number()], blobDataSizes[table.Number()]);
    }
    if (!FitsSegments(limits)) throw ConfError{"Database error. Configuration limits are too large"};
    return limits;
}

void CheckSameLimits(const ConfLimits& segment, const ConfLimits& database) {
    LogPrint(kLogDebug, "Validating configuration limits\n");
    for (const ConfTableDesc& table : kConfTables) {
        const ConfTableLimit& own = segment[table.Number()];
        const ConfTableLimit& wanted = database[table.Number()];
        if (own.capacity != wanted.capacity) {
            ThrowConfError("%s table size does not match database (SHM %d records, database %d records)",
                           table.displayName, own.capacity - 1, wanted.capacity - 1);
        }
        if (own.blobAreaSize != wanted.blobAreaSize) {
            ThrowConfError("%s blobs size does not match database (SHM %d bytes, database %d bytes)", table.displayName,
                           own.blobAreaSize, wanted.blobAreaSize);
        }
    }
}

}  // namespace velmora
