#include "server/projecthub/archive/data_records.h"

#include <charconv>
#include <cmath>

#include "platform/base/format.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

using enum ColumnKind;

constexpr RecordColumn kPointColumns[] = {
    {"IDNO", 12, Integer},    {"NODE_ID", 12, Integer}, {"NODE_TIME", 24, Real}, {"POINT_ID", 12, Integer},
    {"TIME_STAMP", 24, Real}, {"STATUS", 12, Integer},  {"DA_TYPE", 6, Short},   {"N_VALUE", 24, Real},
    {"S_VALUE", 80, Text},    {"CRC32", 12, Integer},
};

constexpr RecordColumn kEventColumns[] = {
    {"IDNO", 12, Integer},         {"NODE_ID", 12, Integer},    {"NODE_TIME", 24, Real},
    {"EVENT_ID", 12, Integer},     {"TIME_STAMP", 24, Real},    {"ACTIVE_TIME", 24, Real},
    {"CHANGE_MASK", 6, Short},     {"EVENT_STATE", 6, Short},   {"SEVERITY", 6, Short},
    {"MSG_TEXT", 128, Text},       {"EVENT_TYPE", 12, Integer}, {"CONDITION_TYPE", 12, Integer},
    {"CONDITION_ID", 12, Integer}, {"LIMIT_VALUE", 24, Real},   {"POINT_ID", 12, Integer},
    {"STATUS", 12, Integer},       {"DA_TYPE", 6, Short},       {"N_VALUE", 24, Real},
    {"S_VALUE", 80, Text},         {"ACK_COOKIE", 12, Integer}, {"ACK_USER_ID", 12, Integer},
    {"CRC32", 12, Integer},        {"NODE_NAME", 32, Text},     {"POINT_NAME", 32, Text},
    {"ACK_USER_NAME", 32, Text},
};

template <class Number>
std::optional<Number> ParseNumber(std::string_view field) {
    field = Trim(field);
    if (field.starts_with('+')) field.remove_prefix(1);
    Number number{};
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, number);
    return error == std::errc{} && stop == end ? std::optional{number} : std::nullopt;
}

template <class Number>
SqlValue OrNull(std::optional<Number> number) {
    return number ? SqlValue{*number} : SqlValue{};
}

SqlValue ParseField(std::string_view field, ColumnKind kind) {
    switch (kind) {
        case Short: return OrNull(ParseNumber<std::int16_t>(field));
        case Integer: return OrNull(ParseNumber<std::int32_t>(field));
        case Real: return OrNull(ParseRecordReal(field));
        case Text: break;
    }
    return TrimRight(field);
}

}  // namespace

const RecordLayout kPointArchiveRecord{.table = "POINT_EXT", .columns = kPointColumns};
const RecordLayout kEventArchiveRecord{.table = "EVENT_EXT", .columns = kEventColumns};

std::size_t RecordLayout::Size() const {
    std::size_t size = kLineBreak.size();
    for (const RecordColumn& column : columns) size += column.width;
    return size;
}

std::string_view RecordLayout::Field(std::string_view record, std::string_view name) const {
    for (const RecordColumn& column : columns) {
        if (column.name == name) return Trim(record.substr(0, column.width));
        record = record.substr(column.width);
    }
    return {};
}

bool RecordLayout::Parse(std::string_view record, SqlRow& row) const {
    row.clear();
    for (const RecordColumn& column : columns) {
        if (row.emplace_back(ParseField(record.substr(0, column.width), column.kind)).IsNull()) return false;
        record = record.substr(column.width);
    }
    return true;
}

std::string RecordLayout::InsertClause() const {
    std::string names{columns.front().name};
    std::string places = "?";
    for (const RecordColumn& column : columns.subspan(1)) {
        names += Format(", %s", column.name);
        places += ", ?";
    }
    return Format("(%s) VALUES (%s)", names, places);
}

std::optional<double> ParseRecordReal(std::string_view field) {
    const std::optional<double> number = ParseNumber<double>(field);
    return number && std::isfinite(*number) ? number : std::nullopt;
}

}  // namespace velmora
