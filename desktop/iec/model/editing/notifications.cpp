#include "desktop/iec/model/editing/notifications.h"

namespace velmora {

void TUnitNotifyCenter::RemoveLinksOf(int kind) {
    std::erase_if(links_, [kind](const TUnitNotifyLink* link) { return link->kind == kind; });
}

// Both centres call a copy of the handler, which may destroy its own link.
void TUnitNotifyCenter::Notify(TObject* sender, TObject* object, int code, const std::any& argument) const {
    ForEachLink([&](const TUnitNotifyLink& link) {
        if (const auto handler = link.handler) handler(sender, object, code, argument);
    });
}

void TDebugNotifyCenter::Notify(int channel, int code, const std::any& argument) const {
    ForEachLink([&](const TDebugNotifyLink& link) {
        if (const auto handler = link.handler; handler && link.channel == channel) handler(code, argument);
    });
}

TUnitNotifyCenter& GetUnitNotifyCenter() {
    static TUnitNotifyCenter center;
    return center;
}

TDebugNotifyCenter& GetDebugNotifyCenter() {
    static TDebugNotifyCenter center;
    return center;
}

}  // namespace velmora
