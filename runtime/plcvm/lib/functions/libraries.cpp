#include "runtime/plcvm/lib/functions/libraries.h"

#include <algorithm>
#include <vector>

#include "runtime/plcvm/lib/functions/function_tables.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora {
namespace vm {
namespace {

class FunctionIndex {
public:
    FunctionIndex(std::initializer_list<std::span<const Function>> tables) {
        for (const std::span<const Function> table : tables) {
            for (const Function& function : table) {
                byId_.resize(std::max<std::size_t>(byId_.size(), function.id + 1));
                byId_[function.id] = &function;
            }
        }
    }

    const Function* Find(std::int32_t id) const { return id >= 0 && id < std::ssize(byId_) ? byId_[id] : nullptr; }

private:
    std::vector<const Function*> byId_;
};

const FunctionIndex standardLibrary{SelectionFunctions(), StandardBlocks()};
const FunctionIndex hostLibrary{SystemFunctions(), PointFunctions(), CalendarFunctions(),
                                GasFunctions(),    BitFunctions(),   PidBlocks()};

VmCallResult Dispatch(const Function* function, bool execute, std::span<VmCell> cells, int first, int inputs,
                      int outputs, BoundMachine* machine) {
    if (function == nullptr) return VmCallResult::UnknownFunction;
    if (!function->Accepts(inputs, outputs)) return VmCallResult::WrongCounts;
    if (!execute) return VmCallResult::Done;

    const std::ptrdiff_t available = std::ssize(cells) - first;
    const std::ptrdiff_t needed = inputs + outputs + function->variables;
    if (first < 0 || available < needed || (function->fillsSegment && available != needed)) {
        return VmCallResult::WrongCounts;
    }
    Call call{machine, cells.subspan(first, needed), inputs};
    function->body(call);
    return VmCallResult::Done;
}

VmCallResult CallGas(VmHostFunctionId id, bool execute, std::span<VmCell> cells, int first, int inputs, int outputs) {
    return CallHostLibrary(execute, Underlying(id), cells, first, inputs, outputs, nullptr);
}

}  // namespace

void Call::Fail(VmErrorCode code) {
    error_ = code;
    if (machine_ != nullptr) RaiseValueFault(*machine_, {code});
}

VmCallResult CallStandardLibrary(bool execute, std::int32_t id, std::span<VmCell> cells, int first, int inputs,
                                 int outputs, BoundMachine* machine) {
    return Dispatch(standardLibrary.Find(id), execute, cells, first, inputs, outputs, machine);
}

VmCallResult CallHostLibrary(bool execute, std::int32_t id, std::span<VmCell> cells, int first, int inputs, int outputs,
                             BoundMachine* machine) {
    return Dispatch(hostLibrary.Find(id), execute, cells, first, inputs, outputs, machine);
}

}  // namespace vm

VmCallResult GasK_NX19(bool execute, std::int32_t, std::span<VmCell> cells, int first, int inputs, int outputs,
                       BoundMachine*) {
    return vm::CallGas(VmHostFunctionId::GasKNx19, execute, cells, first, inputs, outputs);
}

VmCallResult GasK_GERG91(bool execute, std::int32_t, std::span<VmCell> cells, int first, int inputs, int outputs,
                         BoundMachine*) {
    return vm::CallGas(VmHostFunctionId::GasKGerg91, execute, cells, first, inputs, outputs);
}

VmCallResult GasFlowrate_DA(bool execute, std::int32_t, std::span<VmCell> cells, int first, int inputs, int outputs,
                            BoundMachine*) {
    return vm::CallGas(VmHostFunctionId::GasFlowrateDa, execute, cells, first, inputs, outputs);
}

VmCallResult GasFlowrate_DF(bool execute, std::int32_t, std::span<VmCell> cells, int first, int inputs, int outputs,
                            BoundMachine*) {
    return vm::CallGas(VmHostFunctionId::GasFlowrateDf, execute, cells, first, inputs, outputs);
}

VmCallResult GasFlowrate_DT(bool execute, std::int32_t, std::span<VmCell> cells, int first, int inputs, int outputs,
                            BoundMachine*) {
    return vm::CallGas(VmHostFunctionId::GasFlowrateDt, execute, cells, first, inputs, outputs);
}

VmCallResult GasFlowrate(bool execute, std::int32_t id, std::span<VmCell> cells, int first, int inputs, int outputs,
                         BoundMachine*) {
    constexpr VmHostFunctionId kExtended = VmHostFunctionId::GasFlowrateExt;
    const VmHostFunctionId function = id == Underlying(kExtended) ? kExtended : VmHostFunctionId::GasFlowrate;
    return vm::CallGas(function, execute, cells, first, inputs, outputs);
}

}  // namespace velmora
