#include "runtime/plcvm/lib/image/disassembler.h"

#include <utility>

#include "core/format/formats.h"
#include "core/text/printf.h"
#include "core/time/duration.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxLineLength = 127;

std::string DurationText(double milliseconds) {
    const DtRecord parts = TmDecodeTime(milliseconds);
    const std::pair<int, const char*> units[] = {
        {parts.day, "d"}, {parts.hour, "h"}, {parts.minute, "m"}, {parts.second, "s"}, {parts.millisecond, "ms"}};
    std::string text;
    for (const auto& [count, unit] : units) {
        if (count != 0) text += StrPrintf("%d%s_", count, unit);
    }
    if (text.empty()) return "0s";
    text.pop_back();
    return milliseconds < 0 ? '-' + text : text;
}

std::string DateTimeText(double dateTime) {
    FmtLocaleInfo settings = FmtGetLocaleInfo();
    settings.dateSeparator = '-';
    settings.timeSeparator = ':';
    return FmtDateTimeToStrEx("yyyy/mm/dd-hh:mm:ss", dateTime, settings);
}

std::string ArrayText(const VmCell& operand) {
    const auto [segment, offset] = operand.Get<VmAddress>();
    return VmArrayAddrToStr(segment, offset);
}

std::string OperandText(VmOperandKind kind, const VmCell& operand, TBasicType type) {
    const auto [segment, index] = operand.Get<VmAddress>();
    switch (kind) {
        case VmOperandKind::Immediate: return VmValueToStr(operand, type);
        case VmOperandKind::Variable: return VmVarAddrToStr(segment, index);
        case VmOperandKind::Array: return ArrayText(operand);
        default: return StrPrintf("op_type_%d", kind);
    }
}

std::string TargetText(const VmCell& operand) {
    return '@' + VmAddrToStr(operand.Get<std::uint32_t>());
}

std::string CallText(const VmCell& operand) {
    const auto [number, kind] = operand.Get<VmCallTarget>();
    switch (kind.Type()) {
        case VmCallType::Function:
        case VmCallType::Block: return TargetText(operand);
        case VmCallType::Standard: return StrPrintf("@stdlib.%d", number);
        case VmCallType::Host: return StrPrintf("@vellib.%d", number);
        case VmCallType::External: return StrPrintf("@extlib.%d", number);
    }
    return StrPrintf("[%d]", number);
}

std::string OperandsText(const VmCommand& command, const VmOpcodeInfo& info) {
    using enum VmCommandForm;
    const bool carriesType = info.form == Move || info.form == PushConst;
    const TBasicType type1 = carriesType ? TBasicType{command.src2.Get<std::int16_t>()} : info.type1;
    const TBasicType type2 = info.form == Timer ? TBasicType::Dint : info.type2;
    const std::string src1 = OperandText(command.src1Kind, command.src1, type1);
    const std::string src2 = OperandText(command.src2Kind, command.src2, type2);
    const std::string dst = OperandText(command.dstKind, command.dst, TBasicType::None);
    const auto field1 = command.src1.Get<std::int32_t>();
    const auto field2 = command.src2.Get<std::int32_t>();

    switch (info.form) {
        case CodeVersion: return std::to_string(field1);
        case Move:
        case Unary: return StrPrintf("%s,%s", dst, src1);
        case PushConst: return src1;
        case StackVars: return StrPrintf("%s,%d", src1, field2);
        case PushEmpty: return std::to_string(field2);
        case ArrayGet: return StrPrintf("%s,%s[%s]", dst, ArrayText(command.src1), src2);
        case ArrayPut: return StrPrintf("%s[%s],%s", ArrayText(command.dst), src1, src2);
        case ArrayCopy: return StrPrintf("%s,%s", ArrayText(command.dst), ArrayText(command.src1));
        case ArrayCopyAbs: return StrPrintf("%s,%s", ArrayText(command.dst), src1);
        case Binary: return StrPrintf("%s,%s,%s", dst, src1, src2);
        case Compare: return StrPrintf("%s,%s", src1, src2);
        case Test: return dst;
        case Jump: return TargetText(command.src1);
        case If: return StrPrintf("%s,%s", src1, TargetText(command.src2));
        case SetSegment: return StrPrintf("vars[%d:%s]+%d", field1, VmAddrToStr(kVmSegmentBaseVar), field2);
        case Points: return field1 != kVmGlobalSegment ? "LDS" : "GDS";
        case Call: return CallText(command.src1);
        case Timer:
            if (command.src1Kind == VmOperandKind::Variable) return StrPrintf("%s,%s", dst, src1);
            return command.src1Kind == VmOperandKind::Array ? StrPrintf("%s,%s[%s]", dst, src1, src2) : "?,?";
        case Plain:
        case Unknown: break;
    }
    return {};
}

}  // namespace

std::string VmOpCodeToStr(std::uint32_t opcodeWord) {
    const VmOpcode opcode{static_cast<std::uint16_t>(opcodeWord)};
    return opcode > kVmLastOpcode ? std::to_string(Underlying(opcode)) : std::string{VmGetOpcodeInfo(opcode).mnemonic};
}

std::string VmValueToStr(const VmCell& cell, TBasicType type) {
    switch (type) {
        case TBasicType::Bool: return StrPrintf("BOOL#%d", cell.Get<std::uint8_t>());
        case TBasicType::Dint: return StrPrintf("DINT#%d", cell.Get<std::int32_t>());
        case TBasicType::Lreal: return StrPrintf("LREAL#%g", cell.Get<double>());
        case TBasicType::Int: return StrPrintf("INT#%d", cell.Get<std::int16_t>());
        case TBasicType::Real: return StrPrintf("REAL#%g", cell.Get<float>());
        case TBasicType::Time: return "T#" + DurationText(cell.Get<double>());
        case TBasicType::DateAndTime: return "DT#" + DateTimeText(cell.Get<double>());
        default: break;
    }
    const auto [first, second] = cell.Get<std::array<std::uint32_t, 2>>();
    return StrPrintf("TYPE%d#%08X%08X", type, first, second);
}

std::string VmAddrToStr(std::uint32_t address) {
    return StrPrintf("%05u", address);
}

std::string VmVarAddrToStr(std::uint32_t segment, std::uint32_t index) {
    return StrPrintf("vars[%u:%s]", segment, VmAddrToStr(index));
}

std::string VmArrayAddrToStr(std::uint32_t segment, std::uint32_t offset) {
    return StrPrintf("arrays[%s+%u]", VmVarAddrToStr(segment, kVmArrayBaseVar), offset);
}

std::string VmCmdToStr(const VmCommand& command) {
    const VmOpcodeInfo& info = VmGetOpcodeInfo(command.Opcode());
    if (info.form == VmCommandForm::Unknown) return StrPrintf("%d ?,?,?", command.opcodeWord & ~VmCommand::kBreakpoint);
    const std::string mnemonic = StrPrintf("%-16s", VmOpCodeToStr(command.opcodeWord));
    if (info.form == VmCommandForm::Plain) return mnemonic;
    return (mnemonic + ' ' + OperandsText(command, info)).substr(0, kMaxLineLength);
}

}  // namespace velmora
