#include "runtime/admin/loader/table_update.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/shm/blob_area.h"

namespace velmora {
namespace {

constexpr ConfField kLastApplyFields[] = {{"APPLY_GUID", ConfFieldType::Text, 40}};
constexpr ConfField kCheckApplyFields[] = {ConfField{"APPLY_ID", ConfFieldType::Int32, 4}.Required()};

constexpr ConfField kIdnoFields[] = {
    ConfField{"TABLE_ID", ConfFieldType::Int32, 4}.Required(),
    ConfField{"TABLE_IDNO", ConfFieldType::Int32, 4}.Required(),
};
enum IdnoField : std::size_t { kIdnoTable, kIdnoValue };

constexpr ConfField kTimeZoneFields[] = {
    ConfField{"TZ_SOURCE", ConfFieldType::Int16, 2}.Required(),
    ConfField{"POSIX_TZ", ConfFieldType::Text, 128}.Required(),
};
enum TimeZoneField : std::size_t { kZoneSource, kZoneText };

constexpr ConfField kDeletedFields[] = {
    ConfField{"RECORD_NO", ConfFieldType::Int32, 4}.Required(),
    {"IDNO", ConfFieldType::Int32, 4},
};
enum DeletedField : std::size_t { kDeletedNo, kDeletedIdno };

constexpr int kConfigsTableNumber = 1;
constexpr int kTimeZoneTableNumber = TableNumber(TableFlags::TimeZone);

std::string_view KeyNameOf(int tableNumber) {
    if (tableNumber == kConfigsTableNumber) return "CFG_CONFIGS";
    if (tableNumber == kTimeZoneTableNumber) return "CFG_TIME_ZONE";
    const ConfTableDesc* table = std::ranges::find(kConfTables, tableNumber, &ConfTableDesc::Number);
    return table == std::end(kConfTables) ? "" : table->keyName;
}

void DeleteRecord(const ConfTableView& table, const ConfRow& row, std::string_view source) {
    const int number = row.Number(kDeletedNo);
    if (!table.HasSlot(number)) {
        LogPrintf(kLogWarning, "Table %s record %d is out of limits (allowed 1 to %d), record skipped\n", source,
                  number, table.Capacity());
        return;
    }
    LogPrintf(kLogDebug, "Deleting CFG %s table record %d\n", table.desc.displayName, number);
    table.Key(number).no = 0;
    table.Key(number).idno = row.Number(kDeletedIdno);
    if (table.blobs) BmDelete(table.blobs, number);
}

void DropOutdatedBlob(const ConfTableView& table, int number) {
    if (table.Idno() < table.Idblob(number)) {
        BmDelete(table.blobs, number);
        LogPrintf(kLogDebug, "Deleting outdated CFG %s blob %d\n", table.desc.displayName, number);
    } else {
        LogPrintf(kLogDebug, "CFG %s blob %d is up to date, no update required\n", table.desc.displayName, number);
    }
}

void UpdateRecord(const ConfTableView& table, ConfFieldMap fields, const ConfRow& row) {
    const int number = row.Number(0);
    if (!table.HasSlot(number)) {
        ThrowConfError("Database error. Table %s record %d is out of limits (allowed 1 to %d)", table.desc.keyName,
                       number, table.Capacity());
    }
    LogPrintf(kLogDebug, "Updating CFG %s table record %d\n", table.desc.displayName, number);
    const std::span<std::byte> record = table.Record(number);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (row[i]) StoreColumn(fields[i], *row[i], record);
    }
    if (table.blobs) DropOutdatedBlob(table, number);
}

std::span<std::byte> AllocateBlob(const ConfTableView& table, int number, int size) {
    const std::string_view name = table.desc.displayName;
    LogPrintf(kLogDebug, "Allocating CFG %s blob %d storage, size %d bytes\n", name, number, size);
    if (BmInsertZeros(table.blobs, number, size) < 0) {
        ThrowConfError("Unable to update CFG %s blob %d, size %d bytes. Error code %d. %s", name, number, size,
                       _wingeterrno(), LastErrorText());
    }
    return BmGetData(table.blobs, number);
}

class TableUpdate {
public:
    TableUpdate(ProjectSession& session, const TablePointers& conf, UpdateHistory& history)
        : session_{session}, conf_{conf}, header_{*conf.header}, history_{history} {}

    void Run(FlagSet<TableFlags> unsupported) {
        ReadLastApply();
        const bool known = IsCurrentApplyKnown();
        const bool isLast = known && header_.lastApplyGuid.View() == lastApplyGuid_;
        TraceConfStep("QUERY", "QUERY", "LASTIDNOS");
        if (isLast && !history_.interrupted && !HasErasedTable()) {
            LogPrint(kLogRuntime, "No changes found in project database\n");
            return;
        }
        // Rows from a server that was further on cannot be taken back one by one.
        if (!known || (isLast && history_.interrupted)) {
            StartAfresh();
        } else {
            LogPrint(kLogInfo, "Current Apply GUID is found in the project\n");
            LogPrint(kLogInfo, "The configuration will be partially updated\n");
        }

        history_.interrupted = true;
        ReadLastIdnos();
        LoadTimeZone();
        for (const ConfTableQueries& queries : TableQueries()) LoadTable(queries, !unsupported.Has(queries.table));
        header_.lastApplyGuid = lastApplyGuid_;
        history_.interrupted = false;
    }

private:
    void ReadLastApply() {
        ProjectSession::Step("LASTAPPLY", kLogRuntime, "Loading configuration from project database\n");
        LogPrint(kLogInfo, "Loading configuration last Apply GUID\n");
        const int rows = session_.ReadRows({kLastApplyQuery}, kLastApplyFields, [this](const ConfRow& row) {
            lastApplyGuid_ = row.Text(0);
            LogPrintf(kLogInfo, "Last Apply GUID is %s\n", lastApplyGuid_);
        });
        if (rows == 0) throw ConfError{""};
    }

    bool IsCurrentApplyKnown() {
        const std::string_view guid = header_.lastApplyGuid;
        ProjectSession::Step("CHECKAPPLY", kLogInfo, StrPrintf("Validating current Apply GUID %s\n", guid));
        return session_.ReadRows({.query = kCheckApplyQuery, .values = {.applyGuid = guid}}, kCheckApplyFields) > 0;
    }

    bool HasErasedTable() const {
        const auto erased = [this](const ConfTableDesc& table) { return header_.idno[table.Number()] == kErasedIdno; };
        return std::ranges::any_of(kConfTables, erased);
    }

    void StartAfresh() {
        LogPrint(kLogWarning, "Current Apply GUID was not found in the project\n");
        LogPrint(kLogWarning, "The configuration will be completely reloaded\n");
        for (int number = 0; number < kTableNumberCount; ++number) header_.idno[number] = 0;
        for (const ConfTableDesc& table : kConfTables) ConfTableView{conf_, table}.Clear();

        // Should this load fail, no other server may take the emptied tables for the apply that they were.
        header_.lastApplyGuid = {};
        history_.reloaded = true;
    }

    void ReadLastIdnos() {
        LogPrint(kLogInfo, "Loading table last Apply IDNO\n");
        const ProjectSession::Request request{.query = kLastIdnosQuery, .values = {.applyGuid = lastApplyGuid_}};
        session_.ReadRows(request, kIdnoFields, [this](const ConfRow& row) {
            const int table = row.Number(kIdnoTable);
            const int idno = row.Number(kIdnoValue);
            if (table < 1 || table >= kTableNumberCount) {
                LogPrintf(kLogDebug, "Unknown table %d last Apply IDNO is %d, skipped\n", table, idno);
                return;
            }
            lastIdnos_[table] = idno;
            LogPrintf(kLogDebug, "%s table last Apply IDNO is %d\n", KeyNameOf(table), idno);
        });
    }

    void LoadTimeZone() {
        ProjectSession::Step("GETTZ", kLogInfo, "Loading time zone settings\n");
        session_.ReadRows({kTimeZoneQuery, kTimeZoneTableNumber}, kTimeZoneFields, [this](const ConfRow& row) {
            header_.timeZone = row.Number(kZoneSource) != 0 ? row.Text(kZoneText) : "";
        });
        header_.idno[kTimeZoneTableNumber] = lastIdnos_[kTimeZoneTableNumber];
    }

    void LoadTable(const ConfTableQueries& queries, bool supported) {
        const ConfTableView table{conf_, ConfTable(queries.table)};
        if (!supported) {
            LogPrintf(kLogRuntime, "The project database version is out of date, %s table skipped\n",
                      table.desc.keyName);
            return;
        }
        if (queries.deleted.Exists()) {
            ReadChanges("deleted", queries.deleted, table, kDeletedFields,
                        [&](const ConfRow& row) { DeleteRecord(table, row, queries.deleted.source); });
        }
        const ConfFieldMap fields = RecordFields(table.desc);
        ReadChanges("updated", queries.updated, table, fields,
                    [&](const ConfRow& row) { UpdateRecord(table, fields, row); });
        if (table.blobs) LoadBlobs(queries, table);
        table.SetIdno(lastIdnos_[table.desc.Number()]);
    }

    void ReadChanges(std::string_view kind, const ConfQuery& query, const ConfTableView& table, ConfFieldMap fields,
                     const ProjectSession::RowHandler& handle) {
        ProjectSession::Step("GETRECS", kLogInfo,
                             StrPrintf("Loading %s records of %s table\n", kind, table.desc.keyName));
        session_.ReadRows({query, table.desc.Number(), {.idno = table.Idno()}}, fields, handle);
    }

    // An outdated blob went with the update of its record, so what is missing is all that is wanted.
    void LoadBlobs(const ConfTableQueries& queries, const ConfTableView& table) {
        BmDefragment(table.blobs);
        ProjectSession::Step("GETBLOBS", kLogInfo,
                             StrPrintf("Loading updated blobs of %s table\n", table.desc.keyName));
        for (int number = 1; number < table.Capacity(); ++number) {
            if (table.Key(number).no != 0 && BmGetSize(table.blobs, number) <= 0) LoadBlob(queries, table, number);
        }
    }

    void LoadBlob(const ConfTableQueries& queries, const ConfTableView& table, int number) {
        const int recordId = table.Key(number).id;
        LogPrintf(kLogDebug, "Loadind blob %d, record ID %d, blob IDNO %d\n", number, recordId, table.Idblob(number));
        const auto allocate = [&](int size) { return AllocateBlob(table, number, size); };
        const auto progress = [&](std::size_t offset, std::size_t size) {
            LogPrintf(kLogDebug, "Updating CFG %s blob %d data, offset %d, %d bytes\n", table.desc.displayName, number,
                      offset, size);
        };
        try {
            session_.ReadBlob({queries.blobs, table.desc.Number(), {.recordId = recordId}}, queries.blobColumn,
                              allocate, progress);
        } catch (...) {
            BmDelete(table.blobs, number);  // half a blob would pass for a whole one in the next load
            throw;
        }
    }

    ProjectSession& session_;
    const TablePointers& conf_;
    SegmentHeader& header_;
    UpdateHistory& history_;
    std::string lastApplyGuid_;
    ByTableNumber<int> lastIdnos_{};
};

}  // namespace

void UpdateConfTables(ProjectSession& session, const TablePointers& conf, FlagSet<TableFlags> unsupported,
                      UpdateHistory& history) {
    TableUpdate{session, conf, history}.Run(unsupported);
}

}  // namespace velmora
