// Turns commands into instructions.

#include <algorithm>
#include <array>
#include <limits>

#include "core/errors/errors.h"
#include "runtime/plcvm/lib/image/opcodes.h"
#include "runtime/plcvm/lib/interpreter/commands.h"
#include "runtime/plcvm/lib/interpreter/instruction.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"

namespace velmora {
namespace vm {
namespace {

constexpr std::uint32_t kNeverResolves = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kLocal = ~std::uint32_t{0};

Handler HandlerOf(VmOpcode opcode) {
#define VELMORA_CASE(name, ...) \
    case VmOpcode::name: return Handler::name;
    switch (opcode) { VELMORA_ALL_OPCODES(VELMORA_CASE) }
#undef VELMORA_CASE
    return Handler::UnknownCommand;
}

// The operands that a command reads or writes through their kind. The others are unused, or are plain fields.
struct ResolvedSlots {
    bool src1 = false;
    bool src2 = false;
    bool dst = false;
};

ResolvedSlots ResolvedSlotsOf(const VmCommand& command) {
    using enum VmCommandForm;
    switch (VmGetOpcodeInfo(command.Opcode()).form) {
        case PushConst:
        case PushEmpty:
        case If: return {.src1 = true};
        case Move:
        case Unary:
        case ArrayCopy:
        case ArrayCopyAbs: return {.src1 = true, .dst = true};
        case Binary:
        case ArrayGet:
        case ArrayPut: return {.src1 = true, .src2 = true, .dst = true};
        case Compare: return {.src1 = true, .src2 = true};
        case Test: return {.dst = true};
        case Timer: return {.src1 = true, .src2 = command.src1Kind == VmOperandKind::Array, .dst = true};
        default: return {};
    }
}

struct Slot {
    const VmCell* cell;
    bool namesVariable;
};

std::array<Slot, 3> SlotsOf(const VmCommand& command) {
    const ResolvedSlots resolved = ResolvedSlotsOf(command);
    return {{{&command.src1, resolved.src1 && command.src1Kind == VmOperandKind::Variable},
             {&command.src2, resolved.src2 && command.src2Kind == VmOperandKind::Variable},
             {&command.dst, resolved.dst && command.dstKind == VmOperandKind::Variable}}};
}

bool Resolves(const BoundMachine& machine, VmAddress address) {
    return static_cast<std::uint32_t>(address.index) < machine.Addressed(address.segment).cells.size();
}

// Raises `localsNeeded` to what the operand asks of the local segment.
Operand DecodeOperand(const BoundMachine& machine, Slot slot, std::uint32_t& localsNeeded) {
    const auto ownOffset = static_cast<std::uint32_t>(reinterpret_cast<const std::byte*>(slot.cell) - machine.image);
    if (!slot.namesVariable) return {.offset = ownOffset};

    const auto address = slot.cell->Get<VmAddress>();
    const auto index = static_cast<std::uint32_t>(address.index);
    const auto offset = static_cast<std::uint32_t>(index * sizeof(VmCell));
    if (address.segment == kVmLocalSegment && address.index >= 0) {
        localsNeeded = std::max(localsNeeded, index + 1);
        return {.offset = offset, .localMask = kLocal};
    }
    if (address.segment == kVmGlobalSegment && Resolves(machine, address)) {
        return {.offset = machine.global->cellsOffset + offset};
    }
    localsNeeded = kNeverResolves;
    return {.offset = ownOffset};
}

// An array operand of its own that names the global segment finds its array base without asking the segment.
std::uint32_t GlobalArrayBase(const BoundMachine& machine, Slot array) {
    if (array.namesVariable || array.cell->Get<VmAddress>().segment != kVmGlobalSegment) return 0;
    if (machine.global->cells.size() <= kVmArrayBaseVar) return 0;
    return machine.global->cellsOffset + kVmArrayBaseVar * sizeof(VmCell);
}

// A push or pop of one variable that can resolve names its cell, so that the interpreter need not look it up.
void DecodeSingleVariable(const BoundMachine& machine, const VmCommand& command, Instruction& instruction) {
    const auto variable = command.src1.Get<VmAddress>();
    if (command.src2.Get<std::int32_t>() != 1 || variable.index < 0) return;
    const auto index = static_cast<std::uint32_t>(variable.index);
    const auto offset = static_cast<std::uint32_t>(index * sizeof(VmCell));
    if (variable.segment == kVmLocalSegment) {
        instruction.dst = {.offset = offset, .localMask = kLocal};
        instruction.singleNeeds = index + 1;
    } else if (variable.segment == kVmGlobalSegment && Resolves(machine, variable)) {
        instruction.dst = {.offset = machine.global->cellsOffset + offset};
        instruction.singleNeeds = 0;
    } else {
        return;
    }
    instruction.target = index;
}

// Where a call of the program's own code goes when nothing can go wrong, or kNoTarget.
std::uint32_t ProgramCodeCalled(const BoundMachine& machine, VmCallTarget target) {
    const auto address = static_cast<std::uint32_t>(target.number);
    if (!target.kind.IsProgramCode() || target.kind.Class() == VmCallClass::Stack || address >= machine.code.size()) {
        return kNoTarget;
    }
    return address;
}

Instruction Decode(const BoundMachine& machine, std::uint32_t address) {
    const VmCommand& command = machine.code[address];
    const Handler handler = command.HasBreakpoint() ? Handler::Breakpoint : HandlerOf(command.Opcode());
    Instruction instruction{.handler = HandlerAt(EntryOf(handler)), .address = address};
    if (handler == Handler::Breakpoint || handler == Handler::UnknownCommand) return instruction;

    const auto [src1, src2, dst] = SlotsOf(command);
    instruction.src1 = DecodeOperand(machine, src1, instruction.localsNeeded);
    instruction.src2 = DecodeOperand(machine, src2, instruction.localsNeeded);
    instruction.dst = DecodeOperand(machine, dst, instruction.localsNeeded);
    instruction.handler = HandlerAt(EntryOf(handler, instruction.localsNeeded != 0));
    const VmCommandForm form = VmGetOpcodeInfo(command.Opcode()).form;
    if (form == VmCommandForm::ArrayGet || form == VmCommandForm::ArrayPut) {
        instruction.target = GlobalArrayBase(machine, form == VmCommandForm::ArrayGet ? src1 : dst);
    } else if (form == VmCommandForm::StackVars) {
        DecodeSingleVariable(machine, command, instruction);
    } else if (form == VmCommandForm::Call) {
        instruction.target = ProgramCodeCalled(machine, command.src1.Get<VmCallTarget>());
    } else {
        instruction.target = (form == VmCommandForm::If ? command.src2 : command.src1).Get<std::uint32_t>();
    }
    return instruction;
}

}  // namespace

void DecodeProgram(BoundMachine& machine) {
    const auto count = static_cast<std::uint32_t>(machine.code.size());
    machine.instructions.reserve(count + 1);
    for (std::uint32_t address = 0; address < count; ++address)
        machine.instructions.push_back(Decode(machine, address));
    machine.instructions.push_back({.handler = HandlerAt(EntryOf(Handler::EndOfCode)), .address = count});
}

void DecodeAgain(BoundMachine& machine, std::uint32_t address) {
    machine.instructions[address] = Decode(machine, address);
}

void RaiseBadOperand(BoundMachine& machine) {
    const std::array<Slot, 3> slots = SlotsOf(machine.code[machine.run.cp]);
    const auto bad = std::ranges::find_if(
        slots, [&](Slot slot) { return slot.namesVariable && !Resolves(machine, slot.cell->Get<VmAddress>()); });
    // None is found if the program has overwritten the command since it was decoded.
    RaiseInvalidVariable(machine, (bad != slots.end() ? *bad : slots.front()).cell->Get<VmAddress>());
}

}  // namespace vm

int VmSetBreakpoint(BoundMachine& machine, std::uint32_t address, bool set) {
    if (address >= machine.code.size()) return Fail(kEINVAL);
    VmCommand& command = machine.code[address];
    command.opcodeWord = (command.opcodeWord & ~VmCommand::kBreakpoint) | (set ? VmCommand::kBreakpoint : 0);
    vm::DecodeAgain(machine, address);
    return 0;
}

}  // namespace velmora
