// Controls with scroll bars in their frame. TScrollingControl only has the bars, for a grid or an editor that scrolls
// its own drawing; TScrollBox moves its children with them.
#pragma once

#include "platform/controls/stock/framed_control.h"
#include "platform/controls/stock/scroll_bar.h"

namespace velmora {

class TScrollingControl : public TFramedControl {
    VELMORA_CLASS(TScrollingControl, TFramedControl)

    // Both are hidden at first. Showing one shrinks the client area, which calls Resize.
    TScrollBar& HorzBar() const { return *horzBar_; }
    TScrollBar& VertBar() const { return *vertBar_; }
    void ShowScrollBars(bool horizontal, bool vertical);
    // The client area as it would be without bars.
    TSize SizeWithoutBars() const;

protected:
    void Init() override;
    void Resize() override;
    void FrameChanged() override;
    void PaintFrame(TCanvas& canvas) override;

private:
    TScrollBar* MakeBar(TScrollBarKind kind);
    void PlaceBars();

    Ref<TScrollBar> horzBar_;
    Ref<TScrollBar> vertBar_;
};

// A child's Left and Top are less by the scroll position.
class TScrollBox : public TScrollingControl {
    VELMORA_CLASS(TScrollBox, TScrollingControl)

    TNotifyEvent OnScrolled;

    // The size of what can be scrolled over. Until it is set, it is what the children cover.
    TSize Range() const;
    void SetRange(std::optional<TSize> range);
    TPoint ScrollPosition() const { return scrolled_; }
    void SetScrollPosition(TPoint position);

    void ScrollInView(const TControl& control);
    // The rectangle is in client coordinates.
    void ScrollInView(const TRect& rect);

protected:
    void Init() override;
    void AdjustClientRect(TRect& rect) override;
    void AlignControls(TRect& rect) override;
    bool MouseWheel(const TWheelEvent& event) override;
    void ActiveControlChanged(TWinControl* active) override;

    // A control inside has got the focus. Here: scrolls it into view.
    virtual void AutoScrollInView(TControl& control) { ScrollInView(control); }

private:
    void UpdateBars();
    void FollowBars();

    std::optional<TSize> range_;
    TPoint scrolled_;
};

}  // namespace velmora
