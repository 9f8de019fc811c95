// The names under which the desktop programs show the codes of the runtime's enumerations, in the order in which pick
// lists offer them. The texts are CP1251.
#pragma once

#include "platform/base/ident_map.h"

namespace velmora {

TIdentMap TableKindNames();
TIdentMap StatusCommandNames();
TIdentMap ValueCommandNames();
TIdentMap NodeTypeNames();
TIdentMap NodeSystemNames();
TIdentMap TaskGroupNames();
TIdentMap TaskWaitModeNames();
TIdentMap TaskClassNames();
TIdentMap FormulaNames();
TIdentMap InverseNames();
TIdentMap StatusBitNames();
TIdentMap StatusBitShortNames();
TIdentMap ErrorBitShortNames();
TIdentMap PointKindNames();
TIdentMap ValueTypeNames();
TIdentMap BooleanNames();
TIdentMap NoYesNames();
TIdentMap NoYes2Names();
TIdentMap InputScaleNames();
TIdentMap OutputScaleNames();
TIdentMap InverseNames2();
TIdentMap FormulaNames2();
TIdentMap NoneNames();
TIdentMap LinkScopeNames();
TIdentMap ChannelNames();
TIdentMap PointFieldNames();
TIdentMap SchemeWindowKindNames();
TIdentMap MediaKindNames();
TIdentMap UserKindNames();
TIdentMap UserRightNames();
TIdentMap EventKindNames();
TIdentMap ConditionEventKindNames();
// The states a condition can report, and those offered for each kind of condition.
TIdentMap ConditionStateNames();
TIdentMap EqualStateNames();
TIdentMap LimitStateNames();
TIdentMap CompareStateNames();
TIdentMap BitStateNames();
TIdentMap FullLimitStateNames();
TIdentMap EventFieldNames();

}  // namespace velmora
