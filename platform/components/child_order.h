// Puts a parent's children in the order that a difference text records.
#pragma once

#include <optional>
#include <span>

#include "platform/components/component.h"

namespace velmora {

struct TChildPlacement {
    Ref<TComponent> child;
    std::optional<int> position;
};

// `read` lists the children that the text names, in its order. Those with a position end at that index, and the
// others fill the gaps. Moving each as it is read would not do: a later move shifts the ones that have no position.
void ApplyChildOrder(TComponent& parent, const TComponent& root, std::span<const TChildPlacement> read);

}  // namespace velmora
