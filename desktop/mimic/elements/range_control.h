// The base of the controls that set a value within a range by stepping or dragging: track bars and up-down controls.
// It holds the range, the steps and the position as basic values of one type, the conditions that feed them from the
// process, the actions that run when the operator moves the position, and the auto-increment timer.
#pragma once

#include <memory>

#include "desktop/designer/base/element_painting.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/elements/control_element.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "platform/controls/services/timer.h"

namespace velmora {

// The actions of a position change: only sending, asking for a password and confirming.
class TOnChangedPosEvent : public TVelOnChangedPosEventExecutor {
    VELMORA_CLASS(TOnChangedPosEvent, TVelOnChangedPosEventExecutor)

    bool AllowsActionType(TActionType type) const override;
};

class TCustomControlDiapasonValueElement : public TCustomControlValuedElement {
    VELMORA_CLASS(TCustomControlDiapasonValueElement, TCustomControlValuedElement)

    // BOOL, DINT, LREAL, INT, REAL and TIME.
    static constexpr std::uint16_t kRangeTypes = 0x007E;

    TCustomControlDiapasonValueElement();

    TBasicType DiapasonTypeNo() const { return type_; }
    void SetDiapasonTypeNo(TBasicType type);
    const TBasicValue& Minimum() const { return minimum_; }
    const TBasicValue& Maximum() const { return maximum_; }
    const TBasicValue& LineIncrement() const { return lineIncrement_; }
    const TBasicValue& PageIncrement() const { return pageIncrement_; }
    const TBasicValue& Position() const { return position_; }
    bool AutoInc() const { return autoInc_; }
    void SetAutoInc(bool on) { autoInc_ = on; }
    int AutoIncTime() const { return autoIncTime_; }
    void SetAutoIncTime(int milliseconds);
    TToolTipPlace PositionToolTip() const { return positionToolTip_; }
    void SetPositionToolTip(TToolTipPlace place) { positionToolTip_ = place; }
    const std::string& ToolTipFormat() const { return toolTipFormat_; }
    void SetToolTipFormat(std::string_view format) { toolTipFormat_ = format; }
    TOrient Orient() const { return orient_; }
    virtual void SetOrient(TOrient orient) { orient_ = orient; }

    TGetMinExecItem& DiapasonMinConditions() { return minConditions_; }
    TGetMaxExecItem& DiapasonMaxConditions() { return maxConditions_; }
    TGetPositionExecItem& CurrentValConditions() { return positionConditions_; }
    TOnChangedPosEvent& GetChangedPosExecutor();

    bool SetPositionValue(const TBasicValue& value);
    // The operator's change: moves the position and runs the actions of the change.
    void ChangePosition(const TBasicValue& value);
    bool StepPosition(TBasicValue& value, bool lineStep, bool up);
    void SetMinimumValue(TBasicValue value);
    void SetMaximumValue(TBasicValue value);
    virtual void SetRange(const TBasicValue& a, const TBasicValue& b);
    virtual void ApplyRangeConditions();
    virtual void ApplyPositionCondition();

    void StartAutoInc();
    void StopAutoInc();
    bool IsSingleStep() const { return !autoInc_ || !ticked_; }
    bool AutoIncRunning() const { return timerCount_ > 0; }
    void ShowPositionToolTip();
    void HidePositionToolTip() { toolTipShown_ = false; }
    bool ToolTipShown() const { return toolTipShown_; }

    // TCustomControlValuedElement
    std::uint16_t GetValueTypes() override { return kRangeTypes; }
    TBasicType GetValueType() override { return type_; }
    std::optional<TTypedValue> GetValue(TElementValueKind kind) override;
    bool SupportsKind(TElementValueKind kind) override;
    bool SetValue(TElementValueKind kind, const TTypedValue& value) override;

    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) override;
    int GetEventExecutorCount() override { return 1; }
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) override;
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override;
    void UpdateEnabled() override;
    void Prepare() override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    virtual void ClampPosition(TBasicValue& /*value*/) {}
    virtual void RangeConditionsChanged();
    virtual void UpdateToolTip() {}
    // A step of the auto-increment timer; subclasses step and set the tick flag.
    virtual void AutoIncTick() {}
    void SetTicked() { ticked_ = true; }

private:
    std::string StoredValue(const TBasicValue& value) const { return BasicValueToStoredText(type_, value); }
    std::optional<TBasicValue> ParsedValue(std::string_view text) const;
    std::string LineIncrementStr() const { return StoredValue(lineIncrement_); }
    void SetLineIncrementStr(std::string_view text);
    std::string PageIncrementStr() const { return StoredValue(pageIncrement_); }
    void SetPageIncrementStr(std::string_view text);
    std::string PositionStr() const { return StoredValue(position_); }
    void SetPositionStr(std::string_view text);
    std::uint16_t StoredTypeNo() const { return static_cast<std::uint16_t>(type_); }
    void SetStoredTypeNo(std::uint16_t type) { SetDiapasonTypeNo(static_cast<TBasicType>(type)); }
    template <class Notice>
    void ToConditions(Notice notice);
    std::optional<TBasicValue> FromCondition(TVelCustomGetStateExecItem& condition) const;

    TBasicType type_ = TBasicType::Lreal;
    TBasicValue minimum_;
    TBasicValue maximum_ = TBasicValue::FromFloat64(100);
    TBasicValue lineIncrement_ = TBasicValue::FromFloat64(1);
    TBasicValue pageIncrement_ = TBasicValue::FromFloat64(5);
    bool autoInc_ = true;
    int autoIncTime_ = 500;
    TToolTipPlace positionToolTip_ = TToolTipPlace::ttpNone;
    std::string toolTipFormat_;
    TGetMinExecItem minConditions_;
    TGetMaxExecItem maxConditions_;
    TGetPositionExecItem positionConditions_;
    Ref<TOnChangedPosEvent> executor_;
    TBasicValue position_;
    TOrient orient_ = TOrient::oVert;
    TTimer timer_;
    int timerCount_ = 0;
    bool ticked_ = false;
    bool toolTipShown_ = false;
};

}  // namespace velmora
