// The spin buttons of schemes: an increase and a decrease button, stacked or side by side, that step a ranged value
// by its line or page increment once a click or key press, and once a period while held.
#pragma once

#include "desktop/mimic/ranges/range_input.h"

namespace velmora {

class TMsUpDown : public TMsRangeInput {
    VELMORA_CLASS(TMsUpDown, TMsRangeInput)

    enum class ButtonState : std::uint8_t { Normal = 0, Hot = 1, Pressed = 2, Disabled = 4 };

    TMsUpDown();

    ButtonState IncreaseState() const { return increase_; }
    ButtonState DecreaseState() const { return decrease_; }
    // In control pixels, after layout.
    const TRect& IncreaseRect() const { return increaseRect_; }
    const TRect& DecreaseRect() const { return decreaseRect_; }

    void Rotate(TRotateType rotate) override;

protected:
    void Init() override;
    void Resize() override;
    void ScaleHook() override;
    void UpdateToolTip() override;
    void AutoIncTick() override;
    void AbandonPress() override;
    void EnabledChanged() override;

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
    void UpdateLayout();
    ButtonState Resting() const { return Enabled() ? ButtonState::Normal : ButtonState::Disabled; }
    void SetStates(ButtonState increase, ButtonState decrease);

    bool lineStep_ = true;
    bool overIncrease_ = false;
    bool overDecrease_ = false;
    ButtonState increase_ = ButtonState::Normal;
    ButtonState decrease_ = ButtonState::Normal;
    TKey heldKey_ = TKey::None;
    bool pressed_ = false;
    TRect increaseRect_;
    TRect decreaseRect_;
};

}  // namespace velmora
