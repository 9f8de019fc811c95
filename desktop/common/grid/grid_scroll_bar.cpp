#include "desktop/common/grid/grid_scroll_bar.h"

#include <cstdint>

#include "desktop/common/grid/grid_view.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TGridScrollBar) {
    using T = TGridScrollBar;
    c.Property("Tracking", &T::Tracking, &T::SetTracking).Default(true);
    c.Property("Visible", &T::Visible, &T::SetVisible).Default(true);
}

TGridScrollBar::TGridScrollBar(TCustomGridView* grid, TScrollBarKind kind) : grid_{grid}, kind_{kind} {}

TPersistent* TGridScrollBar::GetOwner() const {
    return grid_;
}

int TGridScrollBar::Clamped(int position) const {
    const std::int64_t last = std::int64_t{max_} - pageSize_ + 1;
    std::int64_t value = position;
    if (value > last) value = last;
    if (value < min_) value = min_;
    return static_cast<int>(value);
}

void TGridScrollBar::SetRange(int min, int max, int pageSize, int arrowStep) {
    max = std::max(max, min);
    pageSize = static_cast<int>(std::clamp<std::int64_t>(pageSize, 0, std::int64_t{max} - min + 1));
    arrowStep = std::max(arrowStep, 0);
    if (min == min_ && max == max_ && pageSize == pageSize_ && arrowStep == arrowStep_) return;
    min_ = min;
    max_ = max;
    pageSize_ = pageSize;
    arrowStep_ = arrowStep;
    // The new range may leave the position outside it: move it in, scrolling the cells as well.
    const int position = Clamped(position_);
    if (position != position_) {
        if (grid_ != nullptr) grid_->ScrolledBy(*this, position_ - position);
        position_ = position;
        Changed();
    }
    WriteToWindow();
    RangeChanged();
}

void TGridScrollBar::SetVisible(bool visible) {
    visible_ = visible;
    WriteToWindow();
}

void TGridScrollBar::MoveTo(int position, TScrollCode code) {
    position = Clamped(position);
    if (position != position_) {
        BeforeScroll(code, position);
        position = Clamped(position);
    }
    if (position == position_) return;
    if (grid_ != nullptr) {
        grid_->EraseFocusFrame();
        grid_->ScrolledBy(*this, position_ - position);
    }
    position_ = position;
    if (grid_ != nullptr) grid_->RedrawFocusFrame();
    WriteToWindow();
    Changed();
}

void TGridScrollBar::HandleScrollMessage(TScrollCode code, int trackPosition) {
    BeginUpdate();
    try {
        switch (code) {
            case TScrollCode::scLineUp: MoveTo(position_ - arrowStep_, code); break;
            case TScrollCode::scLineDown: MoveTo(position_ + arrowStep_, code); break;
            case TScrollCode::scPageUp: MoveTo(position_ - pageSize_, code); break;
            case TScrollCode::scPageDown: MoveTo(position_ + pageSize_, code); break;
            case TScrollCode::scPosition: MoveTo(trackPosition, code); break;
            case TScrollCode::scTrack:
                if (tracking_) MoveTo(trackPosition, code);
                break;
            case TScrollCode::scTop: MoveTo(min_, code); break;
            case TScrollCode::scBottom: MoveTo(max_, code); break;
            case TScrollCode::scEndScroll: MoveTo(position_, code); break;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TGridScrollBar::EndUpdate() {
    if (--updateLock_ == 0) WriteToWindow();
}

void TGridScrollBar::WriteToWindow() {
    if (grid_ == nullptr || updateLock_ > 0) return;
    grid_->WriteScrollBar(*this);
}

void TGridScrollBar::Changed() {
    if (OnChange) OnChange(*this);
}

void TGridScrollBar::RangeChanged() {
    if (OnRangeChange) OnRangeChange(*this);
}

void TGridScrollBar::BeforeScroll(TScrollCode code, int& position) {
    if (OnScroll) OnScroll(*this, code, position);
}

void TGridScrollBar::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TGridScrollBar*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    BeginUpdate();
    SetRange(other->min_, other->max_, other->pageSize_, other->arrowStep_);
    SetPosition(other->position_);
    tracking_ = other->tracking_;
    visible_ = other->visible_;
    EndUpdate();
}

}  // namespace velmora
