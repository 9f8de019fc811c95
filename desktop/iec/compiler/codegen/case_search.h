// The jump of a CASE statement: a balanced binary search of the selector among the labels of all branches.
// Labels of one branch that adjoin are tested as one interval.
#pragma once

#include <span>

#include "desktop/iec/compiler/codegen/code_writer.h"

namespace velmora {

// `selector` is a DINT; `branchLabels` has one label for each branch of the node.
void EmitCaseSearch(TCodeWriter& out, const TSyntaxNode& node, const TOperand& selector,
                    std::span<const std::int32_t> branchLabels, std::int32_t defaultLabel);

}  // namespace velmora
