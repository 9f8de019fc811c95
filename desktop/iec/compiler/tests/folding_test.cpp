#include "desktop/iec/compiler/folding/folding.h"

#include <gmock/gmock.h>

#include "desktop/iec/compiler/core/observer.h"
#include "desktop/iec/compiler/tests/every_feature.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language/tokens.h"
#include "platform/base/format.h"
#include "tests/support/iec/assorted_program.h"

namespace velmora::test {
namespace {

using enum TNodeClass;

std::string ConstantText(const TSyntaxNode& node) {
    const TIecValue& value = node.value;
    switch (node.typeNo) {
        case kBoolType: return value.Get<bool>() ? "TRUE" : "FALSE";
        case kIntType: return std::to_string(value.Get<std::int16_t>());
        case kDintType: return "DINT#" + std::to_string(value.Get<std::int32_t>());
        case kRealType: return "REAL#" + testing::PrintToString(value.Get<float>());
        default: return IecTypeName(node.typeNo) + '#' + testing::PrintToString(value.Get<double>());
    }
}

std::string Text(const TSyntaxNode& node);

std::string ListText(const TNodeList& nodes) {
    std::string text;
    for (const TNodePtr& node : nodes) text += (text.empty() ? "" : ", ") + Text(*node);
    return text;
}

std::string Text(const TSyntaxNode& node) {
    const std::string& token = node.source.token;
    switch (node.nodeClass) {
        case Const: return ConstantText(node);
        case Var: return node.IsElement() ? token + '[' + ListText(node.var.indexes) + ']' : token;
        case Unit: return node.call.callee->UnitName() + '(' + ListText(node.call.inArgs) + ')';
        case OutList: return ListText(node.body);
        case Assign: return Text(*node.left) + " := " + Text(*node.right);
        default:
            if (!node.left) return (node.code == T_NOT ? "NOT " : "-") + Text(*node.right);
            return '(' + Text(*node.left) + ' ' + token + ' ' + Text(*node.right) + ')';
    }
}

struct Example {
    std::string_view source;
    std::string_view expected;
};

class Folding : public testing::Test, private TCompileObserver {
protected:
    Folding() { DeclareAssortment(program); }

    // The statements as folding leaves them, or else the errors, each after its column.
    std::string Fold(std::string_view statements) {
        program.Main().Body(statements);
        if (CheckUnitSyntax(&program.Program(), {.observer = this}) == TCompileResult::Success) return folded_;
        std::string errors;
        for (const TCompileMessage& message : GetCompilerMessages()) {
            if (message.kind == TCompileMessageKind::Error) errors += Format("%d %s;", message.column, message.text);
        }
        return errors;
    }

    // The sources of assignments to `target`.
    void ExpectFolded(const std::string& target, std::initializer_list<Example> cases) {
        for (const auto& [source, expected] : cases) {
            EXPECT_EQ(Fold(Format("%s := %s;", target, source)), Format("%s := %s", target, expected)) << source;
        }
    }

    ProgramBuilder program;

private:
    void ShowSyntaxTree(std::string_view caption, const TSyntaxNode& root) override {
        if (caption == "Main Compile ST Step 3.2") folded_ = ListText(root.body);
    }

    std::string folded_;
};

TEST_F(Folding, ConstantsGiveWhatTheMachineComputes) {
    ExpectFolded("x", {{"1000 * 60", "-5536"},
                       {"5 / 2", "LREAL#2.5"},
                       {"-7 DIV 2 + -7 MOD 2 * TEN", "-13"},
                       {"2 ** 10", "LREAL#1024"},
                       {"SHR_INT(-2, 1)", "32767"},
                       {"SHL_DINT(1, 33)", "DINT#2"},
                       {"BIT_SET_INT(5, 20)", "5"},
                       {"PACK_DINT(-1, 1)", "DINT#131071"},
                       {"SWAP_INT(16#1234)", "13330"},
                       {"REAL_TO_INT(2.5) + REAL_TRUNC_INT(3.7)", "5"},
                       {"FRAC_REAL(-1.25)", "REAL#-0.25"},
                       {"LIMIT_INT(0, 150, 100)", "100"},
                       {"ABS_INT(-32767 - 1)", "-32768"},
                       {"ROUND_REAL(2.5) + ROUND_LREAL(3.5) + TRUNC_LREAL(-1.7)", "LREAL#5"},
                       {"SEL_INT(FALSE, 1, i) + MIN_INT(3, 2)", "3"},
                       {"SWAP_DINT(16#10002)", "DINT#131073"},
                       {"5 MOD 1", "0"}});
    ExpectFolded("t", {{"3 * T#10s / 4", "TIME#7500"},
                       {"T#1h + DT#2020-01-01-00:00:00 - DT#2020-01-01-00:59:00", "TIME#60000"}});
    ExpectFolded("b", {{"1.0E-7 > 0.0", "TRUE"}, {"RED < BLUE", "TRUE"}, {"NOT GT_INT(3, 2)", "FALSE"}});
}

TEST_F(Folding, NeutralAndAbsorbingOperandsGoOnlyIfTypeAndValueStay) {
    ExpectFolded("x", {{"0 + r - 0", "r"},
                       {"i * 1", "i"},
                       {"i * 1.0 * j", "((i * LREAL#1) * j)"},
                       {"x * 0", "(x * 0)"},
                       {"x + 1.0E-7", "(x + LREAL#1e-07)"},
                       {"0 ** i", "(0 ** i)"},
                       {"i ** 0", "LREAL#1"},
                       {"d OR -1", "DINT#-1"},
                       {"Twice(i) AND 0", "(Twice(i) AND 0)"},
                       {"d AND 0", "DINT#0"},
                       {"a[i] - a[i]", "0"},
                       {"a[1] XOR a[2]", "(a[1] XOR a[2])"},
                       {"ADD_INT(0, i)", "i"},
                       {"ADD_DINT(i, 0)", "ADD_DINT(i, DINT#0)"},
                       {"MUL_INT(i + 1, 0)", "MUL_INT((i + 1), 0)"},
                       {"MAX_LREAL(x, x)", "x"},
                       {"SEL_INT(TRUE, j, i)", "i"},
                       {"SEL_INT(TRUE, j, d)", "SEL_INT(TRUE, j, d)"},
                       {"SHL_INT(i, 17)", "0"},
                       {"i MOD 1", "0"},
                       {"1 + i + 2 + j", "((3 + i) + j)"},
                       {"LIMIT_LREAL(x, r, x)", "x"}});
    ExpectFolded("b", {{"i <= i", "TRUE"}, {"r = r", "(r = r)"}, {"b AND TRUE OR b", "b"}});
}

TEST_F(Folding, ConstantsOfAChainMeetOnlyWhereTheOrderCannotMatter) {
    ExpectFolded("x", {{"(i + 1) + 2", "(3 + i)"},
                       {"d * 1000 * 60", "(DINT#60000 * d)"},
                       {"i * 1000 * 70000", "((i * 1000) * DINT#70000)"},
                       {"(i + 70000) + (j + 70000)", "((i + DINT#70000) + (j + DINT#70000))"},
                       {"x + 0.1 + 0.2", "((x + LREAL#0.1) + LREAL#0.2)"}});
}

TEST_F(Folding, ACallStatementKeepsItsCallAndFoldsItsArguments) {
    EXPECT_EQ(Fold("ADD_INT(1 + 1, 2); i := a[1 + 2];"), "ADD_INT(2, 2), i := a[3]");
}

// Every operand is evaluated, so a call whose result cannot matter still runs and gives its outputs.
TEST(FoldingCalls, ACallRunsWhereAConstantDecidesTheResult) {
    ExpectComputed({
        {"k := Split(P := 34, Rest => n) AND 0; x := n;", 4},
        {"k := Split(P := 34, Rest => n) OR -1; x := n;", 4},
        {"b := (Split(P := 34, Rest => n) > 0) AND FALSE; x := n;", 4},
        {"b := TRUE OR (Split(P := 34, Rest => n) > 0); x := n;", 4},
        {"b := AND_BOOL(Split(P := 34, Rest => n) > 0, FALSE); x := n;", 4},
        {"k := OR_INT(-1, Split(P := 34, Rest => n)); x := n;", 4},
        {"k := MUL_INT(Split(P := 34, Rest => n), 0); x := n;", 4},
        {"k := 0 DIV Split(P := 34, Rest => n); x := n;", 4},
        {"k := SEL_INT(FALSE, 5, Split(P := 34, Rest => n)); x := n * 10 + k;", 45},
        {"k := MUX_INT(0, 5, Split(P := 34, Rest => n)); x := n * 10 + k;", 45},
        {"k := LIMIT_INT(i, Split(P := 34, Rest => n), i); x := n * 10 + k;", 43},
        {"k := SHL_INT(0, Split(P := 34, Rest => n)); x := n;", 4},
        {"k := SHL_INT(Split(P := 34, Rest => n), 20); x := n * 10 + k;", 40},
    });
}

TEST_F(Folding, RefusesWhatCouldOnlyFailAtRunTime) {
    const Example kCases[] = {
        {"x := x / (i - i); i := MOD_INT(i, 0);", "8 Деление на ноль;24 Деление на ноль;"_cp},
        {"x := SQRT_REAL(-1.0);", "6 Аргумент функции SQRT должен быть неотрицательным;"_cp},
        {"x := 1 + LN_LREAL(0);", "10 Аргумент логарифмической функции должен быть больше нуля;"_cp},
        {"x := ACOS_LREAL(1.5);", "6 Аргумент функции ArcCos должен лежать в диапазоне от -1 до 1;"_cp},
        {"x := EXP_REAL(100);", "6 Переполнение в операции с плавающей точкой;"_cp},
        {"x := -8 ** 0.5;", "9 Недопустимая операция с плавающей точкой;"_cp},
        {"d := DIV_DINT(-2147483647 - 1, -1);", "6 Переполнение при целочисленном делении;"_cp},
        {"i := MUX_INT(2, i, j);", "14 Значение ключа 2 функции MUX выходит за пределы допустимого диапазона 0..1;"_cp},
        {"i := ROL_INT(i, -1);", "6 Счетчик битового сдвига не может быть отрицательным;"_cp},
        {"i := BIT_SET_INT(1, -1);", "6 Для битовой операции указан отрицательный номер бита;"_cp},
    };
    for (const auto& [source, expected] : kCases) EXPECT_EQ(Fold(source), expected) << source;
}

// Only a diagram has calls with further inputs, a negated result or several receivers.
class DiagramFolding : public testing::Test {
protected:
    // The inputs are digits and one-letter variables, INT unless a TIME is asked for; the result goes to y and z.
    std::string Fold(std::string_view function, std::string_view inputs, bool isNegated = false,
                     IecTypeNo operands = kIntType) {
        const Owned<TFunctionTemplate> callee = NewOwned<TFunctionTemplate>();
        callee->Assign(*GetTemplateStore().FindTemplateByName(function));
        while (callee->Inputs().GetCount() < std::ssize(inputs)) {
            callee->Inputs().AddVar(Format("IN%d", callee->Inputs().GetCount() + 1), vcIn, operands);
        }
        TNodeList statements;
        TSyntaxNode& call = *statements.emplace_back(NewNode(Unit, T_STD_FUNCTION, {.kind = TMessageSourceKind::Fbd}));
        call.typeNo = callee->FnDataTypeNo();
        call.call.callee = callee.Get();
        call.call.outPinMask = isNegated ? 1 : 0;
        for (const char input : inputs) call.call.inArgs.push_back(Operand(input, operands));
        TSyntaxNode& receivers = *call.call.outArgs.emplace_back(NewNode(OutList));
        for (const char name : {'y', 'z'}) receivers.body.push_back(Operand(name, operands));
        return FoldStatementList(statements) ? ListText(statements) : "failed";
    }

private:
    static TNodePtr Operand(char name, IecTypeNo type) {
        if (name <= '9') {
            const int digit = name - '0';
            return NewConstNode(type, type == kTimeType ? MakeLrealValue(digit * 1000.0)
                                                        : MakeIntValue(static_cast<std::int16_t>(digit)));
        }
        TNodePtr variable = NewVarNode(kVmGlobalSegment, name, type);
        variable->source.token = name;
        return variable;
    }

    const ProgramBuilder program_;  // registers the libraries
};

TEST_F(DiagramFolding, FurtherInputsAreCombinedOrDropped) {
    EXPECT_EQ(Fold("ADD_INT", "a12"), "ADD_INT(a, 3)");
    EXPECT_EQ(Fold("ADD_INT", "a0b"), "ADD_INT(a, b)");
    // A duration's constants meet too: only a real's sum depends on their order.
    EXPECT_EQ(Fold("ADD_TIME", "a12", false, kTimeType), "ADD_TIME(a, TIME#3000)");
    EXPECT_EQ(Fold("OR_INT", "aba"), "OR_INT(a, b)");
    EXPECT_EQ(Fold("XOR_INT", "aaa"), "XOR_INT(a, a, a)");
    EXPECT_EQ(Fold("MAX_INT", "a37"), "MAX_INT(a, 7)");
    EXPECT_EQ(Fold("EQ_INT", "a12"), "EQ_INT(a, 1, 2)");
}

TEST_F(DiagramFolding, ABlockWithAKnownValueBecomesAnAssignment) {
    EXPECT_EQ(Fold("GT_INT", "321"), "y, z := TRUE");
    EXPECT_EQ(Fold("GT_INT", "312"), "y, z := FALSE");
    EXPECT_EQ(Fold("ADD_INT", "123", true), "y, z := -7");
    EXPECT_EQ(Fold("MUL_INT", "1a1", true), "y, z := NOT a");
}

}  // namespace
}  // namespace velmora::test
