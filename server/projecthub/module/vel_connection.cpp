#include "server/projecthub/module/vel_connection.h"

#include "platform/data/errors.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/secrets.h"
#include "server/projecthub/module/rules/packet_rules.h"
#include "server/projecthub/module/rules/table_rules.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

constexpr ProviderOptions kEditable{.incFieldProps = true, .propagateChanges = true};
constexpr ProviderOptions kCatalogue{.propagateChanges = true};
constexpr ProviderOptions kResults{.readOnly = true};
constexpr ProviderOptions kHistory{.incFieldProps = true, .readOnly = true};

struct ConfigurationTable {
    std::string_view name;
    UpdateRule rule;
};

constexpr ConfigurationTable kConfigurationTables[] = {
    {"CFG_NODES", NodeRule},         {"CFG_TASKS", TaskRule},
    {"CFG_DEVICES", DeviceRule},     {"CFG_POINTS", PointRule},
    {"CFG_TIME_ZONE", TimeZoneRule}, {"CFG_STATUS_BITS", StatusBitRule},
    {"CFG_PROGRAMS", ProgramRule},   {"CFG_PROGRAM_NODE", ProgramBindingRule},
    {"CFG_SCHEMES", SchemeRule},     {"CFG_SCHEME_NODE", SchemeBindingRule},
    {"CFG_MEDIA", MediaRule},        {"CFG_AGGRS", FolderRule},
    {"CFG_ARCHIVES", ArchiveRule},   {"CFG_USERS", UserRule},
    {"CFG_GROUPS", GroupRule},       {"CFG_USER_GROUP", MembershipRule},
    {"CFG_GRANTS", GrantRule},       {"CFG_SEVERITY", SeverityRule},
    {"CFG_EVENTS", EventRule},       {"CFG_CONDITIONS", ConditionRule},
};

constexpr std::string_view kCatalogueTables[] = {"INF_NODES", "INF_TASKS", "INF_TASK_NODES", "INF_EU_FORMATS",
                                                 "INF_EU_UNITS"};

// The procedures that hand out identifiers, with their table and its generator (the tasks of a node have none).
struct IdentifierProcedure {
    std::string_view name;
    const ObjectTable& table;
    std::string_view generator;
};

const IdentifierProcedure kIdentifierProcedures[] = {
    {"PROC_NEW_NODE_ID", kNodes, "GEN_NODES"},
    {"PROC_NEW_TASK_ID", kTasks, ""},
    {"PROC_NEW_DEVICE_ID", kDevices, "GEN_DEVICES"},
    {"PROC_NEW_POINT_ID", kPoints, "GEN_POINTS"},
    {"PROC_NEW_PROGRAM_ID", kPrograms, "GEN_PROGRAMS"},
    {"PROC_NEW_SCHEME_ID", kSchemes, "GEN_SCHEMES"},
    {"PROC_NEW_MEDIA_ID", kMedia, "GEN_MEDIA"},
    {"PROC_NEW_AGGR_ID", kFolders, "GEN_AGGRS"},
    {"PROC_NEW_ARCHIVE_ID", kArchives, "GEN_ARCHIVES"},
    {"PROC_NEW_USER_ID", kUsers, "GEN_USERS"},
    {"PROC_NEW_GROUP_ID", kGroups, "GEN_GROUPS"},
    {"PROC_NEW_EVENT_ID2", kEvents, "GEN_EVENTS"},
    {"PROC_NEW_CONDITION_ID", kConditions, "GEN_CONDITIONS"},
};

std::string SelectAll(std::string_view from) {
    return "SELECT * FROM " + std::string{from};
}

Variant ParameterOf(const RecordRequest& request, std::string_view name) {
    const Variant* value = request.params.Find(name);
    return value ? *value : Variant::Null();
}

// A day's whole table: the dates only have to be there. Readers stop at the first row past their range, hence the
// order.
std::string SelectHistory(const HistoryKind& kind, std::string_view table, bool ofOnePoint) {
    std::string sql = SelectAll(table) + " WHERE (:START_DATE > 0) AND (:END_DATE > 0)";
    // As two statements, since with an OR the engine could not use the index.
    if (kind.cursorId == kPointHistory.cursorId) sql += ofOnePoint ? " AND POINT_ID = :POINT_ID" : " AND :POINT_ID = 0";
    return sql + " ORDER BY TIME_STAMP, IDNO";
}

// What an identifier procedure gives: the lowest free numbers of its table, here from the table's register, each with
// a new identifier. The procedure itself reads the whole table; it still runs when a number is past the table's row
// limit, and refuses as it always has.
class NewIdentifiers : public QuerySource {
public:
    NewIdentifiers(TVelConnectionIB& connection, const IdentifierProcedure& procedure)
        : QuerySource(connection.Transaction(), SelectAll(procedure.name) + "(1, :RECORD_COUNT)"),
          connection_(connection),
          procedure_(procedure) {}

    DataPacket Read(const RecordRequest& request) override {
        const std::int32_t count = ParameterOf(request, "RECORD_COUNT").AsInt();
        if (count <= 0) return QuerySource::Read(request);
        const ObjectTable& table = procedure_.table;
        PacketRules lookups{connection_};
        const auto limit = lookups.FirstRow("SELECT MAX_ROWS FROM SYS_MAX_ROWS WHERE TABLE_ID = ?", {+table.kind});
        // More numbers than the table may hold are not gathered first: the procedure refuses them.
        if (!limit || limit->front().IsNull() || count > limit->front().AsInteger()) return QuerySource::Read(request);
        const std::vector<std::int32_t> numbers = lookups.Numbers(table).LowestFree(
            static_cast<std::size_t>(count), [&](std::int32_t from) { return lookups.NextTakenNumber(table, from); });
        if (numbers.back() > limit->front().AsInteger()) return QuerySource::Read(request);
        DataPacket packet{.fields = Fields()};
        const std::string newId = Format("SELECT GEN_ID(%s, 1) FROM RDB$DATABASE", procedure_.generator);
        for (const std::int32_t number : numbers) {
            Record row;
            for (const FieldDef& field : packet.fields) {
                row.AppendInteger(field.name == table.number ? number
                                                             : lookups.FirstRow(newId, {})->front().AsInteger());
            }
            packet.rows.push_back(std::move(row));
        }
        return packet;
    }

private:
    TVelConnectionIB& connection_;
    const IdentifierProcedure& procedure_;
};

}  // namespace

TVelConnection::TVelConnection(TVelConnectionIB& connection)
    : connection_(connection), readOnly_(connection.Transaction().Connection()) {
    AddConfiguration();
    AddCatalogue();
    AddSystemTables();
    AddSqlCommand();
    AddApplying();
    AddNewIdentifiers();
    AddArchive();
}

HubProvider& TVelConnection::Add(std::string_view name, std::string sql, ProviderOptions options, bool exported) {
    return Add(name, std::make_shared<QuerySource>(connection_.Transaction(), std::move(sql)), options, exported);
}

HubProvider& TVelConnection::Add(std::string_view name, std::shared_ptr<QuerySource> source, ProviderOptions options,
                                 bool exported) {
    source->SetWithheld([this](const SqlColumn& column) { return IsSecretColumn(column) && !MaySeeSecrets(); });
    const auto provider = std::make_shared<HubProvider>(connection_, std::string{name}, std::move(source), options);
    RegisterProvider(std::string{name}, provider, exported);
    return *provider;
}

void TVelConnection::AddConfiguration() {
    for (const auto& [name, rule] : kConfigurationTables) {
        Add(name, SelectAll(name) + " WHERE CONFIG_ID = 1", kEditable).SetRule(rule);
    }
    Add("CFG_USERS_A", SelectAll("PROC_USERS_A(1)"), kResults);
}

void TVelConnection::AddCatalogue() {
    for (const std::string_view name : kCatalogueTables) Add(name, SelectAll(name), kCatalogue);
    Add("INF_DEVICES",
        "SELECT D.*, T.ADDR_PARENT FROM INF_DEVICES D LEFT OUTER JOIN INF_DEVICE_TREE T ON D.ADDR_ID = T.ADDR_ID",
        kCatalogue);
    Add("INF_DEVICE_TREE", SelectAll("INF_DEVICE_TREE"), kCatalogue, /*exported=*/false);
}

void TVelConnection::AddSystemTables() {
    // The journal is the project's record of who did what: no client changes it.
    Add("SYS_EVENT_LOG", SelectAll("SYS_EVENT_LOG"), {.incFieldProps = true, .readOnly = true});
    Add("SYS_IDNO_MAX", SelectAll("PROC_IDNO_MAX(1)"), kResults);
    Add("SYS_MAX_ROWS", SelectAll("SYS_MAX_ROWS"), {}).SetRule(RowLimitRule);
    Add("SYS_VERSION_INFO", SelectAll("SYS_VERSION_INFO") + " WHERE TABLE_NAME = :TABLE_NAME",
        {.incFieldProps = true, .disableInserts = true, .disableDeletes = true});
}

// It needs no login, so it runs only statements that give rows, in a transaction that cannot write.
void TVelConnection::AddSqlCommand() {
    const auto source = std::make_shared<QuerySource>(readOnly_, "");
    source->SetTransactionMode(TransactionMode::ReadOnly);
    HubProvider& provider = Add("SQL_COMMAND", source, {.readOnly = true, .allowCommandText = true});
    provider.BeforeGetRecords = [this](const RecordRequest& request) { RefuseClientsSql(request.commandText); };
    provider.BeforeExecute = [this](const RecordRequest& request) {
        RefuseClientsSql(request.commandText);
        if (SqlStatement{readOnly_, request.commandText}.Columns().empty()) throw EDataSetError{kNoRowsText};
    };
}

void TVelConnection::AddApplying() {
    HubProvider& apply =
        Add("PROC_CFG_APPLY", "EXECUTE PROCEDURE PROC_CFG_APPLY(:APPLY_GUID, :APPLY_TIME, :APPLY_USER, :APPLY_COMMENT)",
            kResults);
    apply.BeforeExecute = [this](const RecordRequest& request) {
        connection_.ReportEvent(ECAT_CFG_APPLY,
                                Format("%s применил изменения конфигурации"_cp, connection_.Session().JournalName()),
                                Format("APPLY_COMMENT=\"%s\"", ParameterOf(request, "APPLY_COMMENT").AsString()));
    };
    Add("PROC_APPLY_DIFF", SelectAll("PROC_APPLY_DIFF(1)"), kResults);
}

void TVelConnection::AddNewIdentifiers() {
    for (const IdentifierProcedure& procedure : kIdentifierProcedures) {
        Add(procedure.name, std::make_shared<NewIdentifiers>(connection_, procedure), kResults);
    }
    // The journal's numbers: only the server writes the journal, and it numbers its rows itself.
    Add("PROC_NEW_EVENT_ID", SelectAll("PROC_NEW_EVENT_ID"), kResults);
}

// Whoever manages the users; the server's own reads of them go past the providers.
// Numbers are handed out through the identifier procedures, to those who may add what they number.
void TVelConnection::RefuseClientsSql(std::string_view sql) const {
    if (MaySeeSecrets()) return;
    RefuseSecretQuery(sql);
    if (TakesNumbers(sql)) RefuseGrants(connection_.Session());
}

bool TVelConnection::MaySeeSecrets() const {
    return (connection_.Session().rights.mask1 & kGrantAdministrator) != 0;
}

NumberRegister& TVelConnection::Numbers(const ObjectTable& table) {
    return numbers_.try_emplace(table.table, table).first->second;
}

void TVelConnection::AddArchive() {
    AddHistory("ARC_POINTS", kPointHistory);
    AddHistory("ARC_EVENTS", kEventHistory);
    AddHistory("ARC_REPORTS", kReportHistory);
    Add("ARC_TABLES", SelectAll("ARC_TABLES") + " WHERE DROP_TYPE = 1", kHistory);
    Add("ARC_CURSOR", SelectAll("ARC_CURSOR"), kHistory);
}

void TVelConnection::AddHistory(std::string_view name, const HistoryKind& kind) {
    const std::string baseTable = std::string{kind.prefix} + "_0000_00_00";
    const auto source = std::make_shared<QuerySource>(connection_.Transaction(), SelectHistory(kind, baseTable, false));
    Add(name, source, kHistory).BeforeGetRecords = [this, &kind, &query = *source](const RecordRequest& request) {
        const std::string table =
            DayTableToRead(connection_.Transaction(), kind, ParameterOf(request, "START_DATE").AsDouble());
        query.SetSql(SelectHistory(kind, table, ParameterOf(request, "POINT_ID").AsInt() != 0));
    };
}

}  // namespace velmora
