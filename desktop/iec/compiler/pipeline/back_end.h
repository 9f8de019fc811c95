// From the checked trees of all units to one linked command list and the storage that it needs.
// The image writer takes both from the compiler afterwards.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

bool GenerateProgram(TCompiler& compiler);

}  // namespace velmora
