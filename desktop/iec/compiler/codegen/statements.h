// The code of statements. Commands carry the position of the statement or condition that made them; the jumps that
// close a body carry the position of its last command.
#pragma once

#include "desktop/iec/compiler/codegen/code_writer.h"

namespace velmora {

void GenerateStatement(TCodeWriter& out, const TSyntaxNode& node, int temp);

}  // namespace velmora
