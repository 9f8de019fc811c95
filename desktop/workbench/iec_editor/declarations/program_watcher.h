// Tells a declaration list that the program it shows is going, so that it forgets it before it is freed.
#pragma once

#include <functional>

#include "platform/components/component.h"

namespace velmora {

class TProgramWatcher : public TComponent {
    VELMORA_CLASS(TProgramWatcher, TComponent)

    std::function<void(TComponent&)> onRemove;

protected:
    void Notification(TComponent& component, TOperation operation) override {
        if (operation == TOperation::opRemove && onRemove) onRemove(component);
    }
};

}  // namespace velmora
