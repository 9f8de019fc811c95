// The fixed-width text records of the nodes' data files, and their conversion into the values of a table's row.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/firebird/statement.h"

namespace velmora {

enum class ColumnKind { Short, Integer, Real, Text };

struct RecordColumn {
    std::string_view name;
    std::size_t width;
    ColumnKind kind;
};

// Columns back to back, then CR LF. The first is the sender's IDNO.
struct RecordLayout {
    std::size_t Size() const;
    // As it stands in the record, without the blanks around it.
    std::string_view Field(std::string_view record, std::string_view column) const;
    // False when a number is blank, unreadable, not finite or too large for its column. `row` may be reused.
    bool Parse(std::string_view record, SqlRow& row) const;
    // "(names) VALUES (question marks)".
    std::string InsertClause() const;

    std::string_view table;  // which describes these records in the archive
    std::span<const RecordColumn> columns;
};

extern const RecordLayout kPointArchiveRecord;
extern const RecordLayout kEventArchiveRecord;

// A finite number with "." as its separator.
std::optional<double> ParseRecordReal(std::string_view field);

}  // namespace velmora
