// The choices of the find and replace dialogs, as the views that search receive them.
#pragma once

#include "platform/base/enum_set.h"

namespace velmora {

enum class TFindOption { frDown, frMatchCase, frWholeWord, frFindNext, frReplace, frReplaceAll };
using TFindOptions = EnumSet<TFindOption>;

}  // namespace velmora
