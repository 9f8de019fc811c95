#include "desktop/designer/base/element_hint.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/model/run_mode.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/controls/win_control.h"
#include "platform/os/cp1251.h"

namespace velmora {

void AddElementHint(TStringList& lines, TComponent& element, const TComponent* menu, std::string_view defaultCaption) {
    lines.Add(Format("%s: %s", GetClassCaptionDef(element.Class(), defaultCaption), element.Name()));
    auto* const control = dynamic_cast<TControl*>(&element);
    if (control != nullptr && dynamic_cast<IVelNodeTool*>(control) == nullptr) {
        auto* const scale = dynamic_cast<IVelScaleTool*>(control);
        const TRect rect = scale != nullptr ? scale->GetOrigRect() : control->BoundsRect();
        lines.Add(Format("Положение: %d, %d; Размер: %d x %d"_cp, rect.left, rect.top, rect.Width(), rect.Height()));
    }
    if (auto* const windowed = dynamic_cast<TWinControl*>(control)) {
        lines.Add(Format("TAB индекс %d; TAB стоп: %s"_cp, windowed->TabOrder(), TabStopCaption(windowed->TabStop())));
    }
    if (menu != nullptr) {
        lines.Add(Format("Контекстное меню: %s"_cp, menu->Name()));
    } else {
        lines.Add("Контекстное меню: (Нет меню)"_cp);
    }
}

}  // namespace velmora
