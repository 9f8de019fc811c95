#include "platform/data/testing/memory_table.h"

#include <algorithm>

#include "platform/data/errors.h"

namespace velmora {

MemoryTable::MemoryTable(std::vector<FieldDef> fields, std::vector<Record> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {
    fields_.front().key = true;
}

std::optional<Record> MemoryTable::ReadRow(const Record& row) {
    const auto found = Find(row);
    return found == rows_.end() ? std::nullopt : std::optional{*found};
}

bool MemoryTable::WriteRow(const RowChange& change) {
    if (change.kind == UpdateKind::Insert) {
        if (Find(change.newValues) != rows_.end()) throw EDataSetError("Duplicate key");
        Record nulls;
        while (nulls.Size() < fields_.size()) nulls.Append(kNullCell);
        rows_.push_back(Overlay(nulls, change.newValues));
        return true;
    }
    const auto found = Find(change.oldValues);
    if (found == rows_.end()) return false;
    if (change.kind == UpdateKind::Delete) {
        rows_.erase(found);
    } else {
        *found = Overlay(*found, change.newValues);
    }
    return true;
}

void MemoryTable::Rollback() {
    rows_ = std::move(saved_).value();
    saved_.reset();
}

std::vector<Record>::iterator MemoryTable::Find(const Record& row) {
    return std::ranges::find(rows_, row[0], [](const Record& stored) { return stored[0]; });
}

}  // namespace velmora
