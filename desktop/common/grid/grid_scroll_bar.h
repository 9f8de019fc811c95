// One of a grid's two scroll bars: the range, page and position that the grid scrolls by, written to the bar in the
// grid's frame. The horizontal one counts pixels, the vertical one rows (UnitPixels is the row height).
#pragma once

#include <functional>

#include "platform/components/persistent.h"
#include "platform/controls/stock/scroll_bar.h"

namespace velmora {

class TCustomGridView;

class TGridScrollBar : public TPersistent {
    VELMORA_CLASS(TGridScrollBar, TPersistent)

    TGridScrollBar(TCustomGridView* grid = nullptr, TScrollBarKind kind = TScrollBarKind::sbHorizontal);

    void Assign(const TPersistent& source) override;
    TPersistent* GetOwner() const override;

    TCustomGridView* Grid() const { return grid_; }
    TScrollBarKind Kind() const { return kind_; }
    int Position() const { return position_; }
    void SetPosition(int position) { MoveTo(position, TScrollCode::scEndScroll); }
    int Min() const { return min_; }
    void SetMin(int min) { SetRange(min, max_, pageSize_, arrowStep_); }
    int Max() const { return max_; }
    void SetMax(int max) { SetRange(min_, max, pageSize_, arrowStep_); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int page) { SetRange(min_, max_, page, arrowStep_); }
    int ArrowStep() const { return arrowStep_; }
    void SetArrowStep(int step) { SetRange(min_, max_, pageSize_, step); }
    int UnitPixels() const { return unitPixels_; }
    void SetUnitPixels(int pixels) { unitPixels_ = pixels < 1 ? 1 : pixels; }
    bool Tracking() const { return tracking_; }
    void SetTracking(bool tracking) { tracking_ = tracking; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    virtual void SetRange(int min, int max, int pageSize, int arrowStep);
    virtual void MoveTo(int position, TScrollCode code);
    // What the user did with the bar in the grid's frame.
    virtual void HandleScrollMessage(TScrollCode code, int trackPosition);
    // Puts range, page and position into the bar of the frame; hides it when it has nothing to scroll.
    virtual void WriteToWindow();

    void BeginUpdate() { ++updateLock_; }
    void EndUpdate();

    std::function<void(TGridScrollBar& sender, TScrollCode code, int& position)> OnScroll;
    std::function<void(TGridScrollBar& sender)> OnChange;
    std::function<void(TGridScrollBar& sender)> OnRangeChange;

protected:
    virtual void Changed();
    virtual void RangeChanged();
    virtual void BeforeScroll(TScrollCode code, int& position);

private:
    int Clamped(int position) const;

    TCustomGridView* const grid_;
    const TScrollBarKind kind_;
    int position_ = 0;
    int min_ = 0;
    int max_ = 0;
    int pageSize_ = 100;
    int arrowStep_ = 8;
    int unitPixels_ = 1;
    bool tracking_ = true;
    bool visible_ = true;
    int updateLock_ = 0;
};

}  // namespace velmora
