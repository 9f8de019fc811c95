// The records of a compiled program image ("SIC4"), which is at once the stored form and the run-time memory of a
// program. Its blocks may lie at any offset and may overlap, so every record is packed and may alias any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/records/basic_type.h"
#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"

namespace velmora {

inline constexpr std::string_view kSicLabel = "SIC4";
inline constexpr std::int32_t kSicVersion = 406;
inline constexpr std::int32_t kVmCommandSetVersion = 403;
inline constexpr std::int32_t kVmDefaultCommandLimit = 1'000'000;
inline constexpr std::uint32_t kVmDefaultCallStackSize = 16;
inline constexpr std::uint32_t kVmDefaultParamStackSize = 512;
inline constexpr std::uint32_t kVmMaxDimensions = 3;

// The two segments that an address can name, and the two variables that open every segment.
inline constexpr std::int32_t kVmGlobalSegment = 0;
inline constexpr std::int32_t kVmLocalSegment = 1;
inline constexpr std::uint32_t kVmSegmentBaseVar = 0;
inline constexpr std::uint32_t kVmArrayBaseVar = 1;

// Offsets count bytes from the start of the image; counts and stack sizes count records.
struct [[gnu::packed, gnu::may_alias]] SicHeader {
    char label[4];
    std::int32_t version;
    std::uint8_t reserved[16];
    std::int32_t programNo;
    std::int32_t programId;
    FixedText<80> name;
    std::int32_t sourceVersion;
    double timeStamp;
    std::uint32_t machineOffset;
    std::uint32_t stateOffset;
    std::uint32_t callStackOffset;
    std::uint32_t callStackSize;
    std::uint32_t paramStackOffset;
    std::uint32_t paramStackSize;
    std::uint32_t codeOffset;
    std::uint32_t commandCount;
    std::uint32_t dsTableOffset;
    std::uint32_t dsBlockOffset;
    std::uint32_t dsCount;
    std::uint32_t dsVarsOffset;
    std::uint32_t dsVars;
    std::uint32_t arraysOffset;
    std::uint32_t arrayCount;
    std::uint32_t arrayVarsOffset;
    std::uint32_t arrayVars;
    std::uint32_t replicateOffset;
    std::uint32_t replicateSize;  // bytes
    std::uint32_t debugUnitsOffset;
    std::uint32_t debugExecOffset;
    std::uint32_t debugVarsOffset;
    std::uint32_t debugRttiOffset;
};
static_assert(sizeof(SicHeader) == 216);
static_assert(offsetof(SicHeader, name) == 32 && offsetof(SicHeader, machineOffset) == 124);
static_assert(offsetof(SicHeader, dsCount) == 164 && offsetof(SicHeader, debugUnitsOffset) == 200);

// The compare register: how the first compared operand stood to the second.
enum class VmComparison : std::uint32_t { Greater = 0, Equal = 1, Less = 2 };

// The registers. The binding slots are too narrow for pointers and stay zero; BoundMachine holds the bindings.
struct [[gnu::packed, gnu::may_alias]] VmMachine {
    std::int32_t commandLimit;
    std::int32_t commandCounter;
    std::uint32_t timerCounter;  // the clock counter at the last timer advance
    std::int32_t runCount;
    std::uint32_t cp;   // index of the next command
    std::uint32_t csp;  // call stack entries in use
    std::uint32_t psp;  // param stack cells in use
    VmComparison fr;
    std::uint32_t segmentBindings[2];
    std::uint32_t ds;  // number of the local segment
    std::uint32_t bindings[19];
};
static_assert(sizeof(VmMachine) == 120 && offsetof(VmMachine, cp) == 16 && offsetof(VmMachine, ds) == 40);

inline constexpr std::size_t kSicMinSize = sizeof(SicHeader) + sizeof(VmMachine);

struct [[gnu::packed, gnu::may_alias]] VmCallStackEntry {
    std::uint32_t returnAddress;
    std::uint32_t segment;
};
static_assert(sizeof(VmCallStackEntry) == 8);

// What a cell of the param stack holds. In a variable's cell the same byte is the compiler's type tag.
enum class VmCellState : std::uint8_t { Value = 1, ArrayReference = 4, Empty = 5 };

// The value of an operand or variable that names a variable, or an array relative to the segment's array base.
struct VmAddress {
    std::int32_t segment;
    std::int32_t index;
};

// A variable, array element, param stack slot or operand. BOOL is read as bool (or as its raw std::uint8_t), INT as
// std::int16_t, DINT as std::int32_t, REAL as float, and LREAL, TIME and DATE_AND_TIME as double.
struct [[gnu::packed, gnu::may_alias]] VmCell {
    static constexpr std::uint8_t kTimerRunning = 0x01;

    VmCellState state;
    std::uint8_t flags;
    std::uint8_t reserved[2];
    std::uint8_t value[8];

    template <class T>
    static VmCell Of(T newValue) {
        VmCell cell{};
        cell.Set(newValue);
        return cell;
    }

    template <class T>
    T Get() const {
        static_assert(sizeof(T) <= sizeof(value));
        if constexpr (std::is_same_v<T, bool>) {
            return value[0] != 0;
        } else {
            T result;
            std::memcpy(&result, value, sizeof(result));
            return result;
        }
    }

    // Changes only the bytes of T's width.
    template <class T>
    void Set(T newValue) {
        static_assert(sizeof(T) <= sizeof(value));
        std::memcpy(value, &newValue, sizeof(newValue));
    }

    void CopyValue(const VmCell& source) {
        Set(source.Get<std::uint64_t>());
    }
    void ClearValue() {
        Set(std::uint64_t{0});
    }

    bool TimerRunning() const {
        return (flags & kTimerRunning) != 0;
    }
    void StartTimer() {
        flags |= kTimerRunning;
    }
    void StopTimer() {
        flags &= static_cast<std::uint8_t>(~kTimerRunning);
    }
};
static_assert(sizeof(VmCell) == 12 && offsetof(VmCell, value) == 4);

enum class VmOpcode : std::uint16_t;

enum class VmOperandKind : std::uint8_t { None = 0, Immediate = 1, Variable = 2, Array = 3 };

struct [[gnu::packed, gnu::may_alias]] VmCommand {
    static constexpr std::uint32_t kBreakpoint = 0x8000'0000;

    std::uint32_t opcodeWord;
    VmOperandKind src1Kind;
    VmOperandKind src2Kind;
    VmOperandKind dstKind;
    std::uint8_t reserved;
    VmCell src1;
    VmCell src2;
    VmCell dst;

    VmOpcode Opcode() const {
        return static_cast<VmOpcode>(static_cast<std::uint16_t>(opcodeWord));
    }
    bool HasBreakpoint() const {
        return (opcodeWord & kBreakpoint) != 0;
    }
};
static_assert(sizeof(VmCommand) == 44 && offsetof(VmCommand, src1) == 8 && offsetof(VmCommand, dst) == 32);

// Where a call's parameters lie: on the param stack, or in the local segment.
enum class VmCallClass : std::uint8_t { Stack = 1, Segment = 2 };

enum class VmCallType : std::uint16_t {
    Standard = 0x100,
    Function = 0x200,
    Block = 0x400,
    Host = 0x800,
    External = 0x1000,
};

// A call's class in bits 0-7 and its type in bits 8-15.
struct VmCallKind {
    static constexpr std::uint32_t kClassMask = 0x00FF;
    static constexpr std::uint32_t kTypeMask = 0xFF00;

    std::uint32_t word;

    static constexpr VmCallKind Of(VmCallClass callClass, VmCallType type) {
        return {static_cast<std::uint32_t>(callClass) | static_cast<std::uint32_t>(type)};
    }
    constexpr VmCallClass Class() const { return static_cast<VmCallClass>(word & kClassMask); }
    constexpr VmCallType Type() const { return static_cast<VmCallType>(word & kTypeMask); }
    constexpr bool IsProgramCode() const { return Type() == VmCallType::Function || Type() == VmCallType::Block; }
};

// The value of a CALL's SRC1.
struct VmCallTarget {
    std::int32_t number;  // a function ID, or a command index for program code
    VmCallKind kind;
};

// The value of a CALL's SRC2.
struct VmCallParams {
    std::uint8_t first;
    std::uint8_t inputs;
    std::uint8_t outputs;
};

enum class TTypeClass : std::uint8_t { tcNone, tcBasic, tcEnum, tcSubrange, tcString, tcArray, tcStruct, tcBlock };

struct [[gnu::packed, gnu::may_alias]] VmVarDescriptor {
    static constexpr std::uint8_t kClassMask = 0x0F;
    static constexpr std::uint8_t kInput = 0x10;   // LOAD_POINTS reads the linked field into the variable
    static constexpr std::uint8_t kOutput = 0x20;  // SAVE_POINTS writes the variable into the linked field

    std::uint16_t type;  // a TBasicType for class Basic, otherwise the compiler's type number
    std::uint8_t classAndDirection;
    std::uint8_t pointField;
    std::int32_t pointId;
    std::uint32_t pointIndex;  // 0 while not linked
    std::uint32_t cellBinding;

    TTypeClass Class() const {
        return static_cast<TTypeClass>(classAndDirection & kClassMask);
    }
    bool IsInput() const {
        return (classAndDirection & kInput) != 0;
    }
    bool IsOutput() const {
        return (classAndDirection & kOutput) != 0;
    }
};
static_assert(sizeof(VmVarDescriptor) == 16 && offsetof(VmVarDescriptor, pointIndex) == 8);

// The head of a data segment in the DS block; its variable descriptors follow.
struct [[gnu::packed, gnu::may_alias]] VmDataSegment {
    std::uint32_t varCount;
};
static_assert(sizeof(VmDataSegment) == 4);

struct [[gnu::packed, gnu::may_alias]] VmArrayBounds {
    std::int32_t low;
    std::int32_t high;
};

struct [[gnu::packed, gnu::may_alias]] VmArrayDescriptor {
    TBasicType elementType;
    std::uint32_t elementSize;  // cells
    std::uint32_t elementCount;
    std::uint32_t dimensions;
    VmArrayBounds bounds[kVmMaxDimensions];
    std::uint32_t cellsBinding;
};
static_assert(sizeof(VmArrayDescriptor) == 44 && offsetof(VmArrayDescriptor, bounds) == 16);

enum class VmStateFlags : std::uint32_t {
    Error = 0x001,        // a last error is set
    LinkDropped = 0x002,  // a linked point is gone
    HostTypes = 0x100,    // this and the next two: the initialisation has been done
    Links = 0x200,
    Timers = 0x400,
};
VELMORA_FLAGS(VmStateFlags);

inline constexpr FlagSet<VmStateFlags> kVmInitFlags{0xF00};

enum class VmStopReason : std::int32_t { None = 0, ProgramEnd = 1, Breakpoint = 2, CriticalError = 3 };

enum class VmErrorCode : std::int32_t {
    None = 0,
    Math = 2,
    DivisionByZero = 3,
    InvalidPointNo = 4,
    InvalidPointField = 5,
    DeletedPoint = 6,
    Nvram = 7,
    ArrayIndex = 8,
    NvramNoData = 9,
    InvalidParameter = 33,
    OutOfRange = 34,
    NoCodeSegment = 101,
    NoDataSegment = 102,
    EmptyDataSegment = 103,
    NoArraysSegment = 104,
    CommandLimit = 106,
    UnknownCommand = 107,
    InvalidOperandType = 108,
    InvalidCommandAddress = 109,
    InvalidVarAddress = 110,
    UnknownTypeClass = 111,
    InvalidArrayAddress = 112,
    InvalidArrayNumber = 113,
    InvalidElementSize = 114,
    InvalidElementCount = 115,
    ArraySizeMismatch = 117,
    InvalidDataSegment = 118,
    CallStackOverflow = 119,
    ParamStackOverflow = 120,
    ParamStackUnderflow = 121,
    InvalidPushCount = 122,
    UnknownPushType = 123,
    InvalidPopCount = 124,
    UnknownPopType = 125,
    UnknownCallClass = 126,
    UnknownCallType = 127,
    CallFailed = 128,
    UnknownFunction = 129,
};

// A critical error stops the run; any other leaves a defined result and the run goes on.
constexpr bool VmIsCritical(VmErrorCode code) {
    return code >= VmErrorCode::NoCodeSegment;
}

struct [[gnu::packed, gnu::may_alias]] VmStateBlock {
    FlagSet<VmStateFlags> flags;
    VmErrorCode lastError;
    std::int32_t errorAddress;
    std::int32_t errorParam1;
    std::int32_t errorParam2;
    VmStopReason stopReason;
};
static_assert(sizeof(VmStateBlock) == 24);

}  // namespace velmora
