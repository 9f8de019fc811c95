#include "platform/data/rows/row_filter.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/data/errors.h"
#include "platform/data/rows/cell_compare.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kMaxNesting = 100;
constexpr unsigned char kFirstNationalLetter = 0x80;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsNameCharacter(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= kFirstNationalLetter;
}

}  // namespace

// Recursive descent; each Parse function adds its node last and returns its index.
class FilterParser {
public:
    FilterParser(std::string_view text, const std::vector<FieldDef>& columns, RowFilter& filter)
        : text_(text), rest_(text), columns_(columns), filter_(filter) {}

    void Parse() {
        if (AtEnd()) return;
        ParseOr();
        if (!AtEnd()) Fail();
    }

private:
    using Operation = RowFilter::Operation;

    struct Comparison {
        std::string_view symbol;
        Operation operation;
    };

    // A symbol stands before those that it begins with.
    static constexpr Comparison kComparisons[] = {
        {"<>", Operation::NotEqual}, {"<=", Operation::LessOrEqual}, {">=", Operation::GreaterOrEqual},
        {"=", Operation::Equal},     {"<", Operation::Less},         {">", Operation::Greater},
    };

    std::size_t ParseOr() { return ParseList(Operation::Or, "OR", &FilterParser::ParseAnd); }
    std::size_t ParseAnd() { return ParseList(Operation::And, "AND", &FilterParser::ParseFactor); }

    std::size_t ParseList(Operation operation, std::string_view word, std::size_t (FilterParser::*parseItem)()) {
        std::vector<std::size_t> items;
        do {
            items.push_back((this->*parseItem)());
        } while (TakeWord(word));
        return items.size() == 1 ? items.front() : Add(operation, std::move(items));
    }

    std::size_t ParseFactor() {
        if (++nesting_ > kMaxNesting) Fail();
        std::size_t node = 0;
        if (TakeWord("NOT")) {
            node = Add(Operation::Not, {ParseFactor()});
        } else if (TakeSymbol("(")) {
            node = ParseOr();
            if (!TakeSymbol(")")) Fail();
        } else {
            node = ParseComparison();
        }
        --nesting_;
        return node;
    }

    std::size_t ParseComparison() {
        const std::size_t left = ParseOperand();
        if (TakeWord("IS")) {
            const Operation operation = TakeWord("NOT") ? Operation::NotEqual : Operation::Equal;
            if (!TakeWord("NULL")) Fail();
            return Add(operation, {left, AddConstant(kNullCell)});
        }
        for (const Comparison& comparison : kComparisons) {
            if (!TakeSymbol(comparison.symbol)) continue;
            const std::size_t right = ParseOperand();
            MatchTypes(left, right);
            MatchTypes(right, left);
            return Add(comparison.operation, {left, right});
        }
        Fail();
    }

    std::size_t ParseOperand() {
        if (AtEnd()) Fail();
        if (TakeWord("NULL")) return AddConstant(kNullCell);
        if (TakeSymbol("'")) return AddConstant({.kind = CellKind::Bytes, .bytes = TakeQuoted()});
        if (TakeSymbol("[")) return AddField(TakeThrough(']'));
        if (IsDigit(rest_.front()) || rest_.front() == '-') return ParseNumber();
        const std::string_view name = NextWord();
        if (name.empty()) Fail();
        rest_.remove_prefix(name.size());
        return AddField(name);
    }

    std::size_t ParseNumber() {
        double value = 0;
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (error != std::errc{}) Fail();
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        Record number;
        number.AppendFloat(value);
        return AddConstant(number[0]);
    }

    // A constant compared with a field of the other family is converted, as in NODE_ID='5'.
    void MatchTypes(std::size_t fieldNode, std::size_t constantNode) {
        const RowFilter::Node& field = filter_.nodes_[fieldNode];
        const RowFilter::Node& constant = filter_.nodes_[constantNode];
        if (field.operation != Operation::Field || constant.operation != Operation::Constant) return;
        const bool isText = CellKindOf(columns_[field.operands[0]].type) == CellKind::Bytes;
        const Cell value = filter_.constants_[constant.operands[0]];
        if (isText == (value.kind == CellKind::Bytes)) return;
        const FieldDef target{.name = {}, .type = isText ? FieldType::Memo : FieldType::Float};
        SetValue(filter_.constants_, constant.operands[0], target, value.ToVariant());
    }

    std::size_t Add(Operation operation, std::vector<std::size_t> operands) {
        filter_.nodes_.push_back({.operation = operation, .operands = std::move(operands)});
        return filter_.nodes_.size() - 1;
    }

    std::size_t AddField(std::string_view name) { return Add(Operation::Field, {FieldDefIndex(columns_, name)}); }

    std::size_t AddConstant(Cell value) {
        filter_.constants_.Append(value);
        return Add(Operation::Constant, {filter_.constants_.Size() - 1});
    }

    // Skips blanks.
    bool AtEnd() {
        rest_.remove_prefix(std::min(rest_.find_first_not_of(" \t\r\n"), rest_.size()));
        return rest_.empty();
    }

    std::string_view NextWord() {
        AtEnd();
        return {rest_.begin(), std::ranges::find_if_not(rest_, IsNameCharacter)};
    }

    bool TakeWord(std::string_view word) {
        if (!EqualsNoCase(NextWord(), word)) return false;
        rest_.remove_prefix(word.size());
        return true;
    }

    bool TakeSymbol(std::string_view symbol) {
        if (AtEnd() || !rest_.starts_with(symbol)) return false;
        rest_.remove_prefix(symbol.size());
        return true;
    }

    std::string_view TakeThrough(char closing) {
        const std::size_t end = rest_.find(closing);
        if (end == std::string_view::npos) Fail();
        const std::string_view taken = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return taken;
    }

    // A doubled quote stands for one.
    std::string TakeQuoted() {
        std::string text{TakeThrough('\'')};
        while (rest_.starts_with('\'')) {
            rest_.remove_prefix(1);
            text += '\'';
            text += TakeThrough('\'');
        }
        return text;
    }

    [[noreturn]] void Fail() const {
        throw EDataSetError("Invalid filter expression at character " +
                            std::to_string(text_.size() - rest_.size() + 1) + ": " + std::string{text_});
    }

    std::string_view text_;
    std::string_view rest_;
    const std::vector<FieldDef>& columns_;
    RowFilter& filter_;
    int nesting_ = 0;
};

RowFilter::RowFilter(std::string_view text, const std::vector<FieldDef>& columns, bool caseless) : caseless_(caseless) {
    FilterParser{text, columns, *this}.Parse();
}

bool RowFilter::Accepts(const RowStore& store, RowId row) const {
    return IsEmpty() || Holds(nodes_.back(), store, row);
}

bool RowFilter::Holds(const Node& node, const RowStore& store, RowId row) const {
    const auto holds = [&](std::size_t operand) { return Holds(nodes_[operand], store, row); };
    const auto value = [&](std::size_t side) { return ValueOf(nodes_[node.operands[side]], store, row); };
    switch (node.operation) {
        case Operation::Or: return std::ranges::any_of(node.operands, holds);
        case Operation::And: return std::ranges::all_of(node.operands, holds);
        case Operation::Not: return !holds(node.operands[0]);
        default: return Compares(node.operation, value(0), value(1));
    }
}

bool RowFilter::Compares(Operation operation, Cell left, Cell right) const {
    const int order = CompareCells(left, right, caseless_);
    const bool ordered = left.HasValue() && right.HasValue();
    switch (operation) {
        case Operation::Equal: return order == 0;
        case Operation::NotEqual: return order != 0;
        case Operation::Less: return ordered && order < 0;
        case Operation::LessOrEqual: return ordered && order <= 0;
        case Operation::Greater: return ordered && order > 0;
        default: return ordered && order >= 0;
    }
}

Cell RowFilter::ValueOf(const Node& node, const RowStore& store, RowId row) const {
    return node.operation == Operation::Field ? store.CellOf(row, node.operands[0]) : constants_[node.operands[0]];
}

}  // namespace velmora
