// One data set's view of a row store: the rows that pass its filter, in its order, and the current one among them.
// It follows every change of the store, whichever cursor made it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/data/rows/row_filter.h"
#include "platform/data/rows/row_store.h"

namespace velmora {

// Rows that are equal in the columns keep the order of their arrival, also when descending.
struct RowOrder {
    std::vector<Column> columns;
    bool descending = false;
    bool caseless = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // a text key matches the beginning of a value
};

class Cursor final : private RowObserver {
public:
    // `onSettled` runs after each change of the store.
    Cursor(std::shared_ptr<RowStore> store, std::function<void()> onSettled);
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { store_->Detach(*this); }

    const std::shared_ptr<RowStore>& Store() const { return store_; }
    std::size_t Count() const { return rows_.size(); }
    RowId RowAt(std::size_t position) const { return rows_[position]; }
    // 0 when there are no rows.
    std::size_t Position() const { return position_; }
    std::optional<RowId> Current() const { return current_; }
    // The current row went away or out of sight, and the cursor stands on the row that followed it.
    bool SlidForward() const { return slidForward_; }
    void MoveTo(std::size_t position);
    // Nothing for a row that is gone or filtered out.
    std::optional<std::size_t> PositionOf(RowId row) const;
    bool Precedes(RowId left, RowId right) const;

    // The current row stays current if it stays in sight.
    void SetOrder(RowOrder order);
    void SetFilter(RowFilter filter);

    // The first row in sight that has `key` in `columns`.
    std::optional<RowId> Find(const std::vector<Column>& columns, const Record& key, LocateOptions options) const;
    // Every row in sight that has `key` in `columns`, in the order the rows came, found through the store's hash.
    std::vector<RowId> FindAll(const std::vector<Column>& columns, const Record& key) const;

private:
    void RowChanging(RowId row) override;
    void RowChanged(RowId row) override;
    void RowsReplaced() override;
    void RowsSettled() override { onSettled_(); }

    bool InSight(RowId row) const { return store_->Contains(row) && filter_.Accepts(*store_, row); }
    std::size_t PlaceFor(RowId row) const;
    bool FitsAt(std::size_t position, RowId row) const;
    void FindCurrentAgain();
    bool Matches(RowId row, const std::vector<Column>& columns, const Record& key, LocateOptions options) const;

    std::shared_ptr<RowStore> store_;
    std::function<void()> onSettled_;
    RowOrder order_;
    RowFilter filter_;
    std::vector<RowId> rows_;
    std::size_t position_ = 0;
    std::optional<RowId> current_;
    bool slidForward_ = false;
    std::optional<std::size_t> changingAt_;  // between RowChanging and RowChanged
};

}  // namespace velmora
