// The base of the scheme elements that are windowed controls and take the focus: buttons, check boxes, track bars,
// input fields. It adds an enable condition, tab order, accelerators, a caption layout, a focus frame, a paint order
// in four steps, run-time input hooks that are called only in run mode, and the run-time life: prepared once, then
// refreshed every cycle while active.
#pragma once

#include <vector>

#include "desktop/designer/base/word_break.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

class TCustomControlElement : public TCustomControlWithContextMenu,
                              public IElementHint,
                              public ISchemeRefresh,
                              public ISchemeObjectNotify,
                              public IEventExecutorOwner {
    VELMORA_CLASS(TCustomControlElement, TCustomControlWithContextMenu)

    TCustomControlElement();

    TGetEnabledExecItem& EnableConditions() { return enableConditions_; }
    void SetEnableConditions(const TGetEnabledExecItem& conditions) { enableConditions_.Assign(conditions); }
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool show);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    bool Hover() const { return hover_; }
    bool Focused() const { return focused_; }
    bool DisabledByConfig() const { return disabledByConfig_; }
    const TWordBreakInfo& CaptionLayout() const { return captionLayout_; }

    void SetEnabled(bool enabled) override;
    void SetName(std::string_view name) override;
    std::string GetNamePath() const override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;

    // Keys that an input field passes on; a disabled control takes none.
    void ForwardKeyDown(TKeyEvent& event) {
        if (Enabled()) KeyDown(event);
    }
    void ForwardKeyUp(TKeyEvent& event) {
        if (Enabled()) KeyUp(event);
    }

    // The caption as shown, laid out and answering its accelerator.
    virtual std::string ShownText() const { return Text(); }
    virtual TRect GetContentRect();
    virtual TRect GetTextRect();
    virtual bool UseThemes() const;
    void UpdateTextLayout();

    // IElementHint
    void AddHint(TStringList& /*lines*/) override {}
    // ISchemeRefresh: UpdateEnabled, IsActive and Prepare.
    void Refresh() override { UpdateEnabled(); }
    bool WantsRefresh() override { return IsActive(); }
    void Prepare() override {}
    virtual void UpdateEnabled() {}
    bool IsActive() const;
    // ISchemeObjectNotify: the base passes the variable and point notices to its enable condition.
    void VarDeleted(std::string_view name) override { enableConditions_.VarDeleted(name); }
    void VarsDeleted(const TStringList& names) override { enableConditions_.VarsDeleted(names); }
    void VarRenamed(std::string_view oldName, std::string_view newName) override {
        enableConditions_.VarRenamed(oldName, newName);
    }
    void RemapPointIds(const TStringList& map) override { enableConditions_.RemapPointIds(map); }
    // IEventExecutorOwner
    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& /*executors*/) override {}
    int GetEventExecutorCount() override { return 0; }
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t /*eventKind*/) override { return nullptr; }

protected:
    void Loaded() override;
    void Paint(TCanvas& canvas) override;
    void ScaleHook() override { UpdateTextLayout(); }
    void ScaleChanged() override;
    void FontChanged() override;
    void TextChanged() override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(TKeyEvent& event) override;
    void KeyUp(TKeyEvent& event) override;
    bool DialogChar(char character) override;
    TKeyWishes WantedKeys() const override;
    void FocusChanged(bool focused) override;

    // Called only in run mode.
    virtual void DoAccelerator() {}
    virtual void RunKeyDown(TKeyEvent& /*event*/) {}
    virtual void RunKeyUp(TKeyEvent& /*event*/) {}
    virtual void RunMouseDown(const TMouseEvent& /*event*/) {}
    virtual void RunMouseEnter() {}
    virtual void RunMouseLeave() {}
    virtual void RunMouseMove(const TMouseEvent& /*event*/) {}
    virtual void RunMouseUp(const TMouseEvent& /*event*/) {}
    virtual void SetFocused(bool focused);

    virtual void PaintBackground(TCanvas& /*canvas*/) {}
    virtual void PaintFocus(TCanvas& canvas);
    virtual void PaintImage(TCanvas& /*canvas*/) {}
    virtual void PaintText(TCanvas& /*canvas*/) {}

    // A concrete element clears it when its Prepare finds its conditions and executors usable.
    void SetDisabledByConfig(bool disabled) { disabledByConfig_ = disabled; }

private:
    bool hover_ = false;
    bool focused_ = false;
    bool showAccelChar_ = true;
    bool wordWrap_ = false;
    bool disabledByConfig_ = true;
    TWordBreakInfo captionLayout_;
    TGetEnabledExecItem enableConditions_;
};

// An element with a value: its position, and the minimum and maximum of its range.
class TCustomControlValuedElement : public TCustomControlElement, public IElementValue, public IElementValueTypes {
    VELMORA_CLASS(TCustomControlValuedElement, TCustomControlElement)

    virtual std::uint16_t GetValueTypes() { return kAllValueTypes; }
    virtual TBasicType GetValueType() { return TBasicType::None; }
    virtual std::optional<TTypedValue> GetValue(TElementValueKind /*kind*/) { return std::nullopt; }
    virtual bool SupportsKind(TElementValueKind /*kind*/) { return false; }
    virtual bool SetValue(TElementValueKind /*kind*/, const TTypedValue& /*value*/) { return false; }

    std::optional<TTypedValue> GetElementValue(TElementValueKind kind) override { return GetValue(kind); }
    bool SupportsValueKind(TElementValueKind kind) override { return SupportsKind(kind); }
    bool SetElementValue(TElementValueKind kind, const TTypedValue& value) override { return SetValue(kind, value); }
    std::uint16_t GetElementValueTypes() override { return GetValueTypes(); }
    TBasicType GetElementValueType() override { return GetValueType(); }
};

}  // namespace velmora
