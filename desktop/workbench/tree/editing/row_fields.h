// Fields of a data set found once for reading many of its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TDataSet;
class TField;

// Fields of one data set found by name once, to read many of its rows as IntegerOf and TextOf would, without a search
// of the field list a row. It holds the data set's fields: it serves one pass over the rows and no longer.
class RowFields {
public:
    RowFields(const TDataSet& rows, std::initializer_list<std::string_view> names);

    bool Reads(const TDataSet& rows) const { return &rows == rows_; }
    std::int32_t Integer(std::size_t field) const;
    std::string Text(std::size_t field) const;
    double Float(std::size_t field) const;  // 0 for a null or missing field

private:
    const TDataSet* rows_;
    std::vector<const TField*> fields_;  // null for a field the data set lacks
};

}  // namespace velmora
