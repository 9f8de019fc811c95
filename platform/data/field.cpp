#include "platform/data/field.h"

#include <utility>

#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/data/data_set.h"
#include "platform/data/errors.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kDefaultDisplayWidth = 10;

}  // namespace

TField::TField(TDataSet& dataSet, FieldDef definition, FieldKind kind)
    : DisplayLabel(definition.name),
      DisplayWidth(definition.size > 0 ? definition.size : kDefaultDisplayWidth),
      Required(definition.required),
      ReadOnly(definition.readOnly),
      dataSet_(dataSet),
      definition_(std::move(definition)),
      kind_(kind) {}

bool TField::CanModify() const {
    return !ReadOnly && dataSet_.CanModify();
}

bool TField::IsValidChar(char character) const {
    if (!IsNumeric()) return true;
    const std::string_view allowed = DataType() == FieldType::Float ? "0123456789+-Ee.," : "0123456789+-";
    return allowed.find(character) != std::string_view::npos;
}

Variant TField::Value() const {
    return CurrentCell().ToVariant();
}

Cell TField::CurrentCell() const {
    return dataSet_.ReadCell(BoundColumn());
}

bool TField::IsNull() const {
    return !dataSet_.ReadCell(BoundColumn()).HasValue();
}

std::string TField::AsString() const {
    const Cell cell = dataSet_.ReadCell(BoundColumn());
    if (cell.kind == CellKind::Integer) return std::to_string(cell.Integer());
    return cell.kind == CellKind::Float ? FloatToStr(cell.Number()) : std::string{cell.bytes};
}

std::string TField::Text() const {
    return OnGetText ? OnGetText(*this, false) : AsString();
}

std::string TField::DisplayText() const {
    if (OnGetText) return OnGetText(*this, true);
    if (DataType() == FieldType::Memo) return IsNull() ? "(Memo)" : "(MEMO)";
    if (DataType() == FieldType::Blob) return IsNull() ? "(Blob)" : "(BLOB)";
    return AsString();
}

Variant TField::OldValue() const {
    return dataSet_.ReadOriginalCell(BoundColumn()).ToVariant();
}

Variant TField::NewValue() const {
    const Cell cell = dataSet_.ReadCell(BoundColumn());
    return cell == dataSet_.ReadOriginalCell(BoundColumn()) ? Variant{} : cell.ToVariant();
}

void TField::SetValue(const Variant& value) {
    const bool isNull = !value.HasValue() || (IsNumeric() && value == Variant{""});
    Record converted;
    try {
        AppendValue(converted, definition_, isNull ? Variant::Null() : value);
    } catch (const EConvertError&) {
        throw EDataSetError(
            Format("'%s' не является допустимым значением поля \"%s\""_cp, value.AsString(), DisplayLabel));
    }
    dataSet_.WriteField(*this, BoundColumn(), converted[0].ToVariant());
}

void TField::SetText(const std::string& text) {
    if (OnSetText) return OnSetText(*this, text);
    SetValue(text);
}

std::size_t TField::BoundColumn() const {
    dataSet_.CheckActive();
    if (!column_) throw EDataSetError(Format("Field '%s' not found", FieldName()));
    return *column_;
}

TField* TFields::Find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

TField& TFields::Declare(FieldDef definition, FieldKind kind) {
    if (Find(definition.name)) throw EDataSetError(Format("Duplicate field name '%s'", definition.name));
    TField& field = *declared_.emplace_back(std::make_unique<TField>(dataSet_, std::move(definition), kind));
    AddToList(field);
    return field;
}

std::vector<FieldDef> TFields::Declared(FieldKind kind) const {
    std::vector<FieldDef> definitions;
    for (const auto& field : declared_) {
        if (field->Kind() == kind) definitions.push_back(field->Definition());
    }
    return definitions;
}

void TFields::Bind(const std::vector<FieldDef>& columns, std::size_t storedCount) {
    if (Declared(FieldKind::Data).empty()) {
        for (const FieldDef& column : std::span{columns}.first(storedCount)) AddTemporary(column, FieldKind::Data);
    }
    ListBound(columns);
}

void TFields::BindLike(const TFields& source, const std::vector<FieldDef>& columns) {
    if (!declared_.empty()) return ListBound(columns);
    for (const TField* model : source.List()) {
        TField& field = AddTemporary(model->Definition(), model->Kind());
        field.DisplayLabel = model->DisplayLabel;
        field.DisplayWidth = model->DisplayWidth;
        field.Visible = model->Visible;
        field.Required = model->Required;
    }
    ListBound(columns);
}

std::vector<std::unique_ptr<TField>> TFields::Unbind() {
    list_.clear();
    byName_.clear();
    for (const auto& field : declared_) {
        field->column_.reset();
        AddToList(*field);
    }
    return std::exchange(temporary_, {});
}

TField& TFields::AddTemporary(FieldDef definition, FieldKind kind) {
    return *temporary_.emplace_back(std::make_unique<TField>(dataSet_, std::move(definition), kind));
}

void TFields::ListBound(const std::vector<FieldDef>& columns) {
    list_.clear();
    byName_.clear();
    for (const auto* group : {&temporary_, &declared_}) {
        for (const auto& field : *group) {
            field->column_ = FindFieldDef(columns, field->FieldName());
            if (field->column_) AddToList(*field);
        }
    }
}

void TFields::AddToList(TField& field) {
    list_.push_back(&field);
    byName_.emplace(field.FieldName(), &field);
}

}  // namespace velmora
