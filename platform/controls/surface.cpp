#include "platform/controls/surface.h"

#include "platform/base/scope_exit.h"
#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/exception_guard.h"

namespace velmora {
namespace {

bool hintsEnabled = true;

std::vector<Ref<TWinControl>> WindowedControlsOf(const TWinControl& root) {
    std::vector<TWinControl*> controls;
    root.GetTabOrderList(controls);
    return {controls.begin(), controls.end()};
}

}  // namespace

VELMORA_DESCRIBE(TSurface) {}

void TSurface::Init() {
    Inherited::Init();
    SetColor(clBtnFace);
    SetShowHint(true);
    HandleNeeded();
}

void TSurface::SetHost(ISurfaceHost* host) {
    host_ = host;
    if (host_ != nullptr) host_->RequestRepaint();
}

// Painting

void TSurface::Resize() {
    dirty_ = DirtyTiles{BoundsRect().Size()};
    changed_ = DirtyTiles{BoundsRect().Size()};
    Invalidate();
    Inherited::Resize();
}

void TSurface::MarkDirty(const TRect& rect) {
    const bool wasClean = dirty_.Empty();
    dirty_.Mark(rect);
    if (!markingOverlay_) changed_.Mark(rect);
    if (wasClean && !dirty_.Empty() && host_ != nullptr) host_->RequestRepaint();
}

namespace {

std::size_t OverlayHash(const TControl* control, const TOverlayShape& shape) {
    std::size_t hash = std::hash<const void*>{}(control);
    const auto mix = [&](std::size_t value) { hash ^= value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2); };
    mix(static_cast<std::size_t>(shape.kind));
    for (const TPoint point : shape.points)
        mix(static_cast<std::size_t>(point.x) * 31 + static_cast<std::size_t>(point.y));
    mix(static_cast<std::size_t>(shape.pen.color));
    mix(static_cast<std::size_t>(shape.pen.width));
    return hash;
}

}  // namespace

void TSurface::ToggleOverlayOf(TControl& control, const TOverlayShape& shape) {
    const std::size_t hash = OverlayHash(&control, shape);
    const auto [first, last] = overlayIndex_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const OverlayItem& item = overlay_[it->second];
        if (item.control == &control && item.shape == shape) {
            RemoveOverlayAt(it->second);
            InvalidateOverlay(control, shape);
            return;
        }
    }
    overlayIndex_.emplace(hash, overlay_.size());
    overlay_.push_back({&control, shape, hash});
    InvalidateOverlay(control, shape);
}

void TSurface::InvalidateOverlay(TControl& control, const TOverlayShape& shape) {
    markingOverlay_ = true;
    control.InvalidateRect(shape.Extent());
    markingOverlay_ = false;
}

// The last item takes the place of the one removed.
void TSurface::RemoveOverlayAt(std::size_t position) {
    const auto forget = [&](std::size_t at) {
        const auto [first, last] = overlayIndex_.equal_range(overlay_[at].hash);
        for (auto it = first; it != last; ++it) {
            if (it->second == at) {
                overlayIndex_.erase(it);
                return;
            }
        }
    };
    forget(position);
    const std::size_t back = overlay_.size() - 1;
    if (position != back) {
        forget(back);
        overlay_[position] = std::move(overlay_[back]);
        overlayIndex_.emplace(overlay_[position].hash, position);
    }
    overlay_.pop_back();
}

void TSurface::DropDeadOverlay() {
    if (std::ranges::none_of(overlay_, [](const OverlayItem& item) { return !item.control; })) return;
    std::erase_if(overlay_, [](const OverlayItem& item) { return !item.control; });
    overlayIndex_.clear();
    for (std::size_t i = 0; i < overlay_.size(); ++i) overlayIndex_.emplace(overlay_[i].hash, i);
}

void TSurface::ClearOverlay() {
    overlayIndex_.clear();
    for (const OverlayItem& item : std::exchange(overlay_, {})) {
        if (item.control) InvalidateOverlay(*item.control, item.shape);
    }
}

void TSurface::PaintWithoutOverlay(TCanvas& canvas) {
    overlayApart_ = true;
    const ScopeExit together{[&] { overlayApart_ = false; }};
    PaintTo(canvas);
}

// Where PaintTo would have painted it, above the children.
void TSurface::PaintOverlayTo(TCanvas& canvas) {
    const TCanvas::InkScope ink{canvas};
    const TCanvas::ClipScope clip{canvas, TRect::At({}, BoundsRect().Size())};
    if (ClientInsets() != TInsets{}) {
        canvas.MoveOrigin({ClientInsets().left, ClientInsets().top});
        canvas.IntersectClip(ClientRect());
    }
    PaintStep(canvas, [&] { PaintOverlay(canvas); });
}

void TSurface::PaintAboveChildren(TCanvas& canvas) {
    if (!overlayApart_) PaintOverlay(canvas);
}

void TSurface::PaintOverlay(TCanvas& canvas) {
    DropDeadOverlay();
    for (const auto& [control, shape, hash] : overlay_) {
        if (!ContainsControl(control) || !control->Showing()) continue;
        const TCanvas::ClipScope clip{canvas, control->VisibleClientArea()};
        canvas.MoveOrigin(control->ClientOrigin());
        shape.Draw(canvas);
    }
}

void TSurface::CancelHint() {
    if (host_ != nullptr) host_->HideHint();
}

// Focus

void TSurface::SetFocus() {
    const Pin pin{*this};
    SetActiveControl(nullptr);
    if (host_ != nullptr) host_->RequestKeyboard();
}

void TSurface::SetActiveControl(TWinControl* control) {
    if (control == this) control = nullptr;
    if (control == active_ || (control != nullptr && !(ContainsControl(control) && control->CanFocus()))) return;

    const Pin pin{*this};
    const Ref<TWinControl> previous = std::exchange(active_, control);
    try {
        ExitUpToActive();
    } catch (...) {
        if (previous && previous->CanFocus()) {
            active_ = previous;
            entered_ = previous;
        } else {
            AnnounceActive();
        }
        throw;
    }
    EnterDownToActive();
    AnnounceActive();
}

// A handler may move the focus again, so this and the next look afresh at every step.
void TSurface::ExitUpToActive() {
    while (entered_ && entered_ != this && !entered_->ContainsControl(active_)) {
        TWinControl& leaving = *entered_;
        const Pin pin{leaving};
        entered_ = leaving.Parent();
        if (!leaving.IsDestroying()) leaving.DoExit();
    }
}

void TSurface::EnterDownToActive() {
    if (!entered_) entered_ = this;
    while (active_ && entered_ != active_ && entered_ && entered_->ContainsControl(active_)) {
        TWinControl* next = active_;
        while (next->Parent() != entered_) next = next->Parent();
        const Pin pin{*next};
        entered_ = next;
        next->DoEnter();
    }
}

void TSurface::AnnounceActive() {
    for (const Ref<TWinControl>& control : WindowedControlsOf(*this)) {
        if (control && !control->IsDestroying()) control->ActiveControlChanged(active_);
    }
    SyncFocused();
    RequestActionUpdate();
    if (!IsDestroying()) Fire(OnActiveControlChange, *this);
}

void TSurface::SetHasKeyboard(bool has) {
    hasKeyboard_ = has;
    SyncFocused();
}

void TSurface::SyncFocused() {
    const auto holder = [this]() -> TWinControl* { return hasKeyboard_ ? active_.Get() : nullptr; };
    const auto tell = [](TWinControl* control, bool focused) {
        if (control == nullptr || control->IsDestroying()) return;
        const Pin pin{*control};
        control->FocusChanged(focused);
    };
    const Pin pin{*this};
    if (focused_ != holder()) tell(std::exchange(focused_, nullptr), false);
    if (focused_ != holder()) tell(focused_ = holder(), true);
}

bool TSurface::SelectNext(TWinControl* from, bool forward, bool wrap) {
    std::vector<TWinControl*> order;
    GetTabOrderList(order);
    if (!forward) std::ranges::reverse(order);
    const auto next = order.begin() + IndexOfElement(order, from) + 1;
    const auto isStop = [](const TWinControl* control) { return control->TabStop() && control->CanFocus(); };

    auto found = std::find_if(next, order.end(), isStop);
    if (found == order.end() && wrap) found = std::ranges::find_if(order, isStop);
    if (found == order.end()) return false;
    (*found)->SetFocus();
    return true;
}

// The control is being hidden, disabled or removed, which nothing may stop.
void TSurface::Withdraw(TControl& control) {
    const Pin pin{*this};
    if (control.ContainsControl(mouse_.Capture())) Guarded([this] { mouse_.CancelCapture(); });
    if (control.ContainsControl(mouse_.Hovered())) Guarded([this] { mouse_.Leave(); });
    if (control.ContainsControl(active_)) {
        active_ = nullptr;
        while (!Guarded([this] { ExitUpToActive(); })) continue;
        Guarded([this] { AnnounceActive(); });
    }
    if (control.ContainsControl(entered_)) entered_ = control.Parent();
}

void TSurface::UpdateShownActions() {
    for (const Ref<TWinControl>& control : WindowedControlsOf(*this)) {
        if (control && control->Showing()) control->UpdateActions();
    }
}

bool HintsEnabled() {
    return hintsEnabled;
}

void SetHintsEnabled(bool enabled) {
    hintsEnabled = enabled;
}

}  // namespace velmora
