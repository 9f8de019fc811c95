#include "desktop/mimic/shapes/panel.h"

#include "desktop/designer/base/design_types.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/element.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "platform/components/class_builder.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {

VELMORA_DESCRIBE(TMsCustomPanel) {}

VELMORA_DESCRIBE(TMsPanel) {
    using T = TMsPanel;
    T::PublishBevels(c);
    c.Redeclare("BevelInner").Default(TBevelCut::bvNone);
    c.Redeclare("BevelOuter").Default(TBevelCut::bvRaised);
    c.Property("BorderWidth", &T::BorderWidth, &T::SetBorderWidth).Default(0);
    c.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(TBorderStyle::bsNone);
    c.Property("Caption", &T::Text, [](T& e, const std::string& text) { e.SetText(text); });
    publish::Color(c).Default(clBtnFace);
    container_properties::ContextMenuAndSize(c);
    publish::ParentBackground(c).Default(false);
    publish::ParentColor(c).Default(true);
    container_properties::SmoothEdges(c);
    publish::TabOrder(c);
    publish::TabStop(c).Default(false);
    c.Property("TextAlignment", &T::TextAlignment, &T::SetTextAlignment).Default(TAlignment::taCenter);
    c.Property("TextLayout", &T::TextLayout, &T::SetTextLayout).Default(TTextLayout::tlCenter);
    container_properties::UseParentFontAndBounds(c);
}

void TMsCustomPanel::Init() {
    Inherited::Init();
    SetParentColor(true);
    SetParentBackground(false);
    SetTabStop(false);
    SetDefaultRect({Left(), Top(), 300, 200}, true);
}

TElementParamKinds TMsCustomPanel::GetParamKinds() {
    using namespace param_kind;
    return kFont | kText | kTextAlignment | kFill;
}

bool TMsCustomPanel::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kFill) {
        TElementFillParams fill;
        fill.variant = 1;
        fill.fillColor = Color();
        value = fill;
        return true;
    }
    if (kind == param_kind::kTextAlignment) {
        value = AlignmentToPlace(TextAlignment(), TextLayout());
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TMsCustomPanel::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kFill) {
        const auto* const fill = std::any_cast<TElementFillParams>(&value);
        if (fill == nullptr) return false;
        SetColor(fill->fillColor);
        return true;
    }
    if (kind == param_kind::kTextAlignment) {
        const auto* const place = std::any_cast<TPlace>(&value);
        if (place == nullptr) return false;
        TAlignment alignment = TextAlignment();
        TTextLayout layout = TextLayout();
        PlaceToAlignment(*place, alignment, layout);
        SetTextAlignment(alignment);
        SetTextLayout(layout);
        return true;
    }
    return Inherited::SetParam(value, kind);
}

std::string_view TMsCustomPanel::HintCaption() const {
    return "Панель"_cp;
}

}  // namespace velmora
