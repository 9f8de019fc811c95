#include "platform/data/sql/query_source.h"

#include <algorithm>
#include <limits>

#include "platform/data/errors.h"
#include "platform/os/bytes.h"

namespace velmora {
namespace {

constexpr int kFirstDialectWithQuotes = 3;

constexpr char kTableFactsSql[] = R"(
SELECT TRIM(F.RDB$FIELD_NAME),
    (SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS C
        JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME
        WHERE C.RDB$RELATION_NAME = F.RDB$RELATION_NAME AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'
            AND S.RDB$FIELD_NAME = F.RDB$FIELD_NAME),
    IIF(F.RDB$DEFAULT_VALUE IS NULL AND D.RDB$DEFAULT_VALUE IS NULL, 0, 1),
    IIF(D.RDB$COMPUTED_BLR IS NULL, 0, 1)
FROM RDB$RELATION_FIELDS F JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = F.RDB$FIELD_SOURCE
WHERE F.RDB$RELATION_NAME = ?)";

FieldType FieldTypeOf(SqlType type) {
    switch (type) {
        case SqlType::Boolean:
        case SqlType::SmallInt: return FieldType::SmallInt;
        case SqlType::Integer: return FieldType::Integer;
        case SqlType::Text: return FieldType::String;
        case SqlType::TextBlob: return FieldType::Memo;
        case SqlType::BinaryBlob: return FieldType::Blob;
        default: return FieldType::Float;
    }
}

void AppendSqlValue(Record& record, FieldType type, const SqlValue& value) {
    if (value.IsNull()) return record.Append(kNullCell);
    switch (CellKindOf(type)) {
        case CellKind::Integer: return record.AppendInteger(value.AsInteger());
        case CellKind::Float: return record.AppendFloat(value.AsDouble());
        default: return record.AppendBytes(std::get<std::string>(value.Get()));
    }
}

void BindAndExecute(SqlStatement& statement, const Params& params) {
    for (const std::string& name : statement.ParameterNames()) {
        if (const Variant* value = params.Find(name)) statement.Bind(name, ToSqlValue(*value));
    }
    statement.Execute();
}

}  // namespace

SqlValue ToSqlValue(const Variant& value) {
    if (!value.HasValue()) return {};
    if (value.IsInteger() || value.Is<bool>()) return value.AsInt64();
    if (value.IsNumber()) return value.AsDouble();
    if (const auto* bytes = value.GetIf<VarBytes>()) return AsText(*bytes);
    return value.AsString();
}

std::vector<FieldDef> QuerySource::Fields() {
    shape_ = Describe(SqlStatement{transaction_, sql_}.Columns());
    return shape_.fields;
}

Params QuerySource::Parameters() {
    Params params;
    const SqlStatement statement{transaction_, sql_};
    for (const std::string& name : statement.ParameterNames()) params.Set(name, Variant::Null());
    return params;
}

DataPacket QuerySource::Read(const RecordRequest& request) {
    SqlStatement query{transaction_, SqlOf(request)};
    if (query.Columns().empty()) throw EDataSetError(kNoRowsText);
    DataPacket packet{.fields = Describe(query.Columns()).fields};
    const std::int32_t limit = request.maxRows.value_or(std::numeric_limits<std::int32_t>::max());
    // A client that asks for the columns alone would wait while the engine gathers the rows of a large table.
    if (limit <= 0) return packet;
    BindAndExecute(query, request.params);
    Record row;  // grows to the widest row; its copies take just what they need
    while (std::ssize(packet.rows) < limit && query.Fetch()) {
        ReadRecord(query, row);
        packet.rows.push_back(row);
    }
    return packet;
}

Params QuerySource::Execute(const RecordRequest& request) {
    SqlStatement statement{transaction_, SqlOf(request)};
    BindAndExecute(statement, request.params);
    Params outputs;
    if (statement.Columns().empty() || !statement.Fetch()) return outputs;
    Record row;
    ReadRecord(statement, row);
    for (std::size_t i = 0; i < row.Size(); ++i) outputs.Set(statement.Columns()[i].name, row[i].ToVariant());
    return outputs;
}

std::optional<Record> QuerySource::ReadRow(const Record& row) {
    std::string list;
    for (std::size_t i = 0; i < shape_.fields.size(); ++i) {
        if (shape_.fields[i].inUpdate) list += (list.empty() ? "" : ", ") + Quoted(shape_.storedNames[i]);
    }
    const Clause where = WhereKey(row);
    SqlStatement query{transaction_, "SELECT " + list + " FROM " + Quoted(shape_.table) + where.text};
    query.BindAll(where.values);
    query.Execute();
    if (!query.Fetch()) return std::nullopt;

    Record selected;
    ReadRecord(query, selected);
    Record found;
    std::size_t next = 0;
    for (const FieldDef& field : shape_.fields) found.Append(field.inUpdate ? selected[next++] : Cell{});
    return found;
}

bool QuerySource::WriteRow(const RowChange& change) {
    const std::string table = Quoted(shape_.table);
    if (change.kind == UpdateKind::Insert) {
        Clause columns = Assignments(change.newValues, "");
        if (columns.values.empty()) throw EDataSetError("A new record must have a value");
        std::string marks = "?";
        for (std::size_t i = 1; i < columns.values.size(); ++i) marks += ", ?";
        Run({"INSERT INTO " + table + " (" + columns.text + ") VALUES (" + marks + ")", std::move(columns.values)});
        return true;
    }
    Clause where = WhereKey(change.oldValues);
    if (change.kind == UpdateKind::Delete) return Run({"DELETE FROM " + table + where.text, where.values}) > 0;

    Clause set = Assignments(change.newValues, " = ?");
    if (set.values.empty()) return true;
    std::ranges::move(where.values, std::back_inserter(set.values));
    return Run({"UPDATE " + table + " SET " + set.text + where.text, std::move(set.values)}) > 0;
}

void QuerySource::ReadRecord(const SqlStatement& statement, Record& record) const {
    record.Clear();
    const std::vector<SqlColumn>& columns = statement.Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool withheld = withheld_ && withheld_(columns[i]);
        AppendSqlValue(record, FieldTypeOf(columns[i].type), withheld ? SqlValue{} : statement.Value(i));
    }
}

const std::string& QuerySource::SqlOf(const RecordRequest& request) const {
    return request.commandText.empty() ? sql_ : request.commandText;
}

QuerySource::Shape QuerySource::Describe(const std::vector<SqlColumn>& columns) {
    Shape shape;
    const auto firstStored = std::ranges::find_if(columns, [](const SqlColumn& c) { return !c.table.empty(); });
    if (firstStored != columns.end()) shape.table = firstStored->table;
    const TableFacts& table = FactsOf(shape.table);
    for (const SqlColumn& column : columns) {
        const auto found = table.find(column.field);
        const ColumnFacts facts = found == table.end() ? ColumnFacts{} : found->second;
        const bool own = !table.empty() && column.table == shape.table && !facts.computed;
        const bool key = keyFields_.empty() ? facts.inPrimaryKey : std::ranges::count(keyFields_, column.name) > 0;
        shape.fields.push_back({.name = column.name,
                                .type = FieldTypeOf(column.type),
                                .size = column.type == SqlType::Text ? column.size : 0,
                                .required = own && !column.nullable && !facts.hasDefault,
                                .readOnly = column.table.empty() || facts.computed,
                                .key = own && key,
                                .inUpdate = own});
        shape.storedNames.push_back(column.field);
    }
    // A part of the primary key could match many rows, so it is no key at all.
    const auto primaryKeySize = std::ranges::count_if(table, [](const auto& item) { return item.second.inPrimaryKey; });
    if (keyFields_.empty() && std::ranges::count_if(shape.fields, &FieldDef::key) < primaryKeySize) {
        for (FieldDef& field : shape.fields) field.key = false;
    }
    return shape;
}

// Empty for a procedure.
const QuerySource::TableFacts& QuerySource::FactsOf(const std::string& table) {
    enum { kName, kInPrimaryKey, kHasDefault, kComputed };
    if (const auto known = tables_.find(table); known != tables_.end()) return known->second;
    TableFacts facts;
    for (const SqlRow& row : QueryRows(transaction_, kTableFactsSql, {table})) {
        facts[row[kName].AsText()] = {.inPrimaryKey = row[kInPrimaryKey].AsInteger() != 0,
                                      .hasDefault = row[kHasDefault].AsInteger() != 0,
                                      .computed = row[kComputed].AsInteger() != 0};
    }
    return tables_[table] = std::move(facts);
}

std::string QuerySource::Quoted(const std::string& name) const {
    if (transaction_.Connection().Dialect() < kFirstDialectWithQuotes) return name;
    std::string quoted = "\"";
    for (const char character : name) quoted.append(character == '"' ? 2 : 1, character);
    return quoted + '"';
}

QuerySource::Clause QuerySource::Assignments(const Record& values, std::string_view suffix) const {
    Clause clause;
    for (std::size_t i = 0; i < shape_.fields.size(); ++i) {
        if (!shape_.fields[i].inUpdate || !values[i].IsAssigned()) continue;
        if (!clause.values.empty()) clause.text += ", ";
        clause.text.append(Quoted(shape_.storedNames[i])).append(suffix);
        clause.values.push_back(ToSqlValue(values[i].ToVariant()));
    }
    return clause;
}

QuerySource::Clause QuerySource::WhereKey(const Record& row) const {
    Clause clause;
    for (std::size_t i = 0; i < shape_.fields.size(); ++i) {
        if (!shape_.fields[i].key) continue;
        clause.text += (clause.text.empty() ? " WHERE " : " AND ") + Quoted(shape_.storedNames[i]);
        clause.text += row[i].HasValue() ? " = ?" : " IS NULL";
        if (row[i].HasValue()) clause.values.push_back(ToSqlValue(row[i].ToVariant()));
    }
    if (clause.text.empty()) throw EDataSetError("Unable to find record. No key specified");
    return clause;
}

int QuerySource::Run(const Clause& statement) {
    SqlStatement& prepared = writers_.try_emplace(statement.text, transaction_, statement.text).first->second;
    prepared.BindAll(statement.values);
    prepared.Execute();
    return prepared.RowsAffected();
}

}  // namespace velmora
