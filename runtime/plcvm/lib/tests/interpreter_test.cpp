#include <csignal>
#include <stdexcept>

#include "core/records/point.h"
#include "runtime/plcvm/lib/functions/libraries.h"
#include "runtime/plcvm/lib/interpreter/math_functions.h"
#include "runtime/plcvm/lib/tests/test_machine.h"
#include "tests/support/log_capture.h"

namespace velmora::test {
namespace {

using testing::HasSubstr;
using Stop = VmStopReason;
using Class = VmCallClass;
using Type = VmCallType;

ImageBuilder EndlessLoop() {
    ImageBuilder builder;
    builder.Emit(Op::Jmp, Const(0));
    return builder;
}

TEST(Run, EndsAtTheOutermostReturnAndCannotGoOnWithoutAReset) {
    ImageBuilder builder;
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};
    const LogCapture log{kLogError};

    EXPECT_EQ(machine.Run(), 1);
    EXPECT_EQ(machine.StopReason(), Stop::ProgramEnd);
    VmRunProgram(*machine);
    EXPECT_EQ(machine.StopReason(), Stop::CriticalError);
    EXPECT_EQ(log.Text(), "Program \"Test\" (0) error 109 at addr -0001: Command address is outside of code (-1)\n");
}

TEST(Run, ExecutesOneCommandMoreThanItsLimit) {
    const TestMachine machine{EndlessLoop()};
    for (const int limit : {-1, 0, 1000}) {
        VmSetCommandLimit(*machine, limit);
        EXPECT_EQ(machine.Run(), limit + 1);
        EXPECT_EQ(machine.LastError(), Error::CommandLimit);
        EXPECT_EQ(+machine.State().errorParam2, limit);
    }
}

// Loops of one command over many cells or points, which at the default limit once kept a run going for minutes.
// Every 8 cells, and every linked point, count as one command more, and a command that the limit cannot take is not
// carried out: so 39 copies of 200,000 cells fit into 1,000,000, with their 39 jumps.
TEST(Run, BulkCommandsCountTheirWorkAgainstTheLimit) {
    constexpr int kBulk = 200'000;
    std::vector<PointRecord> configs(kBulk + 1);
    std::vector<PointRuntime> values(configs.size());
    for (int point = 1; point <= kBulk; ++point) configs[point] = {.pointNo = point, .pointId = point};

    struct Case {
        const char* name;
        std::function<void(ImageBuilder&)> write;
        int commands;
    };
    const Case cases[] = {
        {"ACOPY",
         [](ImageBuilder& builder) {
             const Operand from = builder.Array(TBasicType::Lreal, kBulk);
             builder.Emit(Op::Acopy, from, {}, builder.Array(TBasicType::Lreal, kBulk));
         },
         78},
        {"ACOPY_ABS",
         [](ImageBuilder& builder) {
             builder.Array(TBasicType::Lreal, kBulk);
             builder.Emit(Op::AcopyAbs, Const(0), {}, builder.Array(TBasicType::Lreal, kBulk));
         },
         78},
        {"POP_VARS of an array",
         [](ImageBuilder& builder) {
             const Operand array = builder.ArrayVariable(builder.Array(TBasicType::Lreal, kBulk));
             const Operand copy = builder.ArrayVariable(builder.Array(TBasicType::Lreal, kBulk));
             builder.Emit(Op::PushVars, array, Const(1));
             builder.Emit(Op::PopVars, copy, Const(1));
         },
         118},
        {"LOAD_POINTS",
         [](ImageBuilder& builder) {
             for (int point = 1; point <= kBulk; ++point) builder.Input(TBasicType::Lreal, point);
             builder.Emit(Op::LoadPoints, Const(kVmGlobalSegment));
         },
         8},
        {"SAVE_POINTS",
         [](ImageBuilder& builder) {
             for (int point = 1; point <= kBulk; ++point) builder.Output(TBasicType::Lreal, point);
             builder.Emit(Op::SavePoints, Const(kVmGlobalSegment));
         },
         8},
        {"the timer advance",
         [](ImageBuilder& builder) {
             builder.Array(TBasicType::Time, kBulk);
             builder.Emit(Op::LoadPoints, Const(kVmGlobalSegment));
         },
         78},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ImageBuilder builder;
        row.write(builder);
        const int bulk = builder.Here() - 1;
        builder.Emit(Op::Jmp, Const(0));
        const TestMachine machine{builder};
        VmSetPointTables(*machine, configs, values);
        VmInitVarLinks(*machine);

        EXPECT_EQ(machine.Run(), row.commands);
        int address = 0;
        int counted = 0;
        EXPECT_EQ(VmGetLastError(*machine, &address, &counted), Error::CommandLimit);
        EXPECT_EQ(address, bulk);
        EXPECT_GT(counted, kVmDefaultCommandLimit);

        VmResetMachine(*machine);
        while (machine.StopReason() == Stop::None) VmRunProgram(*machine, VmRunMode::SingleStep);
        EXPECT_EQ(+machine.Registers().commandCounter, row.commands);
        EXPECT_EQ(machine.LastError(), Error::CommandLimit);
    }
}

// A free run is charged its commands a straight run at a time; wherever its limit, a bulk command's work or a
// breakpoint stops it, it must stand where the same program stands after as many single steps.
TEST(Run, StopsWhereSingleStepsStopWhereverItsLimitOrABreakpointFalls) {
    ImageBuilder builder;
    const Operand count = builder.Variable(0);
    const int instance = builder.AddSegment();
    const Operand own = builder.Variable(0);
    builder.Enter(instance);
    builder.Call(Class::Segment, Type::Block, 9);
    builder.Emit(Op::PushEmpty, Const(0), Const(20));  // two commands more
    builder.Emit(Op::AddDint, count, Const(1), count);
    builder.Emit(Op::CmpDint, count, Const(3));
    builder.Emit(Op::JmpLt, Const(0));
    builder.Emit(Op::Jmp, Const(50));  // outside the code
    builder.Emit(Op::Nop);
    builder.Emit(Op::Nop);
    builder.Emit(Op::AddDint, own, Const(1), own);
    builder.Emit(Op::Nop);
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    struct Outcome {
        int counter;
        VmMachine registers;
        Stop stop;
        Error error;
        int address;
        int param1;
        int param2;
        int count;
        int own;
        bool operator==(const Outcome& other) const {
            return std::tie(counter, registers.cp, registers.csp, registers.psp, registers.ds, stop, error, address,
                            param1, param2, count,
                            own) == std::tie(other.counter, other.registers.cp, other.registers.csp,
                                             other.registers.psp, other.registers.ds, other.stop, other.error,
                                             other.address, other.param1, other.param2, other.count, other.own);
        }
    };
    const LogCapture log{kLogFatal};
    const auto run = [&](int limit, VmRunMode mode, std::vector<std::uint32_t>* path = nullptr) {
        VmSetCommandLimit(*machine, limit);
        VmResetMachine(*machine);
        machine.Cell(count) = VmCell::Of(0);
        machine.Cell(own, instance) = VmCell::Of(0);
        int counter = 0;
        do {
            if (path != nullptr) path->push_back(machine.Registers().cp);
            counter = VmRunProgram(*machine, mode);
        } while (mode == VmRunMode::SingleStep && machine.StopReason() == Stop::None);
        Outcome outcome{counter, machine.Registers(), machine.StopReason()};
        outcome.error = VmGetLastError(*machine, &outcome.address, &outcome.param1, &outcome.param2);
        outcome.count = machine.Cell(count).Get<int>();
        outcome.own = machine.Cell(own, instance).Get<int>();
        return outcome;
    };

    std::vector<std::uint32_t> path;
    const Outcome whole = run(1000, VmRunMode::SingleStep, &path);
    EXPECT_EQ(whole, run(1000, VmRunMode::Free));
    EXPECT_EQ(whole.counter, 28);
    EXPECT_EQ(whole.error, Error::InvalidCommandAddress);
    EXPECT_EQ(whole.address, 50);
    for (int limit = 0; limit <= whole.counter + 6; ++limit) {
        SCOPED_TRACE(limit);
        const Outcome free = run(limit, VmRunMode::Free);
        EXPECT_EQ(free, run(limit, VmRunMode::SingleStep));
        if (free.error == Error::CommandLimit) {
            EXPECT_EQ(free.registers.cp, path[free.counter]);
        }
    }
    for (std::uint32_t address = 0; address < VmGetCode(*machine).size(); ++address) {
        SCOPED_TRACE(address);
        VmSetBreakpoint(*machine, address, true);
        const Outcome stopped = run(1000, VmRunMode::Free);
        VmSetBreakpoint(*machine, address, false);
        const auto reached = std::ranges::find(path, address);
        if (reached == path.end()) {
            EXPECT_EQ(stopped, whole);
        } else {
            EXPECT_EQ(stopped.stop, Stop::Breakpoint);
            EXPECT_EQ(stopped.registers.cp, address);
            EXPECT_EQ(stopped.counter, reached - path.begin());
        }
    }
}

TEST(Run, AProgramCannotRaiseItsOwnLimitThroughOverlappingBlocks) {
    ImageBuilder builder;
    builder.Move(Const(kMaxDint), Global(0));
    builder.Emit(Op::Jmp, Const(0));
    std::vector<std::byte> image = builder.Build();
    HeaderOf(image).machineOffset = HeaderOf(image).paramStackOffset + offsetof(VmCell, value);
    HeaderOf(image).dsVarsOffset = HeaderOf(image).paramStackOffset;
    BoundMachinePtr machine;
    ASSERT_EQ(VmInitMachine(image, machine), 0);

    VmSetCommandLimit(*machine, 100);
    EXPECT_EQ(VmRunProgram(*machine), 101);
    EXPECT_EQ(+VmGetRegisters(*machine).commandLimit, kMaxDint);
}

TEST(Run, StopsBeforeABreakpointAndStepsPastIt) {
    ImageBuilder builder;
    const Operand count = builder.Variable(0);
    for (int i = 0; i < 3; ++i) builder.Emit(Op::AddDint, count, Const(1), count);
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    ASSERT_EQ(VmSetBreakpoint(*machine, 1, true), 0);
    EXPECT_EQ(machine.Run(), 1);
    EXPECT_EQ(machine.StopReason(), Stop::Breakpoint);

    VmGetCode(*machine)[1].opcodeWord &= ~VmCommand::kBreakpoint;
    VmGetCode(*machine)[2].opcodeWord |= VmCommand::kBreakpoint;
    EXPECT_EQ(VmRunProgram(*machine, VmRunMode::SingleStep), 2);
    EXPECT_EQ(machine.StopReason(), Stop::None);
    EXPECT_EQ(VmRunProgram(*machine, VmRunMode::SingleStep), 2);
    EXPECT_EQ(machine.StopReason(), Stop::Breakpoint);

    VmSetBreakpoint(*machine, 2, false);
    EXPECT_EQ(VmRunProgram(*machine), 4);
    EXPECT_EQ(machine.Cell(count).Get<int>(), 3);
    EXPECT_EQ(+machine.Registers().runCount, 1);
    EXPECT_EQ(VmSetBreakpoint(*machine, 4, true), -1);
}

// The body adds its local variable to a global sum, behind two branches that must not lead it astray.
TEST(Calls, OneBodyServesManyInstancesFreelyAndInSteps) {
    constexpr int kBody = 7;
    ImageBuilder builder;
    const Operand sum = builder.Variable(0);
    for (const int value : {5, 70}) {
        builder.Enter(builder.AddSegment());
        builder.Variable(value);
        builder.Call(Class::Segment, Type::Block, kBody);
    }
    builder.Emit(Op::Comment);
    builder.Emit(Op::CodeVersion, Const(kVmCommandSetVersion));
    builder.Emit(Op::Ret);
    const Operand own = Local(ImageBuilder::kFirstVariable);
    builder.Emit(Op::IfEq, Const(false), Const(0));
    builder.Emit(Op::IfNe, Const(false), Const(builder.Here() + 2));
    builder.Emit(Op::Ret);
    builder.Emit(Op::AddDint, sum, own, sum);
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    const int commands = machine.Run();
    EXPECT_EQ(machine.Cell(sum).Get<int>(), 75);

    VmResetMachine(*machine);
    VmRunProgram(*machine, VmRunMode::SingleStep);
    EXPECT_EQ(VmGetLocalSegment(*machine), 1U);
    for (int step = 1; step < commands; ++step) VmRunProgram(*machine, VmRunMode::SingleStep);
    EXPECT_EQ(machine.StopReason(), Stop::ProgramEnd);
    EXPECT_EQ(machine.Cell(sum).Get<int>(), 150);
    EXPECT_EQ(VmGetLocalSegment(*machine), std::nullopt);
}

struct OperandSetCase {
    Op op;
    Value first;
    Value second;
    Value result;  // of the command, or of TEST_LT behind a comparison
    Error error = Error::None;
};

// A block's computations and comparisons give the same, whichever of their operands are its own variables.
TEST(Calls, ComputeAlikeWhicheverOperandsAreLocal) {
    const OperandSetCase cases[] = {
        {Op::AddLreal, 2.5, 0.75, 3.25},        {Op::SubDint, 7, -3, 10},
        {Op::MulInt, I{300}, I{200}, I{-5536}}, {Op::DivReal, 1.5F, 0.0F, 0.0F, Error::DivisionByZero},
        {Op::DintToLreal, 7, 0, 7.0},           {Op::ModDint, -7, 2, -1},
        {Op::XorBool, true, true, false},       {Op::CmpDint, -1, 4, true},
        {Op::CmpLreal, 2.0, 2.0, false},
    };
    for (const OperandSetCase& c : cases) {
        const bool compares = c.op == Op::CmpDint || c.op == Op::CmpLreal;
        for (int locals = 0; locals < 8; ++locals) {
            SCOPED_TRACE(testing::Message() << "opcode " << Underlying(c.op) << ", local operands " << locals);
            ImageBuilder builder;
            const auto variable = [&](const Value& value) {
                return std::visit([&](auto initial) { return builder.Variable(initial); }, value);
            };
            const auto variables = [&] {
                return std::array{variable(c.first), variable(c.second), variable(c.result)};
            };
            const std::array globals = variables();
            builder.AddSegment();
            const std::array own = variables();
            const auto operand = [&](int k) { return (locals >> k & 1) != 0 ? own[k] : globals[k]; };
            builder.Enter(1);
            builder.Call(Class::Segment, Type::Block, 3);
            builder.Emit(Op::Ret);
            if (compares) {
                builder.Emit(c.op, operand(0), operand(1));
                builder.Emit(Op::TestLt, {}, {}, operand(2));
            } else {
                builder.Emit(c.op, operand(0), operand(1), operand(2));
            }
            builder.Emit(Op::Ret);
            const TestMachine machine{builder};
            machine.Cell(operand(2), locals >> 2 & 1).Set(std::uint64_t{0x5555'5555'5555'5555});
            machine.Run();
            EXPECT_EQ(machine.LastError(), c.error);
            ExpectCell(machine.Cell(operand(2), locals >> 2 & 1), c.result);
        }
    }
}

// A local operand past the end of the segment is refused before anything is written, whichever others are local.
TEST(Calls, ALocalOperandPastTheSegmentIsRefusedWhicheverOthersAreLocal) {
    for (const bool allLocal : {false, true}) {
        ImageBuilder builder;
        const Operand global = builder.Variable(1.0);
        builder.AddSegment();
        const Operand own = builder.Variable(2.0);
        builder.Enter(1);
        builder.Call(Class::Segment, Type::Block, 3);
        builder.Emit(Op::Ret);
        builder.Emit(Op::AddLreal, own, allLocal ? Local(ImageBuilder::kFirstVariable + 1) : Const(1.0), own);
        builder.Emit(Op::CmpLreal, own, Local(ImageBuilder::kFirstVariable + 1));
        builder.Emit(Op::Ret);
        const TestMachine machine{builder};
        machine.Run();
        EXPECT_EQ(machine.LastError(), Error::InvalidVarAddress);
        EXPECT_EQ(machine.Registers().cp, allLocal ? 3U : 4U);
        EXPECT_EQ(machine.Cell(own, 1).Get<double>(), allLocal ? 2.0 : 3.0);
        EXPECT_EQ(machine.Cell(global).Get<double>(), 1.0);
    }
}

// SET_DS counts from the segment base as the program has it at the moment, the global one's or the local one's.
TEST(Calls, EnterASegmentCountedFromItsBaseAsTheProgramHasIt) {
    ImageBuilder builder;
    const Operand sum = builder.Variable(0);
    for (const int value : {10, 20}) {
        builder.AddSegment();
        builder.Variable(value);
    }
    const Operand own = Local(ImageBuilder::kFirstVariable);
    builder.Move(Const(1), Global(kVmSegmentBaseVar));
    builder.Enter(1);
    builder.Emit(Op::AddDint, sum, own, sum);
    builder.Move(Const(1), Local(kVmSegmentBaseVar));
    builder.Emit(Op::SetDs, Const(kVmLocalSegment), Const(0));
    builder.Emit(Op::AddDint, sum, own, sum);
    builder.Move(Const(0), Global(kVmSegmentBaseVar));
    builder.Enter(2);
    builder.Emit(Op::AddDint, sum, own, sum);
    const TestMachine machine{builder};

    VmResetMachine(*machine);
    for (int step = 0; step < 9; ++step) VmRunProgram(*machine, VmRunMode::SingleStep);
    EXPECT_EQ(machine.LastError(), Error::None);
    EXPECT_EQ(machine.Cell(sum).Get<int>(), 50);
    EXPECT_EQ(VmGetLocalSegment(*machine), 2U);
    EXPECT_EQ(+machine.Registers().csp, 3U);
}

// A block's call behind a SET_DS from the local base returns to its caller and the caller's segment, freely and in
// single steps.
TEST(Calls, ABlockEnteredFromTheLocalBaseReturnsToItsCaller) {
    constexpr int kOuter = 3;
    constexpr int kInner = 8;
    ImageBuilder builder;
    const Operand sum = builder.Variable(0);
    for (const int value : {10, 20}) {
        builder.AddSegment();
        builder.Variable(value);
    }
    const Operand own = Local(ImageBuilder::kFirstVariable);
    builder.Enter(1);
    builder.Call(Class::Segment, Type::Block, kOuter);
    builder.Emit(Op::Ret);
    builder.Move(Const(1), Local(kVmSegmentBaseVar));
    builder.Emit(Op::SetDs, Const(kVmLocalSegment), Const(1));
    builder.Call(Class::Segment, Type::Block, kInner);
    builder.Emit(Op::AddDint, sum, own, sum);
    builder.Emit(Op::Ret);
    builder.Emit(Op::AddDint, sum, own, sum);
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    EXPECT_EQ(machine.Run(), 10);
    EXPECT_EQ(machine.StopReason(), Stop::ProgramEnd);
    EXPECT_EQ(machine.Cell(sum).Get<int>(), 30);
    VmResetMachine(*machine);
    for (int step = 0; step < 10; ++step) VmRunProgram(*machine, VmRunMode::SingleStep);
    EXPECT_EQ(machine.StopReason(), Stop::ProgramEnd);
    EXPECT_EQ(machine.Cell(sum).Get<int>(), 60);
}

// A block takes its input from the param stack into its own segment and gives its output back the same way.
TEST(ParamStack, CarriesSingleValuesIntoABlockAndBack) {
    ImageBuilder builder;
    const Operand result = builder.Variable(0.0);
    const int instance = builder.AddSegment();
    const Operand input = builder.Variable(0.0);
    builder.Emit(Op::Jmp, Const(5));
    builder.Emit(Op::PopVars, input, Const(1));
    builder.Emit(Op::MulLreal, input, Const(2.0), input);
    builder.Emit(Op::PushVars, input, Const(1));
    builder.Emit(Op::Ret);
    builder.Emit(Op::PushConst, Const(3.0));
    builder.Enter(instance);
    builder.Call(Class::Segment, Type::Block, 1);
    builder.Emit(Op::PopVars, result, Const(1));
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    EXPECT_EQ(machine.Run(), 10);
    EXPECT_EQ(machine.LastError(), Error::None);
    EXPECT_EQ(machine.Cell(result).Get<double>(), 6.0);
    EXPECT_EQ(machine.Cell(input, instance).Get<double>(), 6.0);
    EXPECT_EQ(+machine.Registers().psp, 0U);
}

TEST(ParamStack, CarriesValuesArraysAndEmptySlotsBetweenVariables) {
    ImageBuilder builder;
    const Operand source = builder.Array(TBasicType::Dint, 2);
    const Operand copy = builder.Array(TBasicType::Dint, 2);
    const Operand first = builder.Variable(11);
    builder.ArrayVariable(source);
    builder.ArrayVariable(copy);
    const Operand value = builder.Variable(0);
    builder.ArrayVariable(copy);
    const Operand number = builder.Variable(0);
    const Operand kept = builder.Variable(7);
    builder.Emit(Op::Aput, Const(1), first, source);
    builder.Emit(Op::PushVars, first, Const(3));
    builder.Emit(Op::PushEmpty, Const(99), Const(1));
    builder.Emit(Op::PopVars, kept, Const(4));
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    machine.Run();
    EXPECT_EQ(machine.LastError(), Error::None);
    EXPECT_EQ(machine.Cell(value).Get<int>(), 11);
    EXPECT_EQ(VmGetArrayCells(*machine, 1)[1].Get<int>(), 11);
    EXPECT_EQ(machine.Cell(number).Get<int>(), 1);
    EXPECT_EQ(machine.Cell(kept).Get<int>(), 7);
    EXPECT_EQ(+machine.Registers().psp, 0U);
}

// Runs a program of `end` commands up to the NOP behind them, freely (on the instructions decoded when loading) and in
// single steps (each decoded again), and checks each machine.
template <class Check>
void RunFreelyAndInSteps(ImageBuilder builder, int end, Check check) {
    builder.Emit(Op::Nop);
    for (const bool inSteps : {false, true}) {
        SCOPED_TRACE(inSteps ? "in single steps" : "freely");
        const TestMachine machine{builder};
        VmResetMachine(*machine);
        if (inSteps) {
            for (int step = 0; step < end; ++step) VmRunProgram(*machine, VmRunMode::SingleStep);
        } else {
            VmSetBreakpoint(*machine, end, true);
            VmRunProgram(*machine);
            EXPECT_EQ(machine.StopReason(), Stop::Breakpoint);
        }
        check(machine);
    }
}

TEST(Arrays, AreCopiedAndABadIndexOnlyLeavesAnError) {
    ImageBuilder builder;
    const Operand a = builder.Array(TBasicType::Lreal, 3);
    const Operand b = builder.Array(TBasicType::Lreal, 3);
    const Operand c = builder.Array(TBasicType::Lreal, 3);
    const Operand value = builder.Variable(2.5);
    const Operand read = builder.Variable(0.0);
    builder.Emit(Op::Aput, Const(2), value, a);
    builder.Emit(Op::Aput, Const(3), value, c);
    builder.Emit(Op::Acopy, a, {}, b);
    builder.Emit(Op::AcopyAbs, Const(1), {}, c);
    builder.Emit(Op::Aget, c, Const(2), read);
    builder.Emit(Op::Aget, c, Const(-1), value);
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    EXPECT_EQ(machine.Run(), 7);
    EXPECT_EQ(machine.Cell(read).Get<double>(), 2.5);
    EXPECT_EQ(machine.Cell(value).Get<double>(), 0.0);
    int address = 0;
    int index = 0;
    EXPECT_EQ(VmGetLastError(*machine, &address, &index), Error::ArrayIndex);
    EXPECT_EQ(address, 5);
    EXPECT_EQ(index, -1);
}

// An array address counts from the array base of its segment as the program has it at the moment, whether the
// address is an operand of its own or the value of a variable.
TEST(Arrays, AreNumberedFromTheArrayBaseOfTheirSegment) {
    ImageBuilder builder;
    const Operand first = builder.Array(TBasicType::Lreal, 2);
    const Operand second = builder.Array(TBasicType::Lreal, 2);
    const Operand named = builder.ArrayVariable(first);
    const Operand reads[] = {builder.Variable(0.0), builder.Variable(0.0), builder.Variable(-1.0),
                             builder.Variable(0.0)};
    builder.Emit(Op::Aput, Const(1), Const(5.0), second);
    builder.Move(Const(1), Global(kVmArrayBaseVar));
    builder.Emit(Op::Aget, first, Const(1), reads[0]);
    builder.Emit(Op::Aget, named, Const(1), reads[1]);
    builder.Emit(Op::Aget, {VmOperandKind::Array, VmCell::Of(VmAddress{2, 0})}, Const(1), reads[2]);
    builder.Enter(builder.AddSegment());
    builder.Emit(Op::Aget, {VmOperandKind::Array, VmCell::Of(VmAddress{kVmLocalSegment, 1})}, Const(1), reads[3]);

    RunFreelyAndInSteps(builder, 7, [&](const TestMachine& machine) {
        const double expected[] = {5.0, 5.0, 0.0, 5.0};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(machine.Cell(reads[i]).Get<double>(), expected[i]) << "read " << i;
        int address = 0;
        EXPECT_EQ(VmGetLastError(*machine, &address), Error::ArrayIndex);
        EXPECT_EQ(address, 4);
    });
}

// An APUT finds its array the same way, through an operand of its own (with a local index too) or a variable.
TEST(Arrays, ArePutThroughTheArrayBaseOfTheirSegment) {
    ImageBuilder builder;
    const Operand first = builder.Array(TBasicType::Lreal, 3);
    const Operand second = builder.Array(TBasicType::Lreal, 3);
    const Operand named = builder.ArrayVariable(first);
    const int instance = builder.AddSegment();
    const Operand index = builder.Variable(2);
    builder.Move(Const(1), Global(kVmArrayBaseVar));
    builder.Emit(Op::Aput, Const(0), Const(1.0), first);
    builder.Emit(Op::Aput, Const(1), Const(2.0), named);
    builder.Enter(instance);
    builder.Emit(Op::Aput, index, Const(3.0), first);
    builder.Emit(Op::Aput, Const(3), Const(4.0), first);
    builder.Emit(Op::Aput, Const(0), Const(5.0), second);

    RunFreelyAndInSteps(builder, 7, [](const TestMachine& machine) {
        const std::span<VmCell> moved = VmGetArrayCells(*machine, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(moved[i].Get<double>(), i + 1.0) << "element " << i;
            EXPECT_EQ(VmGetArrayCells(*machine, 0)[i].Get<double>(), 0.0) << "element " << i;
        }
        int address = 0;
        int parameter = 0;
        EXPECT_EQ(VmGetLastError(*machine, &address, &parameter), Error::ArrayIndex);
        EXPECT_EQ(address, 6);
        EXPECT_EQ(parameter, 0);
    });
}

TEST(TimerCommands, ATimerGrowsFromRunToRunUntilItIsStopped) {
    constexpr double kHour = 3'600'000;
    for (const bool inArray : {false, true}) {
        ImageBuilder builder;
        const Operand timer = inArray ? builder.Array(TBasicType::Time, 2) : builder.Timer();
        const Operand stop = builder.Variable(false);
        const Operand elapsed = builder.Variable(0.0);
        const Operand running = builder.Variable(false);
        builder.Emit(Op::LoadPoints, Const(kVmGlobalSegment));
        builder.Emit(Op::IfEq, stop, Const(4));
        builder.Emit(Op::TimerStart, timer, Const(1), elapsed);
        builder.Emit(Op::Jmp, Const(5));
        builder.Emit(Op::TimerStop, timer, Const(1), elapsed);
        builder.Emit(Op::TimerStarted, timer, Const(1), running);
        builder.Emit(Op::TimerValue, timer, Const(1), elapsed);
        builder.Emit(Op::Ret);
        const TestMachine machine{builder};
        const auto hoursAfterAnotherHour = [&] {
            machine.LetTimePass(kHour);
            machine.Run();
            return static_cast<int>(machine.Cell(elapsed).Get<double>() / kHour);
        };

        EXPECT_EQ(hoursAfterAnotherHour(), 0);
        EXPECT_EQ(hoursAfterAnotherHour(), 1);
        EXPECT_TRUE(machine.Cell(running).Get<bool>());
        machine.Cell(stop).Set(true);
        EXPECT_EQ(hoursAfterAnotherHour(), 2);
        EXPECT_EQ(hoursAfterAnotherHour(), 2);
        EXPECT_FALSE(machine.Cell(running).Get<bool>());
    }
}

struct FaultCase {
    void (*write)(ImageBuilder&);
    const char* line;  // behind "error "
};

// Each program has arrays of 2 and 3 elements, variable 2 naming array 9, and a second segment of two variables.
constexpr FaultCase kFaults[] = {
    {[](ImageBuilder& b) { b.Emit(Op{275}); }, "107 at addr 00000: Unknown command code (275)"},
    {[](ImageBuilder& b) { b.Emit(Op{281}); }, "107 at addr 00000: Unknown command code (281)"},
    {[](ImageBuilder& b) { b.Emit(Op::Nop); }, "109 at addr 00001: Command address is outside of code (1)"},
    {[](ImageBuilder& b) { b.Emit(Op::Jmp, Const(77)); }, "109 at addr 00077: Command address is outside of code (77)"},
    {[](ImageBuilder& b) { b.Call(Class::Segment, Type::Block, 0); },
     "109 at addr 00000: Call address is outside of code (0)"},
    {[](ImageBuilder& b) { b.Move(Local(0), Global(9)); }, "110 at addr 00000: Invalid operand var address (1:00000)"},
    {[](ImageBuilder& b) { b.Move(Global(0), Global(3)); }, "110 at addr 00000: Invalid operand var address (0:00003)"},
    {[](ImageBuilder& b) { b.Enter(1), b.Move(Local(1), Local(2)); },
     "110 at addr 00001: Invalid operand var address (1:00002)"},
    {[](ImageBuilder& b) { b.Emit(Op::PushVars, Global(2), Const(2)); },
     "110 at addr 00000: Invalid operand var address (0:00002)"},
    {[](ImageBuilder& b) { b.Enter(1), b.Emit(Op::PushVars, Local(2), Const(1)); },
     "110 at addr 00001: Invalid operand var address (1:00002)"},
    {[](ImageBuilder& b) { b.Emit(Op::PushEmpty, {}, Const(2)), b.Emit(Op::PopVars, Global(0), Const(2)); },
     "110 at addr 00001: Invalid operand var address (0:00000)"},
    {[](ImageBuilder& b) { b.Emit(Op::Acopy, GlobalArray(0), {}, GlobalArray(2)); },
     "112 at addr 00000: Invalid operand array address (0:2)"},
    {[](ImageBuilder& b) { b.Emit(Op::PushVars, Global(2), Const(1)); },
     "112 at addr 00000: Invalid var 0:00002 array address (0:9)"},
    {[](ImageBuilder& b) { b.Emit(Op::AcopyAbs, Const(-1), {}, GlobalArray(0)); },
     "113 at addr 00000: Invalid operand array absolute address (-1)"},
    {[](ImageBuilder& b) { b.Emit(Op::Acopy, GlobalArray(0), {}, GlobalArray(1)); },
     "117 at addr 00000: Arrays 0 and 1 size mismatch (24, 36)"},
    {[](ImageBuilder& b) { b.Enter(2); }, "118 at addr 00000: Set DS is out of range (2)"},
    {[](ImageBuilder& b) { b.Emit(Op::SetDs, Const(1), Const(0)); }, "118 at addr 00000: Set DS is NULL (1)"},
    {[](ImageBuilder& b) { b.Emit(Op::SavePoints, Const(1)); }, "118 at addr 00000: Save direct vars DS is NULL (1)"},
    {[](ImageBuilder& b) { b.Call(Class::Segment, Type::Standard, 4500); }, "118 at addr 00000: Call DS is NULL (1)"},
    {[](ImageBuilder& b) { b.Enter(1), b.Emit(Op::Jmp, Const(0)); }, "119 at addr 00000: Call stack overflow (17)"},
    {[](ImageBuilder& b) { b.Emit(Op::PushConst, Const(1)), b.Emit(Op::Jmp, Const(0)); },
     "120 at addr 00000: Param stack overflow (513)"},
    {[](ImageBuilder& b) { b.Emit(Op::PopVars, Global(0), Const(1)); },
     "121 at addr 00000: Param stack underflow (-1)"},
    {[](ImageBuilder& b) {
         b.Call(Class::Stack, Type::Standard, 1050, {0, 2, 1});
     },
     "121 at addr 00000: Param stack underflow (-2)"},
    {[](ImageBuilder& b) {
         b.Call(Class::Stack, Type::Function, 1, {0, 0, 1});
     },
     "109 at addr 00000: Call address is outside of code (1)"},
    {[](ImageBuilder& b) { b.Call(Class::Stack, Type::Host, 6012); },
     "128 at addr 00000: Velmora function 6012 returns error 1"},
    {[](ImageBuilder& b) {
         b.Enter(1), b.Call(Class::Segment, Type::Standard, 4500, {0, 2, 1});
     },
     "128 at addr 00001: Standard function 4500 returns error 2"},
    {[](ImageBuilder& b) { b.Call(Class::Stack, Type::External, 7); },
     "128 at addr 00000: External function 7 returns error 1"},
    {[](ImageBuilder& b) { b.Call(Class::Stack, Type{0x300}, 1); },
     "106 at addr 00000: Command limit was exeeded (1000001)"},
};

TEST(CriticalErrors, StopTheRunAndAreLoggedOnce) {
    for (const FaultCase& row : kFaults) {
        ImageBuilder builder;
        builder.Array(TBasicType::Dint, 2);
        builder.Array(TBasicType::Dint, 3);
        builder.ArrayVariable(GlobalArray(9));
        builder.AddSegment();
        row.write(builder);
        const TestMachine machine{builder};
        const LogCapture log{kLogError};

        machine.Run();
        EXPECT_EQ(log.Text(), std::string{"Program \"Test\" (0) error "} + row.line + '\n');
        EXPECT_EQ(machine.StopReason(), Stop::CriticalError) << row.line;
        EXPECT_EQ(Underlying(machine.LastError()), std::atoi(row.line));
    }
}

enum ExternalFunction { kDouble, kReportMathError, kTrap, kCrash, kBusError, kIllegal, kAbort, kThrow };

VmCallResult External(bool execute, std::int32_t id, std::span<VmCell> cells, int, int, int, BoundMachine*) {
    if (!execute) return VmCallResult::Done;
    if (id == kDouble) cells[1].Set(cells[0].Get<int>() * 2);
    if (id == kReportMathError) VmMatherr({VmMathErrorType::Overflow});
    if (id == kTrap) std::raise(SIGFPE);
    if (id == kCrash) std::raise(SIGSEGV);
    if (id == kBusError) std::raise(SIGBUS);
    if (id == kIllegal) std::raise(SIGILL);
    if (id == kAbort) std::abort();
    if (id == kThrow) throw std::runtime_error{"thrown"};
    return VmCallResult::Done;
}

TestMachine AfterExternalCall(ExternalFunction function) {
    ImageBuilder builder;
    builder.Emit(Op::PushConst, Const(21));
    builder.Call(Class::Stack, Type::External, function, {.inputs = 1, .outputs = 1});
    builder.Emit(Op::Ret);
    TestMachine machine{builder};
    VmSetExternalProc(External);
    machine.Run();
    VmSetExternalProc(nullptr);
    return machine;
}

TEST(ExternalProcedure, ComputesAndMayReportAMathError) {
    EXPECT_EQ(VmGetParamStack(*AfterExternalCall(kDouble))[0].Get<int>(), 42);
    const TestMachine machine = AfterExternalCall(kReportMathError);
    EXPECT_EQ(machine.LastError(), Error::Math);
    EXPECT_EQ(+machine.State().errorParam1, 34);
}

TEST(ExternalProcedure, ItsFaultsEndOnlyTheRun) {
    for (const ExternalFunction function : {kTrap, kCrash, kBusError, kIllegal, kAbort, kThrow, kTrap, kAbort}) {
        const LogCapture log{kLogError};
        EXPECT_EQ(AfterExternalCall(function).LastError(), Error::CallFailed);
        EXPECT_THAT(log.Text(), HasSubstr("External call exception 0000000"));
        EXPECT_THAT(log.Text(), HasSubstr("returns error 5"));
    }
}

}  // namespace
}  // namespace velmora::test
