// The slider of schemes: a channel with a thumb and tick marks, horizontal or vertical, that shows a ranged value and
// lets the operator change it by dragging the thumb, clicking or holding on the channel, or with the keyboard. Every
// change goes out through the position-change actions; steps and the end of a drag are journalled.
#pragma once

#include "desktop/mimic/ranges/range_input.h"

namespace velmora {

VELMORA_ENUM(TTickSide, tsNone, tsTopLeft, tsBottomRight, tsBoth);

class TMsTrackBar : public TMsRangeInput {
    VELMORA_CLASS(TMsTrackBar, TMsRangeInput)

    enum class ThumbState : std::uint8_t { Normal = 0, Hot = 1, Pressed = 2, Focused = 3 };
    // A kind of tick that would number more than this keeps only its two end ticks.
    static constexpr int kMaxTicks = 10000;

    TMsTrackBar();

    bool AlignSliderByTicks() const { return alignSliderByTicks_; }
    void SetAlignSliderByTicks(bool align) { alignSliderByTicks_ = align; }
    bool SliderVisible() const { return sliderVisible_; }
    void SetSliderVisible(bool visible);
    int ThumbSize() const { return thumbSize_; }
    void SetThumbSize(int size);
    TTickSide TickSide() const { return tickSide_; }
    void SetTickSide(TTickSide side);
    int TickSize() const { return tickSize_; }
    void SetTickSize(int size);
    std::string TickStepStr() const;
    void SetTickStepStr(std::string_view text);
    // A step that is not positive draws no ticks and snaps nothing.
    double TickStep() const;

    ThumbState State() const { return state_; }
    bool Dragging() const { return state_ == ThumbState::Pressed && MouseCapture(); }
    const TBasicValue& DragValue() const { return dragValue_; }
    // In control pixels, after layout.
    const TRect& TickBandA() const { return bandA_; }
    const TRect& ChannelArea() const { return channel_; }
    const TRect& Track() const { return track_; }
    const TRect& TickBandB() const { return bandB_; }
    const TRect& Thumb() const { return thumb_; }
    // The value that a press or a drag at that point chooses: snapped when asked, in the type, within the range.
    TBasicValue ValueAt(TPoint point) const;
    // The values that ticks are drawn at, in order.
    std::vector<double> TickValues() const;

    void Rotate(TRotateType rotate) override;

protected:
    void Init() override;
    void ScaleHook() override;
    void ApplyPositionCondition() override;
    void UpdateToolTip() override;
    void AutoIncTick() override;
    void AbandonPress() override;
    void SetFocused(bool focused) override;

    void RunKeyDown(TKeyEvent& event) override;
    void RunKeyUp(TKeyEvent& event) override;
    void RunMouseDown(const TMouseEvent& event) override;
    void RunMouseMove(const TMouseEvent& event) override;
    void RunMouseUp(const TMouseEvent& event) override;
    void RunMouseLeave() override;

    void PaintImage(TCanvas& canvas) override;

    std::string_view Caption() const override;
    std::string_view BlockedText() const override;

private:
    enum class KeyDirection : std::uint8_t { None = 0, Increase = 1, Decrease = 2 };

    void UpdateLayout();
    // Where a value's thumb centre lies along the tick band, unscaled.
    int CentreOf(double value, bool limited) const;
    int Scaled(int value) const;
    void ChangeState(ThumbState state);
    ThumbState RestingState() const { return Focused() ? ThumbState::Focused : ThumbState::Normal; }
    bool OverThumb(TPoint point) const { return sliderVisible_ && thumb_.Contains(point); }
    // Towards the target chosen at the press, while it still lies on that side of the position.
    void PageTowardsTarget(bool automatic);
    void PaintThumb(TCanvas& canvas);
    void PaintTicks(TCanvas& canvas, const TRect& band);

    // Held as a number and read in the element's type, so that it follows a change of the type.
    double tickStep_ = 10;
    bool sliderVisible_ = true;
    int thumbSize_ = 11;
    bool alignSliderByTicks_ = true;
    TTickSide tickSide_ = TTickSide::tsBottomRight;
    int tickSize_ = 5;
    ThumbState state_ = ThumbState::Normal;
    bool lineStep_ = true;
    KeyDirection keyDirection_ = KeyDirection::None;
    TKey heldKey_ = TKey::None;
    TRect origBandA_;
    TRect bandA_, channel_, track_, bandB_, thumb_;
    TPoint lastPoint_;
    TBasicValue pagingTarget_;
    int pagingDirection_ = 0;
    TBasicValue dragValue_;
    TBasicValue lastSent_;
    bool pressed_ = false;
};

}  // namespace velmora
