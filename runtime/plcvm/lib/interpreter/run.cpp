// One call of VmRunProgram: the registers are taken from the image and checked, the interpreter works on the copy,
// and the copy is put back.

#include <algorithm>
#include <cfenv>
#include <limits>

#include "runtime/plcvm/lib/interpreter/commands.h"
#include "runtime/plcvm/lib/interpreter/interpreter.h"

namespace velmora {
namespace {

// Masks every floating-point exception for its lifetime, whatever the host has unmasked.
class QuietFloatingPoint {
public:
    QuietFloatingPoint() { std::feholdexcept(&saved_); }
    ~QuietFloatingPoint() { std::fesetenv(&saved_); }
    QuietFloatingPoint(const QuietFloatingPoint&) = delete;
    QuietFloatingPoint& operator=(const QuietFloatingPoint&) = delete;

private:
    std::fenv_t saved_{};
};

void TakeRegisters(BoundMachine& machine) {
    const VmMachine stored = *machine.machineBlock;
    // Number 0 may mean no local segment or the global one, so an unchanged number keeps its binding.
    if (stored.ds != machine.run.ds) machine.RestoreSegment(stored.ds);
    // The work charged so far belongs to the run that the counter counts.
    const std::int64_t charged = stored.commandCounter > 0 ? machine.run.charged : 0;
    machine.run = {.cp = stored.cp,
                   .csp = std::min<std::uint32_t>(+stored.csp, machine.callStack.size()),
                   .psp = std::min<std::uint32_t>(+stored.psp, machine.paramStack.size()),
                   .ds = stored.ds,
                   .fr = stored.fr <= VmComparison::Less ? stored.fr : VmComparison::Greater,
                   .counter = std::max(+stored.commandCounter, 0),
                   .limit = stored.commandLimit,
                   .charged = charged};
}

void PutRegisters(BoundMachine& machine) {
    const vm::Registers& run = machine.run;
    VmMachine& stored = *machine.machineBlock;
    stored.commandCounter = vm::Saturated(run.counter);
    stored.cp = run.cp;
    stored.csp = run.csp;
    stored.psp = run.psp;
    stored.fr = run.fr;
    stored.ds = run.ds;
    machine.state->stopReason = run.stopReason;
}

void CountNewRun(BoundMachine& machine) {
    VmMachine& stored = *machine.machineBlock;
    stored.runCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(stored.runCount) + 1);
    vm::Log(*machine.header, kLogDebug, ": Run cycle %d\n", stored.runCount);
}

// Whether the command at CP may be executed. If not, the run stops with a critical error.
bool CheckNextCommand(BoundMachine& machine) {
    vm::Registers& run = machine.run;
    bool allowed = !VmIsCritical(machine.state->lastError);
    if (run.cp >= machine.code.size()) allowed = vm::RaiseOutsideCode(machine, "Command", run.cp);
    if (run.counter + run.charged > run.limit) allowed = vm::RaiseCommandLimit(machine, run.counter + run.charged);
    if (!allowed) run.stopReason = VmStopReason::CriticalError;
    return allowed;
}

void Step(BoundMachine& machine) {
    vm::DecodeAgain(machine, machine.run.cp);
    vm::Interpret(machine, 1);
}

void RunFreely(BoundMachine& machine) {
    vm::Interpret(machine, machine.run.limit - machine.run.counter - machine.run.charged + 1);
    // Without a stop reason, the budget is spent or CP has left the code.
    if (machine.run.stopReason == VmStopReason::None) CheckNextCommand(machine);
}

}  // namespace

void VmResetMachine(BoundMachine& machine) {
    machine.run = {};
    machine.RestoreSegment(0);
    PutRegisters(machine);
    VmClearLastError(machine);
}

std::int32_t VmRunProgram(BoundMachine& machine, VmRunMode mode) {
    TakeRegisters(machine);
    machine.tracing = LogEnabled(kLogDump);
    if (machine.run.counter == 0) CountNewRun(machine);
    if (CheckNextCommand(machine)) {
        const QuietFloatingPoint quiet;
        mode == VmRunMode::SingleStep ? Step(machine) : RunFreely(machine);
    }
    PutRegisters(machine);
    return vm::Saturated(machine.run.counter);
}

}  // namespace velmora
