// The hot spot: an invisible polygon of a scheme, usually over a picture, whose left click runs actions while its
// enable condition holds. The designer draws it as a dashed outline.
#pragma once

#include "desktop/designer/elements/primitives.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

class TMsHotSpotClickEvent : public TVelOnClickEventExecutor {
    VELMORA_CLASS(TMsHotSpotClickEvent, TVelOnClickEventExecutor)

    bool AllowsActionType(TActionType type) const override;
};

class TMsHotSpot : public TVelCustomLine,
                   public IElementHint,
                   public ISchemeRefresh,
                   public ISchemeObjectNotify,
                   public IEventExecutorOwner {
    VELMORA_CLASS(TMsHotSpot, TVelCustomLine)

    TMsHotSpot();

    TGetEnabledExecItem& EnableConditions() { return enableConditions_; }
    void SetEnableConditions(const TGetEnabledExecItem& conditions) { enableConditions_.Assign(conditions); }
    TMsHotSpotClickEvent& GetClickEvent();
    TMsHotSpotClickEvent* ClickEvent() const { return click_.Get(); }
    bool Blocked() const { return blocked_; }
    std::string GetNamePath() const override;
    // The click: the trace line and the actions.
    void DoClick();

    bool ContainsPoint(TPoint point) override;
    bool ContainsPointExtra(TPoint /*point*/) override { return false; }
    bool HitTest(TPoint point) override { return ContainsPoint(point); }
    bool IsClosed() override { return true; }
    bool FindSegmentAt(TPoint point, int& first, int& second) override;
    const TRegion* GetPenHandle() override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kEnabledCondition; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;

    // IElementHint
    void AddHint(TStringList& lines) override;
    // ISchemeRefresh
    void Refresh() override { UpdateEnabled(); }
    bool WantsRefresh() override;
    void Prepare() override;
    void UpdateEnabled();
    // ISchemeObjectNotify: the scheme's own walk remaps the actions' point ids.
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override { enableConditions_.RemapPointIds(map); }
    // IEventExecutorOwner
    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) override;
    int GetEventExecutorCount() override { return 1; }
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void MouseUp(const TMouseEvent& event) override;
    void PaintLine(TCanvas& canvas) override;

private:
    TGetEnabledExecItem enableConditions_;
    Ref<TMsHotSpotClickEvent> click_;
    bool blocked_ = true;
};

}  // namespace velmora
