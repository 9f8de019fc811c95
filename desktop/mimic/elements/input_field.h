// The input field of schemes: an edit box that shows a live value (a point field or a scheme variable, formatted),
// lets the operator type a new one and runs its Enter actions, typically a send-value action that reads the typed
// text. While the operator types, the live value stops overwriting the text; Esc brings it back. Navigation keys may
// go on to a ranged control, whose position the field can show. The typed text is kept in the per-scheme state.
#pragma once

#include <string>

#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

class TMsEdit;
class TCustomControlElement;

// The live value of an input field; a text point field is shown as read.
class TMsGetEditValueExecItem : public TGetPositionExecItem {
    VELMORA_CLASS(TMsGetEditValueExecItem, TGetPositionExecItem)

    TMsGetEditValueExecItem();

    // Only an input field owns it.
    void SetOwner(TComponent* owner) override;
    bool Prepare() override;
    std::optional<TTypedValue> ReadSourceValue() override;
    void ApplyToOwner();
    void Refresh() override;

    std::string FormatValueText(std::string_view format, bool showHex);
    bool TextSource() const { return textSource_; }

private:
    TMsEdit* Edit() const;

    TBasicValue lastValue_;
    TBasicType lastType_ = TBasicType::Lreal;
    std::uint32_t lastStatus_ = 0;
    std::string lastText_;
    bool changed_ = false;
    bool textSource_ = false;
};

// Enter runs sending, asking for a password and confirming.
class TMsEditPressEnterEvent : public TVelOnPressEnterEventExecutor {
    VELMORA_CLASS(TMsEditPressEnterEvent, TVelOnPressEnterEventExecutor)

    bool AllowsActionType(TActionType type) const override;
};

class TMsEdit : public TElementRoot<TCustomEdit>,
                public IElementHint,
                public ISchemeStateStore,
                public IValueView,
                public ISchemeObjectNotify,
                public IEventExecutorOwner,
                public ISchemeRefresh {
    VELMORA_CLASS(TMsEdit, TElementRoot<TCustomEdit>)

    TMsEdit();

    TMsGetEditValueExecItem& GetValueConditions() { return valueConditions_; }
    void SetGetValueConditions(const TMsGetEditValueExecItem& conditions) { valueConditions_.Assign(conditions); }
    TGetEnabledExecItem& EnableConditions() { return enableConditions_; }
    void SetEnableConditions(const TGetEnabledExecItem& conditions) { enableConditions_.Assign(conditions); }
    TMsEditPressEnterEvent& GetPressEnterExecutor();
    const std::string& Format() const { return format_; }
    void SetFormat(std::string_view format);
    bool ShowHexInt() const { return showHexInt_; }
    void SetShowHexInt(bool show);
    bool UseGrayFontColor() const { return useGrayFontColor_; }
    void SetUseGrayFontColor(bool use);
    TAlignment TextAlignment() const { return Alignment(); }
    void SetTextAlignment(TAlignment alignment) { SetAlignment(alignment); }
    TCustomControlElement* ActionControl() const;
    void SetActionControl(TCustomControlElement* control);
    std::string ActionControlName() const;
    void SetActionControlName(std::string_view name);
    bool LiveValueMode() const { return liveValueMode_; }
    void SetLiveValueMode(bool on);
    bool DisabledByConfig() const { return disabledByConfig_; }

    void SetValueText(std::string_view text);
    void PressEnter();
    bool IsActive() const;
    void UpdateEnabled();
    void SetEnabled(bool enabled) override;
    std::string GetNamePath() const override;

    // ISchemeStateStore
    void LoadState(const TCustomIniFile& file, std::string_view section) override;
    void SaveState(TCustomIniFile& file, std::string_view section) override;
    // IValueView
    void ShowValue(TBasicType type, const TBasicValue& value, std::string_view format) override;
    void ResumeLiveValue() override { SetLiveValueMode(true); }
    // IElementHint
    void AddHint(TStringList& lines) override;
    // ISchemeObjectNotify: the executor's actions get the variable notices; the scheme's walk remaps them.
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override;
    // IEventExecutorOwner
    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) override;
    int GetEventExecutorCount() override { return 1; }
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) override;
    // ISchemeRefresh
    void Refresh() override { UpdateEnabled(); }
    bool WantsRefresh() override { return IsActive(); }
    void Prepare() override;

    // IVelScaleTool and IVelParamsTool
    TElementFontParams* GetOrigFont() override { return &OrigFont(); }
    void SetOrigRect(const TRect& rect) override;
    void UpdateScale() override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kCurrentValue; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    // IVelDesignTool
    bool IsTransparentAt(TPoint point) override { return !ClientRect().Contains(point); }
    bool HitTest(TPoint point) override { return ClientRect().Contains(point); }
    bool HitTestRect(const TRect& rect) override { return BoundsRect().Intersects(rect); }
    void ResolveContextMenu(std::string_view name, TComponent* component) override;
    bool GetContextMenuNames(TStringList& names) override;
    void SetSelected(bool value) override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Init() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    void ScaleChanged() override;
    void OrigFontChanged() override;
    void Change() override;
    void KeyDown(TKeyEvent& event) override;
    void KeyUp(TKeyEvent& event) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    // A menu or a dialog took the release.
    void CaptureLost() override;

private:
    void ApplyFontColor();
    bool Forward(TKeyEvent& event, bool down);

    TMsGetEditValueExecItem valueConditions_;
    TGetEnabledExecItem enableConditions_;
    Ref<TMsEditPressEnterEvent> executor_;
    Ref<TComponent> actionControl_;
    std::string pendingActionControl_;
    std::string format_;
    bool showHexInt_ = false;
    bool useGrayFontColor_ = false;
    bool liveValueMode_ = true;
    bool mousePressed_ = false;
    bool disabledByConfig_ = false;
};

// The palette's entry for the element.
class TMsEditElementItem : public TElementItem {
public:
    TMsEditElementItem();
};

}  // namespace velmora
