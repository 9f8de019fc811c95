#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/data/data_set.h"

namespace velmora {
namespace {

// A key keeps its whole value: cut or rounded to its field, it would find rows that differ from it.
void AppendKey(Record& key, FieldType fieldType, const Variant& value) {
    const FieldType keyType = CellKindOf(fieldType) == CellKind::Bytes ? FieldType::Memo : FieldType::Float;
    AppendValue(key, {.type = keyType}, value);
}

}  // namespace

void TDataSet::SetFilter(std::string text, bool caseInsensitive) {
    FilterText filter{.text = std::move(text), .caseInsensitive = caseInsensitive};
    if (filter == filter_) return;
    const bool applies = Active() && filtered_;
    if (applies) {
        CheckBrowseMode();
        View().SetFilter(Compile(filter));
    }
    filter_ = std::move(filter);
    searchFilter_.reset();
    if (applies) ShowFromStart();
}

void TDataSet::SetFiltered(bool value) {
    if (value == filtered_) return;
    if (Active()) {
        CheckBrowseMode();
        View().SetFilter(value ? Compile(filter_) : RowFilter{});
    }
    filtered_ = value;
    if (Active()) ShowFromStart();
}

void TDataSet::ShowFromStart() {
    View().MoveTo(0);
    bof_ = true;
    eof_ = false;
    Notify(DataEvent::DataSetChanged);
}

RowFilter TDataSet::Compile(const FilterText& filter) const {
    return {filter.text, Store().Columns(), filter.caseInsensitive};
}

bool TDataSet::FindFirst() {
    CheckBrowseMode();
    return FindFrom(0);
}

bool TDataSet::FindNext() {
    CheckBrowseMode();
    return FindFrom(View().Position() + (View().SlidForward() ? 0 : 1));
}

bool TDataSet::FindFrom(std::size_t position) {
    if (!searchFilter_) searchFilter_ = Compile(filter_);
    for (; position < View().Count(); ++position) {
        if (!searchFilter_->Accepts(Store(), View().RowAt(position))) continue;
        MoveTo(position);
        return true;
    }
    return false;
}

void TDataSet::AddIndex(std::string name, std::string fieldNames, IndexOptions options) {
    Order index{.indexName = name, .fieldNames = std::move(fieldNames), .options = options};
    if (Active()) Resolve(index);  // refuses unknown fields
    indexes_.insert_or_assign(std::move(name), std::move(index));
}

void TDataSet::SetIndexName(std::string_view name) {
    if (name.empty()) return SetOrder({});
    const auto index = indexes_.find(name);
    if (index == indexes_.end()) throw EDataSetError(Format("Index '%s' not found", name));
    SetOrder(index->second);
}

void TDataSet::SetOrder(Order order) {
    if (order == order_) return;
    if (Active()) {
        CheckBrowseMode();
        View().SetOrder(Resolve(order));
        bof_ = eof_ = false;
    }
    order_ = std::move(order);
    Notify(DataEvent::DataSetChanged);
}

RowOrder TDataSet::Resolve(const Order& order) const {
    return {.columns = ColumnsOf(order.fieldNames),
            .descending = order.options.descending,
            .caseless = order.options.caseInsensitive};
}

std::vector<Column> TDataSet::ColumnsOf(std::string_view fieldNames) const {
    std::vector<Column> columns;
    while (!fieldNames.empty()) {
        const std::string_view item = fieldNames.substr(0, fieldNames.find(';'));
        fieldNames.remove_prefix(std::min(item.size() + 1, fieldNames.size()));
        const auto name = Trim(item);
        if (!name.empty()) columns.push_back(FieldDefIndex(Store().Columns(), name));
    }
    return columns;
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, LocateOptions options) {
    CheckBrowseMode();
    const std::optional<RowId> row = FindKey(keyFields, keyValues, options);
    if (row) MoveTo(*View().PositionOf(*row));
    return row.has_value();
}

Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) const {
    const std::vector<Column> columns = ColumnsOf(resultFields);
    const std::optional<RowId> row = FindKey(keyFields, keyValues, {});
    if (!row) return Variant::Null();
    if (columns.size() == 1) return Store().CellOf(*row, columns.front()).ToVariant();
    VarArray values;
    for (const Column column : columns) values.push_back(Store().CellOf(*row, column).ToVariant());
    return values;
}

std::vector<TBookmark> TDataSet::LocateAll(std::string_view keyFields, const Variant& keyValues) const {
    if (!Active()) return {};
    const std::vector<Column> columns = ColumnsOf(keyFields);
    const auto* array = keyValues.GetIf<VarArray>();
    const std::span<const Variant> values = array ? std::span{*array} : std::span{&keyValues, 1};
    if (values.size() != columns.size()) throw EDataSetError(Format("The key does not fit the fields '%s'", keyFields));
    Record key;
    for (std::size_t i = 0; i < columns.size(); ++i) AppendKey(key, Store().Columns()[columns[i]].type, values[i]);
    std::vector<TBookmark> bookmarks;
    for (const RowId row : View().FindAll(columns, key)) bookmarks.push_back({.store = Store().Serial(), .row = row});
    return bookmarks;
}

std::optional<RowId> TDataSet::FindKey(std::string_view keyFields, const Variant& keyValues,
                                       LocateOptions options) const {
    const std::vector<Column> columns = ColumnsOf(keyFields);
    const auto* array = keyValues.GetIf<VarArray>();
    const std::span<const Variant> values = array ? std::span{*array} : std::span{&keyValues, 1};
    if (values.size() != columns.size()) throw EDataSetError(Format("The key does not fit the fields '%s'", keyFields));
    Record key;
    for (std::size_t i = 0; i < columns.size(); ++i) AppendKey(key, Store().Columns()[columns[i]].type, values[i]);
    return View().Find(columns, key, options);
}

}  // namespace velmora
