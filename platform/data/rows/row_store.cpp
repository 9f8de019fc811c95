#include "platform/data/rows/row_store.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/data/rows/cell_compare.h"

namespace velmora {
namespace {

std::uint32_t NextSerial() {
    static std::atomic<std::uint32_t> last;
    return ++last;
}

// How many rows ahead a pass over them asks for their cells.
constexpr RowId kPassAhead = 24;

std::size_t MixHash(std::size_t seed, Cell cell) {
    constexpr std::size_t kOddMultiplier = 0x9E3779B97F4A7C15;
    return seed * kOddMultiplier + HashCell(cell);
}

}  // namespace

RowStore::RowStore(DataPacket packet, const std::vector<FieldDef>& calculatedFields)
    : serial_(NextSerial()),
      columns_(std::move(packet.fields)),
      storedCount_(columns_.size()),
      permissions_(packet.permissions) {
    columns_.insert(columns_.end(), calculatedFields.begin(), calculatedFields.end());
    rows_.reserve(packet.rows.size());
    for (Record& record : packet.rows) rows_.emplace_back(Row{.stored = std::move(record), .calculated = {}});
}

std::vector<FieldDef> RowStore::StoredFields() const {
    return {columns_.begin(), columns_.begin() + static_cast<std::ptrdiff_t>(storedCount_)};
}

Cell RowStore::CellOf(const Row& row, Column column) const {
    const Cell cell = column < storedCount_ ? row.stored[column] : row.calculated[column - storedCount_];
    return cell.IsAssigned() ? cell : kNullCell;
}

RowId RowStore::Insert(Row values) {
    const RowId row = IdLimit();
    rows_.emplace_back();
    if (logChanges_) AddEntry({.row = row, .kind = UpdateKind::Insert, .original = {}});
    Replace(row, std::move(values));
    return row;
}

void RowStore::Modify(RowId row, Row values) {
    LogModify(row, values.stored);
    Replace(row, std::move(values));
}

void RowStore::LogModify(RowId row, const Record& stored) {
    LogEntry* entry = EntryOf(row);
    if (entry == nullptr) {
        if (logChanges_ && stored != At(row).stored) {
            AddEntry({.row = row, .kind = UpdateKind::Modify, .original = At(row)});
        }
        return;
    }
    if (entry->kind != UpdateKind::Modify) return;
    Record& original = entry->original.stored;
    // An unlogged change must not ride along with the row's pending ones, nor be undone with them.
    if (!logChanges_) original = Overlay(original, ChangedCells(At(row).stored, stored));
    if (original == stored) DropEntry(row);
}

void RowStore::Delete(RowId row) {
    const LogEntry* entry = EntryOf(row);
    std::optional<Row> original;
    if (logChanges_ && PendingChange(row) != UpdateKind::Insert) original = entry ? entry->original : At(row);
    DropEntry(row);
    if (original) AddEntry({.row = row, .kind = UpdateKind::Delete, .original = std::move(*original)});
    Replace(row, std::nullopt);
}

void RowStore::Reload(RowId row, Row values) {
    DropEntry(row);
    Replace(row, std::move(values));
}

void RowStore::ReplaceCalculated(std::vector<std::pair<RowId, Record>> values) {
    for (auto& [row, calculated] : values) {
        if (Contains(row)) rows_[row]->calculated = std::move(calculated);
    }
    AllReplaced();
}

void RowStore::CancelChanges() {
    if (log_.empty()) return;
    for (auto& [order, entry] : log_) {
        if (entry.kind == UpdateKind::Insert) {
            rows_[entry.row].reset();
        } else {
            rows_[entry.row] = std::move(entry.original);
        }
    }
    log_.clear();
    entries_.clear();
    AllReplaced();
}

void RowStore::AcceptChanges(const std::vector<Record>& serverChanges) {
    const Log applied = std::exchange(log_, {});
    entries_.clear();
    auto changes = serverChanges.begin();
    for (auto entry = applied.begin(); entry != applied.end() && changes != serverChanges.end(); ++entry, ++changes) {
        const RowId row = entry->second.row;
        if (changes->Size() == 0 || !Contains(row)) continue;
        Replace(row, Row{.stored = Overlay(At(row).stored, *changes), .calculated = At(row).calculated});
    }
}

void RowStore::Settle() {
    // An observer's handlers may close other data sets.
    for (RowObserver* observer : std::vector{observers_}) {
        if (std::ranges::find(observers_, observer) != observers_.end()) observer->RowsSettled();
    }
}

void RowStore::Replace(RowId row, std::optional<Row> values) {
    if (Contains(row)) {
        for (RowObserver* observer : observers_) observer->RowChanging(row);
    }
    std::vector<decltype(hashes_)::value_type*> rekeyed;
    for (auto& item : hashes_) {
        auto& [columns, hash] = item;
        if (Contains(row) && values && HashOf(columns, At(row)) == HashOf(columns, *values)) continue;
        if (Contains(row)) RemoveFromHash(hash, columns, row);
        if (values) rekeyed.push_back(&item);
    }
    rows_[row] = std::move(values);
    for (auto* item : rekeyed) AddToHash(item->second, item->first, row);
    for (RowObserver* observer : observers_) observer->RowChanged(row);
}

void RowStore::AllReplaced() {
    hashes_.clear();
    usedOnce_.clear();
    for (RowObserver* observer : observers_) observer->RowsReplaced();
}

RowStore::LogEntry* RowStore::EntryOf(RowId row) const {
    const auto found = entries_.find(row);
    return found == entries_.end() ? nullptr : &found->second->second;
}

void RowStore::AddEntry(LogEntry entry) {
    const RowId row = entry.row;
    entries_[row] = log_.emplace_hint(log_.end(), nextEntry_++, std::move(entry));
}

void RowStore::DropEntry(RowId row) {
    if (const auto node = entries_.extract(row)) log_.erase(node.mapped());
}

std::optional<UpdateKind> RowStore::PendingChange(RowId row) const {
    const LogEntry* entry = EntryOf(row);
    return entry ? std::optional{entry->kind} : std::nullopt;
}

Cell RowStore::OriginalCell(RowId row, Column column) const {
    const LogEntry* entry = EntryOf(row);
    if (entry == nullptr) return CellOf(row, column);
    return entry->kind == UpdateKind::Insert ? Cell{} : CellOf(entry->original, column);
}

ChangePacket RowStore::Changes() const {
    ChangePacket packet{.fields = StoredFields(), .rows = {}};
    packet.rows.reserve(log_.size());
    for (const auto& [order, entry] : log_) packet.rows.push_back(ChangeOf(entry));
    return packet;
}

RowChange RowStore::ChangeOf(const LogEntry& entry) const {
    RowChange change{.kind = entry.kind, .oldValues = entry.original.stored, .newValues = {}};
    if (entry.kind != UpdateKind::Delete) {
        change.newValues = Sendable(ChangedCells(entry.original.stored, At(entry.row).stored));
    }
    return change;
}

Record RowStore::Sendable(const Record& values) const {
    Record sendable;
    for (Column column = 0; column < storedCount_; ++column) {
        sendable.Append(columns_[column].inUpdate ? values[column] : Cell{});
    }
    return sendable;
}

std::span<const RowId> RowStore::Candidates(const std::vector<Column>& columns, const Record& key, bool oneRow) {
    std::size_t keyHash = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) keyHash = MixHash(keyHash, key[i]);
    if (oneRow && !hashes_.contains(columns) && usedOnce_.insert(columns).second) {
        passed_.clear();
        // Each row's cells lie apart from the others': they are asked for some rows ahead, so that the pass waits for
        // memory once and not once a row.
        const RowId limit = IdLimit();
        const std::size_t first = columns.empty() ? 0 : columns.front();
        for (RowId row = 0; row < limit; ++row) {
            if (const RowId ahead = row + kPassAhead; ahead < limit && rows_[ahead]) {
                const Record& cells = rows_[ahead]->stored;
                if (first < cells.Size()) __builtin_prefetch(cells.Ends().data() + first);
                __builtin_prefetch(cells.Payload().data());
            }
            if (Contains(row) && HashOf(columns, At(row)) == keyHash) passed_.push_back(row);
        }
        return passed_;
    }
    const auto [item, isNew] = hashes_.try_emplace(columns);
    KeyHash& hash = item->second;
    if (isNew) {
        hash.reserve(rows_.size());
        for (RowId row = 0; row < IdLimit(); ++row) {
            if (Contains(row)) AddToHash(hash, columns, row);
        }
    }
    const auto bucket = hash.find(keyHash);
    return bucket == hash.end() ? std::span<const RowId>{} : bucket->second.Rows();
}

std::size_t RowStore::HashOf(const std::vector<Column>& columns, const Row& row) const {
    std::size_t hash = 0;
    for (const Column column : columns) hash = MixHash(hash, CellOf(row, column));
    return hash;
}

void RowStore::KeyRows::Add(RowId row) {
    if (Empty()) {
        single_ = true;
        one_ = row;
        return;
    }
    if (single_) {
        single_ = false;
        many_.assign({one_});
    }
    many_.insert(std::ranges::lower_bound(many_, row), row);
}

void RowStore::KeyRows::Remove(RowId row) {
    if (single_) {
        single_ = false;
        return;
    }
    many_.erase(std::ranges::lower_bound(many_, row));
    if (many_.size() == 1) {
        single_ = true;
        one_ = many_.front();
        many_.clear();
    }
}

void RowStore::AddToHash(KeyHash& hash, const std::vector<Column>& columns, RowId row) const {
    hash[HashOf(columns, At(row))].Add(row);
}

void RowStore::RemoveFromHash(KeyHash& hash, const std::vector<Column>& columns, RowId row) const {
    const auto bucket = hash.find(HashOf(columns, At(row)));
    bucket->second.Remove(row);
    if (bucket->second.Empty()) hash.erase(bucket);
}

}  // namespace velmora
