#include "core/errors/errors.h"
#include "runtime/plcvm/lib/image/disassembler.h"
#include "runtime/plcvm/lib/tests/test_machine.h"
#include "tests/support/log_capture.h"

namespace velmora::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

ImageBuilder SmallProgram() {
    ImageBuilder builder;
    builder.Array(TBasicType::Dint, 2);
    builder.Emit(Op::Ret);
    return builder;
}

VmArrayDescriptor& FirstArray(SicHeader& header) {
    return *reinterpret_cast<VmArrayDescriptor*>(reinterpret_cast<std::byte*>(&header) + header.arraysOffset);
}

TEST(Loader, RefusesADamagedImageAndTellsWhy) {
    struct Case {
        void (*damage)(SicHeader&);
        const char* pattern;
    };
    const Case cases[] = {
        {[](SicHeader& h) { h.label[3] = '3', h.version = 1; }, R"(SIC label error \(found "SIC3", required "SIC4"\))"},
        {[](SicHeader& h) { h.version = 405; }, R"(Unsupported SIC version \(found 405, required 406\))"},
        {[](SicHeader& h) { h.machineOffset = 215; }, R"(Machine Block \(215:120\) is outside of SIC)"},
        {[](SicHeader& h) { h.callStackSize = 0; }, R"(Call Stack is empty \(0\))"},
        {[](SicHeader& h) { h.paramStackSize = 0x4000'0000; }, R"(Param Stack \(464:0\) is outside of SIC)"},
        {[](SicHeader& h) { h.codeOffset = 0xFFFF'FFF0; }, R"(Code Segment \(-16:44\) is outside of SIC)"},
        {[](SicHeader& h) { h.dsCount = 0; }, R"(No Data Segments \(0\))"},
        {[](SicHeader& h) { h.dsTableOffset = 0; }, R"(Data Segment Table \(0:4\) is outsize of SIC)"},
        {[](SicHeader& h) { h.dsBlockOffset = h.callStackOffset; }, R"(Data Segment 0 is empty \(0\))"},
        {[](SicHeader& h) { h.dsBlockOffset = 99999; }, R"(Data Segment 0 \(99999:4\) is outsize of SIC)"},
        {[](SicHeader& h) { h.arrayCount = h.arraysOffset = 0; }, R"(Arrays Block \(0:0\) is outsize of SIC)"},
        {[](SicHeader& h) { FirstArray(h).elementCount = 0; }, R"(Array 0 is empty \(0\))"},
        {[](SicHeader& h) { FirstArray(h).elementSize = 0; }, R"(Invalid Array 0 element size \(0\))"},
        {[](SicHeader& h) { FirstArray(h).dimensions = 4; }, R"(Invalid Array 0 dimension \(4\))"},
        {[](SicHeader& h) { FirstArray(h).elementSize = 0x8000'0000; }, "Array 0 vars .* is outsize of SIC"},
        {[](SicHeader& h) { h.stateOffset = 99999; }, R"(State Block \(99999:24\) is outsize of SIC)"},
        {[](SicHeader& h) { h.dsVarsOffset = h.arrayVarsOffset + 1; }, "Data Segment 0 vars .* is outsize of SIC"},
        {[](SicHeader& h) { h.replicateSize += 1; }, "Replication Block .* is outsize of SIC"},
    };
    for (const Case& row : cases) {
        std::vector<std::byte> image = SmallProgram().Build();
        BoundMachinePtr machine;
        ASSERT_EQ(VmInitMachine(image, machine), 0);

        row.damage(HeaderOf(image));
        const LogCapture log{kLogWarning};
        EXPECT_EQ(VmInitMachine(image, machine), -1) << row.pattern;
        EXPECT_EQ(machine, nullptr);
        EXPECT_THAT(log.Text(), ContainsRegex(row.pattern));
    }
}

TEST(Loader, AnImageTooShortForAMachineIsAnInvalidArgument) {
    std::vector<std::byte> image = SmallProgram().Build();
    BoundMachinePtr machine;
    EXPECT_EQ(VmInitHeader(std::span{image}.first(216)), 0);
    EXPECT_EQ(VmInitHeader(std::span{image}.first(215)), -1);
    EXPECT_EQ(VmInitMachine(std::span{image}.first(335), machine), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
}

TEST(Loader, CorrectsTheHeadersCountsAndChangesNothingElse) {
    const std::vector<std::byte> intact = SmallProgram().Build();
    std::vector<std::byte> image = intact;
    HeaderOf(image).dsVars = 0;
    HeaderOf(image).arrayVars = 9;
    const LogCapture log{kLogWarning};
    BoundMachinePtr machine;

    EXPECT_EQ(VmInitMachine(image, machine), 0);
    EXPECT_EQ(image, intact);
    EXPECT_THAT(log.Text(), HasSubstr("Data Segment vars count mismatch (compiler 0, found 2)"));
    EXPECT_THAT(log.Text(), HasSubstr("Arrays vars count mismatch (compiler 9, found 2)"));
}

TEST(Verifier, ReportsEveryFaultOfTheCodeAndKeepsTheLast) {
    ImageBuilder builder;
    builder.Emit(Op::CodeVersion, Const(402));
    builder.Emit(Op{281}, Const(1), {}, Global(0));
    builder.Emit(Op{2});
    builder.Move(GlobalArray(0), Const(1));
    builder.Emit(Op::Aput, GlobalArray(0), Const(1), Global(0));
    builder.Emit(Op::PopVars, Global(0), Const(0));
    builder.Emit(Op::PushEmpty, {}, Const(-1));
    builder.Emit(Op::LoadPoints, Const(2));
    builder.Emit(Op::TimerStart, GlobalArray(0), {}, Global(0));
    builder.Call(VmCallClass{0}, VmCallType{0x300}, 1);
    builder.Call(VmCallClass::Stack, VmCallType::Function, 0);
    builder.Call(VmCallClass::Stack, VmCallType::Standard, 1050, {.inputs = 33, .outputs = 1});
    builder.Call(VmCallClass::Stack, VmCallType::Host, 6121);
    const TestMachine machine{builder};
    const LogCapture log{kLogDebug};

    EXPECT_EQ(VmVerifyCode(*machine), -1);
    EXPECT_EQ(machine.LastError(), Error::CallFailed);
    for (const char* line : {
             "command set is outdated (found 402, required 403)",
             "107 at addr 00002: Unknown command code (2)",
             "108 at addr 00003: Command 10 invalid SRC1 operand type (found 3, required 1 or 2)",
             "108 at addr 00004: Command 16 invalid DST operand type (found 2, required 3)",
             "124 at addr 00005: Invalid POP var count (0)",
             "122 at addr 00006: Invalid PUSH empty count (-1)",
             "118 at addr 00007: Load direct vars DS is not global or local (2)",
             "108 at addr 00008: Command 230 invalid SRC2 operand type (found 0, required 1 or 2)",
             "127 at addr 00009: Unknown call class (00)",
             "127 at addr 00009: Unknown call type (300)",
             "109 at addr 00010: Invalid call address (00000)",
             "128 at addr 00011: Standard function 1050 param count mismatch (error code 2)",
             "128 at addr 00012: Velmora function 6121 is unknown (error code 1)",
             "Code verification failed, found 12 errors",
         }) {
        EXPECT_THAT(log.Text(), HasSubstr(line));
    }
}

TEST(Verifier, ChecksVariablesAndArrays) {
    const TestMachine sound{SmallProgram()};
    EXPECT_EQ(VmVerifyCode(*sound) | VmVerifyVars(*sound) | VmVerifyArrays(*sound), 0);

    ImageBuilder builder = SmallProgram();
    builder.Add({.classAndDirection = 8}, {});
    builder.ArrayVariable(GlobalArray(-1));
    const TestMachine machine{builder};
    VmGetArrays(*machine)[0].elementSize = 0;
    const LogCapture log{kLogError};

    EXPECT_EQ(VmVerifyVars(*machine), -1);
    EXPECT_EQ(VmVerifyArrays(*machine), -1);
    EXPECT_EQ(log.Text(),
              "Program \"Test\" (0) error 111 of var 0:00002: Unknown type class (8)\n"
              "Program \"Test\" (0) error 112 at var 0:00003: Invalid array address (0:-0001)\n"
              "Program \"Test\" (0) error 114 of array 0: Invalid array element size (0)\n");
}

TEST(Disassembler, PrintsEveryFormOfCommand) {
    struct Case {
        Op opcode;
        Operand src1, src2, dst;
        const char* text;
    };
    const auto call = [](VmCallType type) { return Const(VmCallTarget{50, VmCallKind::Of(VmCallClass::Stack, type)}); };
    const Case cases[] = {
        {Op::Ret, {}, {}, {}, "ret             "},
        {Op::CodeVersion, Const(403), {}, {}, "code_version     403"},
        {Op::Mov, Const(-1500.0), Const(TBasicType::Time), Local(12), "mov              vars[1:00012],T#-1s_500ms"},
        {Op::PushConst, Const(45000.75), Const(TBasicType::DateAndTime), {}, "push_const       DT#2023-03-15-18:00:00"},
        {Op::PopVars, Global(4), Const(2), {}, "pop_vars         vars[0:00004],2"},
        {Op::PushEmpty, {}, Const(2), {}, "push_empty       2"},
        {Op::Aget, GlobalArray(3), Const(7), {}, "aget             op_type_0,arrays[vars[0:00001]+3][DINT#7]"},
        {Op::Aput, Const(7), Global(2), GlobalArray(3),
         "aput             arrays[vars[0:00001]+3][DINT#7],vars[0:00002]"},
        {Op::Acopy,
         GlobalArray(1),
         {},
         GlobalArray(2),
         "acopy            arrays[vars[0:00001]+2],arrays[vars[0:00001]+1]"},
        {Op::AcopyAbs, Const(1), {}, GlobalArray(2), "acopy_abs        arrays[vars[0:00001]+2],DINT#1"},
        {Op::AddInt, Global(3), Const(I{1}), Global(5), "add_int          vars[0:00005],vars[0:00003],INT#1"},
        {Op::SqrtReal, Const(0.5F), {}, Global(5), "sqrt_real        vars[0:00005],REAL#0.5"},
        {Op::CmpTime, Const(5400000.0), Const(-0.25), {}, "cmd_time         T#1h_30m,T#0s"},
        {Op::TestGe, {}, {}, Global(5), "test_ge          vars[0:00005]"},
        {Op::JmpLt, Const(42), {}, {}, "jmp_lt           @00042"},
        {Op::IfNe, Const(true), Const(42), {}, "if_ne            BOOL#1,@00042"},
        {Op::SetDs, Const(1), Const(3), {}, "set_ds           vars[1:00000]+3"},
        {Op::LoadPoints, Const(0), {}, {}, "load_points      GDS"},
        {Op::Call, call(VmCallType::Standard), {}, {}, "call             @stdlib.50"},
        {Op::Call, call(VmCallType::Host), {}, {}, "call             @vellib.50"},
        {Op::Call, call(VmCallType::Block), {}, {}, "call             @00050"},
        {Op::TimerStop, GlobalArray(0), Const(1), Global(2),
         "timer_stop       vars[0:00002],arrays[vars[0:00001]+0][DINT#1]"},
        {Op::TimerStop, Const(0), {}, {}, "timer_stop       ?,?"},
        {Op{281}, Const(0x1F), {}, Global(2), "281              vars[0:00002],TYPE0#0000001F00000000"},
        {Op{2}, {}, {}, {}, "2 ?,?,?"},
    };
    for (const Case& row : cases) {
        ImageBuilder builder;
        builder.Emit(row.opcode, row.src1, row.src2, row.dst);
        VmCommand command = builder.LastCommand();
        command.opcodeWord |= VmCommand::kBreakpoint;
        EXPECT_EQ(VmCmdToStr(command), row.text);
    }
}

}  // namespace
}  // namespace velmora::test
