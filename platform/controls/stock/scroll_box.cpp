#include "platform/controls/stock/scroll_box.h"

#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {
namespace {

constexpr int kThickness = TScrollBar::kThickness;
constexpr int kLineStep = 16;
constexpr int kLinesPerNotch = 3;

// How far to scroll for [from, to) to lie within [0, length); its start wins when it cannot.
int ShiftIntoView(int from, int to, int length) {
    return std::min(from, std::max(to - length, 0));
}

}  // namespace

VELMORA_DESCRIBE(TScrollingControl) {}

void TScrollingControl::Init() {
    Inherited::Init();
    horzBar_ = MakeBar(TScrollBarKind::sbHorizontal);
    vertBar_ = MakeBar(TScrollBarKind::sbVertical);
}

TScrollBar* TScrollingControl::MakeBar(TScrollBarKind kind) {
    TScrollBar* const bar = New<TScrollBar>(nullptr);
    bar->SetKind(kind);
    bar->Hide();
    InsertFrameControl(*bar);
    return bar;
}

void TScrollingControl::ShowScrollBars(bool horizontal, bool vertical) {
    horzBar_->SetVisible(horizontal);
    vertBar_->SetVisible(vertical);
    FrameChanged();
}

TSize TScrollingControl::SizeWithoutBars() const {
    const TRect inside = BoundsRect().Shrunk(BorderInsets());
    return {std::max(inside.Width(), 0), std::max(inside.Height(), 0)};
}

void TScrollingControl::FrameChanged() {
    const auto room = [](const TScrollBar* bar) { return bar != nullptr && bar->Visible() ? kThickness : 0; };
    SetClientInsets(BorderInsets() + TInsets{.right = room(vertBar_), .bottom = room(horzBar_)});
    PlaceBars();
}

void TScrollingControl::Resize() {
    PlaceBars();
    Inherited::Resize();
}

void TScrollingControl::PlaceBars() {
    if (!horzBar_ || !vertBar_) return;
    const TRect client = ClientRect().Moved(ClientInsets().left, ClientInsets().top);
    horzBar_->SetBounds({client.left, client.bottom, client.right, client.bottom + kThickness});
    vertBar_->SetBounds({client.right, client.top, client.right + kThickness, client.bottom});
}

void TScrollingControl::PaintFrame(TCanvas& canvas) {
    if (horzBar_->Visible() && vertBar_->Visible()) {
        canvas.FillRect(TRect::At({vertBar_->Left(), horzBar_->Top()}, {kThickness, kThickness}), clBtnFace);
    }
    Inherited::PaintFrame(canvas);
}

VELMORA_DESCRIBE(TScrollBox) {}

void TScrollBox::Init() {
    constexpr TSize kDefaultSize{185, 41};
    Inherited::Init();
    for (TScrollBar* const bar : {&HorzBar(), &VertBar()}) {
        bar->SetSmallChange(kLineStep);
        bar->OnChange = [this](TObject&) { FollowBars(); };
    }
    SetControlOption(TControlOption::csAcceptsControls);
    SetControlOption(TControlOption::csAlignsAll);
    SetBorderStyle(TBorderStyle::bsSingle);
    SetSize(kDefaultSize);
}

// An aligned child stretches with the box, so only its other dimension counts.
TSize TScrollBox::Range() const {
    if (range_) return *range_;
    TSize range;
    for (const TControl* const child : Controls()) {
        if (!child->IsShown()) continue;
        const TPoint end = child->BoundsRect().BottomRight() + scrolled_;
        const TAlign align = child->Align();
        if (align == TAlign::alNone || align == TAlign::alLeft) range.width = std::max(range.width, end.x);
        if (align == TAlign::alNone || align == TAlign::alTop) range.height = std::max(range.height, end.y);
    }
    return range;
}

void TScrollBox::SetRange(std::optional<TSize> range) {
    if (std::exchange(range_, range) != range) Realign();
}

void TScrollBox::SetScrollPosition(TPoint position) {
    HorzBar().SetPosition(position.x);
    VertBar().SetPosition(position.y);
}

void TScrollBox::ScrollInView(const TControl& control) {
    if (&control == this || !ContainsControl(&control)) return;
    ScrollInView(control.BoundsRect().Moved(control.Parent()->MapTo(*this, {})));
}

void TScrollBox::ScrollInView(const TRect& rect) {
    SetScrollPosition(scrolled_ + TPoint{ShiftIntoView(rect.left, rect.right, ClientWidth()),
                                         ShiftIntoView(rect.top, rect.bottom, ClientHeight())});
}

void TScrollBox::AdjustClientRect(TRect& rect) {
    UpdateBars();
    const TSize range = Range();
    rect = TRect::At(-scrolled_, {std::max(range.width, ClientWidth()), std::max(range.height, ClientHeight())});
}

void TScrollBox::AlignControls(TRect& rect) {
    Inherited::AlignControls(rect);
    UpdateBars();
}

void TScrollBox::UpdateBars() {
    const TSize range = Range();
    const TSize room = SizeWithoutBars();
    // Each bar takes room, and so may call for the other.
    const bool tooHigh = range.height > room.height;
    const bool horizontal = range.width > room.width - (tooHigh ? kThickness : 0);
    const bool vertical = range.height > room.height - (horizontal ? kThickness : 0);
    ShowScrollBars(horizontal, vertical);
    HorzBar().SetRange({.max = range.width - 1, .page = ClientWidth()});
    VertBar().SetRange({.max = range.height - 1, .page = ClientHeight()});
}

void TScrollBox::FollowBars() {
    const TPoint position{HorzBar().Position(), VertBar().Position()};
    const TPoint shift = std::exchange(scrolled_, position) - position;
    {
        const AlignLock lock{*this};
        for (int i = 0; i < ControlCount(); ++i) Controls()[i]->SetBounds(Controls()[i]->BoundsRect().Moved(shift));
    }
    Invalidate();
    Fire(OnScrolled, *this);
}

bool TScrollBox::MouseWheel(const TWheelEvent& event) {
    if (Inherited::MouseWheel(event)) return true;
    TScrollBar& bar = event.shift.Has(TShift::ssShift) ? HorzBar() : VertBar();
    if (!bar.Visible() || event.shift.Has(TShift::ssCtrl)) return false;
    bar.SetPosition(bar.Position() - event.notches * kLinesPerNotch * bar.SmallChange());
    return true;
}

void TScrollBox::ActiveControlChanged(TWinControl* active) {
    if (active != this && ContainsControl(active)) AutoScrollInView(*active);
}

}  // namespace velmora
