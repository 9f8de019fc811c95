#include "desktop/mimic/scheme/run_mode.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_tools.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/controls/win_control.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr TIdentMapEntry kTabStop[] = {{0, "Нет"_cp}, {1, "Да"_cp}};
constexpr TIdentMapEntry kToolTipPlaces[] = {
    {0, "(Нет)"_cp}, {1, "Слева"_cp}, {2, "Сверху"_cp}, {3, "Справа"_cp}, {4, "Снизу"_cp}};

}  // namespace

TIdentMap TabStopCaptions() {
    return kTabStop;
}

TIdentMap ToolTipPlaceCaptions() {
    return kToolTipPlaces;
}

void AddElementHint(TStringList& lines, TComponent& element, TComponent* menu, std::string_view defaultCaption) {
    const bool registered = IndexOfDesignClass(element.Class()) >= 0;
    lines.Add(
        Format("%s: %s", registered ? GetClassCaption(element.Class()) : std::string{defaultCaption}, element.Name()));
    auto* const control = dynamic_cast<TControl*>(&element);
    if (control != nullptr && dynamic_cast<IVelNodeTool*>(&element) == nullptr) {
        auto* const scaled = dynamic_cast<IVelScaleTool*>(&element);
        const TRect bounds = scaled != nullptr ? scaled->GetOrigRect() : control->BoundsRect();
        lines.Add(
            Format("Положение: %d, %d; Размер: %d x %d"_cp, bounds.left, bounds.top, bounds.Width(), bounds.Height()));
        if (auto* const windowed = dynamic_cast<TWinControl*>(control)) {
            lines.Add(Format("TAB индекс %d; TAB стоп: %s"_cp, windowed->TabOrder(),
                             windowed->TabStop() ? "Да"_cp : "Нет"_cp));
        }
    }
    lines.Add(menu != nullptr ? Format("Контекстное меню: %s"_cp, menu->Name())
                              : std::string{"Контекстное меню: (Нет меню)"_cp});
}

}  // namespace velmora
