#include "desktop/iec/compiler/codegen/statements.h"

#include "desktop/iec/compiler/codegen/calls.h"
#include "desktop/iec/compiler/codegen/case_search.h"
#include "desktop/iec/compiler/codegen/expressions.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"

namespace velmora {
namespace {

using Op = VmOpcode;

constexpr int kTempsOfFor = 3;

void GenerateBody(TCodeWriter& out, const TNodeList& body, int temp) {
    for (const TNodePtr& statement : body) GenerateStatement(out, *statement, temp);
}

TOperand EvalToTemp(TCodeWriter& out, const TSyntaxNode& node, IecTypeNo typeNo, int temp) {
    return out.MoveToTemp(EvalOperandAs(out, node, typeNo, temp), temp, node);
}

void JumpIf(TCodeWriter& out, const TSyntaxNode& condition, bool jumpsWhen, std::int32_t target, int temp) {
    out.Emit(NewIf(jumpsWhen, EvalToTemp(out, condition, kBoolType, temp), target));
}

// While it lives, EXIT jumps to the label.
[[nodiscard]] auto EnterLoop(TCodeWriter& out, std::int32_t exitLabel) {
    out.loopExits.push_back(exitLabel);
    return ScopeExit{[&out] { out.loopExits.pop_back(); }};
}

void GenerateIf(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const std::int32_t end = out.NewLabel();
    const auto generateBranch = [&](const TSyntaxNode& condition, const TNodeList& body, bool lastCondition) {
        const bool last = lastCondition && node.elseBody.empty();
        const std::int32_t next = last ? end : out.NewLabel();
        if (condition.source.kind != TMessageSourceKind::None) out.SetPosition(condition);
        JumpIf(out, condition, false, next, temp);
        GenerateBody(out, body, temp);
        if (last) return;
        out.EmitJump(Op::Jmp, end);
        out.PlaceLabel(next);
    };
    generateBranch(*node.condition, node.body, node.branches.empty());
    for (const TBranch& branch : node.branches) {
        generateBranch(*branch.condition, branch.body, &branch == &node.branches.back());
    }
    GenerateBody(out, node.elseBody, temp);
    out.PlaceLabel(end);
}

void GenerateCase(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const std::int32_t end = out.NewLabel();
    const std::int32_t otherwise = out.NewLabel();
    std::vector<std::int32_t> labels(node.branches.size());
    for (std::int32_t& label : labels) label = out.NewLabel();

    EmitCaseSearch(out, node, EvalToTemp(out, *node.condition, kDintType, temp), labels, otherwise);
    for (std::size_t branch = 0; branch < labels.size(); ++branch) {
        out.PlaceLabel(labels[branch]);
        GenerateBody(out, node.branches[branch].body, temp);
        out.EmitJump(Op::Jmp, end);
    }
    out.PlaceLabel(otherwise);
    GenerateBody(out, node.elseBody, temp);
    out.PlaceLabel(end);
}

// The passes are counted apart from the control variable, which the body may change. The count is an LREAL: that
// holds the distance between any two DINTs, and keeps the sign of a quotient between -1 and 0.
class TForLoop {
public:
    TForLoop(TCodeWriter& out, const TSyntaxNode& node, int temp) : out_{out}, node_{node}, temp_{temp} {
        const IecTypeNo declared = GetDataSegmentVarType(node.var.index, out.scope.Segment(node.var.segment), true);
        if (out.scope.Types().FindType(declared) == nullptr) {
            AddErrorAtNode(Format("Не удается получить описание типа данных (номер типа %d)"_cp, declared), node);
            Fail("Get For-Iterator Type");
        }
        const IecTypeNo type = out.MachineType(declared);
        if (!IsIntegerTypeNo(type)) Fail("Unknown For-Var Type Class");

        const std::string prefix = Format("%%LOOP%d_", NextLoopVarNo());
        control_ = MakeVarOperand(node.var.segment, node.var.index, declared);
        current_ = AddVariable(prefix + "CurValue", type);
        step_ = AddVariable(prefix + "IncValue", type);
        remaining_ = AddVariable(prefix + "LoopCnt", kLrealType);
    }

    void Generate() {
        const std::int32_t top = out_.NewLabel();
        const std::int32_t exit = out_.NewLabel();
        const auto loop = EnterLoop(out_, exit);
        EmitHeader();
        JumpOnCount(Op::JmpLt, exit);
        out_.PlaceLabel(top);
        for (std::size_t index = 0; index < node_.body.size(); ++index) {
            if (!Attempt([&] { GenerateStatement(out_, *node_.body[index], temp_ + kTempsOfFor); })) {
                Fail(Format("For Statement %d", index + 1));
            }
        }
        EmitStep();
        JumpOnCount(Op::JmpGe, top);
        out_.PlaceLabel(exit);
    }

private:
    [[noreturn]] static void Fail(std::string_view part) { FailGeneration(Format("#Code Generation Error: %s", part)); }

    TOperand AddVariable(std::string_view name, IecTypeNo typeNo) const {
        return out_.OwnVar(AddTypedVar(out_.scope.OwnSegment(), name, typeNo), typeNo);
    }

    TOperand EvalPart(const TSyntaxNode& part, std::string_view name, std::string_view conversionName) const {
        TOperand value;
        if (!Attempt([&] { value = EvalOperand(out_, part, temp_); })) Fail(name);
        if (!Attempt([&] { value = out_.Convert(value, current_.typeNo, temp_, part); })) Fail(conversionName);
        return value;
    }

    TOperand AsCount(const TOperand& value) const { return out_.Convert(value, kLrealType, temp_, node_); }

    void EmitHeader() const {
        out_.Emit(NewMov(current_, EvalPart(*node_.loop.from, "For-From", "For-From-InitValue")));
        out_.Emit(NewMov(control_, current_.As(control_.typeNo)));
        out_.Emit(NewMov(remaining_, AsCount(EvalPart(*node_.loop.to, "For-To", "For-To-Value"))));
        out_.Emit(NewMov(step_, EvalPart(*node_.loop.step, "For-By", "For-By-Value")));
        out_.Emit(NewCommand(Op::SubLreal, remaining_, remaining_, AsCount(current_)));
        out_.Emit(NewCommand(Op::DivLreal, remaining_, remaining_, AsCount(step_)));
    }

    void EmitStep() const {
        out_.Emit(NewCommand(current_.typeNo == kIntType ? Op::AddInt : Op::AddDint, current_, current_, step_));
        out_.Emit(NewMov(control_, current_.As(control_.typeNo)));
        out_.Emit(NewCommand(Op::SubLreal, remaining_, remaining_, MakeConstOperand(MakeLrealValue(1), kLrealType)));
    }

    void JumpOnCount(Op againstZero, std::int32_t target) const {
        out_.Emit(NewCmp(remaining_, MakeConstOperand({}, kLrealType)));
        out_.EmitJump(againstZero, target);
    }

    TCodeWriter& out_;
    const TSyntaxNode& node_;
    const int temp_;
    TOperand control_;
    TOperand current_;
    TOperand step_;
    TOperand remaining_;  // the passes still to make after this one, and a fraction
};

// The condition is generated twice, which saves a jump in every pass.
void GenerateWhile(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const std::int32_t top = out.NewLabel();
    const std::int32_t exit = out.NewLabel();
    const auto loop = EnterLoop(out, exit);
    JumpIf(out, *node.condition, false, exit, temp);
    out.PlaceLabel(top);
    GenerateBody(out, node.body, temp);
    JumpIf(out, *node.condition, true, top, temp);
    out.PlaceLabel(exit);
}

void GenerateRepeat(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const std::int32_t top = out.NewLabel();
    const std::int32_t exit = out.NewLabel();
    const auto loop = EnterLoop(out, exit);
    out.PlaceLabel(top);
    GenerateBody(out, node.body, temp);
    if (node.condition->source.kind != TMessageSourceKind::None) out.SetPosition(*node.condition);
    JumpIf(out, *node.condition, false, top, temp);
    out.PlaceLabel(exit);
}

void GenerateExit(TCodeWriter& out, const TSyntaxNode& node) {
    if (out.loopExits.empty()) FailGenerationAt("Нельзя использовать EXIT в данном месте"_cp, node);
    out.EmitJump(Op::Jmp, out.loopExits.back());
}

void CompareWithTrue(TCodeWriter& out, const TSyntaxNode& condition, int temp) {
    out.Emit(NewCmp(EvalToTemp(out, condition, kBoolType, temp), MakeConstOperand(MakeBoolValue(true), kBoolType)));
}

void GenerateReturn(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    if (node.condition == nullptr) return out.Emit(NewCommand(Op::Ret));
    const std::int32_t skip = out.NewLabel();
    CompareWithTrue(out, *node.condition, temp);
    out.EmitJump(Op::JmpNe, skip);
    out.Emit(NewCommand(Op::Ret));
    out.PlaceLabel(skip);
}

void GenerateGoto(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    if (node.condition == nullptr) return out.EmitJump(Op::Jmp, node.labelNo);
    CompareWithTrue(out, *node.condition, temp);
    out.EmitJump(Op::JmpEq, node.labelNo);
}

}  // namespace

void GenerateStatement(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    using enum TNodeClass;
    out.SetPosition(node);
    switch (node.nodeClass) {
        case Assign: return GenerateAssign(out, node, temp);
        case Unit: GenerateUnitCall(out, node, temp); return;
        case Operation:
        case Const:
        case Var: EvalOperand(out, node, temp); return;
        case For: return TForLoop{out, node, temp}.Generate();
        case While: return GenerateWhile(out, node, temp);
        case Repeat: return GenerateRepeat(out, node, temp);
        case If: return GenerateIf(out, node, temp);
        case Case: return GenerateCase(out, node, temp);
        case Exit: return GenerateExit(out, node);
        case Return: return GenerateReturn(out, node, temp);
        case Goto: return GenerateGoto(out, node, temp);
        case GotoLabel: return out.PlaceLabel(node.labelNo);
        case Move: FailGeneration("Internal Error. MOVE inside construction do not supported yet");
        default:
            FailGeneration(Format("Internal Error. Unknown calc tree node %s type %s", node.source.token,
                                  NodeClassName(node.nodeClass)));
    }
}

}  // namespace velmora
