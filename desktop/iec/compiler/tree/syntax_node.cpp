#include "desktop/iec/compiler/tree/syntax_node.h"

#include <utility>

#include "desktop/iec/model/language/tokens.h"
#include "desktop/iec/model/units/unit_template.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

int lastNodeId = 0;

int ConstTokenCode(IecTypeNo typeNo) {
    if (IsIntegerTypeNo(typeNo)) return T_CONST_INT;
    if (IsRealTypeNo(typeNo)) return T_CONST_REAL;
    switch (typeNo) {
        case kBoolType: return T_CONST_BOOL;
        case kTimeType: return T_TIME;
        case kDateTimeType: return T_DATE_TIME;
        default: return 0;
    }
}

}  // namespace

void ResetNodeIds() {
    lastNodeId = 0;
}

TNodePtr NewNode(TNodeClass nodeClass, int code, TNodeSource source) {
    auto node = std::make_unique<TSyntaxNode>();
    node->id = ++lastNodeId;
    node->nodeClass = nodeClass;
    node->code = code;
    node->source = std::move(source);
    return node;
}

TNodePtr NewConstNode(IecTypeNo typeNo, const TIecValue& value, TNodeSource source) {
    TNodePtr node = NewNode(TNodeClass::Const, ConstTokenCode(typeNo), std::move(source));
    node->typeNo = typeNo;
    node->typeClass = tcBasic;
    node->value = value;
    return node;
}

TNodePtr NewVarNode(int segment, int index, IecTypeNo typeNo) {
    TNodePtr node = NewNode(TNodeClass::Var, segment == kVmGlobalSegment ? T_GLOBAL_VAR : T_LOCAL_VAR);
    node->typeNo = typeNo;
    node->typeClass = tcBasic;
    node->var.segment = segment;
    node->var.index = index;
    return node;
}

TNodePtr NewNotNode(TNodePtr operand) {
    TNodePtr node = NewNode(TNodeClass::Operation, T_NOT, operand->source);
    node->right = std::move(operand);
    return node;
}

TNodePtr DefaultInArgument(const TSyntaxNode& call, int input) {
    const TCustomUnitTemplate& callee = *call.call.callee;
    if (input < 0 || input >= callee.Inputs().GetCount()) {
        AddErrorAtNode(Format("Недопустимый номер входного параметра %d у %s"_cp, input, callee.UnitName()), call);
        return nullptr;
    }
    const TCustomVar& parameter = callee.Inputs().GetItem(input);
    if (parameter.TypeClass() >= tcString) {
        AddErrorAtNode(Format("Вход %s у %s имеет сложный тип и должен иметь фактический параметр"_cp,
                              parameter.VarName(), callee.UnitName()),
                       call);
        return nullptr;
    }
    const TDataType* const type = parameter.FindType();
    if (type == nullptr) {
        AddErrorAtNode(Format("Для входа %s у %s не удается получить фактический параметр со значением по умолчанию"_cp,
                              parameter.VarName(), callee.UnitName()),
                       call);
        return nullptr;
    }
    const IecTypeNo typeNo = GetRootType(*type).TypeNo();
    TNodePtr zero = NewConstNode(typeNo, ClearTypedValue(typeNo));
    zero->typeClass = parameter.TypeClass();
    return zero;
}

void ReplaceNode(TNodePtr& node, TNodePtr replacement) {
    node = std::move(replacement);
}

void ReplaceByLeft(TNodePtr& node) {
    ReplaceNode(node, std::move(node->left));
}

void ReplaceByRight(TNodePtr& node) {
    ReplaceNode(node, std::move(node->right));
}

TVarShape VarShapeOf(TTypeClass typeClass) {
    switch (typeClass) {
        case tcEnum: return TVarShape::Enum;
        case tcSubrange: return TVarShape::Subrange;
        case tcString: return TVarShape::String;
        case tcArray: return TVarShape::Array;
        case tcStruct: return TVarShape::Struct;
        default: return TVarShape::Plain;
    }
}

std::string NodeClassName(TNodeClass nodeClass) {
    static constexpr std::string_view kNames[] = {
        "STATEMENT_LIST", "OUT_LIST", "OPERATION", "ASSIGN", "MOVE", "CONST",  "VAR",  "UNIT",       "FOR",
        "WHILE",          "REPEAT",   "IF",        "CASE",   "EXIT", "RETURN", "GOTO", "GOTO_LABEL", "RESULT_OUT"};
    const auto ordinal = static_cast<std::size_t>(nodeClass);
    if (ordinal < std::size(kNames)) return std::string{kNames[ordinal]};
    return nodeClass == TNodeClass::Unconnected ? "UNCONNECTED" : Format("Unknown Node Class (%d)", nodeClass);
}

int NodeDebugLine(const TSyntaxNode& node) {
    switch (node.source.kind) {
        case TMessageSourceKind::St: return node.source.line - 1;
        case TMessageSourceKind::Fbd: return node.source.line;
        default: return 0;
    }
}

void AddMessageAt(TCompileMessageKind kind, std::string_view text, const TNodeSource& source) {
    using Kind = TCompileMessageKind;
    const auto pick = [kind](auto error, auto warning, auto hint) {
        if (kind == Kind::Error) return error;
        return kind == Kind::Warning ? warning : hint;
    };
    if (source.kind == TMessageSourceKind::St) {
        const auto add = pick(AddStErrorAt, AddStWarningAt, AddStHintAt);
        add(text, source.token, source.column, source.line, static_cast<int>(source.token.size()));
    } else if (source.kind == TMessageSourceKind::Fbd) {
        pick(AddFbdErrorAt, AddFbdWarningAt, AddFbdHintAt)(text, source.elementName);
    } else {
        pick(AddErrorMessage, AddWarningMessage, AddHintMessage)(text);
    }
}

void AddErrorAtNode(std::string_view text, const TSyntaxNode& node) {
    AddMessageAt(TCompileMessageKind::Error, text, node.source);
}

void AddHintAtNode(std::string_view text, const TSyntaxNode& node) {
    AddMessageAt(TCompileMessageKind::Hint, text, node.source);
}

bool FailAtNode(std::string_view text, const TSyntaxNode& node) {
    AddErrorAtNode(text, node);
    return false;
}

}  // namespace velmora
