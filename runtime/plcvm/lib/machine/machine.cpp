#include "runtime/plcvm/lib/machine/machine.h"

#include <algorithm>

#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora {
namespace {

VmErrorCode ReplaceLastError(VmStateBlock& state, VmErrorCode code, std::int32_t address, std::int32_t param1,
                             std::int32_t param2) {
    const VmErrorCode previous = state.lastError;
    state.lastError = code;
    state.errorAddress = address;
    state.errorParam1 = param1;
    state.errorParam2 = param2;
    return previous;
}

const vm::Segment& SegmentOrNone(const BoundMachine& machine, std::uint32_t segment) {
    return segment < machine.segments.size() ? machine.segments[segment] : vm::kNoSegment;
}

}  // namespace

void BoundMachineDeleter::operator()(BoundMachine* machine) const {
    std::default_delete<BoundMachine>{}(machine);
}

void VmSetCommandLimit(BoundMachine& machine, std::int32_t limit) {
    machine.machineBlock->commandLimit = limit;
}

void VmSetPointTables(BoundMachine& machine, std::span<const PointRecord> configs, std::span<PointRuntime> values) {
    const std::size_t count = std::min(configs.size(), values.size());
    machine.pointConfigs = configs.first(count);
    machine.pointValues = values.first(count);
}

void VmSetDboper(BoundMachine& machine, DboperHandle* dboper) {
    machine.dboper = dboper;
}

void VmSetSegmentHeader(BoundMachine& machine, const SegmentHeader* header) {
    machine.segmentHeader = header;
}

// The image's numbers are already those of this host, so there is nothing to convert.
void VmInitHostTypes(BoundMachine& machine) {
    if (machine.state->flags.Has(VmStateFlags::HostTypes)) {
        vm::Log(*machine.header, kLogWarning, ": Host types already initialized\n");
        return;
    }
    machine.state->flags.Set(VmStateFlags::HostTypes);
    vm::Log(*machine.header, kLogDebug, ": Host types init successful\n");
}

VmErrorCode VmSetLastError(BoundMachine& machine, VmErrorCode code, std::int32_t address, std::int32_t param1,
                           std::int32_t param2) {
    machine.state->flags.Set(VmStateFlags::Error);
    return ReplaceLastError(*machine.state, code, address, param1, param2);
}

VmErrorCode VmGetLastError(const BoundMachine& machine, std::int32_t* address, std::int32_t* param1,
                           std::int32_t* param2) {
    if (address != nullptr) *address = machine.state->errorAddress;
    if (param1 != nullptr) *param1 = machine.state->errorParam1;
    if (param2 != nullptr) *param2 = machine.state->errorParam2;
    return machine.state->lastError;
}

VmErrorCode VmClearLastError(BoundMachine& machine) {
    machine.state->flags.Clear(VmStateFlags::Error);
    return ReplaceLastError(*machine.state, VmErrorCode::None, 0, 0, 0);
}

SicHeader& VmGetHeader(const BoundMachine& machine) {
    return *machine.header;
}

VmMachine& VmGetRegisters(const BoundMachine& machine) {
    return *machine.machineBlock;
}

VmStateBlock& VmGetState(const BoundMachine& machine) {
    return *machine.state;
}

std::span<VmCommand> VmGetCode(const BoundMachine& machine) {
    return machine.code;
}

std::span<VmCallStackEntry> VmGetCallStack(const BoundMachine& machine) {
    return machine.callStack;
}

std::span<VmCell> VmGetParamStack(const BoundMachine& machine) {
    return machine.paramStack;
}

std::span<VmVarDescriptor> VmGetSegmentVars(const BoundMachine& machine, std::uint32_t segment) {
    return SegmentOrNone(machine, segment).vars;
}

std::span<VmCell> VmGetSegmentCells(const BoundMachine& machine, std::uint32_t segment) {
    return SegmentOrNone(machine, segment).cells;
}

std::span<VmArrayDescriptor> VmGetArrays(const BoundMachine& machine) {
    return machine.arrayDescriptors;
}

std::span<VmCell> VmGetArrayCells(const BoundMachine& machine, std::uint32_t array) {
    return array < machine.arrays.size() ? machine.arrays[array].cells : std::span<VmCell>{};
}

std::optional<std::uint32_t> VmGetLocalSegment(const BoundMachine& machine) {
    return machine.HasLocalSegment() ? std::optional{machine.run.ds} : std::nullopt;
}

}  // namespace velmora
