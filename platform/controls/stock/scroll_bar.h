// A scroll bar with 32-bit positions from Min to Max - Page + 1. It serves alone, and in the frame of a scrolling
// control. OnScroll tells what the user did and may change where that leads; OnChange follows every new position.
#pragma once

#include "platform/controls/graphics/parts.h"
#include "platform/controls/services/timer.h"
#include "platform/controls/win_control.h"

namespace velmora {

VELMORA_ENUM(TScrollBarKind, sbHorizontal, sbVertical);

enum class TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

struct TScrollRange {
    int min = 0;
    int max = 100;
    int page = 0;

    int LastPosition() const;
    bool Scrolls() const { return LastPosition() > min; }
    bool operator==(const TScrollRange&) const = default;
};

class TScrollBar : public TCustomControl {
    VELMORA_CLASS(TScrollBar, TCustomControl)

    static constexpr int kThickness = 16;

    std::function<void(TObject& sender, TScrollCode code, int& position)> OnScroll;
    TNotifyEvent OnChange;

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind kind) { SetAndInvalidate(kind_, kind); }
    const TScrollRange& Range() const { return range_; }
    void SetRange(const TScrollRange& range);
    int Position() const { return position_; }
    void SetPosition(int position);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int step) { smallChange_ = step; }
    // 0 means the page.
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int step) { largeChange_ = step; }

    // As if the user had done it. `thumb` is the position of scTrack and scPosition.
    void Scroll(TScrollCode code, int thumb = 0);
    bool Tracking() const { return pressed_ == Zone::Thumb; }
    TRect ThumbRect() const { return ZoneRect(Zone::Thumb); }

    bool DesignHitTest(TPoint /*point*/) override { return !IsDesigning(); }

protected:
    void Paint(TCanvas& canvas) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    void MouseLeave() override { SetAndInvalidate(hot_, Zone::None); }
    void CaptureLost() override { EndScroll(); }

private:
    enum class Zone { LineUp, LineDown, PageUp, PageDown, Thumb, None };

    // Lengths along the bar.
    struct Track {
        int button = 0;
        int thumbStart = 0;
        int thumbLength = 0;
        int travel = 0;
    };

    bool IsVertical() const { return kind_ == TScrollBarKind::sbVertical; }
    int Along(TPoint point) const { return IsVertical() ? point.y : point.x; }
    Track Measure() const;
    TRect ZoneRect(Zone zone) const;
    Zone ZoneAt(TPoint point) const;
    TPartStates StatesOf(Zone zone) const;
    std::int64_t Destination(TScrollCode code, int thumb) const;
    void Step();
    void TrackThumb(TPoint point);
    void EndScroll();

    TScrollBarKind kind_ = TScrollBarKind::sbHorizontal;
    TScrollRange range_;
    int position_ = 0;
    int smallChange_ = 1;
    int largeChange_ = 0;
    Zone pressed_ = Zone::None;
    Zone hot_ = Zone::None;
    TPoint mouse_;
    int grabOffset_ = 0;
    int trackPosition_ = 0;
    TTimer repeat_;
};

}  // namespace velmora
