#include "platform/data/rows/cursor.h"

#include <algorithm>
#include <utility>

#include "platform/data/rows/cell_compare.h"

namespace velmora {

Cursor::Cursor(std::shared_ptr<RowStore> store, std::function<void()> onSettled)
    : store_(std::move(store)), onSettled_(std::move(onSettled)) {
    RowsReplaced();
    store_->Attach(*this);
}

void Cursor::MoveTo(std::size_t position) {
    position_ = rows_.empty() ? 0 : std::min(position, rows_.size() - 1);
    current_ = rows_.empty() ? std::nullopt : std::optional{rows_[position_]};
    slidForward_ = false;
}

std::optional<std::size_t> Cursor::PositionOf(RowId row) const {
    return InSight(row) ? std::optional{PlaceFor(row)} : std::nullopt;
}

bool Cursor::Precedes(RowId left, RowId right) const {
    for (const Column column : order_.columns) {
        const int order = CompareCells(store_->CellOf(left, column), store_->CellOf(right, column), order_.caseless);
        if (order != 0) return (order < 0) != order_.descending;
    }
    return left < right;
}

void Cursor::SetOrder(RowOrder order) {
    order_ = std::move(order);
    RowsReplaced();
}

void Cursor::SetFilter(RowFilter filter) {
    const bool sameRows = filter.IsEmpty() && filter_.IsEmpty();
    filter_ = std::move(filter);
    if (!sameRows) RowsReplaced();
}

std::optional<RowId> Cursor::Find(const std::vector<Column>& columns, const Record& key, LocateOptions options) const {
    // The hash gives its rows in the order of their arrival, which is ours unless we sort.
    const bool firstMatchWins = options.partialKey || order_.columns.empty();
    std::optional<RowId> first;
    for (const RowId row : options.partialKey ? std::span{rows_} : store_->Candidates(columns, key, /*oneRow=*/true)) {
        if (!Matches(row, columns, key, options) || !InSight(row)) continue;
        if (firstMatchWins) return row;
        if (!first || Precedes(row, *first)) first = row;
    }
    return first;
}

std::vector<RowId> Cursor::FindAll(const std::vector<Column>& columns, const Record& key) const {
    std::vector<RowId> rows;
    for (const RowId row : store_->Candidates(columns, key)) {
        if (Matches(row, columns, key, {}) && InSight(row)) rows.push_back(row);
    }
    return rows;
}

bool Cursor::Matches(RowId row, const std::vector<Column>& columns, const Record& key, LocateOptions options) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Cell value = store_->CellOf(row, columns[i]);
        if (options.partialKey && value.kind == CellKind::Bytes) {
            value.bytes = value.bytes.substr(0, key[i].bytes.size());
        }
        if (CompareCells(value, key[i], options.caseInsensitive) != 0) return false;
    }
    return true;
}

void Cursor::RowChanging(RowId row) {
    changingAt_ = PositionOf(row);
}

void Cursor::RowChanged(RowId row) {
    const std::optional<std::size_t> from = std::exchange(changingAt_, std::nullopt);
    const bool inSight = InSight(row);
    if (from && inSight && FitsAt(*from, row)) return;
    if (from) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*from));
    if (inSight) rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(PlaceFor(row)), row);
    FindCurrentAgain();
}

void Cursor::RowsReplaced() {
    rows_.clear();
    for (RowId row = 0; row < store_->IdLimit(); ++row) {
        if (InSight(row)) rows_.push_back(row);
    }
    if (!order_.columns.empty()) std::ranges::sort(rows_, std::bind_front(&Cursor::Precedes, this));
    FindCurrentAgain();
}

std::size_t Cursor::PlaceFor(RowId row) const {
    const auto place = std::ranges::lower_bound(rows_, row, std::bind_front(&Cursor::Precedes, this));
    return static_cast<std::size_t>(place - rows_.begin());
}

bool Cursor::FitsAt(std::size_t position, RowId row) const {
    return (position == 0 || Precedes(rows_[position - 1], row)) &&
           (position + 1 == rows_.size() || Precedes(row, rows_[position + 1]));
}

void Cursor::FindCurrentAgain() {
    if (const auto position = current_ ? PositionOf(*current_) : std::nullopt) {
        position_ = *position;
        return;
    }
    const bool hasSuccessor = current_ && position_ < rows_.size();
    MoveTo(position_);
    slidForward_ = hasSuccessor;
}

}  // namespace velmora
