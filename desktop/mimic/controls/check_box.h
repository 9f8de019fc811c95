// Check boxes and radio buttons of schemes. Their checked state always comes from their check condition, usually a
// point that their own actions write: a click only runs the check actions (or the uncheck actions when checked).
// Each carries a checked and an unchecked value that send actions can read from it.
#pragma once

#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/elements/control_element.h"
#include "desktop/mimic/values/basic_value.h"

namespace velmora {

// What the actions of checking and unchecking may run.
bool CheckAllowsActionType(TActionType type);

class TMsGetCheckBoxCheckedExecItem : public TGetCheckedExecItem {
    VELMORA_CLASS(TMsGetCheckBoxCheckedExecItem, TGetCheckedExecItem)

    void SetOwner(TComponent* owner) override;
};

class TMsRadioButtonCheckedExecItem : public TGetCheckedExecItem {
    VELMORA_CLASS(TMsRadioButtonCheckedExecItem, TGetCheckedExecItem)

    void SetOwner(TComponent* owner) override;
    // Pushes the evaluation into the owner's Checked.
    void ApplyToOwner();
};

#define VELMORA_CHECK_EVENT(Class, Base)                                                               \
    class Class : public Base {                                                                        \
        VELMORA_CLASS(Class, Base)                                                                     \
        bool AllowsActionType(TActionType type) const override { return CheckAllowsActionType(type); } \
    }
VELMORA_CHECK_EVENT(TCheckBoxCheckEvent, TVelOnCheckEventExecutor);
VELMORA_CHECK_EVENT(TCheckBoxUncheckEvent, TVelOnUncheckEventExecutor);
VELMORA_CHECK_EVENT(TRadioButtonCheckEvent, TVelOnCheckEventExecutor);
VELMORA_CHECK_EVENT(TRadioButtonUncheckEvent, TVelOnUncheckEventExecutor);
#undef VELMORA_CHECK_EVENT

// What the check box and the radio button share: the box beside the caption, the two values, the conditions and
// executors, the refresh and the preparation.
class TMsCustomCheckElement : public TCustomControlValuedElement, public IVelFlipTool {
    VELMORA_CLASS(TMsCustomCheckElement, TCustomControlValuedElement)

    enum : std::uint8_t { kNormal = 0, kHot = 1, kPressed = 2 };
    static constexpr int kBoxSize = 13;

    TMsCustomCheckElement();

    virtual TGetCheckedExecItem& CheckConditions() = 0;
    virtual TVelCustomEventExecutor& GetCheckEvent() = 0;
    virtual TVelCustomEventExecutor& GetUncheckEvent() = 0;
    TVelCustomEventExecutor* CheckEvent() const { return check_.Get(); }
    TVelCustomEventExecutor* UncheckEvent() const { return uncheck_.Get(); }

    bool Checked() const { return checked_; }
    virtual void SetChecked(bool checked);
    TAlignment TextPlace() const { return textPlace_; }
    void SetTextPlace(TAlignment place);
    std::uint16_t ValuesTypeNo() const { return static_cast<std::uint16_t>(valuesType_); }
    void SetValuesTypeNo(std::uint16_t type);
    std::string CheckValueStr() const { return BasicValueToStoredText(valuesType_, checkValue_); }
    void SetCheckValueStr(const std::string& text) { ParseValue(text, checkValue_); }
    std::string UncheckValueStr() const { return BasicValueToStoredText(valuesType_, uncheckValue_); }
    void SetUncheckValueStr(const std::string& text) { ParseValue(text, uncheckValue_); }
    bool CheckValueStored() const;
    bool UncheckValueStored() const;
    std::uint8_t DrawState() const { return state_; }
    const TRect& BoxRect() const { return boxRect_; }
    const TRect& OrigTextRect() const { return origTextRect_; }
    bool Blocked() const { return DisabledByConfig(); }

    void UpdateLayout();
    TRect GetTextRect() override { return origTextRect_; }

    // The value interface: 1 the current value, 2 the checked and 3 the unchecked one.
    std::uint16_t GetValueTypes() override { return 254; }
    TBasicType GetValueType() override { return valuesType_; }
    std::optional<TTypedValue> GetValue(TElementValueKind kind) override;
    bool SupportsKind(TElementValueKind kind) override;

    // IVelFlipTool: only the caption's side flips.
    bool CanFlip(TFlipType flip) override { return flip == TFlipType::fHorz; }
    bool CanRotate(TRotateType /*rotate*/) override { return false; }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType /*rotate*/) override {}

    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kCheckedCondition; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;

    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override;
    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) override;
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) override;
    void Prepare() override;
    void UpdateEnabled() override;
    void AddHint(TStringList& lines) override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Init() override;
    void Loaded() override;
    void ScaleHook() override { UpdateLayout(); }
    void ChangeState(std::uint8_t state);
    bool Over(TPoint point) const;
    bool Acts() const;
    // Runs an executor that exists and may run.
    static void Run(TVelCustomEventExecutor* executor);
    void SetFocused(bool focused) override;
    void CaptureLost() override;

    void RunMouseLeave() override;
    void RunMouseMove(const TMouseEvent& event) override;

    void PaintImage(TCanvas& canvas) override;
    void PaintText(TCanvas& canvas) override;
    void PaintFocus(TCanvas& canvas) override;

    virtual TPart MarkPart() const = 0;
    virtual std::string_view Caption() const = 0;
    virtual std::string_view BlockedText() const = 0;

    void ParseValue(const std::string& text, TBasicValue& value) const;

    Ref<TVelCustomEventExecutor> check_;
    Ref<TVelCustomEventExecutor> uncheck_;
    std::uint8_t state_ = kNormal;

private:
    bool checked_ = false;
    TBasicType valuesType_ = TBasicType::Bool;
    TBasicValue checkValue_;
    TBasicValue uncheckValue_;
    TAlignment textPlace_ = TAlignment::taRightJustify;
    TRect boxRect_;
    TRect scaledTextRect_;
    TRect origTextRect_;
};

class TMsCheckBox : public TMsCustomCheckElement {
    VELMORA_CLASS(TMsCheckBox, TMsCustomCheckElement)

    TMsCheckBox();

    TGetCheckedExecItem& CheckConditions() override { return conditions_; }
    void SetCheckConditions(const TMsGetCheckBoxCheckedExecItem& conditions) { conditions_.Assign(conditions); }
    TVelCustomEventExecutor& GetCheckEvent() override;
    TVelCustomEventExecutor& GetUncheckEvent() override;
    int GetEventExecutorCount() override { return 2; }
    void InitNewElement() override;
    // Design time flips the mark; run time runs the actions and leaves the mark to the condition.
    void Toggle();

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void DoAccelerator() override;
    void RunKeyDown(TKeyEvent& event) override;
    void RunKeyUp(TKeyEvent& event) override;
    void RunMouseDown(const TMouseEvent& event) override;
    void RunMouseUp(const TMouseEvent& event) override;
    TPart MarkPart() const override { return TPart::CheckBox; }
    std::string_view Caption() const override;
    std::string_view BlockedText() const override;

private:
    TMsGetCheckBoxCheckedExecItem conditions_;
};

class TMsRadioButton : public TMsCustomCheckElement {
    VELMORA_CLASS(TMsRadioButton, TMsCustomCheckElement)

    TMsRadioButton();

    TGetCheckedExecItem& CheckConditions() override { return conditions_; }
    void SetCheckConditions(const TMsRadioButtonCheckedExecItem& conditions) { conditions_.Assign(conditions); }
    TVelCustomEventExecutor& GetCheckEvent() override;
    TVelCustomEventExecutor& GetUncheckEvent() override;
    int GetEventExecutorCount() override { return 2; }
    void InitNewElement() override;
    void SetChecked(bool checked) override;
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    // The other radio buttons of the parent with the same group, at run time.
    std::vector<TMsRadioButton*> GetGroupButtons();
    // Unchecks the checked ones of the group, then checks this one.
    void Select();

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void DoAccelerator() override;
    void RunKeyDown(TKeyEvent& event) override;
    void RunMouseDown(const TMouseEvent& event) override;
    void RunMouseUp(const TMouseEvent& event) override;
    TPart MarkPart() const override { return TPart::RadioButton; }
    std::string_view Caption() const override;
    std::string_view BlockedText() const override;

private:
    TMsRadioButtonCheckedExecItem conditions_;
    int groupIndex_ = 0;
};

}  // namespace velmora
