#include <algorithm>
#include <limits>

#include "desktop/iec/compiler/semantics/tree_builder.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

std::string MissingCalleeText(const TTokenRecord& token) {
    if (token.code == T_EXT_LIB_PROCEDURE) return "ExtLib Procedure";
    if (IsBlockToken(token.code)) return Format("Не найдено описание для блока %s"_cp, token.text);
    return Format("Не найдено описание для функции %s"_cp, token.text);
}

std::uint32_t NegatedOutputs(const TCustomUnitTemplate& block) {
    std::uint32_t mask = 0;
    const int count = std::min(block.Outputs().GetCount(), std::numeric_limits<std::uint32_t>::digits);
    for (int output = 0; output < count; ++output) {
        if (block.Outputs().GetItem(output).PinParam() == TPinParam::Not) mask |= 1U << output;
    }
    return mask;
}

TNodePtr NewPlaceholder(TNodeClass nodeClass, const TSyntaxNode& call) {
    return NewNode(nodeClass, 0, call.source);
}

}  // namespace

TNodePtr TTreeBuilder::ParseCall() {
    const TTokenRecord& token = Peek();
    if (token.callee == nullptr) Fail(MissingCalleeText(token), token.Source());
    const TCustomUnitTemplate& callee = *token.callee;

    TNodePtr node = NewNode(TNodeClass::Unit, token.code, token.Source());
    Take();
    TCallPart& call = node->call;
    call.callee = &callee;
    call.inArgs.resize(callee.Inputs().GetCount());
    call.outArgs.resize(callee.Outputs().GetCount());
    if (callee.UnitClass() == ucBlock) {
        call.instanceName = scope_.Segment(token.varSegment)[token.varIndex].name;
        call.outPinMask = NegatedOutputs(callee);
    } else if (!call.outArgs.empty()) {
        call.outArgs.front() = NewPlaceholder(TNodeClass::ResultOut, *node);
    }

    Expect(T_LPAREN);
    if (At(T_IN_PARAM_NAME) || At(T_OUT_PARAM_NAME)) {
        BindNamedArguments(*node);
        FillOpenSlots(*node);
    } else {
        BindPositionalArguments(*node);
    }
    Expect(T_RPAREN);
    for (const TNodePtr& target : call.outArgs) RefusePointConst(*target);
    return node;
}

// The token pass has found every name among the callee's parameters.
void TTreeBuilder::BindNamedArguments(TSyntaxNode& node) {
    const TCustomUnitTemplate& callee = *node.call.callee;
    do {
        const TTokenRecord& name = Take();
        const bool isInput = name.code == T_IN_PARAM_NAME;
        TNodePtr& slot = isInput ? node.call.inArgs.at(callee.Inputs().IndexOfName(name.text))
                                 : node.call.outArgs.at(callee.Outputs().IndexOfName(name.text));
        if (slot) {
            const std::string_view complaint =
                isInput ? std::string_view{"Повторное использование входного параметра %s для %s"_cp}
                        : std::string_view{"Повторное использование выходного параметра %s для %s"_cp};
            Fail(Format(complaint, name.text, callee.UnitName()), name.Source());
        }
        Expect(isInput ? T_ASSIGNMENT : T_OUT_ASSIGNMENT);
        slot = ParseOperations();
    } while (Accept(T_COMMA));
}

void TTreeBuilder::FillOpenSlots(TSyntaxNode& node) {
    TCallPart& call = node.call;
    bool ok = true;
    for (int input = 0; input < std::ssize(call.inArgs); ++input) {
        TNodePtr& slot = call.inArgs[input];
        if (slot) continue;
        const bool readsPoint =
            IsLibOrUserBlock(*call.callee) && call.callee->Inputs().GetItem(input).HasPointAccess(kPointAccessRead);
        slot = readsPoint ? NewPlaceholder(TNodeClass::Unconnected, node) : DefaultInArgument(node, input);
        ok &= slot != nullptr;
    }
    if (!ok) throw Failure{};
    for (TNodePtr& slot : call.outArgs) {
        if (!slot) slot = NewPlaceholder(TNodeClass::Unconnected, node);
    }
}

// Every input, and then every output but a function's result.
void TTreeBuilder::BindPositionalArguments(TSyntaxNode& node) {
    TCallPart& call = node.call;
    const auto bind = [this](TNodeList& slots, const TVarList& parameters, std::string_view role, bool moreLists) {
        for (int index = 0; index < std::ssize(slots); ++index) {
            if (slots[index]) continue;
            const bool isLast = index + 1 == std::ssize(slots);
            slots[index] = ParsePositional(Format(role, parameters.GetItem(index).VarName()), isLast, moreLists);
        }
    };
    bind(call.inArgs, call.callee->Inputs(), "входной параметр %s"_cp, !call.outArgs.empty());
    bind(call.outArgs, call.callee->Outputs(), "выходной параметр %s"_cp, false);
}

TNodePtr TTreeBuilder::ParsePositional(std::string_view parameter, bool isLast, bool commaMayFollow) {
    if (At(T_RPAREN)) FailExpected(parameter, Peek().text);
    TNodePtr argument = ParseOperations();
    if (!isLast) {
        Expect(T_COMMA);
    } else if (commaMayFollow) {
        Accept(T_COMMA);
    }
    return argument;
}

}  // namespace velmora
