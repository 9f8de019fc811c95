#include "desktop/iec/compiler/commands/listing.h"

#include <algorithm>

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "runtime/plcvm/lib/image/disassembler.h"

namespace velmora {
namespace {

using Op = VmOpcode;
using Form = VmCommandForm;

bool pseudoCode = false;

// In a pattern, these stand for the mnemonic and the texts of DST, SRC1 and SRC2.
constexpr char kMnemonic = 'm';
constexpr char kDst = 'd';
constexpr char kSrc1 = '1';
constexpr char kSrc2 = '2';

struct TLinePatterns {
    std::string_view pseudo;
    std::string_view assembler;
};

constexpr TLinePatterns kUnaryPatterns{"$d := $m($1)", "$m $d,$1"};
constexpr TLinePatterns kElementPatterns{"$d := $m($1[$2])", "$m $d,$1[$2]"};

// The numbers reserved for strings, and for conversions that the machine lacks, print like their neighbours.
struct TReservedRange {
    int first;
    int last;
    IecTypeNo sourceType;
};
constexpr TReservedRange kReservedRanges[] = {
    {178, 178, kStringType},   {245, 246, kBoolType},     {251, 252, kIntType},    {257, 258, kDintType},
    {265, 266, kRealType},     {275, 275, kLrealType},    {276, 276, kTimeType},   {278, 278, kTimeType},
    {279, 279, kDateTimeType}, {281, 281, kDateTimeType}, {282, 288, kStringType},
};

VmOpcodeInfo InfoForListing(Op opcode) {
    if (opcode == Op::Comment) return {};
    for (const auto [first, last, sourceType] : kReservedRanges) {
        if (Underlying(opcode) < first || Underlying(opcode) > last) continue;
        const auto type = static_cast<TBasicType>(sourceType);
        return {.form = IsCmpCommand(opcode) ? Form::Compare : Form::Unary, .type1 = type, .type2 = type};
    }
    return VmGetOpcodeInfo(opcode);
}

std::string ArrayText(const VmCell& operand) {
    return OperandToStr(operand, Underlying(VmOperandKind::Array));
}

class TCommandLine {
public:
    TCommandLine(const VmCommand& command, const TListingNames& names)
        : command_{command}, names_{names}, info_{InfoForListing(command.Opcode())} {}

    std::string Text() const {
        const TLinePatterns patterns = Patterns();
        const std::string_view pattern = pseudoCode ? patterns.pseudo : patterns.assembler;
        std::string text;
        for (std::size_t at = 0; at < pattern.size(); ++at) {
            text += pattern[at] == '$' ? Field(pattern[++at]) : std::string{pattern[at]};
        }
        return text;
    }

private:
    TLinePatterns Patterns() const {
        switch (info_.form) {
            case Form::Plain: return {"$m", "$m"};
            case Form::CodeVersion:
            case Form::PushConst:
            case Form::Points:
            case Form::Call: return {"$m $1", "$m $1"};
            case Form::Move: return {"$d := $1", "$m $d,$1"};
            case Form::StackVars: return {"$m($1, $2)", "$m $1,$2"};
            case Form::PushEmpty: return {"$m($2)", "$m $2"};
            case Form::ArrayGet: return kElementPatterns;
            case Form::ArrayPut: return {"$m($d[$1], $2)", "$m $d[$1],$2"};
            case Form::ArrayCopy: return {"$m($d, $1)", "$m $d,$1"};
            case Form::ArrayCopyAbs: return {"$m($d, ARRAYS[$1])", "$m $d,arrays[$1]"};
            case Form::Binary: return {"$d := $m($1, $2)", "$m $d,$1,$2"};
            case Form::Unary: return UnaryPatterns();
            case Form::Compare: return {"$m ($1, $2)", "$m $1,$2"};
            case Form::Test: return {"$d := $m", "$m $d"};
            case Form::Jump: return {"$m @$1", "$m @$1"};
            case Form::If: return {"$m $1 GOTO @$2", "$m $1,@$2"};
            case Form::SetSegment: return {"$m VARS[$1:00000] + $2", "$m vars[$1:00000]+$2"};
            case Form::Timer: return TimerPatterns();
            case Form::Unknown: break;
        }
        return {"$m ?,?,?", "$m ?,?,?"};
    }

    TLinePatterns UnaryPatterns() const {
        const Op opcode = command_.Opcode();
        if (opcode >= Op::NegInt && opcode <= Op::NegTime) return {"$d := -$1", kUnaryPatterns.assembler};
        if (opcode >= Op::NotBool && opcode <= Op::NotDint) return {"$d := $m $1", kUnaryPatterns.assembler};
        return kUnaryPatterns;
    }

    TLinePatterns TimerPatterns() const {
        if (command_.src1Kind == VmOperandKind::Variable) return kUnaryPatterns;
        return command_.src1Kind == VmOperandKind::Array ? kElementPatterns : TLinePatterns{"$m(?\?\?)", "$m ?,?"};
    }

    std::string Field(char field) const {
        switch (field) {
            case kMnemonic: {
                const std::string name = GetOpcodeName(command_.Opcode());
                return pseudoCode ? name : Format("%-16s", ToLowerAscii(name));
            }
            case kDst: return DstText();
            case kSrc1: return Src1Text();
            case kSrc2: return Src2Text();
            default: return {};
        }
    }

    std::string DstText() const {
        const bool isArray =
            info_.form == Form::ArrayPut || info_.form == Form::ArrayCopy || info_.form == Form::ArrayCopyAbs;
        return isArray ? ArrayText(command_.dst) : OperandText(command_.dst, command_.dstKind, kNoType);
    }

    std::string Src1Text() const {
        const auto number = command_.src1.Get<std::int32_t>();
        switch (info_.form) {
            case Form::CodeVersion:
            case Form::SetSegment: return std::to_string(number);
            case Form::Move:
            case Form::PushConst: return OperandText(command_.src1, command_.src1Kind, command_.src2.Get<IecTypeNo>());
            case Form::ArrayGet:
            case Form::ArrayCopy: return ArrayText(command_.src1);
            case Form::Jump: return JumpText(number);
            case Form::Points: return number != kVmGlobalSegment ? "LDS" : "GDS";
            case Form::Call: return CallText();
            default: return OperandText(command_.src1, command_.src1Kind, static_cast<IecTypeNo>(info_.type1));
        }
    }

    std::string Src2Text() const {
        const auto number = command_.src2.Get<std::int32_t>();
        switch (info_.form) {
            case Form::StackVars:
            case Form::PushEmpty:
            case Form::SetSegment: return std::to_string(number);
            case Form::If: return JumpText(number);
            case Form::Timer: return OperandText(command_.src2, command_.src2Kind, kDintType);
            default: return OperandText(command_.src2, command_.src2Kind, static_cast<IecTypeNo>(info_.type2));
        }
    }

    static std::string JumpText(std::int32_t target) {
        return pseudoCode ? std::to_string(target) : VmAddrToStr(target);
    }

    std::string OperandText(const VmCell& operand, VmOperandKind kind, IecTypeNo hint) const {
        if (kind > VmOperandKind::Array) return {};
        if (kind != VmOperandKind::Immediate || hint == kNoType) return OperandToStr(operand, Underlying(kind));
        if (names_.types) {
            const TDebugTypeRecord* const type = FindRttiType(*names_.types, hint);
            if (type == nullptr) return "const";
            if (type->kind == tcEnum) return RttiEnumValueName(type, operand).value_or("unknown");
            if (!IsSupportedType(type->typeNo)) return {};
        }
        // Without the type list, an enumeration's value can only be shown as its ordinal.
        const IecTypeNo shown = hint <= kAnyStructType ? hint : kDintType;
        return Format("%s(%s)", TypeNoToStr(shown), TypedValueToStr(shown, operand));
    }

    std::string UnitNameAt(std::int32_t address) const {
        const auto starts = [address](const SicUnitRecord& unit) { return unit.codeBase == address; };
        const auto unit = std::ranges::find_if(names_.units, starts);
        return unit == names_.units.end() ? std::string{} : std::string{unit->name.View()};
    }

    std::string CallText() const {
        const auto target = command_.src1.Get<VmCallTarget>();
        if (!pseudoCode) return AssemblerCallText(target);
        const auto params = command_.src2.Get<VmCallParams>();
        return Format("%s,%d,%d", PseudoCallText(target), params.inputs, params.outputs);
    }

    std::string AssemblerCallText(VmCallTarget target) const {
        const std::int32_t number = target.number;
        if (target.kind.IsProgramCode()) return Format("@%s %s", VmAddrToStr(number), UnitNameAt(number));
        switch (target.kind.Type()) {
            case VmCallType::Standard: return Format("@stdlib.%d %s", number, GetStdLibUnitName(number).name);
            case VmCallType::Host: return Format("@vellib.%d %s", number, GetHostLibUnitName(number).name);
            case VmCallType::External: return Format("@extlib.%d [%d]", number, number);
            default: return Format("[%d] ", number);
        }
    }

    std::string PseudoCallText(VmCallTarget target) const {
        const std::int32_t number = target.number;
        const auto routine = [number](std::string_view library, const TLibUnitNameResult& name) {
            return name.found ? Format("@%s.%d %s", library, number, name.name) : Format("@%s.%d", library, number);
        };
        switch (target.kind.Type()) {
            case VmCallType::Standard: return routine("Standard", GetStdLibUnitName(number));
            case VmCallType::Host: return routine("Velmora", GetHostLibUnitName(number));
            case VmCallType::External: return routine("External", {});
            default: break;
        }
        const std::string name = target.kind.IsProgramCode() ? UnitNameAt(number) : "";
        return '@' + VmAddrToStr(number) + (name.empty() ? "" : ' ' + name);
    }

    const VmCommand& command_;
    const TListingNames& names_;
    const VmOpcodeInfo info_;
};

std::string BytesText(const VmCell& operand) {
    std::string text;
    for (auto byte = std::rbegin(operand.value); byte != std::rend(operand.value); ++byte)
        text += Format("%.2X ", *byte);
    text.pop_back();
    return text;
}

}  // namespace

void CheckPseudoCodeSwitch(std::span<const std::string> arguments) {
    pseudoCode =
        std::ranges::any_of(arguments, [](const std::string& word) { return CompareText(word, "/PseudoCode") == 0; });
}

std::string CommandToText(const VmCommand& command, std::int32_t label, bool align, const TListingNames& names) {
    const std::string prefix = label != 0 ? Format("@%d: ", label) : "";
    return Format(align ? "%-7s %s" : "%s %s", prefix, TCommandLine{command, names}.Text());
}

std::string CommandRecordToText(const TCommand& command) {
    return CommandToText(ToVmCommand(command), command.label, true);
}

std::string OperandToStr(const VmCell& operand, int kind) {
    const auto [segment, index] = operand.Get<VmAddress>();
    switch (kind) {
        case Underlying(VmOperandKind::Immediate): return BytesText(operand);
        case Underlying(VmOperandKind::Variable): return VmVarAddrToStr(segment, index);
        case Underlying(VmOperandKind::Array): return VmArrayAddrToStr(segment, index);
        case Underlying(VmCellState::ArrayReference): return AddrOperandToStr(operand);
        default: return {};
    }
}

std::string AddrOperandToStr(const VmCell& operand) {
    return Format("arrays[%s]", VmAddrToStr(operand.Get<std::uint32_t>()));
}

std::string ParamStackCellToStr(int kind) {
    constexpr std::string_view kNames[] = {"NONE", "CONST_VALUE", "VAR_VALUE", "ARRAY_ADDR", "ARRAY_ABS_ADDR"};
    return std::string{kind >= 0 && kind < std::ssize(kNames) ? kNames[kind] : "unknown"};
}

}  // namespace velmora
