#include "platform/controls/control.h"

#include "platform/base/object.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

int LimitCoordinate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

TPoint Limited(TPoint point) {
    return {LimitCoordinate(point.x), LimitCoordinate(point.y)};
}

// Like Fire, it calls a copy.
template <class Result, class... Parameters, class... Arguments>
Result Call(const THandlerSlot<Result(Parameters...)>& slot, Arguments&&... arguments) {
    const std::function<Result(Parameters...)> handler = slot.Get();
    return handler ? handler(std::forward<Arguments>(arguments)...) : Result();
}

}  // namespace

VELMORA_DESCRIBE(TControl) {
    c.Property("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins).Default(false);
    c.Property("Left", &TControl::Left, &TControl::SetLeft);
    c.Property("Top", &TControl::Top, &TControl::SetTop);
    c.Property("Width", &TControl::Width, &TControl::SetWidth);
    c.Property("Height", &TControl::Height, &TControl::SetHeight);
    c.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(TCursor::crDefault);
    c.Field("Hint", &TControl::hint_);
    c.Field("HelpType", &TControl::helpType_).Default(THelpType::htContext);
    c.Field("HelpKeyword", &TControl::helpKeyword_);
    c.Field("HelpContext", &TControl::helpContext_).Default(0);
    c.Object("Margins", &TControl::margins_);
}

VELMORA_DESCRIBE(TGraphicControl) {}

TControl::TControl() {
    font_.OnChange = [this](TObject&) { FontEdited(); };
    margins_.OnChange = [this] { RequestAlign(); };
    constraints_.OnChange = [this] { SetBounds(bounds_); };
}

void TControl::Done() {
    if (parent_ != nullptr) parent_->Abandon(*this);
    Inherited::Done();
}

// The tree

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (ContainsControl(parent)) throw EInvalidOperation{"A control cannot have itself as its parent"};
    const Pin pin{*this};
    if (parent_ != nullptr) parent_->Abandon(*this);
    if (parent != nullptr && !IsDestroying()) parent->Adopt(*this);
    if (!IsDestroying()) ParentChanged();
}

TSurface* TControl::Surface() const {
    const TControl* root = this;
    while (root->parent_ != nullptr) root = root->parent_;
    return const_cast<TControl*>(root)->AsSurface();
}

bool TControl::ContainsControl(const TControl* control) const {
    while (control != nullptr && control != this) control = control->parent_;
    return control != nullptr;
}

void TControl::BringToFront() {
    if (parent_ != nullptr) parent_->SetControlIndex(*this, parent_->ControlCount());
}

void TControl::SendToBack() {
    if (parent_ != nullptr) parent_->SetControlIndex(*this, 0);
}

TComponent* TControl::GetParentComponent() const {
    return parent_;
}

void TControl::SetParentComponent(TComponent* parent) {
    if (auto* const container = FastCast<TWinControl>(parent)) SetParent(container);
}

// Bounds and layout

void TControl::SetBounds(const TRect& bounds) {
    const TSize wanted{LimitCoordinate(std::int64_t{bounds.right} - bounds.left),
                       LimitCoordinate(std::int64_t{bounds.bottom} - bounds.top)};
    const TRect limited = TRect::At(Limited(bounds.TopLeft()), constraints_.Limits().Apply(wanted));
    if (limited == bounds_) return;

    const bool resized = limited.Size() != bounds_.Size();
    InvalidateInParent(bounds_);
    bounds_ = limited;
    InvalidateInParent(bounds_);
    if (parent_ != nullptr && !parent_->aligning_) RememberAnchors();
    const Pin pin{*this};
    RequestAlign();
    if (resized && !IsDestroying()) Resize();
}

void TControl::SetPosition(TPoint position) {
    SetBounds(TRect::At(Limited(position), bounds_.Size()));
}

void TControl::SetSize(TSize size) {
    SetBounds(TRect::At(bounds_.TopLeft(), {LimitCoordinate(size.width), LimitCoordinate(size.height)}));
}

void TControl::Resize() {
    Fire(OnResize.Get(), *this);
}

TRect TControl::ClientRect() const {
    const TRect inside = bounds_.Shrunk(insets_);
    return {0, 0, std::max(inside.Width(), 0), std::max(inside.Height(), 0)};
}

// The top left corner of the bounds, in the parent's client coordinates.
TPoint TControl::OffsetInParent() const {
    return inFrame_ ? bounds_.TopLeft() - TPoint{parent_->insets_.left, parent_->insets_.top} : bounds_.TopLeft();
}

TPoint TControl::ClientOrigin() const {
    TPoint origin;
    for (const TControl* control = this; control != nullptr; control = control->parent_) {
        origin = origin + control->OffsetInParent() + TPoint{control->insets_.left, control->insets_.top};
    }
    return origin;
}

TRect TControl::VisibleClientArea() const {
    const TRect area = ClientRect().Moved(ClientOrigin());
    return parent_ != nullptr && !inFrame_ ? area.Intersection(parent_->VisibleClientArea()) : area;
}

TPoint TControl::ClientToScreen(TPoint point) const {
    const TSurface* const surface = Surface();
    const bool hosted = surface != nullptr && surface->Host() != nullptr;
    return point + ClientOrigin() + (hosted ? surface->Host()->ScreenOrigin() : TPoint{});
}

void TControl::SetAlign(TAlign align) {
    if (std::exchange(align_, align) == align) return;
    RememberAnchors();
    if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    RememberAnchors();
}

void TControl::SetAlignWithMargins(bool withMargins) {
    if (std::exchange(alignWithMargins_, withMargins) != withMargins) RequestAlign();
}

void TControl::RememberAnchors() {
    if (parent_ != nullptr) anchorRule_ = {bounds_, parent_->ClientRect().Size()};
}

bool TControl::AffectsLayout() const {
    if (parent_ == nullptr || inFrame_) return false;
    return align_ != TAlign::alNone || parent_->style_.Has(TControlOption::csAlignsAll);
}

void TControl::RequestAlign() {
    if (AffectsLayout() && !parent_->aligning_) parent_->Realign();
}

// Visibility and enabling

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    const Pin pin{*this};
    InvalidateInParent(bounds_);
    visible_ = visible;
    InvalidateInParent(bounds_);
    if (!IsShown()) WithdrawFromInput();
    RequestAlign();
    if (!IsDestroying()) VisibleChanged();
}

void TControl::Show() {
    if (parent_ != nullptr) parent_->ShowControl(*this);
    SetVisible(true);
}

bool TControl::Showing() const {
    for (const TControl* control = this; control != nullptr; control = control->parent_) {
        if (!control->IsShown()) return false;
    }
    return Surface() != nullptr;
}

void TControl::SetEnabled(bool enabled) {
    if (std::exchange(enabled_, enabled) == enabled) return;
    const Pin pin{*this};
    if (!enabled) WithdrawFromInput();
    if (!IsDestroying()) EnabledChanged();
}

bool TControl::EnabledWithParents() const {
    return enabled_ && (parent_ == nullptr || parent_->EnabledWithParents());
}

void TControl::WithdrawFromInput() {
    if (TSurface* const surface = Surface()) surface->Withdraw(*this);
}

// What follows the parent

void TControl::NotifyChildren(void (*notice)(TControl&)) {
    TWinControl* const self = AsWinControl();
    if (self == nullptr) return;
    for (TControl* const control : self->frameControls_) notice(*control);
    for (std::size_t i = 0; i < self->controls_.size(); ++i) notice(*self->controls_[i]);
}

void TControl::FollowParent() {
    if (parent_ == nullptr) return;
    if (parentColor_) ApplyColor(parent_->color_);
    if (parentShowHint_) ApplyShowHint(parent_->showHint_);
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    parentColor_ = false;
    ApplyColor(color);
}

void TControl::ApplyColor(TColor color) {
    if (std::exchange(color_, color) == color) return;
    ColorChanged();
    NotifyChildren([](TControl& child) { child.FollowParent(); });
}

void TControl::SetParentColor(bool follow) {
    parentColor_ = follow;
    FollowParent();
}

void TControl::SetShowHint(bool show) {
    if (show == showHint_) return;
    parentShowHint_ = false;
    ApplyShowHint(show);
}

void TControl::ApplyShowHint(bool show) {
    if (std::exchange(showHint_, show) == show) return;
    ShowHintChanged();
    NotifyChildren([](TControl& child) { child.FollowParent(); });
}

void TControl::SetParentShowHint(bool follow) {
    parentShowHint_ = follow;
    FollowParent();
}

void TControl::SetParentFont(bool follow) {
    if (std::exchange(parentFont_, follow) != follow && parent_ != nullptr) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || parent_ == nullptr) return;
    takingParentFont_ = true;
    const ScopeExit taken{[this] { takingParentFont_ = false; }};
    SetFont(parent_->font_);
}

void TControl::FontEdited() {
    if (!takingParentFont_) parentFont_ = false;
    FontChanged();
    NotifyChildren([](TControl& child) { child.ParentFontChanged(); });
}

void TControl::SetText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    TextChanged();
}

void TControl::SetCursor(TCursor cursor) {
    if (std::exchange(cursor_, cursor) == cursor) return;
    if (TSurface* const surface = Surface()) surface->Mouse().UpdateCursor();
}

TPopupMenu* TControl::PopupMenu() const {
    return static_cast<TPopupMenu*>(popupMenu_.Get());
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
}

// Painting

void TControl::Invalidate() {
    InvalidateInParent(bounds_);
}

void TControl::InvalidateRect(const TRect& rect) {
    InvalidateInParent(rect.Intersection(ClientRect()).Moved(bounds_.left + insets_.left, bounds_.top + insets_.top));
}

// The rectangle is in the same coordinates as the bounds.
void TControl::InvalidateInParent(TRect rect) {
    if (!IsShown() || rect.Empty()) return;
    // A hidden parent marks nothing of its own, so the rectangle need not be carried into it: the elements of a
    // diagram loaded only to be compiled change size and face many times and never reach a surface.
    if (parent_ != nullptr && !parent_->IsShown()) return;
    if (parent_ == nullptr) {
        if (TSurface* const surface = AsSurface()) surface->MarkDirty(rect);
    } else if (inFrame_) {
        parent_->InvalidateInParent(rect.Moved(parent_->bounds_.TopLeft()));
    } else {
        parent_->InvalidateRect(rect);
    }
}

void TControl::PaintTo(TCanvas& canvas, TPoint topLeft) {
    if (TWinControl* const container = AsWinControl()) {
        container->CreateHandles();
    } else if (parent_ != nullptr) {
        parent_->HandleNeeded();
    }
    const TCanvas::InkScope ink{canvas};
    const TCanvas::ClipScope clip{canvas};
    canvas.MoveOrigin(topLeft - bounds_.TopLeft());
    PaintInParent(canvas);
}

void TControl::PaintInParent(TCanvas& canvas) {
    if (!canvas.IsVisible(bounds_)) return;
    const TCanvas::ClipScope clip{canvas, bounds_};
    canvas.MoveOrigin(bounds_.TopLeft());
    PaintTree(canvas);
}

void TControl::PaintTree(TCanvas& canvas) {
    PaintStep(canvas, [&] { Paint(canvas); });
}

// A control that fails is reported once: closing the box repaints it, and would bring the next.
void TControl::PaintStep(TCanvas& canvas, const std::function<void()>& paint) {
    const TCanvas::ClipScope clip{canvas};
    canvas.pen = {};
    canvas.brush = {.color = color_};
    canvas.font = font_.Data();
    try {
        paint();
    } catch (...) {
        if (!std::exchange(paintFailed_, true)) ReportExceptionLater(std::current_exception());
    }
}

void TControl::ToggleOverlay(const TOverlayShape& shape) {
    if (TSurface* const surface = Surface()) surface->ToggleOverlayOf(*this, shape);
}

// Input

bool TControl::MouseCapture() const {
    TSurface* const surface = Surface();
    return surface != nullptr && surface->Mouse().Capture() == this;
}

void TControl::SetMouseCapture(bool capture) {
    if (capture && Surface() != nullptr) Surface()->Mouse().HoldCapture(*this);
    if (!capture && MouseCapture()) Surface()->Mouse().DropCapture();
}

bool TControl::MouseInside() const {
    TSurface* const surface = Surface();
    return surface != nullptr && ContainsControl(surface->Mouse().Hovered());
}

bool TControl::BeginDrag(TObject& dragged) {
    const Ref<TSurface> surface = Surface();
    if (!surface || surface->Host() == nullptr) return false;
    const Pin pin{*this};
    surface->Mouse().CancelCapture();
    Fire(OnStartDrag.Get(), *this);
    const bool dropped = surface && surface->Host() != nullptr && surface->Host()->RunDrag(dragged);
    if (!IsDestroying()) Call(OnEndDrag, *this, dropped);
    return dropped;
}

bool TControl::GetHint(THintInfo& info) {
    info.text = GetShortHint(hint_);
    return !info.text.empty();
}

void TControl::MouseDown(const TMouseEvent& event) {
    Call(OnMouseDown, *this, event);
}

void TControl::MouseMove(const TMouseEvent& event) {
    Call(OnMouseMove, *this, event);
}

void TControl::MouseUp(const TMouseEvent& event) {
    Call(OnMouseUp, *this, event);
}

bool TControl::MouseWheel(const TWheelEvent& event) {
    return Call(OnMouseWheel, *this, event);
}

bool TControl::ContextPopup(std::optional<TPoint> position) {
    if (Call(OnContextPopup, *this, position) || IsDestroying()) return true;
    if (PopupMenu() == nullptr) return false;
    PopupMenu()->Popup(this, ClientToScreen(position.value_or(TPoint{})));
    return true;
}

bool TControl::DragOver(TObject& dragged, TPoint position) {
    return Call(OnDragOver, *this, dragged, position);
}

void TControl::DragDrop(TObject& dragged, TPoint position) {
    Call(OnDragDrop, *this, dragged, position);
}

}  // namespace velmora
