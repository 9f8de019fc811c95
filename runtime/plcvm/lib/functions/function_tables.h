// The functions and blocks of the standard and host libraries, a table for each subject.
#pragma once

#include <span>

#include "runtime/plcvm/lib/functions/function.h"

namespace velmora::vm {

// The standard library.
std::span<const Function> SelectionFunctions();
std::span<const Function> StandardBlocks();

// The host library.
std::span<const Function> SystemFunctions();
std::span<const Function> PointFunctions();
std::span<const Function> CalendarFunctions();
std::span<const Function> GasFunctions();
std::span<const Function> BitFunctions();
std::span<const Function> PidBlocks();

}  // namespace velmora::vm
