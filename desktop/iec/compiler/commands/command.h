// A command while the compiler works on it: what the image will hold, and the compiler's own bookkeeping.
// Until the link, jumps name labels and calls name entries of the unit's callee list.
#pragma once

#include <cstdint>
#include <vector>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/typed_value.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora {

struct TOperand {
    VmOperandKind kind = VmOperandKind::None;
    TIecValue value{};  // of a variable or array: its VmAddress
    IecTypeNo typeNo = kNoType;
};

struct TCommand {
    VmOpcode opcode{};
    TOperand src1;
    TOperand src2;
    TOperand dst;
    std::int32_t label = 0;  // 0 is none
    std::int32_t sourcePos = 0;
    // The link sets these two.
    std::int32_t unitId = 0;
    IecLangType language = IecLangType::None;
};

using TCommandList = std::vector<TCommand>;

}  // namespace velmora
