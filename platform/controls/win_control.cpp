#include "platform/controls/win_control.h"

#include <algorithm>
#include <ranges>

#include "platform/base/scope_exit.h"
#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

// A layout that changes the client area, by showing a scroll bar say, runs again; but not for ever.
constexpr int kMaxAlignPasses = 4;

constexpr TAlign kAlignOrder[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};

// Of the controls of one side, the one that is nearest to it now stays so.
int DistanceFromSide(const TControl& control) {
    const TRect& bounds = control.BoundsRect();
    switch (control.Align()) {
        case TAlign::alTop: return bounds.top;
        case TAlign::alBottom: return -bounds.bottom;
        case TAlign::alLeft: return bounds.left;
        case TAlign::alRight: return -bounds.right;
        default: return 0;
    }
}

// Puts the control at its side of the room, and takes from the room what it has used.
void PlaceAligned(TControl& control, TRect& room) {
    const TInsets margins = control.AlignWithMargins() ? control.Margins().Insets() : TInsets{};
    TRect place = room.Shrunk(margins);
    switch (control.Align()) {
        case TAlign::alTop: place.bottom = place.top + control.Height(); break;
        case TAlign::alBottom: place.top = place.bottom - control.Height(); break;
        case TAlign::alLeft: place.right = place.left + control.Width(); break;
        case TAlign::alRight: place.left = place.right - control.Width(); break;
        default: break;
    }
    control.SetBounds(place);
    switch (control.Align()) {
        case TAlign::alTop: room.top += margins.top + control.Height() + margins.bottom; break;
        case TAlign::alBottom: room.bottom -= margins.top + control.Height() + margins.bottom; break;
        case TAlign::alLeft: room.left += margins.left + control.Width() + margins.right; break;
        case TAlign::alRight: room.right -= margins.left + control.Width() + margins.right; break;
        default: break;
    }
}

// Children are mostly freed last first.
template <class List, class Value>
void EraseFromBack(List& list, const Value& value) {
    const auto found = std::find(list.rbegin(), list.rend(), value);
    if (found != list.rend()) list.erase(std::next(found).base());
}

}  // namespace

VELMORA_DESCRIBE(TWinControl) {}
VELMORA_DESCRIBE(TCustomControl) {}

TWinControl::AlignLock::~AlignLock() {
    Guarded([this] { control_.EnableAlign(); });
}

void TWinControl::Done() {
    WithdrawFromInput();
    DestroyHandle();
    for (TControlList* const children : {&controls_, &frameControls_}) {
        while (!children->empty()) {
            TControl& child = *children->back();
            const Pin pin{child};
            child.Free();
            if (child.parent_ == this) Abandon(child);
        }
    }
    Inherited::Done();
}

void TWinControl::Loaded() {
    Inherited::Loaded();
    SortTabList();
    if (parent_ != nullptr && !parent_->IsLoading()) parent_->SortTabList();
    Realign();
    if (handleAllocated_ || (parent_ != nullptr && parent_->handleAllocated_)) CreateHandles();
}

// Children

void TWinControl::Adopt(TControl& child) {
    TWinControl* const windowed = child.AsWinControl();
    child.parent_ = this;
    controls_.insert(windowed != nullptr ? controls_.end() : controls_.begin() + graphicCount_++, &child);
    if (windowed != nullptr) {
        tabList_.push_back(windowed);
        // Read on its own and taken in afterwards, it is the last in the order; its stored order is stale.
        if (!windowed->IsLoading()) windowed->loadedTabOrder_.reset();
    }

    child.RememberAnchors();
    child.FollowParent();
    child.ParentFontChanged();
    child.RequestAlign();
    child.InvalidateInParent(child.bounds_);
    ControlInserted(child);
    if (windowed != nullptr && handleAllocated_ && !child.IsLoading()) windowed->CreateHandles();
}

void TWinControl::Abandon(TControl& child) {
    child.WithdrawFromInput();
    if (child.parent_ != this) return;
    child.InvalidateInParent(child.bounds_);
    const bool affectedLayout = child.AffectsLayout();
    const bool inFrame = std::exchange(child.inFrame_, false);
    child.parent_ = nullptr;
    if (inFrame) return EraseFromBack(frameControls_, &child);

    EraseFromBack(controls_, &child);
    if (child.AsWinControl() != nullptr) {
        EraseFromBack(tabList_, &child);
    } else {
        --graphicCount_;
    }
    if (IsDestroying()) return;
    ControlRemoved(child);
    if (affectedLayout) Realign();
}

void TWinControl::InsertFrameControl(TControl& control) {
    control.SetParent(nullptr);
    control.parent_ = this;
    control.inFrame_ = true;
    frameControls_.push_back(&control);
    control.FollowParent();
}

int TWinControl::IndexOfControl(const TControl& child) const {
    return IndexOfElement(controls_, &child);
}

void TWinControl::SetControlIndex(TControl& child, int index) {
    const int present = IndexOfControl(child);
    if (present < 0) return;
    const int place = present < graphicCount_ ? std::clamp(index, 0, graphicCount_ - 1)
                                              : std::clamp(index, graphicCount_, ControlCount() - 1);
    if (place == present) return;
    // The picture changes only where the child overlaps a sibling it passes: restacking marks that, not the child.
    const auto [first, last] = std::minmax(present, place);
    for (int i = first; i <= last; ++i) {
        const TControl* const sibling = controls_[static_cast<std::size_t>(i)];
        if (sibling != &child && sibling->IsShown())
            child.InvalidateInParent(child.bounds_.Intersection(sibling->bounds_));
    }
    MoveElement(controls_, present, place);
}

TControl* TWinControl::ControlAtPos(TPoint point, const TControlSearch& search) {
    for (TControl* const child : controls_ | std::views::reverse) {
        if (!child->bounds_.Contains(point) || !child->IsShown()) continue;
        if ((!child->enabled_ && !search.allowDisabled) || (search.skip && search.skip(*child))) continue;
        if (!child->AcceptsMouseAt(MapTo(*child, point))) continue;
        return search.recursive ? &ControlWithin(*child, point, search) : child;
    }
    return nullptr;
}

TControl& TWinControl::ControlWithin(TControl& child, TPoint point, const TControlSearch& search) {
    TWinControl* const container = child.AsWinControl();
    if (container == nullptr) return child;
    for (TControl* const control : container->frameControls_) {
        if (control->IsShown() && control->bounds_.Contains(point - child.bounds_.TopLeft())) return *control;
    }
    const TPoint inside = MapTo(child, point);
    TControl* const deeper = child.ClientRect().Contains(inside) ? container->ControlAtPos(inside, search) : nullptr;
    return deeper != nullptr ? *deeper : child;
}

void TWinControl::GetChildren(TComponentList& children, const TComponent* root) {
    for (TControl* const child : controls_) {
        if (child->Owner() != nullptr && child->Owner() == root) children.push_back(child);
    }
}

// `order` counts the stored children only, and helpers may lie between them.
void TWinControl::SetChildOrder(TComponent& child, int order) {
    auto* const control = dynamic_cast<TControl*>(&child);
    if (control == nullptr || control->parent_ != this) return Inherited::SetChildOrder(child, order);
    const auto holdsThePlace = [&](const TControl* other) { return other->Owner() == child.Owner() && order-- <= 0; };
    const int index = IndexWhere(controls_, holdsThePlace);
    SetControlIndex(*control, index < 0 ? ControlCount() : index);
}

void TWinControl::ShowControl(TControl& /*child*/) {
    if (parent_ != nullptr) parent_->ShowControl(*this);
}

// Layout

void TWinControl::Resize() {
    Realign();
    Inherited::Resize();
}

void TWinControl::SetClientInsets(const TInsets& insets) {
    if (std::exchange(insets_, insets) == insets) return;
    InvalidateInParent(bounds_);
    Resize();
}

void TWinControl::EnableAlign() {
    if (alignLocks_ > 0 && --alignLocks_ == 0 && alignPending_) Realign();
}

void TWinControl::Realign() {
    alignPending_ = true;
    if (alignLocks_ > 0 || aligning_ || IsLoading()) return;
    const Pin pin{*this};
    aligning_ = true;
    const ScopeExit aligned{[this] { aligning_ = false; }};
    for (int pass = 0; pass < kMaxAlignPasses && alignPending_ && !IsDestroying(); ++pass) {
        alignPending_ = false;
        TRect rect = ClientRect();
        AdjustClientRect(rect);
        AlignControls(rect);
    }
}

void TWinControl::AlignControls(TRect& rect) {
    for (const TAlign side : kAlignOrder) AlignSide(side, rect);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        TControl& child = *controls_[i];
        if (child.align_ != TAlign::alNone || child.anchors_ == kDefaultAnchors) continue;
        child.SetBounds(child.anchorRule_.BoundsIn(ClientRect().Size(), child.anchors_));
    }
}

void TWinControl::AlignSide(TAlign side, TRect& rect) {
    std::vector<Ref<TControl>> aligned;
    for (TControl* const child : controls_) {
        if (child->align_ == side && child->IsShown()) aligned.emplace_back(child);
    }
    std::ranges::stable_sort(aligned, {}, [](const Ref<TControl>& child) { return DistanceFromSide(*child); });
    for (const Ref<TControl>& child : aligned) {
        if (!child) continue;
        const Pin pin{*child};
        PlaceAligned(*child, rect);
    }
}

// Handles

void TWinControl::HandleNeeded() {
    if (handleAllocated_ || IsDestroying()) return;
    if (parent_ != nullptr) parent_->HandleNeeded();
    if (!std::exchange(handleAllocated_, true)) CreateWnd();
}

void TWinControl::CreateHandles() {
    HandleNeeded();
    for (std::size_t i = 0; i < tabList_.size(); ++i) {
        if (!tabList_[i]->IsLoading()) tabList_[i]->CreateHandles();
    }
}

void TWinControl::DestroyHandle() {
    if (!handleAllocated_) return;
    for (std::size_t i = 0; i < tabList_.size(); ++i) tabList_[i]->DestroyHandle();
    DestroyWnd();
    handleAllocated_ = false;
}

// Painting

void TWinControl::PaintTree(TCanvas& canvas) {
    if (insets_ != TInsets{}) {
        PaintStep(canvas, [&] { PaintFrame(canvas); });
        for (TControl* const control : frameControls_) {
            if (control->IsShown() && canvas.scrollBars) control->PaintInParent(canvas);
        }
        canvas.MoveOrigin({insets_.left, insets_.top});
        canvas.IntersectClip(ClientRect());
    }
    PaintClient(canvas);
}

void TWinControl::PaintClient(TCanvas& canvas) {
    if (!parentBackground_ && !style_.Has(TControlOption::csOpaque)) canvas.FillRect(ClientRect(), color_);
    PaintStep(canvas, [&] { Paint(canvas); });
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i]->IsShown()) controls_[i]->PaintInParent(canvas);
    }
    PaintStep(canvas, [&] { PaintAboveChildren(canvas); });
}

// Focus and keys

int TWinControl::TabOrder() const {
    if (loadedTabOrder_) return *loadedTabOrder_;
    return parent_ != nullptr ? IndexOfElement(parent_->tabList_, this) : -1;
}

// While a text is read the siblings are not all there, so the order waits for the parent's Loaded.
void TWinControl::SetTabOrder(int order) {
    if (IsLoading()) {
        loadedTabOrder_ = order;
    } else if (parent_ != nullptr && !inFrame_) {
        auto& siblings = parent_->tabList_;
        MoveElement(siblings, IndexOfElement(siblings, this),
                    std::clamp(order, 0, static_cast<int>(siblings.size()) - 1));
    }
}

void TWinControl::SortTabList() {
    std::vector<TWinControl*> placed;
    for (TWinControl* const child : tabList_) {
        if (child->loadedTabOrder_ >= 0) placed.push_back(child);
    }
    std::erase_if(tabList_, [](const TWinControl* child) { return child->loadedTabOrder_ >= 0; });
    std::ranges::stable_sort(placed, {}, &TWinControl::TabOrder);
    for (TWinControl* const child : placed) {
        tabList_.insert(tabList_.begin() + std::min<std::ptrdiff_t>(child->TabOrder(), std::ssize(tabList_)), child);
    }
    for (TWinControl* const child : tabList_) child->loadedTabOrder_.reset();
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* const child : tabList_) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

void TWinControl::SetFocus() {
    if (!CanFocus()) return;
    const Ref<TSurface> surface = Surface();
    surface->SetActiveControl(this);
    if (surface && surface->Host() != nullptr) surface->Host()->RequestKeyboard();
}

bool TWinControl::Focused() const {
    const TSurface* const surface = Surface();
    return surface != nullptr && surface->HasKeyboard() && surface->ActiveControl() == this;
}

void TWinControl::KeyDown(TKeyEvent& event) {
    if (const TKeyHandler handler = OnKeyDown) handler(*this, event);
}

void TWinControl::KeyUp(TKeyEvent& event) {
    if (const TKeyHandler handler = OnKeyUp) handler(*this, event);
}

void TWinControl::KeyPress(char& character) {
    if (const auto handler = OnKeyPress) handler(*this, character);
}

}  // namespace velmora
