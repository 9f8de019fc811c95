#include "desktop/mimic/controls/hot_spot.h"

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/executor_binding.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/region.h"
#include "platform/os/cp1251.h"

namespace velmora {
VELMORA_DESCRIBE(TMsHotSpotClickEvent) {}

bool TMsHotSpotClickEvent::AllowsActionType(TActionType type) const {
    return ButtonAllowsActionType(type);
}

VELMORA_DESCRIBE(TMsHotSpot) {
    c.Object("EnableConditions", &TMsHotSpot::EnableConditions, &TMsHotSpot::SetEnableConditions);
}

TMsHotSpot::TMsHotSpot() {
    enableConditions_.SetOwner(this);
    SetMinNodeCount(3);
    SetFillStyle(TBrushStyle::bsClear);
    SetSmoothEdges(false);
    SetParentColor(false);
}

TMsHotSpotClickEvent& TMsHotSpot::GetClickEvent() {
    if (!click_) click_ = NewNamedExecutor<TMsHotSpotClickEvent>(this);
    return *click_;
}

std::string TMsHotSpot::GetNamePath() const {
    return SchemeNamePath(*this);
}

// Inside the polygon by the winding rule, whatever the fill.
bool TMsHotSpot::ContainsPoint(TPoint point) {
    const TRegion* const region = ScaledPoints().size() >= 3 ? GetPenHandle() : nullptr;
    return region != nullptr && region->Contains(point);
}

bool TMsHotSpot::FindSegmentAt(TPoint point, int& first, int& second) {
    return FindClosedSegmentAt(Points(), point, first, second);
}

const TRegion* TMsHotSpot::GetPenHandle() {
    if (!hitRegion_ && ScaledPoints().size() >= 2) {
        TPath path;
        path.fillRule = TFillRule::Winding;
        path.AddPolygon(ScaledPoints());
        hitRegion_ = TRegion::Filled(std::move(path));
    }
    return TVelPrimitive::GetPenHandle();
}

TElementParamKinds TMsHotSpot::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kEnabledCondition;
}

bool TMsHotSpot::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kEnabledCondition) return Inherited::GetParam(value, kind);
    value = static_cast<TVelCustomGetStateExecItem*>(&enableConditions_);
    return true;
}

void TMsHotSpot::AddHint(TStringList& lines) {
    if (!IsDesignTime()) return;
    AddElementHint(lines, *this, ContextMenu(), "Зона реагирования"_cp);
    AddConditionHint(lines, &enableConditions_, true);
    if (click_) AddEventExecutorHint(lines, click_.Get(), true);
}

bool TMsHotSpot::WantsRefresh() {
    return IsRunTime() && !blocked_ && FindOwnerScheme(this) != nullptr;
}

void TMsHotSpot::Prepare() {
    blocked_ = true;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    enableConditions_.Prepare();
    TMsHotSpotClickEvent& click = GetClickEvent();
    click.Prepare();
    blocked_ =
        (enableConditions_.ConfigError() && enableConditions_.DisableOwnerOnConfigError()) || click.DisabledByConfig();
    SetEnabled(!blocked_);
    if (blocked_) {
        scheme->LogWarningFmt("Зона реагирования \"%s\" БЛОКИРОВАНА"_cp, GetNamePath());
        SetCursor(TCursor::crDefault);
        return;
    }
    auto* const menu = dynamic_cast<TContextMenu*>(ContextMenu());
    const bool acting =
        (!click.Disabled() && click.GetActionCount() > 0) || (menu != nullptr && menu->HasDefaultItem());
    SetCursor(acting ? TCursor::crHandPoint : TCursor::crDefault);
}

void TMsHotSpot::UpdateEnabled() {
    if (blocked_) return;
    if (click_ && !click_->Disabled() && click_->DisablesOwner()) {
        SetEnabled(false);
    } else {
        SetEnabled(enableConditions_.ConfigError() || enableConditions_.IsEnabled());
    }
}

void TMsHotSpot::DoClick() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    // Nothing runs from a blocked or disabled zone.
    if (scheme == nullptr || blocked_ || !Enabled() || !click_ || click_->Disabled()) return;
    scheme->LogTraceFmt("Зона реагирования \"%s\" ЩЕЛЧОК"_cp, GetNamePath());
    click_->Execute();
}

void TMsHotSpot::MouseUp(const TMouseEvent& event) {
    if (IsRunTime() && event.IsLeft() && !event.IsDouble() && ContainsPoint(event.position)) {
        SetLastClickPoint(ClientToScreen(event.position));
        DoClick();
    }
    Inherited::MouseUp(event);
}

void TMsHotSpot::PaintLine(TCanvas& canvas) {
    if (!IsDesignTime() || ScaledPoints().size() < 2) return;
    const TCanvas::InkScope ink{canvas};
    canvas.pen = TPen{.color = clBlack, .width = 1, .style = TPenStyle::psDash};
    canvas.brush = kNoBrush;
    canvas.Polygon(ScaledPoints());
}

void TMsHotSpot::VarDeleted(std::string_view name) {
    enableConditions_.VarDeleted(name);
    if (click_) click_->VarDeleted(name);
}

void TMsHotSpot::VarsDeleted(const TStringList& names) {
    enableConditions_.VarsDeleted(names);
    if (click_) click_->VarsDeleted(names);
}

void TMsHotSpot::VarRenamed(std::string_view oldName, std::string_view newName) {
    enableConditions_.VarRenamed(oldName, newName);
    if (click_) click_->VarRenamed(oldName, newName);
}

void TMsHotSpot::GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) {
    executors.push_back(&GetClickEvent());
}

TVelCustomEventExecutor* TMsHotSpot::GetEventExecutor(std::uint8_t eventKind) {
    TMsHotSpotClickEvent& click = GetClickEvent();
    return eventKind == static_cast<std::uint8_t>(click.EventType()) ? &click : nullptr;
}

void TMsHotSpot::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    children.push_back(&GetClickEvent());
}

void TMsHotSpot::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    BindExecutor<TMsHotSpotClickEvent>(click_, *this, component, operation);
}

}  // namespace velmora
