// A value on its way into or out of a statement, and the description of a result column.
// Texts and blobs are both strings; dates and times are days since 1899-12-30.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace velmora {

class SqlValue {
public:
    using Content = std::variant<std::monostate, std::int64_t, double, std::string>;

    SqlValue() = default;  // NULL
    SqlValue(std::integral auto number) : content_{static_cast<std::int64_t>(number)} {}
    SqlValue(double number) : content_{number} {}
    SqlValue(std::string text) : content_{std::move(text)} {}
    SqlValue(std::string_view text) : content_{std::string{text}} {}
    SqlValue(const char* text) : content_{std::string{text}} {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(content_); }
    const Content& Get() const { return content_; }

    // NULL reads as 0 or "". A text that is no number, or a number out of range, throws EConvertError.
    std::int32_t AsInteger() const;
    double AsDouble() const;
    std::string AsText() const;

    bool operator==(const SqlValue&) const = default;

private:
    Content content_;
};

enum class SqlType { Boolean, SmallInt, Integer, BigInt, Double, Text, Date, Time, Timestamp, TextBlob, BinaryBlob };

struct SqlColumn {
    std::string name;   // as the query calls it
    std::string table;  // where it comes from; empty for an expression
    std::string field;
    SqlType type = SqlType::Text;  // a scaled NUMERIC is a Double
    int size = 0;                  // of a Text, in bytes
    bool nullable = true;
};

}  // namespace velmora
