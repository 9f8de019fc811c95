#include "server/projecthub/module/record_description.h"

#include "platform/base/number_text.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxValueLength = 128;

std::string DescribeValue(const FieldDef& field, Cell value) {
    switch (value.kind) {
        case CellKind::Unassigned: return "?";
        case CellKind::Null: return "NULL";
        case CellKind::Integer: return std::to_string(value.Integer());
        case CellKind::Float: return FloatToStr(value.Number(), InvariantFormatSettings());
        case CellKind::Bytes: break;
    }
    if (field.type != FieldType::String) return value.bytes.empty() ? "EMPTY" : "BLOB";
    return '"' + std::string{value.bytes.substr(0, kMaxValueLength)} + '"';
}

}  // namespace

std::string DescribeDelta(const DeltaRow& row, bool prefixed) {
    const RowChange& change = row.Change();
    std::string description;
    for (std::size_t i = 0; i < row.Fields().size(); ++i) {
        const FieldDef& field = row.Fields()[i];
        const bool written = change.newValues[i].IsAssigned();
        if (!written && !field.key && change.kind != UpdateKind::Insert) continue;
        if (!description.empty()) description += ';';
        if (prefixed) description += field.key ? "[pk]" : "[in]";
        description.append(field.name).append("=");
        description += DescribeValue(field, written ? change.newValues[i] : change.oldValues[i]);
    }
    return description;
}

}  // namespace velmora
