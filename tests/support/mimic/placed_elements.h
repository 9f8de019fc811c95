// Elements that a test puts on a scheme in code, as the designer would leave them: named, on the scheme, at their
// original bounds and scaled.
//
//     auto& bar = PlacePositionSender<TMsTrackBar>(host.Scheme(), "Flow", {10, 40, 210, 85}, 13);
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/elements/range_control.h"
#include "desktop/mimic/scheme/scheme.h"

namespace velmora {

template <class Element>
Element& PlaceElement(TScheme& scheme, std::string_view name, TRect bounds) {
    auto& element = *New<Element>(&scheme);
    element.SetName(name);
    element.SetParent(&scheme);
    element.SetOrigRect(bounds);
    element.UpdateScale();
    return element;
}

// A ranged element that sends its position to the point each time the position changes.
template <class Element>
Element& PlacePositionSender(TScheme& scheme, std::string_view name, TRect bounds, std::int32_t point) {
    Element& element = PlaceElement<Element>(scheme, name, bounds);
    TOnChangedPosEvent& changed = element.GetChangedPosExecutor();
    auto& send = static_cast<TVelSendElementPositionExecItem&>(
        changed.GetAction(changed.AddAction(TActionType::atSendPosition)));
    send.SetDstPointId(point);
    return element;
}

}  // namespace velmora
