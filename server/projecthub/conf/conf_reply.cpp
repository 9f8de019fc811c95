#include "server/projecthub/conf/conf_reply.h"

#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/wait.h"
#include "runtime/admin/protocol/frames.h"

namespace velmora {
namespace {

constexpr std::size_t kMostFields = 128;
constexpr std::int32_t kStatusOk = 0;
constexpr std::int32_t kStatusFailed = 500;
constexpr int kRowsBetweenStopChecks = 1024;

bool HasStatusWord(ConfCommand command) {
    return command >= ConfCommand::OpenOld && command <= ConfCommand::CloseOld;
}

void CheckFieldCount(std::size_t count) {
    if (count <= kMostFields) return;
    throw EConfRefusal{Format("Слишком много колонок (всего %d, допустимо %d)"_cp, count, kMostFields)};
}

ConfFieldHead HeadOf(const SqlColumn& column) {
    using enum ConfFieldType;
    const std::string& name = column.name;
    switch (column.type) {
        case SqlType::Text: return {name, Text, (column.size + 1) & ~1};  // with its zero, rounded down to even
        case SqlType::Double: return {name, Double, sizeof(double)};
        case SqlType::Integer: return {name, Int32, sizeof(std::int32_t)};
        case SqlType::SmallInt: return {name, Int16, sizeof(std::int16_t)};
        case SqlType::BinaryBlob: return {name, Blob, 0};
        case SqlType::TextBlob: return {name, Other, 0};
        case SqlType::Boolean: return {name, Other, sizeof(std::int16_t)};
        case SqlType::Date:
        case SqlType::Time: return {name, Other, sizeof(std::int32_t)};
        case SqlType::BigInt:
        case SqlType::Timestamp: break;
    }
    return {name, Other, sizeof(std::int64_t)};
}

void WriteText(ByteWriter& out, std::string_view text, std::size_t size) {
    const std::string_view kept = text.substr(0, size == 0 ? 0 : size - 1);
    out.Text(kept).Zeros(size - kept.size());
}

void WriteField(ByteWriter& out, const ConfFieldHead& field, const SqlStatement& row, std::size_t column) {
    using enum ConfFieldType;
    switch (field.type) {
        case Text: WriteText(out, row.Value(column).AsText(), field.size); break;
        case Double: out.F64Le(row.Value(column).AsDouble()); break;
        case Int32: out.I32Le(row.Value(column).AsInteger()); break;
        case Int16: out.I16Le(static_cast<std::int16_t>(row.Value(column).AsInteger())); break;
        case Blob:
        case Other: out.Zeros(field.size); break;
    }
}

}  // namespace

int ConfTable::RecordSize() const {
    int size = 0;
    for (const ConfFieldHead& field : fields) size += field.size;
    return size;
}

ConfTable EncodeRows(SqlStatement& query, int stop, const WithheldColumns& withheld) {
    CheckFieldCount(query.Columns().size());
    ConfTable table;
    std::vector<bool> sent;
    for (const SqlColumn& column : query.Columns()) {
        table.fields.push_back(HeadOf(column));
        sent.push_back(!withheld(column));
    }
    if (table.RecordSize() > kConfMaxRecordSize) {
        throw EConfRefusal{Format("Слишком длинная строка данных (всего %d, допустимо %d)"_cp, table.RecordSize(),
                                  kConfMaxRecordSize)};
    }

    ByteWriter out{table.records};
    while (query.Fetch()) {
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            if (sent[i]) {
                WriteField(out, table.fields[i], query, i);
            } else {
                out.Zeros(table.fields[i].size);
            }
        }
        if (++table.recordCount % kRowsBetweenStopChecks == 0 && WaitAny({stop}, kNoWait) == 0) Abort();
    }
    return table;
}

ConfTable EncodeBlobs(SqlStatement& query, const WithheldColumns& withheld) {
    ConfTable table{.recordCount = 1};
    const bool hasRow = query.Fetch();
    for (std::size_t i = 0; i < query.Columns().size(); ++i) {
        const SqlColumn& column = query.Columns()[i];
        if (column.type != SqlType::BinaryBlob && column.type != SqlType::TextBlob) continue;
        CheckFieldCount(table.fields.size() + 1);
        const std::string content = hasRow && !withheld(column) ? query.Value(i).AsText() : "";
        table.fields.push_back({column.name, ConfFieldType::Blob, static_cast<std::int32_t>(content.size())});
        ByteWriter{table.records}.Text(content);
    }
    return table;
}

Bytes ConfTableHeadFor(ConfCommand command, const ConfTable& table) {
    Bytes head = ConfTableReplyHead(command, table.fields, table.recordCount);
    if (HasStatusWord(command)) std::ranges::copy(BytesOf(ConfFrame{command, kStatusOk}), head.begin());
    return head;
}

Bytes ConfErrorFor(ConfCommand command, std::string_view text) {
    Bytes reply = ConfErrorReply(command, text);
    if (!HasStatusWord(command)) return reply;
    Bytes withStatus;
    ByteWriter{withStatus}.Write(ConfFrame{command, kStatusFailed}).Append(ByteView{reply}.subspan(sizeof command));
    return withStatus;
}

}  // namespace velmora
