// What a grid of thousands of rows needs to show names in place of identifiers without a query for each:
// lists of the objects' names, and hashes that lead from a key to an index in such a list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/exception.h"

namespace velmora {

template <class Key>
class TCustomHash {
public:
    static constexpr int kAbsent = -1;

    // The newest value of a key wins.
    void Add(const Key& key, int value) { values_.insert_or_assign(key, value); }
    void Clear() { values_.clear(); }

    const int* Find(const Key& key) const {
        const auto found = values_.find(key);
        return found == values_.end() ? nullptr : &found->second;
    }

    int ValueOf(const Key& key) const {
        const int* value = Find(key);
        return value ? *value : kAbsent;
    }

private:
    std::unordered_map<Key, int> values_;
};

using TStringHash = TCustomHash<std::string>;  // letter case counts
using TIntegerHash = TCustomHash<std::int32_t>;

// Every value of a key, in the order they were added, so that a search by it finds what a walk would find first.
template <class Key>
class TCustomMultiHash {
public:
    void Add(const Key& key, int value) { values_[key].push_back(value); }
    void Clear() { values_.clear(); }
    void Reserve(std::size_t keys) { values_.reserve(keys); }

    std::span<const int> Find(const Key& key) const {
        const auto found = values_.find(key);
        return found == values_.end() ? std::span<const int>{} : std::span<const int>{found->second};
    }

private:
    std::unordered_map<Key, std::vector<int>> values_;
};

using TStringMultiHash = TCustomMultiHash<std::string>;
using TIntegerMultiHash = TCustomMultiHash<std::int32_t>;

// An index outside the list throws EListError.
template <class Item>
class RecordCache {
public:
    // Gives the index of the new item.
    int Add(Item item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }

    int Count() const { return static_cast<int>(items_.size()); }
    Item& GetItem(int index) { return items_[Checked(index)]; }
    const Item& GetItem(int index) const { return items_[Checked(index)]; }
    void Delete(int index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Checked(index))); }
    void Clear() { items_.clear(); }

private:
    std::size_t Checked(int index) const {
        CheckIndex(index, Count());
        return static_cast<std::size_t>(index);
    }

    std::vector<Item> items_;
};

struct CachedDevice {
    std::int32_t deviceId = 0;
    std::string displayName{};
    std::int32_t ieType = 0;
    std::int32_t parentId = 0;
    std::int32_t nodeId = 0;
    int parentIndex = TIntegerHash::kAbsent;  // for its user to fill in
};

struct CachedPoint {
    std::int32_t pointId = 0;
    std::string pointName{};
    std::int32_t number = 0;
    std::string format{};
    std::string units{};
};

// A user, an event or a node.
struct CachedName {
    std::int32_t id = 0;
    std::string name{};
    std::int32_t number = 0;
};

using TDeviceCache = RecordCache<CachedDevice>;
using TPointCache = RecordCache<CachedPoint>;
using TUserCache = RecordCache<CachedName>;
using TEventCache = RecordCache<CachedName>;
using TNodeCache = RecordCache<CachedName>;

}  // namespace velmora
