#include "desktop/iec/compiler/checks/expression_types.h"

#include "desktop/iec/compiler/checks/verify_types.h"
#include "desktop/iec/model/language/tokens.h"
#include "desktop/iec/model/values/operations.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using enum TNodeClass;

bool SetResult(TSyntaxNode& node, IecTypeNo typeNo) {
    node.typeNo = typeNo;
    node.typeClass = tcBasic;
    return typeNo != kNoType;
}

bool TypeOfUnary(TUnitScope scope, TSyntaxNode& node) {
    TSyntaxNode& operand = *node.right;
    if (!TypeOfExpression(scope, operand)) return false;
    const IecOperation operation = TokenToOperation(node.code);
    return SetResult(node, GetOperationResultType(operation, operand.typeNo, kNoType, operand.typeClass)) ||
           FailAtNode(Format("Недопустимый тип операнда %s"_cp, scope.Types().GetCompileTypeName(operand.typeNo)),
                      node);
}

IecTypeNo BinaryResultType(IecOperation operation, const TSyntaxNode& left, const TSyntaxNode& right) {
    if (operation == IecOperation::Compare && left.typeClass == tcEnum && left.typeNo == right.typeNo) return kBoolType;
    return GetOperationResultType(operation, left.typeNo, right.typeNo, left.typeClass, right.typeClass);
}

bool TypeOfBinary(TUnitScope scope, TSyntaxNode& node) {
    const bool leftOk = TypeOfExpression(scope, *node.left);
    if (!TypeOfExpression(scope, *node.right) || !leftOk) return false;
    if (SetResult(node, BinaryResultType(TokenToOperation(node.code), *node.left, *node.right))) return true;

    const TCompileTypes& types = scope.Types();
    return FailAtNode(
        Format("Оператор \"%s\" неприменим к операндам типа %s и %s"_cp, GetDictionary().TokenDisplayText(node.code),
               types.GetCompileTypeName(node.left->typeNo), types.GetCompileTypeName(node.right->typeNo)),
        node);
}

bool TypeOfOperation(TUnitScope scope, TSyntaxNode& node) {
    const bool isUnary = node.code == T_NOT || node.code == T_U_MINUS;
    if (!node.right || (!isUnary && !node.left)) return FailAtNode("Неверное количество операндов"_cp, node);
    return isUnary ? TypeOfUnary(scope, node) : TypeOfBinary(scope, node);
}

// A diagram's temporary has got its type from the call that writes it, see library_checks.cpp.
bool UpdateGenericVarType(TUnitScope scope, TSyntaxNode& node) {
    if (scope.unit.language != IecLangType::Fbd) {
        AddErrorMessage("Abstract Typed Var Update Error");
        return false;
    }
    const TDataSegmentVar& entry = scope.Segment(node.var.segment)[node.var.index];
    node.typeNo = entry.typeNo;
    node.typeClass = entry.typeClass;
    node.var.shape = VarShapeOf(entry.typeClass);
    return entry.typeClass != tcArray || scope.SetVarArrayInfo(node);
}

bool TypeOfCall(TUnitScope scope, TSyntaxNode& node) {
    if (!VerifyUnitCall(scope, node)) return false;
    const TCallPart& call = node.call;
    if (call.callee->UnitClass() != ucFunction) return true;

    const IecTypeNo declared = call.callee->FnDataTypeNo();
    const bool followsArgument = IsGenericType(declared) && !call.inArgs.empty();
    const TCompileType* const type = scope.Types().FindType(followsArgument ? call.inArgs.front()->typeNo : declared);
    node.typeNo = type ? type->typeNo : declared;
    node.typeClass = type ? type->typeClass : call.callee->FnDataTypeClass();
    return true;
}

// The first operand of that type, or else the last operation.
void FindCulprit(const TSyntaxNode& node, IecTypeNo typeNo, const TSyntaxNode*& culprit) {
    if (culprit != nullptr && !culprit->Is(Operation)) return;
    if (node.typeNo == typeNo) culprit = &node;
    if (node.left) FindCulprit(*node.left, typeNo, culprit);
    if (node.right) FindCulprit(*node.right, typeNo, culprit);
}

bool ReportTypeMismatch(const TCompileTypes& types, const TSyntaxNode& expression, IecTypeNo expectedType) {
    const TSyntaxNode* culprit = nullptr;
    FindCulprit(expression, expression.typeNo, culprit);
    const std::string found = types.GetCompileTypeName(expression.typeNo);
    const std::string expected = types.GetCompileTypeName(expectedType);
    return FailAtNode(culprit->Is(Operation)
                          ? Format("Несовместимый тип результата операции %s, ожидается %s"_cp, found, expected)
                          : Format("Несовместимый тип операнда %s, ожидается %s"_cp, found, expected),
                      *culprit);
}

}  // namespace

bool TypeOfExpression(TUnitScope scope, TSyntaxNode& node) {
    switch (node.nodeClass) {
        case Operation: return TypeOfOperation(scope, node);
        case Const: return true;
        case Var: return IsGenericType(node.typeNo) ? UpdateGenericVarType(scope, node) : VerifyIndexes(scope, node);
        case Unit: return TypeOfCall(scope, node);
        default: return false;
    }
}

bool VerifyIndexes(TUnitScope scope, TSyntaxNode& variable) {
    if (!variable.IsElement()) return true;
    TNodeList& indexes = variable.var.indexes;
    const int dimCount = variable.var.dims.dimCount;
    if (std::ssize(indexes) < dimCount) {
        return FailAtNode(Format("Для элемента массива %s указано индексов: %d, требуется: %d"_cp,
                                 variable.source.token, indexes.size(), dimCount),
                          variable);
    }
    indexes.resize(dimCount);  // surplus ones have no effect

    bool ok = true;
    for (const TNodePtr& index : indexes) {
        ok &= TypeOfExpression(scope, *index) &&
              (IsIntegerType(index->typeNo, index->typeClass) ||
               FailAtNode("Индекс элемента массива должен иметь тип INT или DINT"_cp, variable));
    }
    return ok;
}

bool CheckAssignType(TUnitScope scope, TSyntaxNode& expression, IecTypeNo expectedType) {
    if (!TypeOfExpression(scope, expression)) return false;
    return IsAssignable(scope.Types(), expression.typeNo, expectedType) ||
           ReportTypeMismatch(scope.Types(), expression, expectedType);
}

bool IsAssignable(const TCompileTypes& types, IecTypeNo source, IecTypeNo target) {
    const TCompileType* const from = types.FindType(source);
    const TCompileType* const to = types.FindType(target);
    return from != nullptr && to != nullptr &&
           CheckOperationTypes(IecOperation::Assign, from->typeNo, to->typeNo, from->typeClass, to->typeClass) !=
               TOperandConversion::NotAllowed;
}

}  // namespace velmora
