// What the track bar and the up-down share on top of the ranged-value base: the operator's steps with their journal
// lines, the value as a number for the geometry, the tool tip's text, and the end of a held press. A press or key
// that auto-repeats ends on its release, and also, sending nothing more, when the element loses the focus or the
// mouse capture, or is hidden or disabled: a release that never comes must not drive the value to its limit.
#pragma once

#include "desktop/mimic/elements/range_control.h"

namespace velmora {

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
    const std::string& ShownToolTip() const { return toolTip_; }
    // In control pixels; the text is placed by the element.
    TPoint ToolTipPlace() const { return toolTipPlace_; }

    // IVelFlipTool: the elements cannot flip; they rotate by changing their orientation.
    bool CanFlip(TFlipType /*flip*/) override { return false; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType /*flip*/) override {}

    void SetOrient(TOrient orient) override;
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
    void SetToolTip(std::string text, TPoint place);

    void SetFocused(bool focused) override;
    void CaptureLost() override;
    void VisibleChanged() override;
    void EnabledChanged() override;

    virtual std::string_view Caption() const = 0;
    virtual std::string_view BlockedText() const = 0;

private:
    std::string toolTip_;
    TPoint toolTipPlace_;
};

}  // namespace velmora
