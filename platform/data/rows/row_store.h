// The rows that a data set and its clones share, with their calculated values, change log and hashed keys.
// Everything here belongs to one thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/data/packets.h"

namespace velmora {

// Rows are numbered in the order of their arrival, and a number is never used again.
using RowId = std::uint32_t;
// Stored columns come first, then the calculated ones.
using Column = std::size_t;

struct Row {
    Record stored;
    Record calculated;
};

class RowObserver {
public:
    // The row still has its old values; it is about to change or to go.
    virtual void RowChanging(RowId row) = 0;
    // The row has changed, come or gone.
    virtual void RowChanged(RowId row) = 0;
    // Any number of rows have changed, come or gone.
    virtual void RowsReplaced() = 0;
    // Every observer has caught up, so application code may now be told.
    virtual void RowsSettled() = 0;

protected:
    ~RowObserver() = default;
};

class RowStore {
public:
    RowStore(DataPacket packet, const std::vector<FieldDef>& calculatedFields);

    // Differs from that of every other store of the process.
    std::uint32_t Serial() const { return serial_; }
    const std::vector<FieldDef>& Columns() const { return columns_; }
    std::vector<FieldDef> StoredFields() const;
    std::size_t StoredCount() const { return storedCount_; }
    const Permissions& Allowed() const { return permissions_; }

    RowId IdLimit() const { return static_cast<RowId>(rows_.size()); }
    bool Contains(RowId row) const { return row < rows_.size() && rows_[row].has_value(); }
    const Row& At(RowId row) const { return *rows_[row]; }
    Cell CellOf(const Row& row, Column column) const;
    Cell CellOf(RowId row, Column column) const { return CellOf(At(row), column); }

    void Attach(RowObserver& observer) { observers_.push_back(&observer); }
    void Detach(RowObserver& observer) { std::erase(observers_, &observer); }

    // These tell the observers what changed; Settle() must follow.
    RowId Insert(Row values);
    void Modify(RowId row, Row values);
    void Delete(RowId row);
    // The provider's present values of a row, which replace its pending changes.
    void Reload(RowId row, Row values);
    void ReplaceCalculated(std::vector<std::pair<RowId, Record>> values);
    void CancelChanges();
    // Empties the log after an apply; `serverChanges` goes with the rows of Changes().
    void AcceptChanges(const std::vector<Record>& serverChanges);
    void Settle();

    bool LogChanges() const { return logChanges_; }
    void SetLogChanges(bool value) { logChanges_ = value; }
    std::size_t ChangeCount() const { return log_.size(); }
    ChangePacket Changes() const;
    std::optional<UpdateKind> PendingChange(RowId row) const;
    // The value as the provider last gave it; unassigned in an inserted row.
    Cell OriginalCell(RowId row, Column column) const;

    // The rows, in ascending order, that may have `key` in `columns`, letter case aside. A list of columns gets its
    // hash, which the store then keeps, at its first use; or at its second when the first looks for `oneRow` after
    // the rows are read, which passes over them instead. The result lasts until the store changes or the next call.
    std::span<const RowId> Candidates(const std::vector<Column>& columns, const Record& key, bool oneRow = false);

private:
    struct LogEntry {
        RowId row;
        UpdateKind kind;
        Row original;
    };
    using Log = std::map<std::uint64_t, LogEntry>;
    // The rows of one hash of a key, ascending. Most keys have a row of their own, which then needs no block.
    class KeyRows {
    public:
        std::span<const RowId> Rows() const { return single_ ? std::span{&one_, 1} : std::span<const RowId>{many_}; }
        bool Empty() const { return !single_ && many_.empty(); }
        void Add(RowId row);
        void Remove(RowId row);  // one of them

    private:
        bool single_ = false;
        RowId one_ = 0;              // the row while it is the only one
        std::vector<RowId> many_{};  // all of them while there are more
    };
    using KeyHash = std::unordered_map<std::size_t, KeyRows>;

    // The one place where a single row changes.
    void Replace(RowId row, std::optional<Row> values);
    void AllReplaced();
    void AddToHash(KeyHash& hash, const std::vector<Column>& columns, RowId row) const;
    void RemoveFromHash(KeyHash& hash, const std::vector<Column>& columns, RowId row) const;
    std::size_t HashOf(const std::vector<Column>& columns, const Row& row) const;

    LogEntry* EntryOf(RowId row) const;
    void AddEntry(LogEntry entry);
    void DropEntry(RowId row);
    void LogModify(RowId row, const Record& stored);
    RowChange ChangeOf(const LogEntry& entry) const;
    Record Sendable(const Record& values) const;

    std::uint32_t serial_;
    std::vector<FieldDef> columns_;
    std::size_t storedCount_;
    Permissions permissions_;
    std::vector<std::optional<Row>> rows_;
    std::vector<RowObserver*> observers_;
    std::map<std::vector<Column>, KeyHash> hashes_;
    // Lists of columns looked up once for one row since the rows were read: a single look-up, as a rename makes after
    // a refresh, is cheaper as a pass over the rows than as a hash of all of them.
    std::set<std::vector<Column>> usedOnce_;
    std::vector<RowId> passed_;  // the rows that such a pass found

    bool logChanges_ = true;
    Log log_;  // one entry a row, by the time of its first change or of its deletion
    std::unordered_map<RowId, Log::iterator> entries_;
    std::uint64_t nextEntry_ = 0;
};

}  // namespace velmora
