// Puts a parent's children in the order that a difference text records.
#pragma once

#include <optional>
#include <vector>

#include "platform/components/component.h"

namespace velmora {

struct TChildPlacement {
    Ref<TComponent> child;
    bool inherited = false;
    std::optional<int> position;
};

// The children that a text names inside one parent, in the text's order.
struct TChildOrder {
    Ref<TComponent> parent;
    std::vector<TChildPlacement> read;

    // False when reading alone gives the order: the inherited as they were, then the new ones.
    bool IsNeeded() const;
    // Children with a position end at that index, and the others fill the gaps. This must wait for the end of the
    // text: every later move, also one to another parent, shifts the children that have no position.
    void Apply(const TComponent& root) const;
};

}  // namespace velmora
