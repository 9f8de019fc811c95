#include "desktop/iec/compiler/semantics/token_pass.h"

#include <span>
#include <utility>

#include "desktop/iec/compiler/core/segments.h"
#include "desktop/iec/compiler/semantics/names.h"
#include "desktop/iec/model/values/literals.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

// "PROGRAM Name" and "END_PROGRAM ;".
constexpr std::size_t kHeaderLength = 2;
constexpr std::size_t kTrailerLength = 2;

using Resolver = bool (*)(TUnitScope, TTokenRecord&);

struct Qualifier {
    int code;
    Resolver variable;
    Resolver constant;
    std::string_view expected;
};
constexpr Qualifier kQualifiers[] = {
    {T_PROGRAM_NAME, ResolveGlobalSegmentVar, ResolveGlobalConst, "Глобальная переменная или константа"_cp},
    {T_CURRENT_UNIT_NAME, ResolveUnitSegmentVar, ResolveLocalConst, "Локальная переменная или константа"_cp},
    {T_EMBEDDED, nullptr, ResolveEmbeddedConst, "Встроенная константа"_cp},
};

const Qualifier* FindQualifier(int code) {
    for (const Qualifier& qualifier : kQualifiers) {
        if (qualifier.code == code) return &qualifier;
    }
    return nullptr;
}

void SetLiteral(TTokenRecord& token, int code, IecTypeNo typeNo, const TIecValue& value) {
    token.code = code;
    token.typeNo = typeNo;
    token.typeClass = tcBasic;
    token.value = value;
}

void SetInteger(TTokenRecord& token, int code, std::int32_t value) {
    if (IsIntValue(value)) {
        SetLiteral(token, code, kIntType, MakeIntValue(static_cast<std::int16_t>(value)));
    } else {
        SetLiteral(token, code, kDintType, MakeDintValue(value));
    }
}

// Leaves any other token alone. A literal that will not do throws.
void ReadLiteral(TTokenRecord& token) {
    const std::string_view text = token.text;
    switch (token.code) {
        case T_CONST_BOOL: return SetLiteral(token, T_CONST_BOOL, kBoolType, MakeBoolValue(StrToIecBool(text)));
        case T_INTEGER: return SetInteger(token, T_CONST_INT, StrToIecInt(text));
        case T_BIN_INTEGER: return SetInteger(token, T_CONST_UINT, BinLiteralToInt(text));
        case T_OCTAL_INTEGER: return SetInteger(token, T_CONST_UINT, OctLiteralToInt(text));
        case T_HEX_INTEGER: return SetInteger(token, T_CONST_UINT, HexLiteralToInt(text));
        case T_REAL_LITERAL: return SetLiteral(token, T_CONST_REAL, kLrealType, MakeLrealValue(StrToIecReal(text)));
        case T_TIME: return SetLiteral(token, T_TIME, kTimeType, MakeLrealValue(StrToIecTime(text)));
        case T_DATE_TIME: return SetLiteral(token, T_DATE_TIME, kDateTimeType, MakeLrealValue(StrToIecDateTime(text)));
        default: return;
    }
}

bool EndsOperand(int code) {
    const bool isLiteral = (code >= T_INTEGER && code <= T_DATE_TIME) || (code >= T_CONST_BOOL && code <= T_CONST_REAL);
    return isLiteral || IsVariableToken(code) || IsNamedConstToken(code) || code == T_RPAREN || code == T_RBRAC;
}

class TokenPass {
public:
    TokenPass(TUnitScope scope, TTokenList& tokens) : scope_{scope}, tokens_{tokens} {}

    // The tokens that the tree builder reads are written over the list from its start: a token is never written
    // before it has been read, and a large unit's list is not held twice.
    TTokenPassResult Run() {
        const std::span body{tokens_.begin() + kHeaderLength, tokens_.end() - kTrailerLength};
        for (auto token = body.begin(); token != body.end(); ++token) {
            const Qualifier* const qualifier = FindQualifier(token->code);
            if (qualifier != nullptr) token += 2;  // the grammar has seen to the point and the name
            try {
                qualifier ? TakeQualified(*qualifier, *token) : Take(*token);
            } catch (const Exception& error) {
                Fail(error.Message(), *token);
            }
        }
        tokens_.resize(done_);
        return std::move(result_);
    }

private:
    const TTokenRecord* Previous() const { return done_ == 0 ? nullptr : &tokens_[done_ - 1]; }
    int PreviousCode() const { return done_ == 0 ? T_EMPTY : Previous()->code; }
    // Once for every token of a large unit: kept out of line, it would cost a call and a copy more each.
    [[gnu::always_inline]] void Keep(const TTokenRecord& token) {
        if (token.needsInstance) [[unlikely]]
            NoteBlockTypeCall();
        tokens_[done_++] = token;
    }
    void NoteBlockTypeCall() { result_.blockTypeCalls.push_back(done_); }

    void Fail(std::string_view text, const TTokenRecord& token) {
        AddErrorAtToken(text, token);
        result_.ok = false;
    }

    void TakeQualified(const Qualifier& qualifier, TTokenRecord& name) {
        const bool found = (qualifier.variable && qualifier.variable(scope_, name)) || qualifier.constant(scope_, name);
        if (!found) Fail(Format("Ожидается \"%s\", найдено \"%s\""_cp, qualifier.expected, name.text), name);
        Keep(name);
    }

    void Take(TTokenRecord& token) {
        const bool isSign = (token.code == T_PLUS || token.code == T_MINUS) && !EndsOperand(PreviousCode());
        if (isSign && token.code == T_PLUS) return;
        if (isSign) token.code = T_U_MINUS;
        FollowParentheses(token.code);
        Bind(token);
        Keep(token);
    }

    void FollowParentheses(int code) {
        if (code == T_LPAREN) openCalls_.push_back(done_ == 0 ? nullptr : Previous()->callee);
        if (code == T_RPAREN) openCalls_.pop_back();
    }

    void Bind(TTokenRecord& token) {
        switch (token.code) {
            case T_IDENTIFIER: return BindFieldOrParameter(token);
            case T_IN_VAR:
            case T_OUT_VAR:
            case T_LOCAL_VAR:
            case T_EMBEDDED_VAR: return Require(ResolveUnitSegmentVar, token, "Неизвестная переменная %s"_cp);
            case T_GLOBAL_VAR: return Require(ResolveGlobalSegmentVar, token, "Неизвестная переменная %s"_cp);
            case T_LOCAL_CONST: return Require(ResolveLocalConst, token, "неизвестная константа %s"_cp);
            case T_GLOBAL_CONST: return Require(ResolveGlobalConst, token, "неизвестная константа %s"_cp);
            case T_EMBEDDED_CONST: return Require(ResolveEmbeddedConst, token, "неизвестная константа %s"_cp);
            case T_ENUM_ELEMENT:
                return Require(ResolveEnumElement, token, "Неизвестный элемент перечислямого типа %s"_cp);
            default: return ReadLiteral(token);
        }
    }

    void Require(Resolver resolve, TTokenRecord& token, std::string_view complaint) {
        if (!resolve(scope_, token)) Fail(Format(complaint, token.text), token);
    }

    // The grammar admits a name that nothing declares in these two places only.
    void BindFieldOrParameter(TTokenRecord& token) {
        const TCustomUnitTemplate* const callee = openCalls_.empty() ? nullptr : openCalls_.back();
        if (PreviousCode() == T_DOT) {
            Fail("Тип данных STRUCT не поддерживается"_cp, token);
        } else if (callee == nullptr || !ResolveCallParamName(*callee, token)) {
            Fail(Format("Неизвестный идентификатор \"%s\""_cp, token.text), token);
        }
    }

    const TUnitScope scope_;
    TTokenList& tokens_;
    std::size_t done_ = 0;                               // tokens kept
    std::vector<const TCustomUnitTemplate*> openCalls_;  // one for each open parenthesis; null where it only groups
    TTokenPassResult result_;
};

std::string_view RestrictionOn(TUnitScope scope, const TTokenRecord& token) {
    if (IsBlockToken(token.code)) return "Функции не могут вызывать функциональные блоки"_cp;
    if (token.code != T_GLOBAL_VAR) return {};
    if (scope.compiler.globalDS[token.varIndex].isPointConst) {
        return "Функции не могут обращаться к глобальным константам, связанным с точками"_cp;
    }
    return "Функции не могут обращаться к глобальным переменным"_cp;
}

}  // namespace

TTokenPassResult RunSemanticTokenPass(TUnitScope scope, TTokenList& tokens) {
    scope.unit.endPos = tokens[tokens.size() - kTrailerLength].line - 1;
    return TokenPass{scope, tokens}.Run();
}

bool CheckFunctionRestrictions(TUnitScope scope, const TTokenList& tokens) {
    bool ok = true;
    for (const TTokenRecord& token : tokens) {
        const std::string_view restriction = RestrictionOn(scope, token);
        if (restriction.empty()) continue;
        AddErrorAtToken(restriction, token);
        ok = false;
    }
    for (const TDataSegmentVar& entry : scope.unit.localDS) {
        const std::string path = scope.unit.name + '.' + entry.name;
        if (entry.typeClass == tcBlock) {
            FailWithStError(Format("%s - Функции не могут иметь переменных с типом Функциональный блок"_cp, path), ok);
        }
        if (IsBoundToPoint(entry)) {
            FailWithStError(Format("%s - Функции не могут иметь переменных, связанных с точками"_cp, path), ok);
        }
    }
    return ok;
}

void CreateHiddenBlockInstances(TUnitScope scope, TTokenList& tokens, const std::vector<std::size_t>& blockTypeCalls) {
    const TVarClass varClass = scope.unit.IsProgram() ? vcGlobal : vcLocal;
    for (const std::size_t position : blockTypeCalls) {
        TTokenRecord& token = tokens[position];
        const std::string name = Format("%s%s%d", "%UNIT_", token.text, NextAutoVarNo());
        token.typeNo = static_cast<IecTypeNo>(token.callee->UnitId());
        token.typeClass = tcBlock;
        token.varSegment = scope.OwnSelector();
        token.varIndex = scope.OwnSegment().Add(NewSegmentVar(varClass, name, token.typeNo, tcBlock));
        AddMessageAt(TCompileMessageKind::Hint,
                     Format("Для блока %s автоматически создана внутренняя переменная"_cp, token.text), token.Source());
    }
}

}  // namespace velmora
