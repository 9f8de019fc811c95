#include "desktop/iec/compiler/semantics/names.h"

#include "desktop/iec/compiler/core/segments.h"
#include "desktop/iec/model/catalogue/template_store.h"

namespace velmora {
namespace {

const TCustomUnitTemplate& ProgramTemplate(TUnitScope scope) {
    return *scope.compiler.program.Template();
}

bool MakeCall(TTokenRecord& token, const TCustomUnitTemplate* callee) {
    if (callee == nullptr) return false;
    const bool isBlock = callee->UnitClass() == ucBlock;
    switch (callee->UnitKind()) {
        case ukStd: token.code = isBlock ? T_STD_PROCEDURE : T_STD_FUNCTION; break;
        case ukVelLib: token.code = isBlock ? T_VEL_LIB_PROCEDURE : T_VEL_LIB_FUNCTION; break;
        case ukExtLib: token.code = isBlock ? T_EXT_LIB_PROCEDURE : T_EXT_LIB_FUNCTION; break;
        default: token.code = isBlock ? T_USR_PROCEDURE : T_USR_FUNCTION; break;
    }
    token.callee = callee;
    return true;
}

const TCustomUnitTemplate* FindBlockOfType(TUnitScope scope, IecTypeNo typeNo) {
    const TBlock* const own = scope.compiler.program.FindBlockById(typeNo);
    const TCustomUnitTemplate* const unit = own ? own->Template() : GetTemplateStore().FindTemplateById(typeNo);
    return unit != nullptr && unit->UnitClass() == ucBlock ? unit : nullptr;
}

const TCustomUnitTemplate* FindCallable(TUnitScope scope, std::string_view name) {
    const TProgram& program = scope.compiler.program;
    if (const TFunction* const function = program.FindFunctionByName(name)) return function->Template();
    if (const TBlock* const block = program.FindBlockByName(name)) return block->Template();
    return GetTemplateStore().FindTemplateByName(name);
}

int VariableTokenCode(TVarClass varClass) {
    switch (varClass) {
        case vcIn: return T_IN_VAR;
        case vcOut: return T_OUT_VAR;
        case vcLocal: return T_LOCAL_VAR;
        default: return T_GLOBAL_VAR;
    }
}

void MakeVariable(TUnitScope scope, TTokenRecord& token, int selector, int index) {
    const TDataSegmentVar& entry = scope.Segment(selector)[index];
    token.code = VariableTokenCode(entry.varClass);
    token.typeNo = entry.typeNo;
    token.typeClass = entry.typeClass;
    token.varSegment = selector;
    token.varIndex = index;
}

bool ResolveSegmentVar(TUnitScope scope, TTokenRecord& token, int selector) {
    const int index = scope.Segment(selector).IndexOf(token.text);
    if (index < 0) return false;
    MakeVariable(scope, token, selector, index);
    return token.typeClass != tcBlock || MakeCall(token, FindBlockOfType(scope, token.typeNo));
}

bool ResolveConst(TUnitScope scope, TTokenRecord& token, const TConstList& constants, int code) {
    const TCustomConst* const constant = constants.FindByName(token.text);
    if (constant == nullptr) return false;
    if (constant->IsPointLinkComplete()) {
        const bool isLocal = code == T_LOCAL_CONST;
        TDataSegmentVar entry = DeclaredSegmentVar(*constant, isLocal ? vcLocal : vcGlobal, scope.Types());
        entry.isPointConst = true;
        const int selector = isLocal ? kVmLocalSegment : kVmGlobalSegment;
        MakeVariable(scope, token, selector, scope.Segment(selector).Add(std::move(entry)));
        return true;
    }
    token.code = code;
    token.typeNo = scope.Types().GetRootTypeNo(constant->TypeNo());
    token.typeClass = tcBasic;
    token.value = CopyTypedValue(constant->InitValue().GetValue(), token.typeNo);
    return true;
}

bool ClassifyKeywordOrUnitName(TUnitScope scope, TTokenRecord& token) {
    if (const std::optional<int> code = GetDictionary().FindTokenByName(token.text)) {
        token.code = *code;
    } else if (EqualsNoCase(token.text, scope.unit.name)) {
        token.code = scope.unit.IsProgram() ? T_PROGRAM_NAME : T_CURRENT_UNIT_NAME;
    } else if (EqualsNoCase(token.text, ProgramTemplate(scope).UnitName())) {
        token.code = T_PROGRAM_NAME;
    }
    return token.code != T_IDENTIFIER;
}

// A variable of a block that does not exist passes as a plain one here, and is reported after parsing.
bool ClassifyVariable(TUnitScope scope, TTokenRecord& token) {
    for (const int selector : {kVmLocalSegment, kVmGlobalSegment}) {
        const TDataSegment& segment = scope.Segment(selector);
        const int index = segment.IndexOf(token.text);
        if (index < 0 || segment[index].isPointConst) continue;
        ResolveSegmentVar(scope, token, selector);
        return true;
    }
    return false;
}

bool ClassifyConstant(TUnitScope scope, TTokenRecord& token) {
    if (!scope.unit.IsProgram() && scope.unit.unitTemplate->Consts().FindByName(token.text)) {
        token.code = T_LOCAL_CONST;
    } else if (ProgramTemplate(scope).Consts().FindByName(token.text)) {
        token.code = T_GLOBAL_CONST;
    } else if (GetConstList().FindByName(token.text)) {
        token.code = T_EMBEDDED_CONST;
    }
    return token.code != T_IDENTIFIER;
}

}  // namespace

void ClassifyIdentifier(TUnitScope scope, TTokenRecord& token) {
    if (ClassifyKeywordOrUnitName(scope, token) || ClassifyVariable(scope, token) || ClassifyConstant(scope, token)) {
        return;
    }
    if (MakeCall(token, FindCallable(scope, token.text))) {
        token.needsInstance = IsBlockToken(token.code);
    } else if (scope.Types().FindEnumTypeOfValue(token.text)) {
        token.code = T_ENUM_ELEMENT;
    }
}

bool ResolveUnitSegmentVar(TUnitScope scope, TTokenRecord& token) {
    return ResolveSegmentVar(scope, token, kVmLocalSegment);
}

bool ResolveGlobalSegmentVar(TUnitScope scope, TTokenRecord& token) {
    return ResolveSegmentVar(scope, token, kVmGlobalSegment);
}

bool ResolveLocalConst(TUnitScope scope, TTokenRecord& token) {
    return !scope.unit.IsProgram() && ResolveConst(scope, token, scope.unit.unitTemplate->Consts(), T_LOCAL_CONST);
}

bool ResolveGlobalConst(TUnitScope scope, TTokenRecord& token) {
    return ResolveConst(scope, token, ProgramTemplate(scope).Consts(), T_GLOBAL_CONST);
}

bool ResolveEmbeddedConst(TUnitScope scope, TTokenRecord& token) {
    return ResolveConst(scope, token, GetConstList(), T_EMBEDDED_CONST);
}

bool ResolveEnumElement(TUnitScope scope, TTokenRecord& token) {
    const TCompileType* const type = scope.Types().FindEnumTypeOfValue(token.text);
    if (type == nullptr) return false;
    token.code = T_CONST_INT;
    token.typeNo = type->typeNo;
    token.typeClass = tcEnum;
    token.value = MakeDintValue(type->root->AsEnum()->IndexOfEnum(token.text));
    return true;
}

bool ResolveCallParamName(const TCustomUnitTemplate& callee, TTokenRecord& token) {
    const int firstOutput = callee.UnitClass() == ucFunction ? 1 : 0;
    if (callee.Inputs().IndexOfName(token.text) >= 0) {
        token.code = T_IN_PARAM_NAME;
    } else if (callee.Outputs().IndexOfName(token.text) >= firstOutput) {
        token.code = T_OUT_PARAM_NAME;
    }
    return token.code != T_IDENTIFIER;
}

}  // namespace velmora
