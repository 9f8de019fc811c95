// One record of a change packet, as the rules read it. A value that is null or absent reads as 0 or "".
#pragma once

#include <string_view>

#include "platform/data/packets.h"

namespace velmora {

class ChangedRecord : public DeltaRow {
public:
    explicit ChangedRecord(const DeltaRow& row) : DeltaRow(row) {}

    bool IsInsert() const { return Kind() == UpdateKind::Insert; }
    bool IsModify() const { return Kind() == UpdateKind::Modify; }
    bool IsDelete() const { return Kind() == UpdateKind::Delete; }

    // What the row came with: the new value of an inserted record, else the old one.
    Variant Original(std::string_view column) const { return IsInsert() ? NewValue(column) : OldValue(column); }
    // The packet writes the column of an existing row, perhaps with null.
    bool Changes(std::string_view column) const { return IsModify() && !NewValue(column).IsEmpty(); }
    bool Alters(std::string_view column) const {
        return Changes(column) && NewValue(column).AsString() != OldValue(column).AsString();
    }
    // In characters.
    std::size_t SizeOf(std::string_view column) const {
        return static_cast<std::size_t>(Fields()[FieldDefIndex(Fields(), column)].size);
    }

    bool applied = false;  // a rule sets it to keep the record from being written
};

}  // namespace velmora
