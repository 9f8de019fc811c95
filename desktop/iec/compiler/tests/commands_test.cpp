#include <gmock/gmock.h>

#include "desktop/iec/compiler/codegen/clean_up.h"
#include "desktop/iec/compiler/codegen/generator.h"
#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/commands/listing.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language_model.h"
#include "platform/base/strings.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

using Op = VmOpcode;
using testing::ElementsAre;
using testing::HasSubstr;

void UsePseudoCode() {
    CheckPseudoCodeSwitch(std::vector<std::string>{"workbench", "/pseudoCODE"});
}

std::vector<std::string> PseudoCodeOf(const TCommandList& code) {
    UsePseudoCode();
    std::vector<std::string> lines;
    for (const TCommand& command : code)
        lines.emplace_back(Trim(CommandToText(ToVmCommand(command), command.label, false)));
    return lines;
}

TCommand Labelled(std::int32_t label, TCommand command) {
    command.label = label;
    return command;
}

TEST(InstructionSet, SelectsACommandForExactlyTheOperandsThatTheLanguageAllows) {
    using enum IecOperation;
    for (const IecOperation operation : {Add, Subtract, Multiply, Divide, Power, Div, Mod, And, Or, Xor, Compare}) {
        for (IecTypeNo first = kBoolType; first <= kDateTimeType; ++first) {
            for (IecTypeNo second = kBoolType; second <= kDateTimeType; ++second) {
                const auto selection = SelectCommand(operation, first, second);
                const IecTypeNo computed = !selection ? kNoType : operation == Compare ? kBoolType : selection->dstType;
                EXPECT_EQ(computed, GetOperationResultType(operation, first, second))
                    << int{Underlying(operation)} << " on " << first << " and " << second;
            }
        }
    }
    EXPECT_FALSE(SelectCastCommand(kTimeType, kIntType));
}

TEST(Listing, ShowsEachFormAsAssemblerAndAsPseudoCode) {
    InitLanguageModel();  // the names of library units come from the catalogue
    const TOperand var = MakeVarOperand(1, 7);
    const TOperand array = MakeArrayOperand(TIecValue::Of(VmAddress{0, 2}));
    const auto call = [](int number, VmCallType type) {
        return NewCall({number, VmCallKind::Of(VmCallClass::Stack, type)}, {4, 2, 1});
    };
    const SicUnitRecord units[] = {{11000, SicText<79>::Of("Scale"), IecLangType::St, 40}};
    const TDebugTypeRecord types[] = {{"DINT", kDintType, tcBasic, {}}, {"Colour", 10000, tcEnum, {"RED", "GREEN"}}};
    const std::tuple<TCommand, std::string_view, std::string_view> cases[] = {
        {NewMov(var, MakeDintOperand(1).As(10000)), "mov              vars[1:00007],GREEN", "vars[1:00007] := GREEN"},
        {NewPushConst(MakeDintOperand(2), 10000), "push_const       unknown", "PUSH_CONST unknown"},
        {NewPushConst(MakeDintOperand(2), kRealType), "push_const       const", "PUSH_CONST const"},
        {NewAput(array, MakeDintOperand(3), var), "aput             arrays[vars[0:00001]+2][DINT(3)],vars[1:00007]",
         "APUT(arrays[vars[0:00001]+2][DINT(3)], vars[1:00007])"},
        {NewCommand(Op::NegDint, var, MakeDintOperand(5)), "neg_dint         vars[1:00007],DINT(5)",
         "vars[1:00007] := -DINT(5)"},
        {NewIf(false, var, 12), "if_false         vars[1:00007],@00012", "IF_FALSE vars[1:00007] GOTO @12"},
        {NewSetDs(1, 3), "set_ds           vars[1:00000]+3", "SET_DS VARS[1:00000] + 3"},
        {call(40, VmCallType::Function), "call             @00040 Scale", "CALL @00040 Scale,2,1"},
        {call(1051, VmCallType::Standard), "call             @stdlib.1051 MAX_INT", "CALL @Standard.1051 MAX_INT,2,1"},
        {call(9, VmCallType::External), "call             @extlib.9 [9]", "CALL @External.9,2,1"},
        {NewCommand(Op{2}), "2                ?,?,?", "2 ?,?,?"},
    };
    const TListingNames names{.units = units, .types = types};
    for (const auto& [command, assembler, pseudo] : cases) {
        CheckPseudoCodeSwitch({});
        EXPECT_EQ(CommandToText(ToVmCommand(command), 5, true, names), "@5:     " + std::string{assembler});
        UsePseudoCode();
        EXPECT_EQ(CommandToText(ToVmCommand(command), 0, false, names), " " + std::string{pseudo});
    }
    EXPECT_EQ(OperandToStr(MakeDintValue(42), 1), "00 00 00 00 00 00 00 2A");
}

TEST(CleanUp, LeavesOnlyWhatActs) {
    const TOperand var = MakeVarOperand(0, 4, kBoolType);
    TCommandList code{NewIf(true, var, 70001),
                      NewPushEmpty(2),
                      NewIf(false, var, 3),
                      NewMov(var, var),
                      Labelled(3, {}),
                      Labelled(9, NewPushEmpty(1)),
                      NewCommand(Op::Ret),
                      Labelled(70001, {}),
                      NewJump(Op::Jmp, 3),
                      Labelled(5, NewSavePoints(0)),
                      Labelled(6, NewCommand(Op::Ret))};
    ReturnsToEpilogue(code);
    ASSERT_TRUE(CleanUpUnitCode(code));
    EXPECT_THAT(PseudoCodeOf(code), ElementsAre("IF_TRUE vars[0:00004] GOTO @9", "PUSH_EMPTY(2)", "@9:  PUSH_EMPTY(1)",
                                                "JMP @5", "JMP @9", "@5:  SAVE_POINTS GDS", "RET"));
}

TEST(CleanUp, RefusesARingOfJumpsAndAJumpToNowhere) {
    for (const auto& [target, message] : {std::pair{1, "Unconditional JUMP Loop"}, {2, "Unknown JUMP Label (@2)"}}) {
        TCommandList code{Labelled(1, NewJump(Op::Jmp, target)), NewCommand(Op::Ret)};
        EXPECT_FALSE(CleanUpUnitCode(code));
        EXPECT_THAT(GetCompilerMessages().back().text, HasSubstr(message));
    }
}

// Text cannot give a function more inputs than it declares, bind a result to a list, or jump.
TEST(Codegen, TakesTheTreesThatOnlyDiagramsMake) {
    constexpr int kLtInt = 1311;
    ProgramBuilder source;
    TCompileObserver observer;
    TCompiler compiler{source.Program(), observer};
    ASSERT_TRUE(compiler.types.BuildTypeTable(source.Program()));
    TCompileUnitRec unit;
    unit.container = &source.Program();
    unit.unitClass = ucProgram;
    unit.tree = NewNode(TNodeClass::StatementList);
    const auto add = [&](TNodeClass nodeClass) -> TSyntaxNode& {
        return *unit.tree->body.emplace_back(NewNode(nodeClass));
    };

    const std::int32_t label = add(TNodeClass::GotoLabel).labelNo = compiler.NewLabel();
    TCallPart& call = add(TNodeClass::Unit).call;
    call.callee = GetTemplateStore().FindTemplateById(kLtInt);
    call.resultAsOutput = true;
    call.outPinMask = 1;
    for (const int index : {70, 71, 72}) call.inArgs.push_back(NewVarNode(0, index, kIntType));
    TNodeList& targets = call.outArgs.emplace_back(NewNode(TNodeClass::OutList))->body;
    targets.push_back(NewVarNode(0, 80, kIntType));
    targets.push_back(NewVarNode(0, 81, kBoolType));
    TSyntaxNode& jump = add(TNodeClass::Goto);
    jump.labelNo = label;
    jump.condition = NewVarNode(0, 81, kBoolType);

    ASSERT_TRUE(GenerateUnitCode({compiler, unit}));
    ASSERT_TRUE(CleanUpUnitCode(unit.code));
    EXPECT_THAT(
        PseudoCodeOf(unit.code),
        ElementsAre("LOAD_POINTS GDS", "@1:  CMP_INT (vars[0:00070], vars[0:00071])", "vars[0:00004] := TEST_LT",
                    "vars[0:00005] := vars[0:00071]", "CMP_INT (vars[0:00005], vars[0:00072])",
                    "vars[0:00005] := TEST_LT", "vars[0:00004] := AND_BOOL(vars[0:00004], vars[0:00005])",
                    "vars[0:00004] := NOT_BOOL vars[0:00004]", "vars[0:00005] := BOOL_TO_INT(vars[0:00004])",
                    "vars[0:00080] := vars[0:00005]", "vars[0:00081] := vars[0:00004]",
                    "vars[0:00004] := vars[0:00081]", "CMP_BOOL (vars[0:00004], BOOL(TRUE))", "JMP_EQ @1",
                    "SAVE_POINTS GDS", "RET"));
}

}  // namespace
}  // namespace velmora::test
