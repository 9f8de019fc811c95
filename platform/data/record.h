// The values of one row, packed into two blocks: a cached table costs little more than its bytes,
// and a row goes onto the wire and comes off it without being taken apart.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/variant.h"

namespace velmora {

// Unassigned stands for "not changed" in a change packet. Texts, memos and blobs are all Bytes.
enum class CellKind : std::uint8_t { Unassigned, Null, Integer, Float, Bytes };

// One value of a Record; valid until that record changes.
struct Cell {
    CellKind kind = CellKind::Unassigned;
    std::string_view bytes;

    bool IsAssigned() const { return kind != CellKind::Unassigned; }
    bool HasValue() const { return kind > CellKind::Null; }
    std::int32_t Integer() const;  // of an Integer cell
    double Number() const;         // of an Integer or a Float cell
    Variant ToVariant() const;     // Bytes become a text

    bool operator==(const Cell&) const = default;
};

inline constexpr Cell kNullCell{.kind = CellKind::Null, .bytes = {}};

class Record {
public:
    // Each value in its own kind, whatever its column.
    static Record Of(std::initializer_list<Variant> values);

    std::size_t Size() const { return ends_.size(); }
    // A cell past the end is unassigned.
    Cell operator[](std::size_t index) const;
    // Pads the record with unassigned cells when it is too short. `value` may be one of its own cells.
    void Set(std::size_t index, Cell value);

    void Append(Cell value);
    void AppendInteger(std::int32_t value);
    void AppendFloat(double value);
    void AppendBytes(std::string_view value) { Append({.kind = CellKind::Bytes, .bytes = value}); }
    void Clear();

    // The packed form: a word per cell with its kind in the top three bits and the end of its bytes in the rest.
    std::span<const std::uint32_t> Ends() const { return ends_; }
    std::string_view Payload() const { return payload_; }
    // Nothing when the words do not describe the payload.
    static std::optional<Record> FromPacked(std::vector<std::uint32_t> ends, std::string payload);

    bool operator==(const Record&) const = default;

private:
    std::vector<std::uint32_t> ends_;
    std::string payload_;
};

// The cells of `after` that differ from those of `before`; the others are unassigned.
Record ChangedCells(const Record& before, const Record& after);
// `base` with the assigned cells of `changes` in place of its own.
Record Overlay(const Record& base, const Record& changes);

}  // namespace velmora
