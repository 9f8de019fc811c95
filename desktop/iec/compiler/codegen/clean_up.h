// Shrinks a unit's command list without changing what it does: idle moves, jumps to jumps or to the next command,
// labels that nothing names and NOPs go.
#pragma once

#include "desktop/iec/compiler/commands/command.h"

namespace velmora {

// Turns every RET but the last into a jump to the epilogue, so that outputs are pushed and points saved.
// It needs the list as code generation left it.
void ReturnsToEpilogue(TCommandList& code);

// False, after an error message, if a jump names no label or unconditional jumps form a ring.
bool CleanUpUnitCode(TCommandList& code);

}  // namespace velmora
