// The choices of the find and replace dialogs, as the views that search receive them.
#pragma once

#include "platform/base/enum_set.h"

namespace velmora {

enum class TFindOption {
    frDown,
    frMatchCase,
    frWholeWord,
    frFindNext,
    frReplace,
    frReplaceAll,
    // How the dialog offers the two choices; a view that cannot honour one hides or disables it.
    frHideMatchCase,
    frHideWholeWord,
    frDisableMatchCase,
    frDisableWholeWord,
};
using TFindOptions = EnumSet<TFindOption>;

}  // namespace velmora
