// Turns commands into instructions.

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <unordered_map>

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

// An AGET or APUT from the global base holds the number of the array that the base names now, and that array's
// place: none, with no elements, if there is no such array.
void ExpectArray(const BoundMachine& machine, VmAddress array, Instruction& instruction) {
    const std::uint32_t number = ArrayNumber(machine, array);
    std::uint64_t place = 0;
    if (IsArray(machine, number)) {
        const Array& expected = machine.arrays[number];
        const auto offset =
            static_cast<std::uint32_t>(reinterpret_cast<const std::byte*>(expected.cells.data()) - machine.image);
        place = std::uint64_t{expected.elementCount} << 32 | offset;
    }
    instruction.descriptor = number;
    instruction.hop = std::bit_cast<std::int64_t>(place);
}

// A push or pop of one variable that can resolve names its cell, so that the interpreter need not look it up.
void DecodeSingleVariable(const BoundMachine& machine, const VmCommand& command, Instruction& instruction) {
    const auto variable = command.src1.Get<VmAddress>();
    if (command.src2.Get<std::int32_t>() != 1 || variable.index < 0) return;
    const auto index = static_cast<std::uint32_t>(variable.index);
    const auto offset = static_cast<std::uint32_t>(index * sizeof(VmCell));
    if (variable.segment == kVmLocalSegment) {
        instruction.SetDst({.offset = offset, .localMask = kLocal});
        instruction.localsNeeded = LocalsNeeded(index + 1);
        instruction.handler = HandlerAt(EntryOf(HandlerOf(command.Opcode()), kAllLocals));
    } else if (variable.segment == kVmGlobalSegment && Resolves(machine, variable)) {
        instruction.SetDst({.offset = machine.global->cellsOffset + offset});
        instruction.localsNeeded = 0;
        instruction.descriptor = static_cast<std::uint32_t>(
            reinterpret_cast<const std::byte*>(machine.global->vars.data() + index) - machine.image);
    } else {
        return;
    }
    instruction.target = index;
}

// A SET_DS that counts from the global segment's base names the cell of that base, and what it adds: its fields are
// taken once, as a jump's target is.
void DecodeEntry(const BoundMachine& machine, const VmCommand& command, Instruction& instruction) {
    instruction.target = kNoTarget;
    if (command.src1.Get<std::int32_t>() != kVmGlobalSegment || machine.global->cells.empty()) return;
    instruction.target = machine.global->cellsOffset + kVmSegmentBaseVar * sizeof(VmCell);
    instruction.descriptor = command.src2.Get<std::uint32_t>();
}

// An operand that can never resolve needs more than any segment has, and any entry but the one for none refuses it.
LocalOperands LocalOperandsOf(const Instruction& instruction, std::uint32_t localsNeeded) {
    const LocalOperands locals = (instruction.src1Mask != 0 ? 1U : 0U) | (instruction.src2Mask != 0 ? 2U : 0U) |
                                 (instruction.dstMask != 0 ? 4U : 0U);
    return locals == kNoLocals && localsNeeded != 0 ? kAllLocals : locals;
}

// Where a call of the program's own code goes when nothing can go wrong, or kNoTarget.
std::uint32_t ProgramCodeCalled(const BoundMachine& machine, VmCallTarget target) {
    const auto address = static_cast<std::uint32_t>(target.number);
    if (!target.kind.IsProgramCode() || target.kind.Class() == VmCallClass::Stack || address >= machine.code.size()) {
        return kNoTarget;
    }
    return address;
}

// Whether the command may go on elsewhere than with the next one.
bool LeadsElsewhere(VmOpcode opcode) {
    const VmCommandForm form = VmGetOpcodeInfo(opcode).form;
    return form == VmCommandForm::Jump || form == VmCommandForm::If || form == VmCommandForm::Call ||
           opcode == VmOpcode::Ret;
}

Instruction Decode(const BoundMachine& machine, std::uint32_t address) {
    const VmCommand& command = machine.code[address];
    const Handler handler = command.HasBreakpoint() ? Handler::Breakpoint : HandlerOf(command.Opcode());
    // The length of a straight run that goes on is measured once all is decoded.
    Instruction instruction{.handler = HandlerAt(EntryOf(handler)),
                            .address = address,
                            .straight = LeadsElsewhere(command.Opcode()) ? 1U : 0U};
    if (handler == Handler::Breakpoint || handler == Handler::UnknownCommand) return instruction;

    const auto [src1, src2, dst] = SlotsOf(command);
    std::uint32_t localsNeeded = 0;
    instruction.SetSrc1(DecodeOperand(machine, src1, localsNeeded));
    instruction.SetSrc2(DecodeOperand(machine, src2, localsNeeded));
    instruction.SetDst(DecodeOperand(machine, dst, localsNeeded));
    instruction.localsNeeded = LocalsNeeded(localsNeeded);
    instruction.handler = HandlerAt(EntryOf(handler, LocalOperandsOf(instruction, localsNeeded)));
    const VmCommandForm form = VmGetOpcodeInfo(command.Opcode()).form;
    if (form == VmCommandForm::ArrayGet || form == VmCommandForm::ArrayPut) {
        const bool get = form == VmCommandForm::ArrayGet;
        instruction.target = GlobalArrayBase(machine, get ? src1 : dst);
        if (instruction.target != 0) {
            instruction.handler = HandlerAt(
                EntryOf(get ? Handler::AgetGlobal : Handler::AputGlobal, localsNeeded != 0 ? kAllLocals : kNoLocals));
            ExpectArray(machine, (get ? src1 : dst).cell->Get<VmAddress>(), instruction);
        }
    } else if (form == VmCommandForm::StackVars) {
        instruction.localsNeeded = LocalsNeeded(kNeverResolves);
        DecodeSingleVariable(machine, command, instruction);
    } else if (form == VmCommandForm::Call) {
        instruction.target = ProgramCodeCalled(machine, command.src1.Get<VmCallTarget>());
        instruction.descriptor = address + 1;
    } else if (form == VmCommandForm::SetSegment) {
        DecodeEntry(machine, command, instruction);
    } else {
        instruction.target = (form == VmCommandForm::If ? command.src2 : command.src1).Get<std::uint32_t>();
    }
    return instruction;
}

// The instructions that stand for addresses outside the code, behind the one for the end of the code. Each stops the
// run with CP on its address, as if the run had stopped there, and is made when first asked for.
class Stops {
public:
    explicit Stops(BoundMachine& machine) : machine_{machine} {
        for (std::size_t i = machine.code.size(); i < machine.instructions.size(); ++i)
            known_.emplace(machine.instructions[i].address, i);
    }

    std::size_t For(std::uint32_t address) {
        if (address < machine_.code.size()) return address;
        const auto [found, added] = known_.emplace(address, machine_.instructions.size());
        if (added)
            machine_.instructions.push_back({.handler = HandlerAt(EntryOf(Handler::EndOfCode)), .address = address});
        return found->second;
    }

private:
    BoundMachine& machine_;
    std::unordered_map<std::uint32_t, std::size_t> known_;
};

// A jump, or a call of the program's own code, learns how far its target lies.
void Link(BoundMachine& machine, std::uint32_t address, Stops& stops) {
    const Instruction& decoded = machine.instructions[address];
    const VmCommandForm form = VmGetOpcodeInfo(machine.code[address].Opcode()).form;
    const bool known = form == VmCommandForm::Jump || form == VmCommandForm::If ||
                       (form == VmCommandForm::Call && decoded.target != kNoTarget);
    if (!known || decoded.handler == HandlerAt(EntryOf(Handler::Breakpoint))) return;
    const auto distance = static_cast<std::int64_t>(stops.For(decoded.target)) - address;
    machine.instructions[address].hop = distance * std::int64_t{sizeof(Instruction)};
}

// A SET_DS that counts from the global base, followed by a CALL of program code, enters and calls at once, unless
// either holds a breakpoint.
void Pair(BoundMachine& machine, std::uint32_t address) {
    std::vector<Instruction>& instructions = machine.instructions;
    const Instruction& next = instructions[address + 1];
    if (instructions[address].handler != HandlerAt(EntryOf(Handler::SetDs)) ||
        instructions[address].target == kNoTarget || next.handler != HandlerAt(EntryOf(Handler::Call)) ||
        next.target == kNoTarget) {
        return;
    }
    instructions[address].handler = HandlerAt(EntryOf(Handler::EnterAndCall));
}

void MeasureStraight(std::vector<Instruction>& instructions, std::uint32_t address) {
    Instruction& instruction = instructions[address];
    if (!instruction.EndsStraight()) instruction.straight = instructions[address + 1].straight + 1;
}

}  // namespace

void DecodeProgram(BoundMachine& machine) {
    const auto count = static_cast<std::uint32_t>(machine.code.size());
    machine.instructions.reserve(count + 1);
    for (std::uint32_t address = 0; address < count; ++address)
        machine.instructions.push_back(Decode(machine, address));
    machine.instructions.push_back({.handler = HandlerAt(EntryOf(Handler::EndOfCode)), .address = count});
    Stops stops{machine};
    for (std::uint32_t address = 0; address < count; ++address) Link(machine, address, stops);
    for (std::uint32_t address = 0; address < count; ++address) Pair(machine, address);
    for (std::uint32_t address = count; address-- > 0;) MeasureStraight(machine.instructions, address);
}

void DecodeAgain(BoundMachine& machine, std::uint32_t address) {
    machine.instructions[address] = Decode(machine, address);
    Stops stops{machine};
    Link(machine, address, stops);
    Pair(machine, address);
    if (address > 0) {  // a SET_DS before it pairs with it, or no longer does
        const void*& before = machine.instructions[address - 1].handler;
        if (before == HandlerAt(EntryOf(Handler::EnterAndCall))) before = HandlerAt(EntryOf(Handler::SetDs));
        Pair(machine, address - 1);
    }
    // The straight runs that lead into this one may have changed their length.
    MeasureStraight(machine.instructions, address);
    while (address-- > 0 && !machine.instructions[address].EndsStraight())
        MeasureStraight(machine.instructions, address);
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
