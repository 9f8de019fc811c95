#include "server/projecthub/archive/archive_load.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "core/text/strings.h"
#include "core/time/date_time.h"
#include "platform/base/number_text.h"
#include "server/projecthub/archive/data_file.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/hub.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

// What makes a record of history the same as another: one node's value of a point, or one change of an event, at one
// time. A node that sends again what was archived before, and a file loaded twice, add nothing.
constexpr std::string_view kPointIdentity[] = {"NODE_ID", "POINT_ID", "TIME_STAMP", "STATUS", "N_VALUE"};
constexpr std::string_view kEventIdentity[] = {"NODE_ID",     "EVENT_ID",    "TIME_STAMP",
                                               "CHANGE_MASK", "EVENT_STATE", "CONDITION_ID"};
constexpr std::string_view kTimeColumn = "TIME_STAMP";

struct FileKind {
    VELFILETYPE type;
    const RecordLayout& layout;
    const HistoryKind* history;  // none for current values
    std::string_view archiveVersion;
    std::string_view tableVersion;
    std::span<const std::string_view> identity;
};

const FileKind kFileKinds[] = {
    {FILE_TYPE_POINTS, kPointArchiveRecord, &kPointHistory, "4.0.0", "4.0.1", kPointIdentity},
    {FILE_TYPE_CURRENT, kPointArchiveRecord, nullptr, "4.0.0", "4.0.1", {}},
    {FILE_TYPE_EVENTS, kEventArchiveRecord, &kEventHistory, "4.0.2", "4.0.2", kEventIdentity},
};

// The identity of a row as bytes, from its values in the order of the kind's identity.
class StoredRecords {
public:
    void Add(std::span<const SqlValue> values) { keys_.insert(KeyOf(values)); }
    bool Insert(std::span<const SqlValue> values) { return keys_.insert(KeyOf(values)).second; }

private:
    static std::string KeyOf(std::span<const SqlValue> values) {
        std::string key;
        for (const SqlValue& value : values) {
            const double number = value.IsNull() ? 0 : value.AsDouble();
            key.push_back(value.IsNull() ? 'n' : 'v');
            key.append(reinterpret_cast<const char*>(&number), sizeof number);
        }
        return key;
    }

    std::unordered_set<std::string> keys_;
};

const FileKind& KindOf(std::int32_t fileType) {
    const auto kind = std::ranges::find(kFileKinds, fileType, &FileKind::type);
    if (kind == std::end(kFileKinds)) throw EDataFile{Format("Тип файла не поддерживается (%d)"_cp, fileType)};
    return *kind;
}

bool IsOlder(std::string_view version, std::string_view than) {
    return StrCompareVersions(version, than) > 0;
}

// 0 when the archive has no such table.
std::int32_t DeclaredRecordSize(SqlTransaction& transaction, std::string_view table) {
    constexpr char kQuery[] =
        "SELECT SUM(F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS R "
        "JOIN RDB$FIELDS F ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME WHERE R.RDB$RELATION_NAME = :TABLE_NAME";
    return QueryValue(transaction, kQuery, {table}).AsInteger();
}

void CheckHistoryTime(double time) {
    if (time < 1) throw EDataFile{Format("Недопустимое время данных (%s)"_cp, Format("%.15e", time))};
}

class FileLoad {
public:
    FileLoad(TVelConnectionIB& connection, const LoadRequest& request)
        : connection_{connection},
          database_{connection.Transaction().Connection()},
          request_{request},
          kind_{KindOf(request.fileType)},
          identityColumns_{ColumnsOf(kind_)} {}

    LoadResult Run() {
        CheckArchive();
        const DataFile file{request_.file, kind_.layout};
        if (file.Size() == 0) {
            connection_.Trace("File \"%s\" is empty, skipped", PathText(request_.file));
            return {};
        }
        firstTime_ = file.TimeOfRecord(0);
        lastTime_ = file.TimeOfRecord(file.RecordCount() - 1);
        CheckFreeSpace(file.Size());
        connection_.Trace("Loading file \"%s\" into %s, size %0.0n bytes", PathText(request_.file), kind_.layout.table,
                          static_cast<double>(file.Size()));

        const auto turn = connection_.Server().loadTurns.Take(connection_.Identity().guid);
        if (kind_.history) PrepareDayTable();
        const auto start = std::chrono::steady_clock::now();
        const LoadResult result = Load(file);
        TraceLoaded(result, std::chrono::steady_clock::now() - start);
        return result;
    }

private:
    void CheckArchive() const {
        SqlTransaction transaction{database_, TransactionMode::ReadOnly};
        const std::string version = ReadVersion(transaction, kSchemaVersionKey);
        if (IsOlder(version, kind_.archiveVersion)) {
            throw ENoLogException{
                Format("База данных архива имеет устаревший формат (версия архива %s, требуется версия %s или выше)"_cp,
                       version, kind_.archiveVersion)};
        }
        const std::int32_t tableVersion = DeclaredRecordSize(transaction, kind_.layout.table);
        connection_.Trace("External table %s, version %d", kind_.layout.table, tableVersion);
        if (!request_.begun || tableVersion == 0) {
            throw ENoLogException{
                "Не найдены внешние таблицы архива. Возможно, доступ к внешним таблицам запрещен "
                "настройками безопасности сервера баз данных."_cp};
        }
        CheckFileVersion(tableVersion);
        CheckFileVersion(static_cast<std::int32_t>(kind_.layout.Size()));
    }

    void CheckFileVersion(std::int32_t expected) const {
        if (request_.fileVersion == expected) return;
        throw EDataFile{Format("Версия файла не поддерживается (версия файла %d, ожидается %d)"_cp,
                               request_.fileVersion, expected)};
    }

    void CheckFreeSpace(std::size_t needed) const {
        const std::string name = connection_.Options().database;
        if (!IsLocalDatabase(name)) return;
        const std::filesystem::path folder = DatabaseFile(name).parent_path();
        std::error_code unknown;
        const std::uintmax_t available = space(folder, unknown).available;
        if (unknown || available >= needed) return;
        throw ENoLogException{Format("Диск архива \"%s:\" заполнен"_cp, PathText(folder))};
    }

    void PrepareDayTable() {
        CheckHistoryTime(firstTime_);
        CheckHistoryTime(lastTime_);
        table_ = DayTableName(*kind_.history, firstTime_);
        if (CreateMissingTable() && kind_.type == FILE_TYPE_POINTS) StartWithCurrentValues();
    }

    // Whether the day table has no row yet: it is new, or the load that made it ended before its opening values and
    // its records, which come in transactions of their own.
    bool CreateMissingTable() const {
        connection_.Trace("Validating table \"%s\"", table_);
        try {
            SqlTransaction transaction{database_, TransactionMode::ReadWrite};
            if (RelationExists(transaction, table_)) {
                return QueryValue(transaction, Format("SELECT COUNT(*) FROM (SELECT FIRST 1 IDNO FROM %s)", table_))
                           .AsInteger() == 0;
            }
            connection_.Trace("Creating table \"%s\"", table_);
            CreateDayTable(transaction, *kind_.history, firstTime_);
            transaction.Commit();
            return true;
        } catch (const Exception& error) {
            throw ENoLogException{Format("Ошибка создания таблицы архива \"%s\". %s"_cp, table_, error.Message())};
        }
    }

    // A new day opens with the last known value of every point. The file is worth loading even without them.
    void StartWithCurrentValues() const {
        constexpr char kCopy[] =
            "INSERT INTO %s (%s) SELECT %1:s FROM POINT_CUR WHERE (POINT_ID <> 0) AND (TIME_STAMP < :START_TIME)";
        constexpr char kColumns[] =
            "NODE_ID, NODE_TIME, POINT_ID, TIME_STAMP, STATUS, DA_TYPE, N_VALUE, S_VALUE, CRC32";
        connection_.Trace("Initializing table \"%s\"", table_);
        try {
            SqlTransaction transaction{database_, TransactionMode::ReadWrite};
            ExecuteSql(transaction, Format(kCopy, table_, kColumns), {firstTime_});
            transaction.Commit();
        } catch (const Exception& error) {
            ServerLogCallError(connection_.Session().clientId, "TVelConnectionIB.LoadPointsFile", error);
            JournalFailedStart(error.Message());
        }
    }

    void JournalFailedStart(std::string_view reason) const {
        try {
            SqlTransaction transaction{database_, TransactionMode::ReadWrite};
            WriteJournalRow(transaction, ECAT_TBL_CREATE,
                            Format("Ошибка начального заполнения таблицы \"%s\". %s"_cp, table_, reason),
                            "START_TIME=" + FloatToStr(firstTime_), DtGetUtcTime());
            transaction.Commit();
        } catch (const Exception& error) {
            ServerLogCallError(connection_.Session().clientId, "TVelConnection.ReportEvent", error);
        }
    }

    LoadResult Load(const DataFile& file) const {
        connection_.Trace("Loading %s into table \"%s\"", kind_.layout.table, table_);
        try {
            SqlTransaction transaction{database_, TransactionMode::ReadWrite};
            CheckTableVersion(transaction);
            const std::int32_t unreadable = InsertRecords(transaction, file);
            if (kind_.history) MoveCursor(transaction);
            transaction.Commit();
            return {.records = static_cast<std::int32_t>(file.RecordCount()), .unreadable = unreadable};
        } catch (const Exception& error) {
            throw EDataFile{Format("Ошибка загрузки данных в таблицу \"%s\". %s"_cp, table_, error.Message())};
        }
    }

    void CheckTableVersion(SqlTransaction& transaction) const {
        const std::string version = ReadVersion(transaction, table_);
        if (!IsOlder(version, kind_.tableVersion)) return;
        throw EVelConnectionIB{
            Format("Таблица архива \"%s\" имеет устаревший формат (версия таблицы %s, требуется версия %s или выше)"_cp,
                   table_, version, kind_.tableVersion)};
    }

    // Gives the number of unreadable records. A day table's trigger replaces the sender's IDNO by its own.
    std::int32_t InsertRecords(SqlTransaction& transaction, const DataFile& file) const {
        const RecordLayout& layout = kind_.layout;
        const std::string_view verb = kind_.history ? "INSERT" : "UPDATE OR INSERT";
        SqlStatement insert{transaction, Format("%s INTO %s %s", verb, table_, layout.InsertClause())};
        std::optional<StoredRecords> stored;
        if (kind_.history) stored = ReadStoredRecords(transaction, file);
        SqlRow row;
        std::vector<SqlValue> identity;
        std::int32_t unreadable = 0;
        std::int32_t storedBefore = 0;
        file.ForEachRecord([&](std::string_view record) {
            if (!kind_.history && TryStrToInt(layout.Field(record, "POINT_ID")) == 0) return;
            if (!layout.Parse(record, row)) {
                ++unreadable;
            } else if (stored && !stored->Insert(IdentityOf(row, identity))) {
                ++storedBefore;
            } else {
                insert.BindAll(row);
                insert.Execute();
            }
        });
        if (storedBefore > 0) connection_.Trace("%d records of the file were stored before", storedBefore);
        return unreadable;
    }

    // Those of the day table in the time that the file spans. Its records need not come in the order of their time.
    StoredRecords ReadStoredRecords(SqlTransaction& transaction, const DataFile& file) const {
        double earliest = std::max(firstTime_, lastTime_);
        double latest = std::min(firstTime_, lastTime_);
        file.ForEachRecord([&](std::string_view record) {
            const std::optional<double> time = ParseRecordReal(kind_.layout.Field(record, kTimeColumn));
            if (!time) return;
            earliest = std::min(earliest, *time);
            latest = std::max(latest, *time);
        });
        std::string columns{kind_.identity.front()};
        for (const std::string_view column : kind_.identity.subspan(1)) columns += Format(", %s", column);
        SqlStatement query{transaction,
                           Format("SELECT %s FROM %s WHERE TIME_STAMP BETWEEN :EARLIEST AND :LATEST", columns, table_)};
        query.Execute({earliest, latest});
        StoredRecords stored;
        std::vector<SqlValue> values(kind_.identity.size());
        while (query.Fetch()) {
            for (std::size_t column = 0; column < values.size(); ++column) values[column] = query.Value(column);
            stored.Add(values);
        }
        return stored;
    }

    std::span<const SqlValue> IdentityOf(const SqlRow& row, std::vector<SqlValue>& identity) const {
        identity.clear();
        for (const std::size_t column : identityColumns_) identity.push_back(row[column]);
        return identity;
    }

    static std::vector<std::size_t> ColumnsOf(const FileKind& kind) {
        std::vector<std::size_t> numbers;
        for (const std::string_view name : kind.identity) {
            const auto column = std::ranges::find(kind.layout.columns, name, &RecordColumn::name);
            numbers.push_back(static_cast<std::size_t>(column - kind.layout.columns.begin()));
        }
        return numbers;
    }

    void MoveCursor(SqlTransaction& transaction) const {
        constexpr char kLowerStart[] =
            "UPDATE ARC_CURSOR SET START_TIME=:START_TIME "
            "WHERE (CURSOR_ID=:CURSOR_ID) AND ((START_TIME IS NULL) OR (START_TIME>:START_TIME))";
        constexpr char kRaiseEnd[] =
            "UPDATE ARC_CURSOR SET END_TIME=:END_TIME "
            "WHERE (CURSOR_ID=:CURSOR_ID) AND ((END_TIME IS NULL) OR (END_TIME<:END_TIME))";
        constexpr char kStamp[] = "UPDATE ARC_CURSOR SET LAST_UPDATE=:LAST_UPDATE WHERE CURSOR_ID=:CURSOR_ID";
        const int cursorId = kind_.history->cursorId;
        ExecuteSql(transaction, kLowerStart, {firstTime_, cursorId});
        ExecuteSql(transaction, kRaiseEnd, {lastTime_, cursorId});
        ExecuteSql(transaction, kStamp, {DtGetUtcTime(), cursorId});
    }

    void TraceLoaded(const LoadResult& result, std::chrono::duration<double, std::milli> time) const {
        const int ms = std::max(1, static_cast<int>(time.count()));
        connection_.Trace("File \"%s\" loaded successfully, time %d ms, %d records, %d, errors speed %0.0f rps",
                          PathText(request_.file), ms, result.records, result.unreadable,
                          static_cast<double>(result.records) * kMsPerSecond / ms);
    }

    TVelConnectionIB& connection_;
    SqlConnection& database_;
    const LoadRequest& request_;
    const FileKind& kind_;
    const std::vector<std::size_t> identityColumns_;
    std::string table_ = "POINT_CUR";
    double firstTime_ = 0;
    double lastTime_ = 0;
};

LoadResult LoadOrRefuse(TVelConnectionIB& connection, const LoadRequest& request) {
    try {
        return FileLoad{connection, request}.Run();
    } catch (const EDataFile& error) {
        connection.Trace("%s", error.Message());
        return {.records = LoadResult::kRefused, .refusal = error.Message()};
    } catch (const Exception& error) {
        throw ENoLogException{error.Message()};
    }
}

}  // namespace

LoadResult LoadArchiveFile(TVelConnectionIB& connection, const LoadRequest& request) {
    connection.Trace("TVelConnectionIB.LoadFile( [in]FileName=\"%s\", [in]FileType=%d, [in]FileVersion=%d )",
                     PathText(request.file), request.fileType, request.fileVersion);
    LoadResult result = LoadOrRefuse(connection, request);
    connection.Trace("TVelConnectionIB.LoadFile( [out]ErrCount=%d, [out]RecCount=%d )", result.unreadable,
                     result.records);
    return result;
}

}  // namespace velmora
