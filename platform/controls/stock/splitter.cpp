#include "platform/controls/stock/splitter.h"

#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"

namespace velmora {
namespace {

constexpr int kDefaultThickness = 3;
constexpr std::uint8_t kMarkOpacity = 128;

// How far the control's outer edge lies from the side that it is aligned to, up to a constant.
int Depth(const TControl& control) {
    const TRect& bounds = control.BoundsRect();
    switch (control.Align()) {
        case TAlign::alLeft: return bounds.left;
        case TAlign::alRight: return -bounds.right;
        case TAlign::alTop: return bounds.top;
        default: return -bounds.bottom;
    }
}

}  // namespace

VELMORA_DESCRIBE(TSplitter) {
    publish::Align(c).Default(TAlign::alLeft);
    c.Field("AutoSnap", &TSplitter::autoSnap_).Default(true);
    c.Property("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false);
    publish::Color(c);
    publish::Constraints(c);
    c.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(kDefaultMinSize);
    publish::ParentColor(c);
    c.Field("ResizeStyle", &TSplitter::resizeStyle_).Default(TResizeStyle::rsPattern);
    publish::Visible(c);
    c.Redeclare("Width").Default(kDefaultThickness);
}

void TSplitter::Init() {
    Inherited::Init();
    SetSize({kDefaultThickness, kDefaultThickness});
    SetAlign(TAlign::alLeft);
}

void TSplitter::Done() {
    EndSizing();
    Inherited::Done();
}

void TSplitter::Paint(TCanvas& canvas) {
    canvas.FillRect(ClientRect());
    if (beveled_) DrawEdge(canvas, ClientRect(), TEdge::RaisedInner);
}

TCursor TSplitter::CursorAt(TPoint /*point*/) {
    if (Cursor() != TCursor::crDefault) return Cursor();
    return MovesSideways() ? TCursor::crHSplit : TCursor::crVSplit;
}

TControl* TSplitter::FindNeighbour() const {
    if (Parent() == nullptr) return nullptr;
    const auto touches = [this](const TControl* other) {
        const int gap = Depth(*this) - Depth(*other) - LengthOf(*other);
        return other != this && other->Align() == Align() && other->IsShown() && gap >= 0;
    };
    TControl* nearest = nullptr;
    for (TControl* const other : Parent()->Controls()) {
        if (touches(other) && (nearest == nullptr || Depth(*other) >= Depth(*nearest))) nearest = other;
    }
    return nearest;
}

int TSplitter::LargestSize() const {
    int room = (MovesSideways() ? Parent()->ClientWidth() : Parent()->ClientHeight()) - minSize_;
    for (const TControl* const other : Parent()->Controls()) {
        const bool sideways = other->Align() == TAlign::alLeft || other->Align() == TAlign::alRight;
        const bool upright = other->Align() == TAlign::alTop || other->Align() == TAlign::alBottom;
        if (other != neighbour_ && other->IsShown() && (MovesSideways() ? sideways : upright)) room -= LengthOf(*other);
    }
    return std::max(room, 0);
}

int TSplitter::MouseInParent(TPoint position) const {
    return MovesSideways() ? Left() + position.x : Top() + position.y;
}

// Where the bar lies once the neighbour has the new size.
TRect TSplitter::ShiftedBounds() const {
    const int shift = (newSize_ - LengthOf(*neighbour_)) * Direction();
    return MovesSideways() ? BoundsRect().Moved(shift, 0) : BoundsRect().Moved(0, shift);
}

bool TSplitter::CanResize(int& newSize) {
    const auto handler = OnCanResize;
    return !handler || handler(*this, newSize);
}

void TSplitter::MouseDown(const TMouseEvent& event) {
    Inherited::MouseDown(event);
    if (!event.IsLeft()) return;
    neighbour_ = FindNeighbour();
    if (!neighbour_) return;
    grabbedAt_ = MouseInParent(event.position);
    oldSize_ = newSize_ = LengthOf(*neighbour_);
    ShowMark(true);
}

void TSplitter::MouseMove(const TMouseEvent& event) {
    Inherited::MouseMove(event);
    if (!neighbour_) return;
    int size = std::min(oldSize_ + (MouseInParent(event.position) - grabbedAt_) * Direction(), LargestSize());
    if (size < minSize_) size = autoSnap_ ? 0 : minSize_;
    if (!CanResize(size) || !neighbour_) return;
    newSize_ = size;
    if (resizeStyle_ == TResizeStyle::rsUpdate) ApplySize();
    ShowMark(true);
}

void TSplitter::MouseUp(const TMouseEvent& event) {
    Inherited::MouseUp(event);
    if (!event.IsLeft()) return;
    if (neighbour_ && resizeStyle_ != TResizeStyle::rsUpdate) ApplySize();
    EndSizing();
}

void TSplitter::ApplySize() {
    if (newSize_ == LengthOf(*neighbour_)) return;
    {
        // The neighbour is put a pixel outside the bar, so that the two keep their order even when it is closed.
        const TWinControl::AlignLock lock{*Parent()};
        const TRect bar = ShiftedBounds();
        TRect bounds = neighbour_->BoundsRect();
        const int start = Direction() > 0 ? -newSize_ - 1 : LengthOf(*this) + 1;
        if (MovesSideways()) {
            bounds = TRect::At({bar.left + start, bounds.top}, {newSize_, bounds.Height()});
        } else {
            bounds = TRect::At({bounds.left, bar.top + start}, {bounds.Width(), newSize_});
        }
        neighbour_->SetBounds(bounds);
        SetBounds(bar);
    }
    Moved();
}

void TSplitter::ShowMark(bool show) {
    if (Parent() == nullptr) return;
    if (mark_) Parent()->ToggleOverlay(*std::exchange(mark_, std::nullopt));
    const bool marked = resizeStyle_ == TResizeStyle::rsLine || resizeStyle_ == TResizeStyle::rsPattern;
    if (!show || !marked || !neighbour_) return;
    const TBrush shade{.color = clBlack, .opacity = resizeStyle_ == TResizeStyle::rsLine ? kOpaque : kMarkOpacity};
    mark_ = TOverlayShape::Box(TOverlayShape::Kind::Rectangle, ShiftedBounds(), kNoPen, shade);
    Parent()->ToggleOverlay(*mark_);
}

void TSplitter::EndSizing() {
    ShowMark(false);
    neighbour_ = nullptr;
}

}  // namespace velmora
