#include "desktop/iec/compiler/folding/regrouping.h"

#include <algorithm>
#include <span>

#include "desktop/iec/compiler/folding/constants.h"
#include "desktop/iec/model/language/tokens.h"

namespace velmora {
namespace {

// Connected operations of one operator, each before its operands.
using TChain = std::vector<TSyntaxNode*>;

bool IsChainOperation(const TSyntaxNode& node) {
    const int code = node.code;
    return code == T_PLUS || code == T_STAR || code == T_AND || code == T_OR || code == T_XOR;
}

bool IsLeaf(const TSyntaxNode& node) {
    return node.code >= T_IN_VAR && node.code <= T_CONST_REAL;
}

bool HasOneConstant(const TSyntaxNode* operation) {
    return IsConstant(*operation->left) != IsConstant(*operation->right);
}

TNodePtr& ConstantOperand(TSyntaxNode& operation) {
    return IsConstant(*operation.left) ? operation.left : operation.right;
}

TNodePtr& OtherOperand(TSyntaxNode& operation) {
    return IsConstant(*operation.left) ? operation.right : operation.left;
}

// What hangs below the chain is associated on the way.
void CollectChain(TSyntaxNode& node, int code, TChain& chain) {
    if (node.code != code) return Associate(node);
    chain.push_back(&node);
    CollectChain(*node.left, code, chain);
    CollectChain(*node.right, code, chain);
}

bool CanRegroup(const TChain& chain) {
    const IecTypeNo typeNo = chain.front()->typeNo;
    return chain.size() > 1 && (IsIntegerTypeNo(typeNo) || typeNo == kBoolType) &&
           std::ranges::all_of(chain, [&](const TSyntaxNode* operation) { return operation->typeNo == typeNo; });
}

// The operation gives its variable operand for the constant of an earlier one.
void AttractConstant(TSyntaxNode& operation, std::span<TSyntaxNode* const> earlier) {
    const IecTypeNo typeNo = operation.typeNo;
    TNodePtr& given = OtherOperand(operation);
    // In (i + 70000) + (j + 70000) the two INT operands must not meet, or their sum would wrap.
    const auto donor = std::ranges::find_if(earlier, [&](TSyntaxNode* candidate) {
        return HasOneConstant(candidate) &&
               (ValueTypeOf(*given) == typeNo || ValueTypeOf(*OtherOperand(*candidate)) == typeNo);
    });
    if (donor == earlier.end()) return;
    TNodePtr& taken = ConstantOperand(**donor);
    ConvertConstNode(typeNo, taken);
    ConvertConstNode(typeNo, ConstantOperand(operation));
    std::swap(given, taken);
}

}  // namespace

void Commute(TSyntaxNode& node) {
    if (IsChainOperation(node) && IsLeaf(*node.left) && !IsLeaf(*node.right)) std::swap(node.left, node.right);
    if (node.left) Commute(*node.left);
    if (node.right) Commute(*node.right);
}

void Associate(TSyntaxNode& node) {
    if (!IsChainOperation(node)) {
        if (node.left) Associate(*node.left);
        if (node.right) Associate(*node.right);
        return;
    }
    TChain chain;
    CollectChain(node, node.code, chain);
    if (!CanRegroup(chain)) return;
    for (std::size_t index = chain.size() - 1; index > 0; --index) {
        if (HasOneConstant(chain[index])) AttractConstant(*chain[index], std::span{chain}.first(index));
    }
}

}  // namespace velmora
