#include "platform/components/child_order.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace velmora {
namespace {

TComponentList WantedOrder(const TComponentList& present, std::span<const TChildPlacement> read) {
    std::unordered_set<TComponent*> notInText{present.begin(), present.end()};
    std::unordered_set<TComponent*> positioned;
    std::multimap<int, TComponent*> byPosition;
    TComponentList inTextOrder;
    for (const auto& [child, position] : read) {
        if (notInText.erase(child) == 0) continue;
        if (position) {
            positioned.insert(child);
            byPosition.emplace(*position, child);
        } else {
            inTextOrder.push_back(child);
        }
    }

    TComponentList wanted;
    auto nextPositioned = byPosition.begin();
    auto nextInText = inTextOrder.begin();
    for (TComponent* const child : present) {
        if (positioned.contains(child)) continue;
        for (; nextPositioned != byPosition.end() && nextPositioned->first <= std::ssize(wanted); ++nextPositioned) {
            wanted.push_back(nextPositioned->second);
        }
        const bool keepsItsSlot = notInText.contains(child) || nextInText == inTextOrder.end();
        wanted.push_back(keepsItsSlot ? child : *nextInText++);
    }
    for (; nextPositioned != byPosition.end(); ++nextPositioned) wanted.push_back(nextPositioned->second);
    return wanted;
}

}  // namespace

void ApplyChildOrder(TComponent& parent, const TComponent& root, std::span<const TChildPlacement> read) {
    if (std::ranges::none_of(read, [](const TChildPlacement& placement) { return placement.position.has_value(); })) {
        return;
    }
    TComponentList present = parent.Children(&root);
    const TComponentList wanted = WantedOrder(present, read);
    const std::vector<Ref<TComponent>> alive{wanted.begin(), wanted.end()};
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        const auto slot = present.begin() + static_cast<std::ptrdiff_t>(index);
        const auto found = std::find(slot, present.end(), wanted[index]);
        if (found == slot || found == present.end() || !alive[index]) continue;
        std::rotate(slot, found, found + 1);
        parent.SetChildOrder(*wanted[index], static_cast<int>(index));
    }
}

}  // namespace velmora
