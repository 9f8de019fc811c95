#include "platform/controls/mouse_router.h"

#include <utility>

#include "platform/controls/services/exception_guard.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

using Pin = TComponent::Pin;

constexpr int kDragThreshold = 5;

// There is one mouse, so one surface at most has a capture.
Ref<TSurface>& CapturingSurface() {
    static Ref<TSurface> surface;
    return surface;
}

template <class Event>
Event Localized(Event event, const TControl& control) {
    event.position = event.position - control.ClientOrigin();
    return event;
}

bool HasButtonDown(const TMouseEvent& event) {
    return !(event.shift & kMouseButtons).Empty();
}

bool TakesInput(const TControl& control) {
    return !control.IsDestroying() && control.EnabledWithParents();
}

// Offers something to a control and then to its parents, until one takes it.
template <class Takes>
bool Bubble(TControl& first, Takes takes) {
    for (TControl* control = &first; control != nullptr;) {
        const Pin pin{*control};
        if (takes(*control) || control->IsDestroying()) return true;
        control = control->Parent();
    }
    return false;
}

}  // namespace

// A disabled windowed control stays in the way, so that a click on it cannot operate what it covers.
TControl& MouseRouter::ControlAt(TPoint position, bool allowDisabled) {
    const auto letsThrough = [&](const TControl& control) {
        const bool graphic = dynamic_cast<const TWinControl*>(&control) == nullptr;
        return graphic && !control.Enabled() && !allowDisabled && !control.IsDesigning();
    };
    TControl* const found = surface_.ControlAtPos(position, {.allowDisabled = true, .skip = letsThrough});
    return found != nullptr ? *found : surface_;
}

TControl& MouseRouter::Target(TPoint position) {
    position_ = position;
    return capture_ ? *capture_ : ControlAt(position);
}

IDesignInput* MouseRouter::DesignerFor(TControl& target, TPoint position) const {
    if (surface_.Designer() == nullptr) return nullptr;
    const bool wanted = capture_ ? designerHasPress_ : !target.DesignHitTest(position);
    return wanted ? surface_.Designer() : nullptr;
}

void MouseRouter::Press(TMouseEvent event) {
    const Pin pinSurface{surface_};
    surface_.CancelHint();
    TControl& target = Target(event.position);
    const Pin pin{target};
    const bool sameControl = std::exchange(lastPressed_, &target) == &target;
    pressPosition_ = event.position;
    menuRequestSpent_ = false;

    event = Localized(event, target);
    IDesignInput* const designer = DesignerFor(target, event.position);
    // A designer takes its surface as one window: the second press of a double click often lands on the element
    // that the first press has just made or released, and is still the designer's double click.
    const bool bothDesigned = designer != nullptr && std::exchange(lastPressDesigned_, true);
    if (designer == nullptr) lastPressDesigned_ = false;
    if (!sameControl && !bothDesigned) event.shift.Exclude(TShift::ssDouble);
    inDoubleClick_ = event.IsDouble();
    if (designer == nullptr && !TakesInput(target)) return;
    if (!capture_) TakeCapture(target, designer != nullptr);
    if (designer != nullptr && designer->DesignMouseDown(target, event)) return;

    if (event.IsLeft()) clicked_ = event.IsDouble() ? nullptr : &target;
    if (event.IsLeft() && event.IsDouble() && TakesInput(target)) target.DblClick();
    // A dialog that the double click has opened took the release, and a press without one would stick.
    if (capture_ && TakesInput(target)) target.MouseDown(event);
}

void MouseRouter::Move(const TMouseEvent& event) {
    const Pin pinSurface{surface_};
    if (capture_ && !captureHeld_ && !HasButtonDown(event)) CancelCapture();
    TControl& target = Target(event.position);
    const Pin pin{target};
    const TMouseEvent local = Localized(event, target);
    SetHovered(!capture_ || target.ClientRect().Contains(local.position) ? &target : nullptr);
    if (target.IsDestroying()) return;

    IDesignInput* const designer = DesignerFor(target, local.position);
    const bool taken = designer != nullptr && designer->DesignMouseMove(target, local);
    if (!taken && TakesInput(target)) {
        if (StartsDrag(target, event)) {
            target.BeginDrag(target);
        } else {
            target.MouseMove(local);
        }
    }
    UpdateCursor();
}

bool MouseRouter::StartsDrag(const TControl& target, const TMouseEvent& event) const {
    return target.DragMode() == TDragMode::dmAutomatic && clicked_ == &target &&
           !TRect::At(pressPosition_, {}).Inflated(kDragThreshold).Contains(event.position);
}

void MouseRouter::Release(TMouseEvent event) {
    const Pin pinSurface{surface_};
    TControl& target = Target(event.position);
    const Pin pin{target};
    event.shift.Set(TShift::ssDouble, std::exchange(inDoubleClick_, false));
    event = Localized(event, target);

    IDesignInput* const designer = DesignerFor(target, event.position);
    const bool hadPress = capture_ != nullptr;
    const bool isClick =
        event.IsLeft() && std::exchange(clicked_, nullptr) == &target && target.ClientRect().Contains(event.position);
    if (!captureHeld_ && !HasButtonDown(event)) capture_ = nullptr;

    const bool taken = designer != nullptr && designer->DesignMouseUp(target, event);
    if (!taken && hadPress) {
        // The release is owed even when the click fails: a button would stay down without it.
        if (isClick && TakesInput(target)) Guarded([&] { target.Click(); });
        if (!target.IsDestroying()) target.MouseUp(event);
    }
    UpdateCursor();
}

void MouseRouter::Leave() {
    SetHovered(nullptr);
}

void MouseRouter::SetHovered(TControl* control) {
    if (control == hovered_) return;
    const auto tell = [](TControl* receiver, void (TControl::*notice)()) {
        if (receiver == nullptr || receiver->IsDestroying()) return;
        const Pin pin{*receiver};
        (receiver->*notice)();
    };
    const Pin pin{surface_};
    tell(std::exchange(hovered_, control), &TControl::MouseLeave);
    if (hovered_ && TakesInput(*hovered_)) tell(hovered_, &TControl::MouseEnter);
}

void MouseRouter::UpdateCursor() {
    TControl* const target = capture_ ? capture_ : hovered_;
    if (target == nullptr || surface_.Host() == nullptr) return;
    const TPoint position = position_ - target->ClientOrigin();
    std::optional<TCursor> cursor;
    if (IDesignInput* const designer = DesignerFor(*target, position))
        cursor = designer->DesignCursor(*target, position);
    if (!cursor && !target->IsDesigning() && TakesInput(*target)) cursor = target->CursorAt(position);
    surface_.Host()->ShowCursor(cursor.value_or(TCursor::crDefault));
}

// Capture

void MouseRouter::TakeCapture(TControl& control, bool forDesigner) {
    if (CapturingSurface() != &surface_) CancelMouseCapture();
    CapturingSurface() = &surface_;
    capture_ = &control;
    captureHeld_ = false;
    designerHasPress_ = forDesigner;
}

void MouseRouter::HoldCapture(TControl& control) {
    const bool forDesigner = DesignerFor(control, position_ - control.ClientOrigin()) != nullptr;
    if (capture_ && capture_ != &control && !forDesigner) CancelCapture();
    TakeCapture(control, forDesigner);
    captureHeld_ = true;
}

void MouseRouter::DropCapture() {
    capture_ = nullptr;
    clicked_ = nullptr;
    captureHeld_ = false;
}

void MouseRouter::CancelCapture() {
    TControl* const holder = capture_;
    if (holder == nullptr) return;
    const Pin pinSurface{surface_};
    const Pin pin{*holder};
    DropCapture();
    menuRequestSpent_ = true;
    if (designerHasPress_ && surface_.Designer() != nullptr) surface_.Designer()->DesignCaptureLost();
    if (!holder->IsDestroying()) holder->CaptureLost();
}

void CancelMouseCapture() {
    if (CapturingSurface()) CapturingSurface()->Mouse().CancelCapture();
}

// What goes up the tree

bool MouseRouter::Wheel(const TWheelEvent& event) {
    surface_.CancelHint();
    return Bubble(ControlAt(event.position), [&](TControl& control) {
        return TakesInput(control) && control.MouseWheel(Localized(event, control));
    });
}

bool MouseRouter::ContextPopup(std::optional<TPoint> position) {
    if (std::exchange(menuRequestSpent_, false) && position) return true;
    const Pin pinSurface{surface_};
    TControl* const active = surface_.ActiveControl();
    TControl& target = position ? ControlAt(*position) : active != nullptr ? *active : surface_;
    const Pin pin{target};
    const auto pointIn = [&](const TControl& control) {
        return position ? std::optional{*position - control.ClientOrigin()} : std::nullopt;
    };
    if (surface_.Designer() != nullptr && surface_.Designer()->DesignContextPopup(target, pointIn(target))) return true;
    return Bubble(target, [&](TControl& control) {
        return TakesInput(control) && !control.IsDesigning() && control.ContextPopup(pointIn(control));
    });
}

std::optional<THintInfo> MouseRouter::HintAt(TPoint position) {
    if (!HintsEnabled() || capture_) return std::nullopt;
    std::optional<THintInfo> hint;
    Bubble(ControlAt(position, true), [&](TControl& control) {
        const TPoint origin = control.ClientOrigin();
        THintInfo info{.position = position - origin, .cursorRect = control.ClientRect()};
        if (!control.ShowHint() || !control.GetHint(info)) return false;
        info.position = position;
        info.cursorRect = info.cursorRect.Moved(origin);
        if (info.place) info.place = *info.place + origin;
        if (!info.text.empty()) hint = std::move(info);
        return true;
    });
    return hint;
}

bool MouseRouter::DragOver(TObject& dragged, TPoint position) {
    const Pin pin{surface_};
    Ref<TControl> taker;
    Bubble(ControlAt(position), [&](TControl& control) {
        if (TakesInput(control) && control.DragOver(dragged, position - control.ClientOrigin())) taker = &control;
        return taker != nullptr;
    });
    if (taker != dropTarget_) DragLeave();
    dropTarget_ = taker;
    return taker != nullptr;
}

bool MouseRouter::Drop(TObject& dragged, TPoint position) {
    const Pin pinSurface{surface_};
    if (!DragOver(dragged, position)) return false;
    TControl& target = *std::exchange(dropTarget_, nullptr);
    const Pin pin{target};
    target.DragDrop(dragged, position - target.ClientOrigin());
    return true;
}

void MouseRouter::DragLeave() {
    if (TControl* const left = std::exchange(dropTarget_, nullptr)) left->DragLeave();
}

}  // namespace velmora
