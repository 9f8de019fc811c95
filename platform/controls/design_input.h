// How a designer sees the input of a surface before the controls do. Each call returns true to keep the event from
// them. The mouse is not offered over scroll bars, nor where a control's DesignHitTest claims it.
#pragma once

#include <optional>

#include "platform/components/values/cursor.h"
#include "platform/controls/input.h"

namespace velmora {

class TControl;
class TObject;

// `target` has the capture or lies under the mouse, hidden or disabled as it may be; positions are in its coordinates.
class IDesignInput {
public:
    virtual ~IDesignInput() = default;

    virtual bool DesignMouseDown(TControl& target, const TMouseEvent& event) = 0;
    virtual bool DesignMouseMove(TControl& target, const TMouseEvent& event) = 0;
    virtual bool DesignMouseUp(TControl& target, const TMouseEvent& event) = 0;
    virtual void DesignCaptureLost() {}
    virtual bool DesignContextPopup(TControl& /*target*/, std::optional<TPoint> /*position*/) { return false; }
    virtual std::optional<TCursor> DesignCursor(TControl& /*target*/, TPoint /*position*/) { return std::nullopt; }

    // Tab and the arrows too.
    virtual bool DesignKeyDown(const TKeyEvent& event) = 0;
    virtual bool DesignKeyUp(const TKeyEvent& /*event*/) { return false; }
};

}  // namespace velmora
