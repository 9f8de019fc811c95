#include "platform/components/child_order.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace velmora {
namespace {

TComponentList WantedOrder(const TComponentList& present, const std::vector<TChildPlacement>& read) {
    std::unordered_set<TComponent*> notInText{present.begin(), present.end()};
    std::unordered_set<TComponent*> positioned;
    std::multimap<int, TComponent*> byPosition;
    TComponentList inTextOrder;
    for (const auto& [child, inherited, position] : read) {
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

bool TChildOrder::IsNeeded() const {
    const auto positioned = [](const TChildPlacement& placement) { return placement.position.has_value(); };
    return std::ranges::any_of(read, positioned) || !std::ranges::is_partitioned(read, &TChildPlacement::inherited);
}

void TChildOrder::Apply(const TComponent& root) const {
    if (!parent) return;
    TComponentList present = parent->Children(&root);
    const TComponentList wanted = WantedOrder(present, read);
    const std::vector<Ref<TComponent>> alive{wanted.begin(), wanted.end()};
    for (std::size_t index = 0; index < wanted.size() && parent; ++index) {
        const auto slot = present.begin() + static_cast<std::ptrdiff_t>(index);
        const auto found = std::find(slot, present.end(), wanted[index]);
        if (found == slot || found == present.end() || !alive[index]) continue;
        std::rotate(slot, found, found + 1);
        parent->SetChildOrder(*wanted[index], static_cast<int>(index));
    }
}

}  // namespace velmora
