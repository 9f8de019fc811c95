// Takes a surface's mouse events, in the surface's coordinates, to the control that has the capture or lies on top.
// Handlers may free any control, and may throw: the host catches.
#pragma once

#include <optional>

#include "platform/controls/control.h"

namespace velmora {

class IDesignInput;

class MouseRouter {
public:
    explicit MouseRouter(TSurface& surface) : surface_{surface} {}

    // The second press of a double click comes with ssDouble.
    void Press(TMouseEvent event);
    void Move(const TMouseEvent& event);
    void Release(TMouseEvent event);
    void Leave();
    // These are false when no control has a use for the event.
    bool Wheel(const TWheelEvent& event);
    bool ContextPopup(std::optional<TPoint> position);
    bool DragOver(TObject& dragged, TPoint position);
    bool Drop(TObject& dragged, TPoint position);
    void DragLeave();
    std::optional<THintInfo> HintAt(TPoint position);

    TControl* Capture() const { return capture_; }
    TControl* Hovered() const { return hovered_; }
    void HoldCapture(TControl& control);
    void DropCapture();
    // The release will not come: ends the capture and tells its holder.
    void CancelCapture();
    void UpdateCursor();

private:
    TControl& ControlAt(TPoint position, bool allowDisabled = false);
    TControl& Target(TPoint position);
    IDesignInput* DesignerFor(TControl& target, TPoint position) const;
    void SetHovered(TControl* control);
    void TakeCapture(TControl& control, bool forDesigner);
    bool StartsDrag(const TControl& target, const TMouseEvent& event) const;

    TSurface& surface_;
    Ref<TControl> capture_;
    Ref<TControl> hovered_;
    Ref<TControl> clicked_;           // had the left press
    Ref<TControl> lastPressed_;       // a double click needs both presses on one control
    bool lastPressDesigned_ = false;  // or both on a designer's surface
    Ref<TControl> dropTarget_;
    TPoint position_;
    TPoint pressPosition_;
    bool captureHeld_ = false;
    bool designerHasPress_ = false;
    bool inDoubleClick_ = false;
    bool menuRequestSpent_ = false;
};

// A menu or a dialog is opening, and will get the release: cancels the capture on whichever surface has it.
void CancelMouseCapture();

}  // namespace velmora
