#include "desktop/mimic/scheme/run_mode.h"

#include "desktop/mimic/registry/element_classes.h"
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
    const TElementClassEntry* const entry = FindElementClass(element.Class());
    lines.Add(Format("%s: %s", entry != nullptr ? std::string_view{entry->caption} : defaultCaption, element.Name()));
    if (auto* const control = dynamic_cast<TControl*>(&element); control != nullptr && !IsNodeElement(element)) {
        const TRect bounds = OriginalBounds(*control);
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
