#include "platform/data/packets.h"

#include <algorithm>

#include "platform/data/errors.h"
#include "platform/os/bytes.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

void AppendText(Record& record, const FieldDef& field, const Variant& value) {
    const auto* bytes = value.GetIf<VarBytes>();
    std::string text = bytes ? std::string{AsText(*bytes)} : value.AsString();
    if (field.type == FieldType::String && field.size > 0 && std::ssize(text) > field.size) text.resize(field.size);
    record.AppendBytes(text);
}

}  // namespace

std::optional<std::size_t> FindFieldDef(const std::vector<FieldDef>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.size() == name.size() && EqualsNoCase(fields[i].name, name)) return i;
    }
    return std::nullopt;
}

std::size_t FieldDefIndex(const std::vector<FieldDef>& fields, std::string_view name) {
    if (const auto index = FindFieldDef(fields, name)) return *index;
    throw EDataSetError("Field '" + std::string{name} + "' not found");
}

CellKind CellKindOf(FieldType type) {
    switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer: return CellKind::Integer;
        case FieldType::Float: return CellKind::Float;
        default: return CellKind::Bytes;
    }
}

void AppendValue(Record& record, const FieldDef& field, const Variant& value) {
    if (!value.HasValue()) return record.Append(value.IsNull() ? kNullCell : Cell{});
    switch (field.type) {
        case FieldType::SmallInt: return record.AppendInteger(value.ConvertedTo(VarType::Int16).AsInt());
        case FieldType::Integer: return record.AppendInteger(value.AsInt());
        case FieldType::Float: return record.AppendFloat(value.AsDouble());
        default: return AppendText(record, field, value);
    }
}

void SetValue(Record& record, std::size_t index, const FieldDef& field, const Variant& value) {
    Record converted;
    AppendValue(converted, field, value);
    record.Set(index, converted[0]);
}

void Params::Set(std::string_view name, Variant value) {
    const auto found = std::ranges::find_if(items_, [&](const Param& item) { return EqualsNoCase(item.name, name); });
    Param& param = found != items_.end() ? *found : items_.emplace_back(Param{.name = std::string{name}});
    param.value = std::move(value);
}

const Variant* Params::Find(std::string_view name) const {
    const auto found = std::ranges::find_if(items_, [&](const Param& item) { return EqualsNoCase(item.name, name); });
    return found == items_.end() ? nullptr : &found->value;
}

const Variant& Params::Get(std::string_view name) const {
    if (const Variant* value = Find(name)) return *value;
    throw EDataSetError("Parameter '" + std::string{name} + "' not found");
}

Variant DataPacket::Value(std::size_t row, std::string_view field) const {
    return rows.at(row)[FieldDefIndex(fields, field)].ToVariant();
}

Variant DeltaRow::OldValue(std::string_view name) const {
    return change_.oldValues[FieldDefIndex(fields_, name)].ToVariant();
}

Variant DeltaRow::NewValue(std::string_view name) const {
    return change_.newValues[FieldDefIndex(fields_, name)].ToVariant();
}

Variant DeltaRow::CurrentValue(std::string_view name) const {
    Variant value = NewValue(name);
    return value.IsEmpty() ? OldValue(name) : value;
}

void DeltaRow::SetNewValue(std::string_view name, const Variant& value) {
    const std::size_t index = FieldDefIndex(fields_, name);
    SetValue(change_.newValues, index, fields_[index], value);
}

}  // namespace velmora
