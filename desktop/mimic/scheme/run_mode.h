// One code for two programs: the workbench edits schemes (design mode), the operator station runs them. The mode is
// set once at start, before any scheme exists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/components/type_info.h"

namespace velmora {

class TComponent;
class TStringList;

VELMORA_ENUM(TToolTipPlace, ttpNone, ttpLeft, ttpTop, ttpRight, ttpBottom);
VELMORA_ENUM(TDrawImageStyle, disSingle, disStretch, disTile, disStretchHorz, disStretchVert, disTileHorz, disTileVert);

enum class TSchemeMode : std::uint8_t { Run = 0, Design = 1 };

bool IsDesignTime();
bool IsRunTime();
// The operator station calls it at start. Tests switch back and forth.
void SetSchemeMode(TSchemeMode mode);

// 2 in run mode: windowed elements take the theme switch instead of the desktop's setting.
std::uint8_t GetThemeMode();
bool GetThemeSwitch();
void SetThemeMode(std::uint8_t mode);

std::string GetSchemeVarFileFilter();
TIdentMap TabStopCaptions();  // 0 "Нет", 1 "Да"
TIdentMap ToolTipPlaceCaptions();

// The design hint of an element: its caption and name, position and size, tab order and its context menu.
void AddElementHint(TStringList& lines, TComponent& element, TComponent* menu, std::string_view defaultCaption);

}  // namespace velmora
