// The commands that start, stop and read a timer: a TIME variable, or an element of an array of them.

#include "runtime/plcvm/lib/interpreter/commands.h"
#include "runtime/plcvm/lib/interpreter/value_types.h"

namespace velmora::vm {
namespace {

// Stores in DST what `action` gives for the timer, or zero if there is no such element.
template <class Action>
bool OnTimer(BoundMachine& machine, Operands operands, Action action) {
    using Result = std::invoke_result_t<Action, VmCell&>;
    const bool inArray = machine.code[machine.run.cp].src1Kind == VmOperandKind::Array;
    const auto index = operands.Src2().Get<Dint>();
    VmCell* timer = inArray ? FindElement(machine, operands.Src1(), index) : &operands.Src1();
    if (timer == nullptr) RaiseValueFault(machine, {VmErrorCode::ArrayIndex, index});
    operands.Dst().Set(timer != nullptr ? action(*timer) : Result{});
    return true;
}

}  // namespace

bool StartTimer(BoundMachine& machine, Operands operands) {
    return OnTimer(machine, operands, [](VmCell& timer) {
        if (!timer.TimerRunning()) timer.Set(Time{0});
        timer.StartTimer();
        return timer.Get<Time>();
    });
}

bool StopTimer(BoundMachine& machine, Operands operands) {
    return OnTimer(machine, operands, [](VmCell& timer) {
        timer.StopTimer();
        return timer.Get<Time>();
    });
}

bool ReadTimerRunning(BoundMachine& machine, Operands operands) {
    return OnTimer(machine, operands, [](VmCell& timer) { return timer.TimerRunning(); });
}

bool ReadTimer(BoundMachine& machine, Operands operands) {
    return OnTimer(machine, operands, [](VmCell& timer) { return timer.Get<Time>(); });
}

}  // namespace velmora::vm
