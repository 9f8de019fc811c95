// What travels between a client data set and its provider: data packets one way, change packets the other,
// and the parameters and results that go with them. All are plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/variant.h"
#include "platform/data/record.h"

namespace velmora {

enum class FieldType : std::uint8_t { SmallInt, Integer, Float, String, Memo, Blob };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Integer;
    std::int32_t size = 0;  // characters of a String; 0 for no limit
    bool required = false;
    bool readOnly = false;
    bool key = false;      // locates the row in its table
    bool inUpdate = true;  // false for a column that is never written, such as one that a join brings in

    bool operator==(const FieldDef&) const = default;
};

// Field names are caseless.
std::optional<std::size_t> FindFieldDef(const std::vector<FieldDef>& fields, std::string_view name);
// Throws EDataSetError for an unknown name.
std::size_t FieldDefIndex(const std::vector<FieldDef>& fields, std::string_view name);

// The kind of the cells that hold a value of this type.
CellKind CellKindOf(FieldType type);
// Appends `value` converted to the field's type, a text cut to its size. Null and unassigned stay what they are.
void AppendValue(Record& record, const FieldDef& field, const Variant& value);
void SetValue(Record& record, std::size_t index, const FieldDef& field, const Variant& value);

struct Param {
    std::string name;
    Variant value;
};

// The named parameters of a provider's statement. Names are caseless.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<Param> items) : items_(items) {}
    explicit Params(std::vector<Param> items) : items_(std::move(items)) {}

    void Set(std::string_view name, Variant value);
    const Variant* Find(std::string_view name) const;
    // Throws EDataSetError for an unknown name.
    const Variant& Get(std::string_view name) const;
    const std::vector<Param>& Items() const { return items_; }

private:
    std::vector<Param> items_;
};

// What a provider lets its clients do to the rows.
struct Permissions {
    bool edit = true;
    bool insert = true;
    bool remove = true;
};

struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<Record> rows;
    Permissions permissions;

    // Throws EDataSetError for an unknown field.
    Variant Value(std::size_t row, std::string_view field) const;
};

enum class UpdateKind : std::uint8_t { Modify, Insert, Delete };

// Modify: every old value, and new values for the changed fields only. Insert: new values. Delete: old values.
struct RowChange {
    UpdateKind kind = UpdateKind::Modify;
    Record oldValues;
    Record newValues;
};

struct ChangePacket {
    std::vector<FieldDef> fields;
    std::vector<RowChange> rows;  // in the order in which they are to be written
};

// One row of a change packet, read and changed by field name. An unknown name throws EDataSetError.
class DeltaRow {
public:
    DeltaRow(const std::vector<FieldDef>& fields, RowChange& change) : fields_(fields), change_(change) {}

    UpdateKind Kind() const { return change_.kind; }
    const std::vector<FieldDef>& Fields() const { return fields_; }
    const RowChange& Change() const { return change_; }
    bool HasField(std::string_view name) const { return FindFieldDef(fields_, name).has_value(); }

    // Unassigned when the packet does not carry the value.
    Variant OldValue(std::string_view name) const;
    Variant NewValue(std::string_view name) const;
    // The new value if there is one, else the old.
    Variant CurrentValue(std::string_view name) const;
    void SetNewValue(std::string_view name, const Variant& value);

private:
    const std::vector<FieldDef>& fields_;
    RowChange& change_;
};

struct UpdateError {
    std::int32_t row = 0;  // index in the change packet
    std::int32_t code = 0;
    std::string message;
};

// An apply stops at its first error, and whoever holds the transaction then rolls it back.
struct ApplyResult {
    std::optional<UpdateError> error;
    // For each row of the change packet, the values that the server changed; empty if it sends none back.
    std::vector<Record> serverChanges;
};

struct RecordRequest {
    std::string commandText;  // only for a provider that takes its statement from the client
    Params params;
    std::optional<std::int32_t> maxRows;
};

}  // namespace velmora
