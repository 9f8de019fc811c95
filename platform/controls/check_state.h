// The three states of a check box, shared by the controls and cells that show one.
#pragma once

#include "platform/components/type_info.h"

namespace velmora {

VELMORA_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);

}  // namespace velmora
