// What the track bar and the up-down share on top of the ranged-value base: the operator's steps with their journal
// lines, the value as a number for the geometry, the tool tip's text, and the end of a held press. A press or key
// that auto-repeats ends on its release, and also, sending nothing more, when the element loses the focus or the
// mouse capture, or is hidden or disabled: a release that never comes must not drive the value to its limit.
#pragma once

#include "desktop/mimic/elements/range_control.h"
#include "platform/controls/win_control.h"

namespace velmora {

// The small window of a position tool tip: the text on the hint colour, above the elements beside its own, letting
// the mouse through.
class TRangeToolTip : public TCustomControl {
    VELMORA_CLASS(TRangeToolTip, TCustomControl)

    static constexpr int kPadding = 3;

    TRangeToolTip();
    // Sized to the text in the font given.
    void SetTip(std::string_view text, const TFontData& font);
    bool AcceptsMouseAt(TPoint /*point*/) override { return false; }

protected:
    void Paint(TCanvas& canvas) override;
};

class TMsRangeInput : public TCustomControlDiapasonValueElement, public IVelFlipTool {
    VELMORA_CLASS(TMsRangeInput, TCustomControlDiapasonValueElement)

    // The value as a number, 0 for one that has none; and a number in the element's type, clamped into the range.
    double AsDouble(const TBasicValue& value) const;
    TBasicValue FromDouble(double value) const;
    // Whether the operator's input may act: run time, inside a scheme, enabled, shown and not blocked.
    bool Acts() const;
    bool Blocked() const { return DisabledByConfig(); }

    // The text of the tool tip: the value shown, or formatted by ToolTipFormat ("?" when that fails).
    std::string ToolTipText(const TBasicValue& value) const;
    // The window of the tool tip while it shows, in the element's parent; null otherwise.
    TRangeToolTip* ToolTipWindow() const { return tip_.Get(); }

    // IVelFlipTool: the elements cannot flip; they rotate by changing their orientation.
    bool CanFlip(TFlipType /*flip*/) override { return false; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType /*flip*/) override {}

    void SetOrient(TOrient orient) override;
    // A scale that is not a positive number is ignored.
    void SetScale(double value) override;
    void Prepare() override;
    void AddHint(TStringList& lines) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kCurrentValue; }

protected:
    // Steps the position by a line or a page; when it moved, writes the journal line and runs the actions.
    bool StepAndSend(bool lineStep, bool up, std::string_view trace);
    // Moves to the value; a value equal to the position sends nothing.
    void SendValue(const TBasicValue& value, std::string_view trace);
    void Trace(std::string_view text) const;
    void ClampPosition(TBasicValue& value) override;
    // Ends a press or a held key without a step: the hooks below call it.
    virtual void AbandonPress() = 0;
    // Opens the tool tip, which UpdateToolTip fills and places, and closes it.
    void ShowTip();
    void HideTip();
    // Puts the text into the window, with its top left corner where `corner` says for the window's size, in the
    // element's pixels. Nothing while the tool tip is closed.
    void PlaceTip(std::string_view text, const std::function<TPoint(TSize)>& corner);
    void Done() override;

    void SetFocused(bool focused) override;
    void CaptureLost() override;
    void VisibleChanged() override;
    void EnabledChanged() override;

    virtual std::string_view Caption() const = 0;
    virtual std::string_view BlockedText() const = 0;

private:
    Owned<TRangeToolTip> tip_;
    bool tipOpen_ = false;
};

}  // namespace velmora
