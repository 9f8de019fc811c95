#include "tests/support/node/table_reply.h"

#include "runtime/admin/protocol/frames.h"

namespace velmora {
namespace {

std::int16_t MonoComputer(std::uint32_t flags) {
    if (flags & kMonoABit) return 1;
    return flags & kMonoBBit ? 2 : 0;
}

void WriteColumn(ByteWriter& out, const ConfField& field, ByteReader member) {
    switch (field.use) {
        case ColumnUse::Copy: out.Append(member.Take(static_cast<std::size_t>(field.width))); break;
        case ColumnUse::Flag: out.I16Le((member.U32Le() & field.mask) != 0); break;
        case ColumnUse::Mono: out.I16Le(MonoComputer(member.U32Le())); break;
        case ColumnUse::LowHalf: out.U32Le(member.U16Le()); break;
    }
}

}  // namespace

ConfFieldHead IntColumn(std::string_view name) {
    return {name, ConfFieldType::Int32, sizeof(std::int32_t)};
}

ConfFieldHead TextColumn(std::string_view name, int size) {
    return {name, ConfFieldType::Text, size};
}

TableReply::TableReply(const ConfTableDesc& table) : recordFields_{RecordFields(table)} {
    for (const ConfField& field : recordFields_) columns_.push_back({field.name, field.type, field.width});
}

TableReply& TableReply::Row(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int* number = std::get_if<int>(&values.at(i));
        const std::size_t end = rows_.size() + static_cast<std::size_t>(columns_[i].size);
        ByteWriter{rows_}.Append(number ? BytesOf(*number) : AsBytes(std::get<std::string_view>(values[i])));
        rows_.resize(end);
    }
    ++count_;
    return *this;
}

TableReply& TableReply::Record(ByteView record) {
    ByteWriter out{rows_};
    for (const ConfField& field : recordFields_)
        WriteColumn(out, field, ByteReader{record.subspan(field.recordOffset)});
    ++count_;
    return *this;
}

Bytes TableReply::Frame() const {
    Bytes frame = ConfTableReplyHead(ConfCommand::Table, columns_, count_);
    ByteWriter{frame}.Append(rows_);
    return frame;
}

Bytes BlobReply(std::string_view column, ByteView blob) {
    const ConfFieldHead field{column, ConfFieldType::Blob, static_cast<std::int32_t>(blob.size())};
    Bytes frame = ConfTableReplyHead(ConfCommand::Record, {&field, 1}, 1);
    ByteWriter{frame}.Append(blob);
    return frame;
}

Bytes DatabaseInfoReply(std::string_view projectGuid, std::string_view version) {
    return TableReply{{TextColumn("TABLE_NAME"), TextColumn("METADATA_VERSION")}}
        .Row({"DATABASE_TYPE", "1"})
        .Row({"DATABASE_SYNC", "1"})
        .Row({"DATABASE_GUID", projectGuid})
        .Row({"DATABASE", version})
        .Frame();
}

}  // namespace velmora
