// A filter expression, compiled once against the columns of a row store:
// comparisons (= <> < <= > >=) of fields, numbers and 'texts', IS [NOT] NULL, AND, OR, NOT and brackets.
#pragma once

#include <string_view>
#include <vector>

#include "platform/data/rows/row_store.h"

namespace velmora {

// Null equals only null, and is neither less nor greater than anything.
class RowFilter {
public:
    RowFilter() = default;  // accepts every row
    // Throws EDataSetError for a malformed text or an unknown field. A blank text accepts every row.
    RowFilter(std::string_view text, const std::vector<FieldDef>& columns, bool caseless);

    bool IsEmpty() const { return nodes_.empty(); }
    bool Accepts(const RowStore& store, RowId row) const;

private:
    friend class FilterParser;

    enum class Operation { Or, And, Not, Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Field, Constant };

    struct Node {
        Operation operation;
        // The nodes of the operands; for a Field its column, for a Constant its place in constants_.
        std::vector<std::size_t> operands;
    };

    bool Holds(const Node& node, const RowStore& store, RowId row) const;
    bool Compares(Operation operation, Cell left, Cell right) const;
    Cell ValueOf(const Node& node, const RowStore& store, RowId row) const;

    std::vector<Node> nodes_;  // the root is the last
    Record constants_;
    bool caseless_ = false;
};

}  // namespace velmora
