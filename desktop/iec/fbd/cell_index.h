// Points of a diagram by the square cell they lie in. The entries are kept in order of their cells, each cell's run
// in the order the entries were added, and a run is found through an open-addressed table of the cells, so that a
// look-up costs the same in a diagram of any size and touches one slot and the run itself.
#pragma once

#include <algorithm>
#include <bit>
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

    // After the last Add and before the first At; Drop also removes entries equal to the one before them.
    void Seal(TRepeats repeats = TRepeats::Keep) {
        std::ranges::stable_sort(entries_, {}, &Entry::cell);
        if constexpr (std::equality_comparable<Entry>) {
            if (repeats == TRepeats::Drop)
                entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
        }
        std::size_t cells = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) cells += i == 0 || entries_[i].cell != entries_[i - 1].cell;
        // At most half full, so that a miss ends after a slot or two.
        slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * cells, kLeastSlots)), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t first = 0; first < entries_.size();) {
            std::size_t last = first + 1;
            while (last < entries_.size() && entries_[last].cell == entries_[first].cell) ++last;
            std::size_t at = Hash(entries_[first].cell) & mask;
            while (slots_[at].last != 0) at = (at + 1) & mask;
            slots_[at] = {entries_[first].cell, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
            first = last;
        }
    }

    // The entries of one cell, in the order they were added.
    std::span<const Entry> At(std::int64_t cell) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Hash(cell) & mask; slots_[at].last != 0; at = (at + 1) & mask) {
            if (slots_[at].cell == cell)
                return {entries_.data() + slots_[at].first, slots_[at].last - slots_[at].first};
        }
        return {};
    }

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    static constexpr std::size_t kLeastSlots = 8;

    // A cell's run; an empty slot has last 0, which no run has.
    struct Slot {
        std::int64_t cell = 0;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };

    static std::size_t Hash(std::int64_t cell) {
        const std::uint64_t mixed = static_cast<std::uint64_t>(cell) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(mixed ^ (mixed >> 29));
    }

    std::vector<Entry> entries_;
    std::vector<Slot> slots_ = std::vector<Slot>(kLeastSlots);
};

}  // namespace velmora
