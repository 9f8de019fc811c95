#include "runtime/plcvm/lib/machine/timers.h"

#include <cmath>

#include "core/system/processes.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora {
namespace vm {
namespace {

double TakeElapsedTime(VmMachine& registers) {
    const std::uint32_t now = SysGetClockCounter();
    const double elapsed = static_cast<std::int32_t>(now - registers.timerCounter);
    registers.timerCounter = now;
    return std::abs(elapsed);
}

bool AdvanceIfRunning(VmCell& timer, double elapsed) {
    if (!timer.TimerRunning()) return false;
    timer.Set(timer.Get<double>() + elapsed);
    return true;
}

}  // namespace

void CollectTimers(BoundMachine& machine) {
    machine.ForEachVariable([&](const VmVarDescriptor& descriptor, const Variable& variable) {
        if (descriptor.type == Underlying(TBasicType::Time)) machine.timers.push_back(variable);
    });
    for (std::uint32_t i = 0; i < machine.arrayDescriptors.size(); ++i) {
        if (machine.arrayDescriptors[i].elementType == TBasicType::Time) {
            machine.timerArrays.push_back(i);
            machine.timerCells += machine.arrays[i].elementCount;
        }
    }
    machine.timerCells += machine.timers.size();
}

void AdvanceTimers(BoundMachine& machine) {
    const double elapsed = TakeElapsedTime(*machine.machineBlock);
    for (const Variable& timer : machine.timers) {
        if (AdvanceIfRunning(*timer.cell, elapsed) && machine.tracing) {
            Log(*machine.header, kLogDump, ": Update timer var %u:%05u to %g ms - SUCCESS", timer.segment, timer.index,
                timer.cell->Get<double>());
        }
    }
    for (const std::uint32_t number : machine.timerArrays) {
        const Array& array = machine.arrays[number];
        for (std::uint32_t i = 0; i < array.elementCount; ++i) {
            if (AdvanceIfRunning(array.cells[i], elapsed) && machine.tracing) {
                Log(*machine.header, kLogDump, ": Update timer array %05u[%u] to %g ms  - SUCCESS", number, i,
                    array.cells[i].Get<double>());
            }
        }
    }
}

}  // namespace vm

void VmInitTimers(BoundMachine& machine) {
    if (machine.state->flags.Has(VmStateFlags::Timers)) {
        vm::Log(*machine.header, kLogWarning, ": Timers already initialized\n");
        return;
    }
    machine.machineBlock->timerCounter = SysGetClockCounter();
    machine.state->flags.Set(VmStateFlags::Timers);
    vm::Log(*machine.header, kLogDebug, ": Timers init successful\n");
}

}  // namespace velmora
