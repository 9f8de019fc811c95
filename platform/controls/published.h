// The properties that every control has but only some publish, each with its usual rule of storing:
//
//     VELMORA_DESCRIBE(TGauge) {
//         publish::Color(c).Default(clBtnFace);
//         publish::Font(c).Stored(false);
//     }
#pragma once

#include "platform/components/class_builder.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/win_control.h"

namespace velmora::publish {

template <class T>
auto Align(ClassBuilder<T>& c) {
    return c.Property("Align", &TControl::Align, &TControl::SetAlign).Default(TAlign::alNone);
}

template <class T>
auto Anchors(ClassBuilder<T>& c) {
    return c.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(kDefaultAnchors);
}

template <class T>
auto Caption(ClassBuilder<T>& c, std::string_view name = "Caption") {
    return c.Property(name, &TControl::Text, &TControl::SetText);
}

template <class T>
auto Color(ClassBuilder<T>& c, std::string_view name = "Color") {
    return c.Property(name, &TControl::Color, &TControl::SetColor).Default(clWindow).StoredIf([](TControl& control) {
        return !control.ParentColor();
    });
}

template <class T>
auto Constraints(ClassBuilder<T>& c) {
    return c.Object("Constraints", &TControl::Constraints);
}

template <class T>
auto DragCursor(ClassBuilder<T>& c) {
    return c.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(TCursor::crDrag);
}

template <class T>
auto DragMode(ClassBuilder<T>& c) {
    return c.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(TDragMode::dmManual);
}

template <class T>
auto Enabled(ClassBuilder<T>& c) {
    return c.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
}

template <class T>
auto Font(ClassBuilder<T>& c) {
    const auto font = [](TControl& control) -> TFont& { return control.Font(); };
    return c.Object("Font", font, &TControl::SetFont).StoredIf([](TControl& control) { return !control.ParentFont(); });
}

template <class T>
auto ParentBackground(ClassBuilder<T>& c) {
    return c.Property("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Default(false);
}

template <class T>
auto ParentColor(ClassBuilder<T>& c) {
    return c.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
}

template <class T>
auto ParentFont(ClassBuilder<T>& c) {
    return c.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
}

template <class T>
auto ParentShowHint(ClassBuilder<T>& c) {
    return c.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
}

template <class T>
auto PopupMenu(ClassBuilder<T>& c) {
    return c.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
}

template <class T>
auto ShowHint(ClassBuilder<T>& c) {
    return c.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).StoredIf([](TControl& control) {
        return !control.ParentShowHint();
    });
}

template <class T>
auto TabOrder(ClassBuilder<T>& c) {
    static const TypeInfo type = IntegerType("TTabOrder", -1, INT16_MAX);
    return c.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Type(type).Default(-1);
}

template <class T>
auto TabStop(ClassBuilder<T>& c) {
    return c.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
}

template <class T>
auto Visible(ClassBuilder<T>& c) {
    return c.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
}

// For a control whose bounds follow from something else that is stored.
template <class T>
void BoundsNotStored(ClassBuilder<T>& c) {
    for (const std::string_view name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

}  // namespace velmora::publish
