#include "desktop/mimic/shapes/group_box.h"

#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {

VELMORA_DESCRIBE(TMsGroupBox) {
    using T = TMsGroupBox;
    c.Property("Caption", &T::Text, [](T& e, const std::string& text) { e.SetText(text); });
    publish::Color(c).Default(clWindow).StoredIf([](T& e) { return !e.ParentColor(); });
    c.Property("ContextMenu", &T::ContextMenu, &T::SetContextMenu);
    c.Property("ContextMenuName", &T::ContextMenuName, &T::SetContextMenuName);
    c.Object("OrigFont", [](T& e) -> TElementFontParams& { return e.OrigFont(); }).StoredIf([](T& e) {
        return !e.UseParentFont();
    });
    c.Object("OrigSize", [](T& e) -> TOriginalSize& { return e.OrigSize(); });
    publish::ParentBackground(c).Default(false);
    publish::ParentColor(c).Default(true);
    c.Property("ParentSmoothEdges", &T::ParentSmoothEdges, &T::SetParentSmoothEdges).Default(true);
    c.Property("SmoothEdges", &T::SmoothEdges, &T::SetSmoothEdges).StoredIf([](T& e) {
        return !e.ParentSmoothEdges();
    });
    publish::TabOrder(c);
    publish::TabStop(c).Default(false);
    c.Property("UseParentFont", &T::UseParentFont, &T::SetUseParentFont).Default(true);
    for (const std::string_view name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

void TMsGroupBox::Init() {
    Inherited::Init();
    SetParentColor(true);
    SetParentBackground(false);
    SetTabStop(false);
    SetDefaultRect(TRect::At({Left(), Top()}, {200, 200}), true);
}

void TMsGroupBox::InitNewElement() {
    SetText("Заголовок панели"_cp);
}

std::string TMsGroupBox::GetNamePath() const {
    return SchemeNamePath(*this);
}

std::string_view TMsGroupBox::HintCaption() const {
    return "Панель с заголовком"_cp;
}

}  // namespace velmora
