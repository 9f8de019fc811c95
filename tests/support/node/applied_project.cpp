#include "tests/support/node/applied_project.h"

#include <stdexcept>

#include "core/shm/blob_area.h"
#include "runtime/admin/dbsave/writer.h"
#include "runtime/admin/loader/queries.h"
#include "runtime/admin/protocol/frames.h"
#include "tests/support/log_capture.h"
#include "tests/support/node/table_reply.h"

namespace velmora {
namespace {

constexpr std::string_view kDatabaseVersion = "4.0.55";

ConfLimits LimitsFor(const NodeConfig& config) {
    ConfLimits limits;
    for (const ConfTableDesc& table : kConfTables) {
        const int count = static_cast<int>(config.Rows(table).size());
        ConfTableLimit& limit = limits[table.Number()];
        limit.capacity = 1 + count + AppliedProject::kSpareRows;
        if (!table.HasBlobs()) continue;
        std::int64_t dataSize = AppliedProject::kSpareBlobBytes;
        for (int number = 1; number <= count; ++number) dataSize += std::ssize(config.Blob(table, number));
        limit.blobAreaSize = BlobAreaSize(limit.capacity, dataSize);
    }
    return limits;
}

// Stores the blob unless the slot has it already, and tells whether it did.
bool ReplaceBlob(const ConfTableView& table, int number, ByteView blob) {
    if (std::ranges::equal(BmGetData(table.blobs, number), blob)) return false;
    BmDelete(table.blobs, number);
    BmDefragment(table.blobs);
    if (!blob.empty() && BmInsert(table.blobs, number, blob) < 0) throw std::length_error{"no room for a blob"};
    return true;
}

void ApplyRow(const ConfTableView& table, Bytes row, ByteView blob, int idno) {
    RecordKey& key = *reinterpret_cast<RecordKey*>(row.data());
    const RecordKey stored = table.Key(key.no);
    if (table.blobs) {
        const bool newBlob = ReplaceBlob(table, key.no, blob) || stored.no == 0;
        const std::int32_t idblob = newBlob ? idno : table.Idblob(key.no);
        std::ranges::copy(BytesOf(idblob), row.begin() + sizeof(RecordKey));
    }
    key.idno = stored.idno;
    if (std::ranges::equal(row, table.Record(key.no))) return;
    key.idno = idno;
    std::ranges::copy(row, table.Record(key.no).begin());
}

void DeleteRow(const ConfTableView& table, int number, int idno) {
    RecordKey& key = table.Key(number);
    if (key.no == 0) return;
    key.no = 0;
    key.idno = idno;
    if (table.blobs) BmDelete(table.blobs, number);
}

int NumberAfter(std::string_view sql, std::string_view marker) {
    return std::stoi(std::string{sql.substr(sql.find(marker) + marker.size())});
}

// Whether the text was made from the query's template.
bool IsQuery(std::string_view sql, const ConfQuery& query) {
    return query.Exists() && sql.starts_with(query.sql.substr(0, query.sql.find('$')));
}

Bytes LimitsReply(const SegmentHeader& header) {
    TableReply reply{{IntColumn("TABLE_ID"), TextColumn("TABLE_NAME"), IntColumn("MAX_ROWS")}};
    const ConfLimits limits = LimitsOf(header);
    for (const ConfTableDesc& table : kConfTables) {
        const auto [capacity, areaSize] = limits[table.Number()];
        reply.Row({table.Number(), table.keyName, static_cast<int>(capacity - 1)});
        if (!table.HasBlobs()) continue;
        const std::int64_t overhead =
            BlobAreaSize(capacity, AppliedProject::kSpareBlobBytes) - AppliedProject::kSpareBlobBytes;
        reply.Row({kBlobLimitBase + table.Number(), table.keyName, static_cast<int>(areaSize - overhead)});
    }
    return reply.Frame();
}

Bytes IdnosReply(const SegmentHeader& header) {
    TableReply reply{{IntColumn("TABLE_ID"), IntColumn("TABLE_IDNO")}};
    for (const ConfTableDesc& table : kConfTables) reply.Row({table.Number(), int{header.idno[table.Number()]}});
    return reply.Frame();
}

Bytes DeletedReply(const ConfTableView& table, int afterIdno) {
    TableReply reply{{IntColumn("RECORD_NO"), IntColumn("IDNO")}};
    for (int number = 1; number < table.Capacity(); ++number) {
        const RecordKey key = table.Key(number);
        if (key.no == 0 && key.idno > std::max(afterIdno, 0)) reply.Row({number, int{key.idno}});
    }
    return reply.Frame();
}

template <class Predicate>
Bytes RecordsReply(const ConfTableView& table, Predicate wanted) {
    TableReply reply{table.desc};
    for (int number = 1; number < table.Capacity(); ++number) {
        if (table.Key(number).no != 0 && wanted(table.Key(number))) reply.Record(table.Record(number));
    }
    return reply.Frame();
}

Bytes BlobOfRecord(const ConfTableView& table, std::string_view column, int recordId) {
    for (int number = 1; number < table.Capacity(); ++number) {
        const RecordKey key = table.Key(number);
        if (key.no != 0 && key.id == recordId) return BlobReply(column, BmGetData(table.blobs, number));
    }
    return BlobReply(column, {});
}

Bytes AnswerTableQuery(const TablePointers& tables, std::string_view sql) {
    for (const ConfTableQueries& queries : TableQueries()) {
        const ConfTableView table{tables, ConfTable(queries.table)};
        if (IsQuery(sql, queries.deleted)) return DeletedReply(table, NumberAfter(sql, "IDNO>"));
        if (IsQuery(sql, queries.blobs)) return BlobOfRecord(table, queries.blobColumn, NumberAfter(sql, "_ID="));
        if (IsQuery(sql, queries.updated)) {
            return RecordsReply(table, [after = NumberAfter(sql, "IDNO>")](RecordKey key) { return key.idno > after; });
        }
    }
    return ConfErrorReply(ConfCommand::Table, "Unknown query");
}

}  // namespace

PrivateConfSegment::PrivateConfSegment(const ConfLimits& limits) {
    const SegmentHeader header = MakeSegmentHeader(limits, SegmentType::Conf);
    memory_.resize(static_cast<std::size_t>(ShmGetSize(header)));
    std::ranges::copy(BytesOf(header), memory_.begin());
    ShmGetPointers(*reinterpret_cast<SegmentHeader*>(memory_.data()), tables_);
    for (const ConfTableDesc& desc : kConfTables) {
        const ConfTableView table{tables_, desc};
        if (table.blobs) BmInit(table.blobs, static_cast<int>(limits[desc.Number()].blobAreaSize), table.Capacity());
    }
}

AppliedProject::AppliedProject(const NodeConfig& config)
    : guid_{config.projectGuid}, nodeId_{config.NodeId()}, segment_{LimitsFor(config)} {
    Apply(config);
}

void AppliedProject::Apply(const NodeConfig& config) {
    const std::scoped_lock lock{mutex_};
    ++lastIdno_;
    for (const ConfTableDesc& table : kConfTables) ApplyTable(config, {Tables(), table});
    applyGuids_.push_back(StrPrintf("{A9910000-0000-4000-8000-%012d}", lastIdno_));
    Tables().header->lastApplyGuid = applyGuids_.back();
    Tables().header->timeZone = config.timeZone;
}

void AppliedProject::ApplyTable(const NodeConfig& config, const ConfTableView& table) {
    const std::deque<Bytes>& rows = config.Rows(table.desc);
    if (std::ssize(rows) >= table.Capacity()) throw std::length_error{"too many rows for the node's limits"};

    for (int number = 1; number < table.Capacity(); ++number) {
        const auto index = static_cast<std::size_t>(number - 1);
        if (index < rows.size() && ByteReader{rows[index]}.Read<RecordKey>().no != 0) {
            ApplyRow(table, rows[index], config.Blob(table.desc, number), lastIdno_);
        } else {
            DeleteRow(table, number, lastIdno_);
        }
        table.SetIdno(std::max({table.Idno(), table.Key(number).idno}));
    }
}

void AppliedProject::ForgetHistory() {
    const std::scoped_lock lock{mutex_};
    applyGuids_.clear();
}

void AppliedProject::WriteCopy(const std::filesystem::path& folder) const {
    const LogCapture log;
    if (!SaveDbsave({folder, guid_, nodeId_}, Tables(), DbsaveMode::Anew)) throw std::runtime_error{log.Text()};
}

Bytes AppliedProject::Answer(ConfCommand command, std::string_view sql) const {
    const std::scoped_lock lock{mutex_};
    return sql.empty() ? ConfBareFrame(command) : AnswerQuery(sql);
}

Bytes AppliedProject::AnswerQuery(std::string_view sql) const {
    const SegmentHeader& header = *Tables().header;
    if (IsQuery(sql, kDBaseInfoQuery)) return DatabaseInfoReply(guid_, kDatabaseVersion);
    if (IsQuery(sql, kTableSizesQuery)) return LimitsReply(header);
    if (IsQuery(sql, kLastIdnosQuery)) return IdnosReply(header);
    if (IsQuery(sql, kLastApplyQuery)) {
        return TableReply{{TextColumn("APPLY_GUID")}}.Row({header.lastApplyGuid.View()}).Frame();
    }
    if (IsQuery(sql, kCheckNodeQuery)) {
        return RecordsReply({Tables(), ConfTable(TableFlags::Nodes)},
                            [id = NumberAfter(sql, "NODE_ID=")](RecordKey key) { return key.id == id; });
    }
    if (IsQuery(sql, kCheckApplyQuery)) {
        TableReply reply{{IntColumn("APPLY_ID")}};
        if (std::ranges::any_of(applyGuids_, [&](const std::string& guid) { return sql.find(guid) != sql.npos; })) {
            reply.Row({1});
        }
        return reply.Frame();
    }
    if (IsQuery(sql, kTimeZoneQuery)) {
        TableReply reply{{{"TZ_SOURCE", ConfFieldType::Int16, sizeof(std::int16_t)}, TextColumn("POSIX_TZ")}};
        return reply.Row({header.timeZone.Empty() ? 0 : 1, header.timeZone.View()}).Frame();
    }
    return AnswerTableQuery(Tables(), sql);
}

}  // namespace velmora
