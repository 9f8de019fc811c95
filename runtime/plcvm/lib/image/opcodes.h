// The instruction set: the opcodes, and for each its mnemonic, the form of its operands and their types.
// The verifier, the decoder and the disassembler all work from this one table.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/records/basic_type.h"
#include "platform/os/export.h"
#include "runtime/plcvm/lib/image/image.h"

namespace velmora {

enum class VmOpcode : std::uint16_t {
    Nop = 0,
    Comment = 1,
    CodeVersion = 4,
    Mov = 10,
    PushConst = 11,
    PushVars = 12,
    PopVars = 13,
    PushEmpty = 14,
    Aget = 15,
    Aput = 16,
    Acopy = 17,
    AcopyAbs = 18,
    AddInt = 31,
    AddDint = 32,
    AddReal = 33,
    AddLreal = 34,
    AddTime = 35,
    AddDtTime = 36,
    SubInt = 41,
    SubDint = 42,
    SubReal = 43,
    SubLreal = 44,
    SubTime = 45,
    SubDt = 46,
    SubDtTime = 47,
    MulInt = 51,
    MulDint = 52,
    MulReal = 53,
    MulLreal = 54,
    MulTimeInt = 55,
    MulTimeDint = 56,
    MulTimeReal = 57,
    MulTimeLreal = 58,
    DivInt = 61,
    DivDint = 62,
    DivReal = 63,
    DivLreal = 64,
    DivTimeInt = 65,
    DivTimeDint = 66,
    DivTimeReal = 67,
    DivTimeLreal = 68,
    ModInt = 71,
    ModDint = 72,
    ModReal = 73,
    ModLreal = 74,
    ExptReal = 81,
    ExptLreal = 82,
    NegInt = 91,
    NegDint = 92,
    NegReal = 93,
    NegLreal = 94,
    NegTime = 95,
    AbsInt = 101,
    AbsDint = 102,
    AbsReal = 103,
    AbsLreal = 104,
    AbsTime = 105,
    SqrtReal = 111,
    SqrtLreal = 112,
    LnReal = 113,
    LnLreal = 114,
    LogReal = 115,
    LogLreal = 116,
    ExpReal = 117,
    ExpLreal = 118,
    Log2Real = 119,
    Log2Lreal = 120,
    SinReal = 121,
    SinLreal = 122,
    CosReal = 123,
    CosLreal = 124,
    TanReal = 125,
    TanLreal = 126,
    AsinReal = 127,
    AsinLreal = 128,
    AcosReal = 129,
    AcosLreal = 130,
    AtanReal = 131,
    AtanLreal = 132,
    RoundReal = 133,
    RoundLreal = 134,
    TruncReal = 135,
    TruncLreal = 136,
    FracReal = 137,
    FracLreal = 138,
    ShlInt = 141,
    ShlDint = 142,
    ShrInt = 143,
    ShrDint = 144,
    RolInt = 145,
    RolDint = 146,
    RorInt = 147,
    RorDint = 148,
    NotBool = 151,
    NotInt = 152,
    NotDint = 153,
    AndBool = 156,
    AndInt = 157,
    AndDint = 158,
    OrBool = 161,
    OrInt = 162,
    OrDint = 163,
    XorBool = 166,
    XorInt = 167,
    XorDint = 168,
    CmpBool = 171,
    CmpInt = 172,
    CmpDint = 173,
    CmpReal = 174,
    CmpLreal = 175,
    CmpTime = 176,
    CmpDt = 177,
    TestEq = 181,
    TestNe = 182,
    TestLt = 183,
    TestLe = 184,
    TestGt = 185,
    TestGe = 186,
    Jmp = 190,
    JmpEq = 191,
    JmpNe = 192,
    JmpLt = 193,
    JmpLe = 194,
    JmpGt = 195,
    JmpGe = 196,
    IfEq = 197,
    IfNe = 198,
    SetDs = 201,
    LoadPoints = 202,
    SavePoints = 203,
    Call = 210,
    Ret = 220,
    TimerStart = 230,
    TimerStop = 231,
    TimerStarted = 232,
    TimerValue = 233,
    BoolToInt = 241,
    BoolToDint = 242,
    BoolToReal = 243,
    BoolToLreal = 244,
    IntToBool = 247,
    IntToDint = 248,
    IntToReal = 249,
    IntToLreal = 250,
    DintToBool = 253,
    DintToInt = 254,
    DintToReal = 255,
    DintToLreal = 256,
    RealToBool = 259,
    RealToInt = 260,
    RealTruncInt = 261,
    RealToDint = 262,
    RealTruncDint = 263,
    RealToLreal = 264,
    LrealToBool = 267,
    LrealToInt = 268,
    LrealTruncInt = 269,
    LrealToDint = 270,
    LrealTruncDint = 271,
    LrealToReal = 272,
    LrealToTime = 273,
    LrealToDt = 274,
    TimeToLreal = 277,
    DtToLreal = 280,
};

inline constexpr VmOpcode kVmLastOpcode = VmOpcode::DtToLreal;

// Opcodes of one form use their operands alike.
enum class VmCommandForm : std::uint8_t {
    Unknown,
    Plain,         // no operands
    CodeVersion,   // SRC1 the command set version
    Move,          // DST := SRC1; SRC2 the type of an immediate SRC1
    PushConst,     // SRC1 the value, SRC2 its type
    StackVars,     // SRC1 the first variable pushed or popped, SRC2 the count
    PushEmpty,     // SRC1 the value of the cells, SRC2 the count
    ArrayGet,      // DST := SRC1[SRC2]
    ArrayPut,      // DST[SRC1] := SRC2
    ArrayCopy,     // array DST := array SRC1
    ArrayCopyAbs,  // array DST := the array whose number is SRC1
    Binary,        // DST := SRC1 op SRC2
    Unary,         // DST := op SRC1, conversions included
    Compare,       // FR := SRC1 against SRC2
    Test,          // DST := a condition on FR
    Jump,          // SRC1 the target
    If,            // SRC1 the condition, SRC2 the target
    SetSegment,    // SRC1 the segment that holds the base, SRC2 the offset
    Points,        // SRC1 the segment
    Call,          // SRC1 a VmCallTarget, SRC2 its VmCallParams
    Timer,         // SRC1 the timer, or an array of timers with SRC2 the index; DST the result
};

struct VmOpcodeInfo {
    VmOpcode opcode{};
    std::string_view mnemonic{};  // empty for an opcode that cannot be executed
    VmCommandForm form = VmCommandForm::Unknown;
    TBasicType type1{};  // of SRC1 and SRC2; 0 for an operand without a fixed type
    TBasicType type2{};
};

// Answers for any number; the form is Unknown for one outside the instruction set.
VELMORA_API const VmOpcodeInfo& VmGetOpcodeInfo(VmOpcode opcode);

}  // namespace velmora
