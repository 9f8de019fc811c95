// The shapes of the mouse cursor, as they are stored. Positive numbers are free for a program's own shapes.
#pragma once

#include "platform/components/type_info.h"

namespace velmora {

VELMORA_SIZED_ENUM(TCursor, std::int16_t, crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                   crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                   crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crNo = -18,
                   crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22);

}  // namespace velmora
