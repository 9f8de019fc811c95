// The machine's own arithmetic without a machine, so that a folded constant has the very bits that a run would give.
// Each call gives nothing for an opcode or function that is not of its kind.
#pragma once

#include <optional>
#include <span>

#include "platform/os/export.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora {

// A command of form Binary or Unary. Gives the error that a run would record, or None; `dst` is written either way.
VELMORA_API std::optional<VmErrorCode> VmEvaluate(VmOpcode opcode, const VmCell& src1, const VmCell& src2, VmCell& dst);

// A command of form Compare.
VELMORA_API std::optional<VmComparison> VmEvaluateComparison(VmOpcode opcode, const VmCell& src1, const VmCell& src2);

// A selection function of the standard library, or a bit, packing or angle function of the host library. `cells`
// holds the inputs and then the outputs, and nothing else.
VELMORA_API std::optional<VmErrorCode> VmEvaluateFunction(std::int32_t id, std::span<VmCell> cells, int inputs);

}  // namespace velmora
