// Lines, devices or clients by index. A new item takes the highest free slot below those ever used, else the next.
// It has no lock of its own.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/errors/errors.h"

namespace velmora {

template <class Item>
class SlotTable {
public:
    explicit SlotTable(int capacity) : capacity_{capacity} {}

    // One more than the highest index handed out since the last Clear.
    int Used() const { return static_cast<int>(slots_.size()); }
    bool IsFull() const { return FreeSlot() == capacity_; }

    // Null for a free slot and for a bad index.
    std::shared_ptr<Item> At(int index) const { return IsUsed(index) ? slots_[index] : nullptr; }
    std::shared_ptr<Item> Take(int index) { return IsUsed(index) ? std::exchange(slots_[index], nullptr) : nullptr; }
    void Clear() { slots_.clear(); }

    // Stores the result of `make(index)` and returns the index; fails with ENOMEM when the table is full.
    template <class Make>
    int Add(Make make) {
        const int index = FreeSlot();
        if (index == capacity_) return Fail(kENOMEM);
        slots_.reserve(index + 1);
        std::shared_ptr<Item> item = make(index);
        if (index == Used()) slots_.emplace_back();
        slots_[index] = std::move(item);
        return index;
    }

    // Like Add, unless an item satisfies `isSame`: then returns its index and sets EEXIST.
    template <class IsSame, class Make>
    int AddUnique(IsSame isSame, Make make) {
        for (int index = 0; index < Used(); ++index) {
            if (slots_[index] && isSame(*slots_[index])) {
                _winseterrno(kEEXIST);
                return index;
            }
        }
        return Add(make);
    }

private:
    bool IsUsed(int index) const { return index >= 0 && index < Used(); }

    int FreeSlot() const {
        for (int index = Used() - 1; index >= 0; --index) {
            if (!slots_[index]) return index;
        }
        return Used();
    }

    int capacity_;
    std::vector<std::shared_ptr<Item>> slots_;
};

}  // namespace velmora
