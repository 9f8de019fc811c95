// Programs drawn at random, right and wrong, leave the machine as they always did: run freely, in single steps and
// from breakpoint to breakpoint, each program's registers, errors, stacks and variables are kept as a digest in
// random_programs.txt. VELMORA_UPDATE_DIGESTS=1 writes the file anew, for a change that is meant to change what the
// machine does.
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/plcvm/lib/tests/test_machine.h"

namespace velmora::test {
namespace {

constexpr int kPrograms = 300;
constexpr int kGlobals = 6;
constexpr int kLocals = 5;  // of each segment, its two bases among them
constexpr int kArrays = 3;
constexpr int kSegments = 2;
constexpr std::int32_t kCommandLimit = 200;
constexpr int kSteps = 40;
constexpr std::uint32_t kBreakpointEvery = 3;
constexpr int kBreakpointRuns = 4;

class Digest {
public:
    template <class T>
    void Add(const T& value) {
        AddBytes(std::as_bytes(std::span{&value, 1}));
    }
    template <class T>
    void AddAll(std::span<const T> values) {
        AddBytes(std::as_bytes(values));
    }
    std::uint64_t Value() const { return value_; }

private:
    void AddBytes(std::span<const std::byte> bytes) {
        for (const std::byte b : bytes) value_ = (value_ ^ static_cast<unsigned char>(b)) * 1099511628211ULL;
    }
    std::uint64_t value_ = 1469598103934665603ULL;
};

// Every opcode but those that reach the clock, the point tables or the library, which a digest cannot hold still.
std::vector<Op> DrawnOpcodes() {
    std::vector<Op> opcodes;
    for (int code = 0; code <= std::numeric_limits<std::uint16_t>::max(); ++code) {
        const VmOpcodeInfo& info = VmGetOpcodeInfo(Op{static_cast<std::uint16_t>(code)});
        using enum VmCommandForm;
        if (Underlying(info.opcode) != code || info.form == Unknown || info.form == Timer || info.form == Points ||
            info.form == Call || info.form == CodeVersion) {
            continue;
        }
        opcodes.push_back(info.opcode);
    }
    return opcodes;
}

class ProgramDraw {
public:
    explicit ProgramDraw(std::mt19937& dice) : dice_{dice} {}

    std::vector<std::byte> Draw() {
        static const std::vector<Op> opcodes = DrawnOpcodes();
        ImageBuilder builder;
        for (int i = 0; i < kGlobals; ++i) AddVariable(builder);
        std::vector<Operand> arrays;
        for (int i = 0; i < kArrays; ++i) {
            constexpr TBasicType kTypes[] = {TBasicType::Bool, TBasicType::Int, TBasicType::Dint, TBasicType::Real,
                                             TBasicType::Lreal};
            const TBasicType type = kTypes[Roll(std::size(kTypes))];
            arrays.push_back(builder.Array(type, 1 + Roll(4)));
        }
        builder.ArrayVariable(arrays[Roll(kArrays)]);
        for (int s = 0; s < kSegments; ++s) {
            builder.AddSegment();
            for (int i = ImageBuilder::kFirstVariable; i + 1 < kLocals; ++i)
                builder.Variable(Roll(10) - 2, TBasicType::Dint);
            builder.ArrayVariable(arrays[Roll(kArrays)]);
        }
        const int length = 10 + Roll(40);
        builder.Enter(1 + Roll(kSegments));
        for (int c = 0; c < length; ++c) AddCommand(builder, opcodes, length);
        builder.Emit(Op::Ret);
        return builder.Build();
    }

private:
    int Roll(std::size_t sides) { return static_cast<int>(dice_() % sides); }

    void AddVariable(ImageBuilder& builder) {
        switch (Roll(5)) {
            case 0: builder.Variable(static_cast<I>(Roll(10)), TBasicType::Int); break;
            case 1: builder.Variable(Roll(10), TBasicType::Dint); break;
            case 2: builder.Variable(static_cast<float>(Roll(10)), TBasicType::Real); break;
            case 3: builder.Variable(static_cast<double>(Roll(10)), TBasicType::Lreal); break;
            default: builder.Variable(Roll(2) != 0, TBasicType::Bool); break;
        }
    }

    Operand Constant() {
        switch (Roll(6)) {
            case 0: return Const(static_cast<I>(Roll(7) - 3));
            case 1: return Const(Roll(9) - 2);
            case 2: return Const(static_cast<float>(Roll(100)) / 8.0F - 3.0F);
            case 3: return Const(static_cast<double>(Roll(100)) / 4.0 - 10.0);
            case 4: return Const(Roll(2) != 0);
            default: return Const(static_cast<std::int32_t>(dice_()));
        }
    }

    // Constants, variables and arrays of either segment, now and then one past what there is. The bases that
    // segments and arrays count from are among the global variables.
    Operand AnyOperand() {
        const int pick = Roll(20);
        if (pick < 6) return Constant();
        if (pick < 11) return Global(Roll(ImageBuilder::kFirstVariable + kGlobals));
        if (pick < 15) return Local(Roll(kLocals));
        if (pick < 18) return GlobalArray(Roll(kArrays));
        if (pick < 19) return {VmOperandKind::Array, VmCell::Of(VmAddress{kVmLocalSegment, Roll(2)})};
        switch (Roll(3)) {
            case 0: return Global(ImageBuilder::kFirstVariable + kGlobals + 1 + Roll(2));
            case 1: return Local(kLocals + Roll(2));
            default: return GlobalArray(kArrays + Roll(2));
        }
    }

    Operand GlobalVariable() { return Global(ImageBuilder::kFirstVariable + Roll(kGlobals)); }

    Operand Address(int length) { return Const(Roll(length + 3)); }

    void AddCommand(ImageBuilder& builder, const std::vector<Op>& opcodes, int length) {
        switch (Roll(20)) {
            case 0: return builder.Enter(Roll(kSegments + 2));
            case 1: {
                const Operand holder = Const(Roll(3));
                const Operand offset = Const(Roll(kSegments + 2));
                return builder.Emit(Op::SetDs, holder, offset);
            }
            case 2:
            case 3: {
                const VmCallClass callClass = Roll(4) == 0 ? VmCallClass::Stack : VmCallClass::Segment;
                const VmCallType type = Roll(2) != 0 ? VmCallType::Block : VmCallType::Function;
                return builder.Call(callClass, type, Roll(length + 3));
            }
            case 4: return builder.Emit(Op::Ret);
            case 5: {  // moves the bases that segments and arrays count from
                const Operand base = Const(Roll(4));
                return builder.Move(base, Global(Roll(2)));
            }
            case 6: {
                const Operand array = GlobalArray(Roll(kArrays));
                const Operand index = Const(Roll(5) - 1);
                return builder.Emit(Op::Aget, array, index, GlobalVariable());
            }
            case 7: {
                const Operand index = Const(Roll(5) - 1);
                const Operand value = GlobalVariable();
                return builder.Emit(Op::Aput, index, value, GlobalArray(Roll(kArrays)));
            }
            default: break;
        }
        const Op opcode = opcodes[Roll(opcodes.size())];
        switch (VmGetOpcodeInfo(opcode).form) {
            case VmCommandForm::Jump: return builder.Emit(opcode, Address(length));
            case VmCommandForm::If: {
                const Operand condition = AnyOperand();
                return builder.Emit(opcode, condition, Address(length));
            }
            case VmCommandForm::StackVars:
            case VmCommandForm::PushEmpty: {
                const Operand first = AnyOperand();
                return builder.Emit(opcode, first, Const(Roll(3)));
            }
            default: {
                const Operand src1 = AnyOperand();
                const Operand src2 = AnyOperand();
                const Operand dst = AnyOperand();
                return builder.Emit(opcode, src1, src2, dst);
            }
        }
    }

    std::mt19937& dice_;
};

void AddMachine(Digest& digest, BoundMachine& machine, std::int32_t commands) {
    digest.Add(commands);
    VmMachine registers = VmGetRegisters(machine);
    registers.timerCounter = 0;  // the clock's
    digest.Add(registers);
    digest.Add(VmGetState(machine));
    std::int32_t address = 0;
    std::int32_t parameter = 0;
    digest.Add(VmGetLastError(machine, &address, &parameter));
    digest.Add(address);
    digest.Add(parameter);
    for (std::uint32_t segment = 0; segment <= kSegments; ++segment) {
        digest.AddAll<VmCell>(VmGetSegmentCells(machine, segment));
    }
    for (std::uint32_t array = 0; array < VmGetArrays(machine).size(); ++array) {
        digest.AddAll<VmCell>(VmGetArrayCells(machine, array));
    }
    digest.AddAll<VmCell>(VmGetParamStack(machine));
    digest.AddAll<VmCallStackEntry>(VmGetCallStack(machine));
}

std::string Outcome(const std::vector<std::byte>& drawn) {
    std::vector<std::byte> image = drawn;
    BoundMachinePtr machine;
    if (VmInitMachine(image, machine) != 0) return "refused";
    VmInitTimers(*machine);
    const int verified = VmVerifyCode(*machine);
    Digest digest;
    for (const std::int32_t limit : {kCommandLimit, kCommandLimit + 37}) {
        VmResetMachine(*machine);
        VmSetCommandLimit(*machine, limit);
        AddMachine(digest, *machine, VmRunProgram(*machine));
    }
    VmResetMachine(*machine);
    VmClearLastError(*machine);
    for (int step = 0; step < kSteps; ++step) {
        AddMachine(digest, *machine, VmRunProgram(*machine, VmRunMode::SingleStep));
    }
    VmResetMachine(*machine);
    VmClearLastError(*machine);
    const auto commands = static_cast<std::uint32_t>(VmGetCode(*machine).size());
    for (std::uint32_t at = 1; at < commands; at += kBreakpointEvery) VmSetBreakpoint(*machine, at, true);
    for (int run = 0; run < kBreakpointRuns; ++run) {
        AddMachine(digest, *machine, VmRunProgram(*machine));
        const std::uint32_t stop = VmGetRegisters(*machine).cp;
        if (stop < commands) VmSetBreakpoint(*machine, stop, false);
    }
    return std::to_string(verified) + " " + std::to_string(digest.Value());
}

TEST(RandomPrograms, LeaveTheMachineAsTheyAlwaysDid) {
    std::mt19937 dice{12345};
    ProgramDraw draw{dice};
    std::vector<std::string> outcomes;
    for (int i = 0; i < kPrograms; ++i) outcomes.push_back(Outcome(draw.Draw()));
    if (std::getenv("VELMORA_UPDATE_DIGESTS") != nullptr) {
        std::ofstream out{VELMORA_VM_DIGESTS, std::ios::binary};
        for (const std::string& outcome : outcomes) out << outcome << '\n';
    }
    std::ifstream in{VELMORA_VM_DIGESTS, std::ios::binary};
    std::vector<std::string> stored;
    for (std::string line; std::getline(in, line);) stored.push_back(line);
    ASSERT_EQ(stored.size(), outcomes.size());
    for (int i = 0; i < kPrograms; ++i) EXPECT_EQ(outcomes[i], stored[i]) << "program " << i;
}

}  // namespace
}  // namespace velmora::test
