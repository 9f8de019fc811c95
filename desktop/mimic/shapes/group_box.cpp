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
    container_properties::ContextMenuAndSize(c);
    publish::ParentBackground(c).Default(false);
    publish::ParentColor(c).Default(true);
    container_properties::SmoothEdges(c);
    publish::TabOrder(c);
    publish::TabStop(c).Default(false);
    container_properties::UseParentFontAndBounds(c);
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
