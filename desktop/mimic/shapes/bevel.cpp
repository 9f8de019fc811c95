#include "desktop/mimic/shapes/bevel.h"

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {

VELMORA_DESCRIBE(TMsBevel) {
    using T = TMsBevel;
    c.Property("ContextMenu", &T::ContextMenu, &T::SetContextMenu);
    c.Property("ContextMenuName", &T::ContextMenuName, &T::SetContextMenuName);
    c.Object("OrigSize", [](T& e) -> TOriginalSize& { return e.OrigSize(); });
    for (const std::string_view name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

void TMsBevel::Init() {
    Inherited::Init();
    SetDefaultRect({Left(), Top(), Left() + 101, Top() + 101}, true);
}

void TMsBevel::ScaleChanged() {
    ApplyScale();
    Invalidate();
}

void TMsBevel::SetOrigRect(const TRect& rect) {
    if (rect == OrigSize().OrigRect()) return;
    OrigSize().SetOrigRect(rect);
    ScaleChanged();
}

void TMsBevel::SetSelected(bool value) {
    if (value == Selected()) return;
    StoreSelected(value);
    Invalidate();
}

void TMsBevel::Paint(TCanvas& canvas) {
    Inherited::Paint(canvas);
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void TMsBevel::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Рамка"_cp);
}

}  // namespace velmora
