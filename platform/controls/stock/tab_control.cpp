#include "platform/controls/stock/tab_control.h"

#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"

namespace velmora {
namespace {

constexpr TSize kDefaultSize{289, 193};
constexpr int kRaise = 2;  // how far the selected tab stands out
constexpr int kPaneInset = 4;
constexpr TSize kTabPadding{14, 7};
constexpr int kMinTabWidth = 42;
constexpr int kArrowWidth = 16;
constexpr TTextFormat kCaptionFormat{
    .alignment = TAlignment::taCenter, .layout = TTextLayout::tlCenter, .accelerator = true};

}  // namespace

VELMORA_DESCRIBE(TCustomTabControl) {}

void TCustomTabControl::Init() {
    Inherited::Init();
    tabs_.OnChange = [this] { TabsChanged(); };
    SetControlOption(TControlOption::csAcceptsControls);
    SetTabStop(true);
    SetSize(kDefaultSize);
}

void TCustomTabControl::TabsChanged() {
    tabIndex_ = std::min(std::max(tabIndex_, 0), tabs_.Count() - 1);
    PlaceTabs();
    Invalidate();
    Realign();
}

void TCustomTabControl::SetTabIndex(int index) {
    if (index < -1 || index >= tabs_.Count() || !SetAndInvalidate(tabIndex_, index) || index < 0) return;
    ScrollTabs(std::min(firstShown_, index));
    const TRect scroller = ScrollerRect();
    while (!scroller.Empty() && firstShown_ < index && TabRect(index).right > scroller.left) ++firstShown_;
}

void TCustomTabControl::SelectTab(int index) {
    if (index == tabIndex_ || index < 0 || index >= tabs_.Count() || !CanChange()) return;
    SetTabIndex(index);
    Change();
}

void TCustomTabControl::SetMultiLine(bool multiLine) {
    if (SetAndInvalidate(multiLine_, multiLine)) TabsChanged();
}

void TCustomTabControl::FontChanged() {
    Inherited::FontChanged();
    TabsChanged();
}

// Geometry

void TCustomTabControl::AdjustClientRect(TRect& rect) {
    PlaceTabs();
    rect = DisplayRect();
}

void TCustomTabControl::PlaceTabs() {
    const int room = ClientWidth() - 2 * kRaise;
    places_.clear();
    TabPlace next;
    for (const std::string& caption : tabs_) {
        next.width =
            std::max(MeasureText(Font().Data(), caption, kCaptionFormat).width + kTabPadding.width, kMinTabWidth);
        if (multiLine_ && next.left > 0 && next.left + next.width > room) next = {next.row + 1, 0, next.width};
        places_.push_back(next);
        next.left += next.width;
    }
    rowCount_ = places_.empty() ? 0 : next.row + 1;
    if (rowCount_ > 1) StretchRows();
    ScrollTabs(firstShown_);
}

void TCustomTabControl::StretchRows() {
    const std::int64_t room = std::max(ClientWidth() - 2 * kRaise, 1);
    std::vector<int> rowWidths(rowCount_);
    for (const TabPlace& place : places_) rowWidths[place.row] += place.width;
    for (TabPlace& place : places_) {
        const auto stretched = [&](int x) { return static_cast<int>(x * room / rowWidths[place.row]); };
        place = {place.row, stretched(place.left), stretched(place.left + place.width) - stretched(place.left)};
    }
}

int TCustomTabControl::RowHeight() const {
    return FontMetrics(Font().Data()).height + kTabPadding.height;
}

// The rows turn so that the selected tab's lies on the pane.
TRect TCustomTabControl::TabRect(int index) const {
    const int count = static_cast<int>(places_.size());
    if (index < 0 || index >= count) return {};
    const TabPlace& place = places_[index];
    const int selectedRow = places_[std::clamp(tabIndex_, 0, count - 1)].row;
    const int rowsAbovePane = (place.row - selectedRow + rowCount_) % rowCount_ + 1;
    const TPoint corner{kRaise + place.left - places_[firstShown_].left, PaneRect().top - rowsAbovePane * RowHeight()};
    return TRect::At(corner, {place.width, RowHeight()});
}

TRect TCustomTabControl::PaneRect() const {
    return ClientRect().Shrunk({.top = rowCount_ > 0 ? kRaise + rowCount_ * RowHeight() : 0});
}

TRect TCustomTabControl::DisplayRect() const {
    return PaneRect().Inflated(-kPaneInset);
}

TRect TCustomTabControl::ScrollerRect() const {
    const bool overflows =
        !multiLine_ && places_.size() > 1 && places_.back().left + places_.back().width > ClientWidth() - 2 * kRaise;
    return overflows ? TRect{ClientWidth() - 2 * kArrowWidth, kRaise, ClientWidth(), PaneRect().top} : TRect{};
}

void TCustomTabControl::ScrollTabs(int firstShown) {
    const int last = ScrollerRect().Empty() ? 0 : static_cast<int>(places_.size()) - 1;
    SetAndInvalidate(firstShown_, std::clamp(firstShown, 0, last));
}

int TCustomTabControl::IndexOfTabAt(TPoint point) const {
    for (int index = 0; index < tabs_.Count() && !ScrollerRect().Contains(point); ++index) {
        if (TabRect(index).Contains(point)) return index;
    }
    return -1;
}

// Painting

void TCustomTabControl::Paint(TCanvas& canvas) {
    DrawPart(canvas, TPart::TabPane, PaneRect());
    if (!EnabledWithParents()) canvas.font.color = clGrayText;
    for (int index = 0; index < tabs_.Count(); ++index) {
        if (index != tabIndex_) PaintTab(canvas, index);
    }
    if (tabIndex_ >= 0 && tabIndex_ < tabs_.Count()) PaintTab(canvas, tabIndex_);
    if (const TRect scroller = ScrollerRect(); !scroller.Empty()) {
        DrawPart(canvas, TPart::ArrowLeft, scroller.Shrunk({.right = kArrowWidth}));
        DrawPart(canvas, TPart::ArrowRight, scroller.Shrunk({.left = kArrowWidth}));
    }
}

void TCustomTabControl::PaintTab(TCanvas& canvas, int index) {
    const bool selected = index == tabIndex_;
    const TRect rect = TabRect(index);
    TPartStates states;
    states.Set(TPartState::Checked, selected);
    DrawPart(canvas, TPart::Tab, selected ? rect.Inflated(kRaise) : rect, states);
    DrawText(canvas, rect, tabs_[index], kCaptionFormat);
    if (selected && Focused()) canvas.DrawFocusRect(rect.Inflated(-1));
}

// Input

// A click on the selected tab is left to the designer, which selects the control with it.
bool TCustomTabControl::DesignHitTest(TPoint point) {
    const int index = IndexOfTabAt(point);
    return (index >= 0 && index != tabIndex_) || ScrollerRect().Contains(point);
}

void TCustomTabControl::MouseDown(const TMouseEvent& event) {
    if (const TRect scroller = ScrollerRect(); event.IsLeft() && scroller.Contains(event.position)) {
        ScrollTabs(firstShown_ + (event.position.x < scroller.Center().x ? -1 : 1));
    } else if (const int index = IndexOfTabAt(event.position); event.IsLeft() && index >= 0) {
        if (!IsDesigning()) SetFocus();
        SelectTab(index);
    }
    if (!IsDestroying()) Inherited::MouseDown(event);
}

void TCustomTabControl::KeyDown(TKeyEvent& event) {
    Inherited::KeyDown(event);
    if (event.handled || (event.key != TKey::Left && event.key != TKey::Right)) return;
    event.handled = true;
    SelectTab(tabIndex_ + (event.key == TKey::Left ? -1 : 1));
}

bool TCustomTabControl::DialogChar(char character) {
    const int index = IndexWhere(tabs_, [&](const std::string& caption) { return IsAccelerator(character, caption); });
    SelectTab(index);
    return index >= 0;
}

}  // namespace velmora
