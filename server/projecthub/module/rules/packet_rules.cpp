#include "server/projecthub/module/rules/packet_rules.h"

#include "platform/data/errors.h"
#include "platform/data/sql/query_source.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/module/record_description.h"
#include "server/projecthub/module/vel_connection.h"

namespace velmora {

std::string NameSuffix::AppendedTo(std::string_view name, int index, std::size_t size) const {
    const std::string suffix = before + std::to_string(index) + after;
    // A separator that fills the column by itself is cut from the left, or every candidate would be the same.
    if (suffix.size() >= size) return suffix.substr(suffix.size() - size);
    return std::string{name.substr(0, size - suffix.size())} + suffix;
}

SqlStatement& PacketRules::Prepared(const std::string& sql) {
    return statements_.try_emplace(sql, connection_.Transaction(), sql).first->second;
}

SqlStatement& PacketRules::Query(const std::string& sql, std::initializer_list<SqlValue> values) {
    SqlStatement& statement = Prepared(sql);
    statement.Execute(values);
    return statement;
}

std::optional<SqlRow> PacketRules::FirstRow(const std::string& sql, std::initializer_list<SqlValue> values) {
    SqlStatement& statement = Query(sql, values);
    return statement.Fetch() ? std::optional{statement.Row()} : std::nullopt;
}

bool PacketRules::Exists(std::string_view table, std::string_view column, const SqlValue& value) {
    return Query(Format("SELECT 1 FROM %s WHERE CONFIG_ID = 1 AND %s = ?", table, column), {value}).Fetch();
}

ObjectTitle PacketRules::TitleOf(const ObjectTable& table, std::int32_t id) {
    const auto row = FirstRow(
        Format("SELECT %s, %s FROM %s WHERE CONFIG_ID = 1 AND %s = ?", table.name, table.number, table.table, table.id),
        {id});
    return row ? ObjectTitle{.name = row->front().AsText(), .number = row->back().AsInteger()} : ObjectTitle{};
}

void PacketRules::CheckReference(const ChangedRecord& record, std::string_view column, const ObjectTable& referenced) {
    const Variant id = record.NewValue(column);
    if (id.HasValue() && !Exists(referenced.table, referenced.id, id.AsInt())) throw EDataSetError{kRecordNotFoundText};
}

// The demand is read from the row itself: the packet's old values are the client's word.
void PacketRules::CheckRowRights(const ChangedRecord& record, std::string_view table) {
    if (record.IsInsert()) return;
    std::string condition;
    SqlRow key;
    for (const FieldDef& field : record.Fields()) {
        if (!field.key) continue;
        condition += (key.empty() ? "" : " AND ") + field.name + " = ?";
        key.push_back(ToSqlValue(record.OldValue(field.name)));
    }
    SqlStatement& row = Prepared(Format("SELECT GRANT_MASK, GRANT_LEVEL FROM %s WHERE %s", table, condition));
    row.BindAll(key);
    row.Execute();
    if (!row.Fetch()) return;
    connection_.CheckUserGrants(kGrantEditConfiguration, row.Value("GRANT_MASK").AsInteger(),
                                row.Value("GRANT_LEVEL").AsInteger());
}

void PacketRules::AssignNumber(ChangedRecord& record, const ObjectTable& table) {
    if (!record.IsInsert() || record.NewValue(table.number).AsInt() != 0) return;
    NumberRegister& numbers = Numbers(table);
    // The packet's earlier records may have brought numbers of their own, which the look-up finds.
    const std::int32_t number =
        numbers.LowestFree(1, [&](std::int32_t from) { return NextTakenNumber(table, from); }).front();
    numbers.Take(number);
    record.SetNewValue(table.number, number);
}

bool PacketRules::NumberIsTaken(const ObjectTable& table, std::int32_t number) {
    return Exists(table.table, table.number, number);
}

std::optional<std::int32_t> PacketRules::NextTakenNumber(const ObjectTable& table, std::int32_t from) {
    const auto row = FirstRow(Format("SELECT FIRST 1 %s FROM %s WHERE CONFIG_ID = 1 AND %s >= ? ORDER BY %s",
                                     table.number, table.table, table.number, table.number),
                              {from});
    return row ? std::optional{row->front().AsInteger()} : std::nullopt;
}

NumberRegister& PacketRules::Numbers(const ObjectTable& table) {
    NumberRegister& numbers = connection_.Module().Numbers(table);
    if (refreshed_.insert(table.table).second) numbers.Refresh(*this);
    return numbers;
}

DeviceFamilies& PacketRules::Devices() {
    DeviceFamilies& devices = connection_.Module().Devices();
    if (!std::exchange(devicesBegun_, true)) devices.Begin(*this);
    return devices;
}

NameSuffix PacketRules::ConfiguredSuffix() const {
    const HubSettings& settings = connection_.Server().settings;
    return {.before = settings.newNameSeparator, .first = settings.newNameIndex};
}

std::string PacketRules::MakeUniqueName(const ObjectTable& table, const std::string& name, std::size_t size,
                                        const NameSuffix& suffix) {
    std::string candidate = name.substr(0, size);
    if (!Exists(table.table, table.name, candidate)) return candidate;
    int& index = nextSuffixOf_.try_emplace(name, suffix.first).first->second;
    do {
        candidate = suffix.AppendedTo(name, index++, size);
    } while (Exists(table.table, table.name, candidate));
    return candidate;
}

void PacketRules::RestartSearches() {
    refreshed_.clear();
    nextSuffixOf_.clear();
}

std::pair<VELEVENTCATS, std::string_view> PacketRules::Choose(const ChangedRecord& record, const JournalTexts& texts) {
    if (record.IsInsert()) return {ECAT_REC_INSERT, texts.inserted};
    if (record.IsDelete()) return {ECAT_REC_DELETE, texts.deleted};
    return {ECAT_REC_MODIFY, texts.modified};
}

std::string PacketRules::UserName() const {
    return connection_.Session().JournalName();
}

void PacketRules::Report(const ChangedRecord& record, VELEVENTCATS category, const std::string& message) {
    if (!journal_) journal_.emplace(connection_.Transaction());
    connection_.ReportEvent(*journal_, category, message, DescribeDelta(record));
}

}  // namespace velmora
