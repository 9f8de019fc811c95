// The static checks of a bound image. They give early and complete reports; memory safety does not rest on them.

#include "runtime/plcvm/lib/functions/libraries.h"
#include "runtime/plcvm/lib/image/opcodes.h"
#include "runtime/plcvm/lib/interpreter/commands.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora {
namespace {

using vm::Log;
using vm::Raise;
using Form = VmCommandForm;
using Kind = VmOperandKind;

struct Slot {
    const char* name;
    Kind VmCommand::*kind;
};
constexpr Slot kSrc1{"SRC1", &VmCommand::src1Kind};
constexpr Slot kSrc2{"SRC2", &VmCommand::src2Kind};
constexpr Slot kDst{"DST", &VmCommand::dstKind};

const char* AnswerText(VmCallResult answer) {
    switch (answer) {
        case VmCallResult::UnknownFunction: return "is unknown";
        case VmCallResult::WrongCounts: return "param count mismatch";
        default: return "unexpected error";
    }
}

// The checks of the command at the machine's CP. Each raises its fault and then gives false.
class CommandCheck {
public:
    explicit CommandCheck(BoundMachine& machine) : machine_{machine}, command_{machine.code[machine.run.cp]} {}

    int CountFaults() {
        const Form form = VmGetOpcodeInfo(command_.Opcode()).form;
        if (!Operands(form)) return 1;
        if (form != Form::Call) return 0;
        const bool classKnown = CallClass();
        const bool targetKnown = CallTarget();
        return (classKnown ? 0 : 1) + (targetKnown ? 0 : 1);
    }

private:
    bool Operands(Form form) {
        switch (form) {
            case Form::Plain: return true;
            case Form::CodeVersion: return Immediate(kSrc1) && NoteVersion();
            case Form::Move:
            case Form::Unary: return Value(kSrc1) && Variable(kDst);
            case Form::PushConst:
            case Form::Jump: return Immediate(kSrc1);
            case Form::StackVars: return Variable(kSrc1) && Immediate(kSrc2) && Count();
            case Form::PushEmpty: return Immediate(kSrc2) && Count();
            case Form::ArrayGet: return Array(kSrc1) && Value(kSrc2) && Variable(kDst);
            case Form::ArrayPut: return Array(kDst) && Value(kSrc1) && Variable(kSrc2);
            case Form::ArrayCopy: return Array(kSrc1) && Array(kDst);
            case Form::ArrayCopyAbs: return Value(kSrc1) && Array(kDst);
            case Form::Binary: return Value(kSrc1) && Value(kSrc2) && Variable(kDst);
            case Form::Compare: return Value(kSrc1) && Value(kSrc2);
            case Form::Test: return Variable(kDst);
            case Form::If: return Value(kSrc1) && Immediate(kSrc2);
            case Form::SetSegment: return Value(kSrc1) && SegmentNumber() && Value(kSrc2);
            case Form::Points: return Immediate(kSrc1) && SegmentNumber();
            case Form::Call: return Immediate(kSrc1) && Immediate(kSrc2);
            case Form::Timer:
                return Either(kSrc1, Kind::Variable, Kind::Array) && Variable(kDst) &&
                       (command_.src1Kind != Kind::Array || Value(kSrc2));
            case Form::Unknown: break;
        }
        return vm::RaiseUnknownCommand(machine_);
    }

    bool Immediate(Slot slot) { return Only(slot, Kind::Immediate); }
    bool Variable(Slot slot) { return Only(slot, Kind::Variable); }
    bool Array(Slot slot) { return Only(slot, Kind::Array); }
    bool Value(Slot slot) { return Either(slot, Kind::Immediate, Kind::Variable); }

    bool Only(Slot slot, Kind required) {
        const Kind found = command_.*slot.kind;
        return found == required || Raise(machine_, {VmErrorCode::InvalidOperandType, Underlying(found)},
                                          "Command %d invalid %s operand type (found %d, required %d)",
                                          command_.opcodeWord, slot.name, found, required);
    }

    bool Either(Slot slot, Kind one, Kind other) {
        const Kind found = command_.*slot.kind;
        if (found == one || found == other) return true;
        return Raise(machine_, {VmErrorCode::InvalidOperandType, Underlying(found)},
                     "Command %d invalid %s operand type (found %d, required %d or %d)", command_.opcodeWord, slot.name,
                     found, one, other);
    }

    bool NoteVersion() const {
        const auto version = command_.src1.Get<std::int32_t>();
        if (version < kVmCommandSetVersion) {
            Log(*machine_.header, kLogInfo, " command set is outdated (found %d, required %d)", version,
                kVmCommandSetVersion);
        }
        return true;
    }

    bool Count() {
        const auto count = command_.src2.Get<std::int32_t>();
        if (count > 0) return true;
        if (command_.Opcode() == VmOpcode::PopVars) {
            return Raise(machine_, {VmErrorCode::InvalidPopCount, count}, "Invalid POP var count (%d)", count);
        }
        const char* pushed = command_.Opcode() == VmOpcode::PushVars ? "var" : "empty";
        return Raise(machine_, {VmErrorCode::InvalidPushCount, count}, "Invalid PUSH %s count (%d)", pushed, count);
    }

    bool SegmentNumber() {
        const auto segment = command_.src1.Get<std::int32_t>();
        if (segment == kVmGlobalSegment || segment == kVmLocalSegment) return true;
        return Raise(machine_, {VmErrorCode::InvalidDataSegment, segment}, "%s DS is not global or local (%d)",
                     vm::SegmentCommandName(command_.Opcode()), segment);
    }

    bool CallClass() {
        const VmCallClass callClass = command_.src1.Get<VmCallTarget>().kind.Class();
        if (callClass == VmCallClass::Stack || callClass == VmCallClass::Segment) return true;
        return Raise(machine_, {VmErrorCode::UnknownCallType, Underlying(callClass)}, "Unknown call class (%02X)",
                     callClass);
    }

    bool CallTarget() {
        const auto [number, kind] = command_.src1.Get<VmCallTarget>();
        if (kind.IsProgramCode()) {
            if (number > 0 && static_cast<std::size_t>(number) < machine_.code.size()) return true;
            return Raise(machine_, {VmErrorCode::InvalidCommandAddress, number}, "Invalid call address (%05d)", number);
        }
        const vm::Library* library = vm::FindLibrary(kind.Type());
        if (library == nullptr) {
            return Raise(machine_, {VmErrorCode::UnknownCallType, Underlying(kind.Type())}, "Unknown call type (%02X)",
                         kind.Type());
        }
        const auto params = command_.src2.Get<VmCallParams>();
        const VmCallResult answer = library->call(false, number, {}, 0, params.inputs, params.outputs, &machine_);
        if (answer == VmCallResult::Done) return true;
        return Raise(machine_, {VmErrorCode::CallFailed, number, Underlying(answer)},
                     "%s function %d %s (error code %d)", library->name, number, AnswerText(answer), answer);
    }

    BoundMachine& machine_;
    const VmCommand& command_;
};

bool HasKnownClass(BoundMachine& machine, const VmVarDescriptor& descriptor, const vm::Variable& variable) {
    const TTypeClass typeClass = descriptor.Class();
    if (typeClass >= TTypeClass::tcBasic && typeClass <= TTypeClass::tcBlock) return true;
    constexpr VmErrorCode kCode = VmErrorCode::UnknownTypeClass;
    VmSetLastError(machine, kCode, 0, static_cast<std::int32_t>(variable.segment), Underlying(typeClass));
    Log(*machine.header, kLogError, " error %d of var %u:%05u: Unknown type class (%d)\n", kCode, variable.segment,
        variable.index, typeClass);
    return false;
}

bool HasArrayAddress(BoundMachine& machine, const vm::Variable& variable) {
    const auto [segment, offset] = variable.cell->Get<VmAddress>();
    if ((segment == kVmGlobalSegment || segment == kVmLocalSegment) && offset >= 0) return true;
    constexpr VmErrorCode kCode = VmErrorCode::InvalidArrayAddress;
    VmSetLastError(machine, kCode, static_cast<std::int32_t>(variable.segment), segment, offset);
    Log(*machine.header, kLogError, " error %d at var %u:%05u: Invalid array address (%d:%05d)\n", kCode,
        variable.segment, variable.index, segment, offset);
    return false;
}

bool ArrayMeasureIsSet(BoundMachine& machine, int array, std::uint32_t measure, VmErrorCode code, const char* name) {
    if (measure != 0) return true;
    VmSetLastError(machine, code, 0, array, 0);
    Log(*machine.header, kLogError, " error %d of array %d: Invalid array element %s (%u)\n", code, array, name,
        measure);
    return false;
}

int Conclude(const BoundMachine& machine, const char* subject, int faults) {
    if (faults == 0) {
        Log(*machine.header, kLogDebug, ": %s verification successful\n", subject);
        return 0;
    }
    Log(*machine.header, kLogDebug, ": %s verification failed, found %d errors\n", subject, faults);
    return -1;
}

}  // namespace

int VmVerifyCode(BoundMachine& machine) {
    int faults = 0;
    for (machine.run.cp = 0; machine.run.cp < machine.code.size(); ++machine.run.cp) {
        faults += CommandCheck{machine}.CountFaults();
    }
    return Conclude(machine, "Code", faults);
}

int VmVerifyVars(BoundMachine& machine) {
    int faults = 0;
    machine.ForEachVariable([&](const VmVarDescriptor& descriptor, const vm::Variable& variable) {
        if (!HasKnownClass(machine, descriptor, variable)) ++faults;
        if (descriptor.Class() == TTypeClass::tcArray && !HasArrayAddress(machine, variable)) ++faults;
    });
    return Conclude(machine, "Variables", faults);
}

int VmVerifyArrays(BoundMachine& machine) {
    int faults = 0;
    int number = 0;
    for (const VmArrayDescriptor& array : machine.arrayDescriptors) {
        if (!ArrayMeasureIsSet(machine, number, array.elementSize, VmErrorCode::InvalidElementSize, "size")) ++faults;
        if (!ArrayMeasureIsSet(machine, number, array.elementCount, VmErrorCode::InvalidElementCount, "count"))
            ++faults;
        ++number;
    }
    return Conclude(machine, "Arrays", faults);
}

}  // namespace velmora
