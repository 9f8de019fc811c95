// How an element keeps the executors that it owns: one read from a scheme text becomes the element's when it is
// inserted, and is forgotten when it goes.
#pragma once

#include "desktop/mimic/actions/event_executor.h"

namespace velmora {

template <class Executor, class Slot>
void BindExecutor(Ref<Slot>& slot, TComponent& owner, TComponent& component, TOperation operation) {
    auto* const executor = dynamic_cast<Executor*>(&component);
    if (executor == nullptr) return;
    if (operation == TOperation::opInsert && executor->Owner() == &owner) {
        slot = executor;
    } else if (operation == TOperation::opRemove && executor == slot.Get()) {
        slot = nullptr;
    }
}

}  // namespace velmora
