// Item IDs name points: the plant's display name, a backslash and the point's name; parts between are not looked at.
// Writes go to the runtime as control commands through the data library.
#pragma once

#include <chrono>
#include <optional>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "opc/interfaces/types.h"

namespace velmora {

enum class ItemKind { Any = 1, Aggregate = 2, Point = 3 };

struct ItemTarget {
    std::int32_t plant = -1;
    std::int32_t point = -1;
    std::int32_t aggregate = -1;
};

// The plants of a run of item IDs or writes, each looked up once by display name or by number: a look-up walks every
// runtime of the computer, which costs far more than the rest of an item. The plants are taken as they were at the
// first look-up.
class PlantLookup {
public:
    std::int32_t Number(const std::string& name);
    const std::string& Name(std::int32_t plant);

private:
    std::unordered_map<std::string, std::int32_t> numbers_;
    std::unordered_map<std::int32_t, std::string> names_;
};

// The parts of an item ID: a backslash at the end adds no part, two in a row give an empty one.
std::vector<std::string> ItemIdParts(const std::string& id);

HRESULT ParseItemID(const std::u16string& itemId, const std::u16string& accessPath, ItemKind kind, ItemTarget& target,
                    PlantLookup& plants);
HRESULT ParseItemID(const std::u16string& itemId, const std::u16string& accessPath, ItemKind kind, ItemTarget& target);
// The moment past which a client no longer waits for a write: that of the call being served, if it carries one.
using WriteDeadline = std::optional<std::chrono::steady_clock::time_point>;
WriteDeadline CallWriteDeadline();

// A write taken past its deadline is not made, and fails with E_FAIL: its client has given it up as failed.
HRESULT WritePointValue(std::uint32_t instance, std::int32_t plant, std::int32_t point, const Variant& value,
                        PlantLookup& plants, const WriteDeadline& deadline);

}  // namespace velmora
