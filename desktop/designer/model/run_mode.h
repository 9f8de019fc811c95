// Whether this process edits schemes or runs them. The workbench keeps the design mode it starts in; the operator
// station switches to run mode once at start, before any scheme exists, and nothing changes it afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "platform/components/type_info.h"

namespace velmora {

VELMORA_ENUM(TToolTipPlace, ttpNone, ttpLeft, ttpTop, ttpRight, ttpBottom);
VELMORA_ENUM(TDrawImageStyle, disSingle, disStretch, disTile, disStretchHorz, disStretchVert, disTileHorz, disTileVert);

enum class TRunMode : std::uint8_t { Run = 0, Design = 1 };

// In run mode with this theme mode, windowed elements follow the theme switch instead of the desktop's style.
inline constexpr std::uint8_t kOwnThemeMode = 2;

bool IsDesignTime();
bool IsRunTime();
std::uint8_t GetThemeMode();
bool GetThemeSwitch();
// For the start-up code of the operator station.
void SetRunMode(TRunMode mode);
void SetThemeMode(std::uint8_t mode);
void SetThemeSwitch(bool on);

// The open and save filter of exported scheme variables.
std::string GetSchemeVarFileFilter();

}  // namespace velmora
