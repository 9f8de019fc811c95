// One code for two programs: the workbench edits schemes (design mode), the operator station runs them. The mode is
// set once at start, before any scheme exists.
#pragma once

#include <string_view>

#include "desktop/designer/model/run_mode.h"
#include "platform/components/type_info.h"

namespace velmora {

class TComponent;
class TStringList;

// The mode byte itself lies below, with the designer's elements, which ask it too.
using TSchemeMode = TRunMode;
// The operator station calls it at start. Tests switch back and forth.
inline void SetSchemeMode(TSchemeMode mode) {
    SetRunMode(mode);
}

TIdentMap TabStopCaptions();  // 0 "Нет", 1 "Да"
TIdentMap ToolTipPlaceCaptions();

// The design hint of an element: its caption and name, position and size, tab order and its context menu.
void AddElementHint(TStringList& lines, TComponent& element, TComponent* menu, std::string_view defaultCaption);

}  // namespace velmora
