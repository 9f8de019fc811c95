#include "runtime/plcvm/lib/interpreter/evaluate.h"

#include <algorithm>

#include "runtime/plcvm/lib/functions/function.h"
#include "runtime/plcvm/lib/functions/function_tables.h"
#include "runtime/plcvm/lib/interpreter/apply.h"
#include "runtime/plcvm/lib/interpreter/handler_lists.h"

namespace velmora {

using namespace vm;

std::optional<VmErrorCode> VmEvaluate(VmOpcode opcode, const VmCell& src1, const VmCell& src2, VmCell& dst) {
#define VELMORA_CASE(name, ...) \
    case VmOpcode::name: return Store(ApplyTo(&__VA_ARGS__, src1, src2), dst).code;
    switch (opcode) {
        VELMORA_VALUE_OPCODES(VELMORA_CASE)
        default: return std::nullopt;
    }
#undef VELMORA_CASE
}

std::optional<VmComparison> VmEvaluateComparison(VmOpcode opcode, const VmCell& src1, const VmCell& src2) {
#define VELMORA_CASE(name, ...) \
    case VmOpcode::name: return ApplyTo(&__VA_ARGS__, src1, src2);
    switch (opcode) {
        VELMORA_COMPARE_OPCODES(VELMORA_CASE)
        default: return std::nullopt;
    }
#undef VELMORA_CASE
}

std::optional<VmErrorCode> VmEvaluateFunction(std::int32_t id, std::span<VmCell> cells, int inputs) {
    for (const std::span<const Function> table : {SelectionFunctions(), BitFunctions()}) {
        const auto function = std::ranges::find(table, id, &Function::id);
        if (function == table.end()) continue;
        if (!function->Accepts(inputs, static_cast<int>(cells.size()) - inputs)) break;
        Call call{nullptr, cells, inputs};
        function->body(call);
        return call.Error();
    }
    return std::nullopt;
}

}  // namespace velmora
