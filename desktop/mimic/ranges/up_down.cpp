#include "desktop/mimic/ranges/up_down.h"

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kIncrease = "Больше-меньше \"%s\" УВЕЛИЧЕНИЕ текущего значения"_cp;
constexpr std::string_view kDecrease = "Больше-меньше \"%s\" УМЕНЬШЕНИЕ текущего значения"_cp;
// The first letter of "aвтоматическое" is a Latin a, as the journal has always had it.
constexpr std::string_view kAutoIncrease = "Больше-меньше \"%s\" aвтоматическое УВЕЛИЧЕНИЕ текущего значения"_cp;
constexpr std::string_view kAutoDecrease = "Больше-меньше \"%s\" aвтоматическое УМЕНЬШЕНИЕ текущего значения"_cp;
constexpr std::string_view kToMinimum = "Больше-меньше \"%s\" установка значения в МИНИМУМ"_cp;

using enum TMsUpDown::ButtonState;

bool DecreaseKey(TKey key) {
    return key == TKey::PageDown || key == TKey::Left || key == TKey::Down;
}

bool IncreaseKey(TKey key) {
    return key == TKey::PageUp || key == TKey::Up || key == TKey::Right;
}

TPartStates PartStates(TMsUpDown::ButtonState state, bool enabled) {
    if (!enabled || state == Disabled) return {TPartState::Disabled};
    if (state == Pressed) return {TPartState::Pressed};
    if (state == Hot) return {TPartState::Hot};
    return {};
}

}  // namespace

VELMORA_DESCRIBE(TMsUpDown) {
    publish::Enabled(c);
    c.Redeclare("Orient").Default(TOrient::oVert);
    publish::ParentColor(c).Default(true);
    publish::TabOrder(c).Default(-1);
    c.Redeclare("TabStop").Default(true);
}

TMsUpDown::TMsUpDown() {
    SetTabStop(true);
    SetUseParentFont(false);
    SetParentColor(true);
}

void TMsUpDown::Init() {
    Inherited::Init();
    SetDefaultRect(TRect::At({Left(), Top()}, {17, 25}), true);
}

void TMsUpDown::Resize() {
    Inherited::Resize();
    UpdateLayout();
}

void TMsUpDown::ScaleHook() {
    Inherited::ScaleHook();
    UpdateLayout();
}

void TMsUpDown::UpdateLayout() {
    const int wc = Width();
    const int hc = Height();
    if (Orient() == TOrient::oVert) {
        increaseRect_ = {0, 0, wc, hc / 2};
        decreaseRect_ = {0, hc - hc / 2, wc, hc};
    } else {
        decreaseRect_ = {0, 0, wc / 2, hc};
        increaseRect_ = {wc - wc / 2, 0, wc, hc};
    }
}

void TMsUpDown::SetStates(ButtonState increase, ButtonState decrease) {
    if (increase == increase_ && decrease == decrease_) return;
    increase_ = increase;
    decrease_ = decrease;
    Invalidate();
}

void TMsUpDown::EnabledChanged() {
    Inherited::EnabledChanged();
    SetStates(Resting(), Resting());
}

void TMsUpDown::AbandonPress() {
    StopAutoInc();
    HideTip();
    heldKey_ = TKey::None;
    pressed_ = false;
    SetStates(Resting(), Resting());
}

void TMsUpDown::UpdateToolTip() {
    const int wc = Width();
    const int hc = Height();
    constexpr int kGap = 6;
    PlaceTip(ToolTipText(Position()), [&](TSize size) {
        switch (PositionToolTip()) {
            case TToolTipPlace::ttpLeft: return TPoint{-size.width - kGap, hc / 2 - size.height / 2};
            case TToolTipPlace::ttpTop: return TPoint{wc / 2 - size.width / 2, -size.height - kGap};
            case TToolTipPlace::ttpRight: return TPoint{wc + kGap, hc / 2 - size.height / 2};
            default: return TPoint{wc / 2 - size.width / 2, hc + kGap};
        }
    });
}

// Keyboard

void TMsUpDown::RunKeyDown(TKeyEvent& event) {
    const TKey key = event.key;
    const bool decreases = DecreaseKey(key) || key == TKey::Home;
    const bool increases = IncreaseKey(key) || key == TKey::End;
    if (!decreases && !increases) return;
    // The auto-repeat timer steps a held key; the keyboard's own repeats would each step again.
    if (event.repeat) {
        event.handled = heldKey_ == key;
        return;
    }
    if (MouseCapture() || !Acts() || heldKey_ != TKey::None) return;
    // An arrow or page key waits while the other button is pressed; End and Home while their own button is.
    const bool sameButton = key == TKey::End || key == TKey::Home;
    if ((decreases != sameButton ? increase_ : decrease_) == Pressed) return;
    heldKey_ = key;
    if (decreases) {
        decrease_ = Pressed;
    } else {
        increase_ = Pressed;
    }
    if (key != TKey::Home && key != TKey::End) {
        lineStep_ = key != TKey::PageDown && key != TKey::PageUp;
        StartAutoInc();
    }
    Invalidate();
    event.handled = true;
}

void TMsUpDown::RunKeyUp(TKeyEvent& event) {
    const TKey key = event.key;
    if (!DecreaseKey(key) && !IncreaseKey(key) && key != TKey::Home && key != TKey::End) return;
    if (key != heldKey_) {
        // The release of a press that was ended (the focus went) or never taken: it sends nothing.
        event.handled = heldKey_ == TKey::None;
        return;
    }
    StopAutoInc();
    heldKey_ = TKey::None;
    const TBasicType type = DiapasonTypeNo();
    if (DecreaseKey(key)) {
        if (IsSingleStep()) StepAndSend(lineStep_, false, kDecrease);
        decrease_ = Normal;
    } else if (IncreaseKey(key)) {
        if (IsSingleStep()) StepAndSend(lineStep_, true, kIncrease);
        increase_ = Normal;
    } else {
        if (key == TKey::End && CompareBasicValues(type, Position(), Maximum()) < 0) SendValue(Maximum(), {});
        if (key == TKey::Home && CompareBasicValues(type, Position(), Minimum()) > 0) SendValue(Minimum(), kToMinimum);
        increase_ = decrease_ = Normal;
    }
    Invalidate();
    event.handled = true;
}

// Mouse

void TMsUpDown::RunMouseMove(const TMouseEvent& event) {
    overIncrease_ = increaseRect_.Contains(event.position);
    overDecrease_ = decreaseRect_.Contains(event.position);
    if (!Enabled()) return;
    if (!MouseCapture()) return SetStates(overIncrease_ ? Hot : Normal, overDecrease_ ? Hot : Normal);
    if (!pressed_) return;
    if (increase_ == Hot || increase_ == Pressed) {
        SetStates(overIncrease_ ? Pressed : Hot, Normal);
    } else if (decrease_ == Hot || decrease_ == Pressed) {
        SetStates(Normal, overDecrease_ ? Pressed : Hot);
    }
}

void TMsUpDown::RunMouseLeave() {
    if (!pressed_ && (increase_ != Resting() || decrease_ != Resting())) SetStates(Resting(), Resting());
}

void TMsUpDown::RunMouseDown(const TMouseEvent& event) {
    if (TakePopupShown() || !event.IsLeft() || !Acts() || heldKey_ != TKey::None) return;
    // The press itself says where the pointer is, even without a move before it.
    overIncrease_ = increaseRect_.Contains(event.position);
    overDecrease_ = decreaseRect_.Contains(event.position);
    if (!overIncrease_ && !overDecrease_) return;
    pressed_ = true;
    increase_ = overIncrease_ ? Pressed : Normal;
    decrease_ = overDecrease_ ? Pressed : Normal;
    lineStep_ = true;
    ShowTip();
    StartAutoInc();
    if (CanFocus()) SetFocus();
    Invalidate();
}

void TMsUpDown::RunMouseUp(const TMouseEvent& event) {
    if (!pressed_ || !event.IsLeft()) return;
    pressed_ = false;
    const ButtonState increase = increase_;
    const ButtonState decrease = decrease_;
    if (IsSingleStep()) {
        TBasicValue value = Position();
        if (increase == Pressed && StepPosition(value, true, true)) {
            SendValue(value, {});
        } else if (decrease == Pressed && StepPosition(value, true, false)) {
            SendValue(value, {});
        }
    }
    // The buttons stay as they were at the release, even where sending changed them, until the pointer moves.
    SetStates(increase, decrease);
    StopAutoInc();
    HideTip();
}

void TMsUpDown::AutoIncTick() {
    if (!AutoIncRunning() || FindOwnerScheme(this) == nullptr) return;
    if (!Acts()) return AbandonPress();
    SetTicked();
    // Held off its button, the press pauses.
    if (increase_ == Pressed) {
        if (StepAndSend(lineStep_, true, kAutoIncrease)) UpdateToolTip();
    } else if (decrease_ == Pressed) {
        if (StepAndSend(lineStep_, false, kAutoDecrease)) UpdateToolTip();
    }
}

// Painting

void TMsUpDown::PaintImage(TCanvas& canvas) {
    const bool vertical = Orient() == TOrient::oVert;
    DrawPart(canvas, vertical ? TPart::ArrowUp : TPart::ArrowRight, increaseRect_, PartStates(increase_, Enabled()));
    DrawPart(canvas, vertical ? TPart::ArrowDown : TPart::ArrowLeft, decreaseRect_, PartStates(decrease_, Enabled()));
}

void TMsUpDown::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rNone) return;
    SetOrient(Orient() == TOrient::oVert ? TOrient::oHorz : TOrient::oVert);
}

std::string_view TMsUpDown::Caption() const {
    return "Больше-меньше"_cp;
}

std::string_view TMsUpDown::BlockedText() const {
    return "Больше-меньше \"%s\" БЛОКИРОВАН"_cp;
}

}  // namespace velmora
