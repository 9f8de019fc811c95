// Points of a diagram by the square cell they lie in. The entries are kept cell by cell, each cell's run in the order
// the entries were added, and a run is found through an open-addressed table of the cells, so that a look-up costs
// the same in a diagram of any size and touches one slot and the run itself.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The cell of a coordinate, also below zero.
constexpr int CellOfCoordinate(int value, int cell) {
    return value >= 0 ? value / cell : (value - cell + 1) / cell;
}

constexpr std::int64_t CellKey(int cx, int cy) {
    return (static_cast<std::int64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy);
}

// `Entry` has a member `std::int64_t cell`. Entries are added, the index is sealed once, and then only read.
template <class Entry>
class TCellIndex {
public:
    enum class TRepeats { Keep, Drop };

    void Add(const Entry& entry) { entries_.push_back(entry); }
    void Reserve(std::size_t count) { entries_.reserve(count); }

    // After the last Add and before the first At; Drop also leaves out an entry equal to the one added before it in
    // its cell. The entries are laid out cell by cell, each cell's in the order they were added, without sorting:
    // one pass counts each cell's entries in the table, the next places them.
    void Seal(TRepeats repeats = TRepeats::Keep) {
        // At most half full, so that a miss ends after a slot or two; there are no more cells than entries.
        slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * entries_.size(), kLeastSlots)), Slot{});
        for (const Entry& entry : entries_) ++SlotOf(entry.cell).last;
        std::uint32_t next = 0;
        for (Slot& slot : slots_) {
            const std::uint32_t count = slot.last;
            slot.first = slot.last = next;
            next += count;
        }
        std::vector<Entry> placed(entries_.size());
        for (const Entry& entry : entries_) {
            Slot& slot = SlotOf(entry.cell);
            if constexpr (std::equality_comparable<Entry>) {
                if (repeats == TRepeats::Drop && slot.last != slot.first && placed[slot.last - 1] == entry) continue;
            }
            placed[slot.last++] = entry;
        }
        entries_ = std::move(placed);
    }

    // The entries of one cell, in the order they were added.
    std::span<const Entry> At(std::int64_t cell) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Hash(cell) & mask; slots_[at].used; at = (at + 1) & mask) {
            if (slots_[at].cell == cell)
                return {entries_.data() + slots_[at].first, slots_[at].last - slots_[at].first};
        }
        return {};
    }

private:
    static constexpr std::size_t kLeastSlots = 8;

    // A cell's run of entries.
    struct Slot {
        std::int64_t cell = 0;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        bool used = false;
    };

    // The cell's slot, taken for it when it has none.
    Slot& SlotOf(std::int64_t cell) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = Hash(cell) & mask;
        while (slots_[at].used && slots_[at].cell != cell) at = (at + 1) & mask;
        if (!slots_[at].used) slots_[at] = {.cell = cell, .used = true};
        return slots_[at];
    }

    static std::size_t Hash(std::int64_t cell) {
        const std::uint64_t mixed = static_cast<std::uint64_t>(cell) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(mixed ^ (mixed >> 29));
    }

    std::vector<Entry> entries_;
    std::vector<Slot> slots_ = std::vector<Slot>(kLeastSlots);
};

}  // namespace velmora
