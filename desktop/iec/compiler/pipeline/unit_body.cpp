#include "desktop/iec/compiler/pipeline/unit_body.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "desktop/iec/compiler/checks/verify_types.h"
#include "desktop/iec/compiler/folding/folding.h"
#include "desktop/iec/compiler/parser/st_parser.h"
#include "desktop/iec/compiler/scanner/st_lexer.h"
#include "desktop/iec/compiler/semantics/names.h"
#include "desktop/iec/compiler/semantics/token_pass.h"
#include "desktop/iec/compiler/semantics/tree_builder.h"

namespace velmora {
namespace {

// The list ends with T_EOF, which stands where the last token does.
TTokenList ScanText(TUnitScope scope, std::string_view text) {
    TLexicParser_ST lexer;
    lexer.SetText(text);
    TTokenList tokens;
    tokens.reserve(text.size() / 2);  // seldom too few, and room that stays unused costs nothing
    TTokenRecord end;
    while (lexer.NextToken()) {
        end.line = lexer.GetTokenLine();
        end.column = lexer.GetTokenColumn();
        tokens.push_back(
            {.text = lexer.GetTokenText(), .line = end.line, .column = end.column, .code = lexer.GetToken()});
        if (tokens.back().code == T_IDENTIFIER) ClassifyIdentifier(scope, tokens.back());
    }
    tokens.push_back(end);
    return tokens;
}

void ReportUnknownNames(std::span<const TTokenRecord> tokens) {
    for (const TTokenRecord& token : tokens) {
        if (token.code == T_IDENTIFIER || token.code == T_INVALID)
            AddErrorAtToken("Неизвестный идентификатор"_cp, token);
    }
}

std::string_view SurplusTextWarning(TUnitClass unitClass) {
    switch (unitClass) {
        case ucFunction: return "Текст после END_FUNCTION проигнорирован"_cp;
        case ucBlock: return "Текст после END_FUNCTION_BLOCK проигнорирован"_cp;
        default: return "Текст после END_PROGRAM проигнорирован"_cp;
    }
}

// On success only the tokens of the unit are left.
bool CheckSyntax(const TCompileUnitRec& unit, TTokenList& tokens) {
    static const TSyntaxParser_ST parser;
    std::vector<int> codes;
    std::ranges::transform(tokens, std::back_inserter(codes), &TTokenRecord::code);
    const TParseResult result = parser.Parse(codes);

    const TTokenRecord& stop = tokens[result.position];
    if (result.errorText) {
        AddErrorAtToken(*result.errorText, stop);
        ReportUnknownNames(std::span{tokens}.subspan(result.position + 1));
        return false;
    }
    if (stop.code != T_EOF)
        AddMessageAt(TCompileMessageKind::Warning, SurplusTextWarning(unit.unitClass), stop.Source());
    tokens.resize(result.position);
    return true;
}

TNodePtr TranslateText(TUnitScope scope) {
    const std::string text = scope.unit.container->GetStText();
    TTokenList tokens = ScanText(scope, text);
    if (!CheckSyntax(scope.unit, tokens)) return nullptr;
    scope.compiler.checkCancel();

    const TTokenPassResult bound = RunSemanticTokenPass(scope, tokens);
    if (!bound.ok) return nullptr;
    if (scope.unit.unitClass == ucFunction && !CheckFunctionRestrictions(scope, tokens)) return nullptr;
    CreateHiddenBlockInstances(scope, tokens, bound.blockTypeCalls);
    return BuildStatementTree(scope, tokens);
}

bool CheckAndFold(TUnitScope scope, TSyntaxNode& root, const std::string& caption) {
    if (!VerifyTypes(scope, root.body)) return false;
    if (!scope.compiler.params.Has(cpCalcConstExpressions)) return true;
    const bool folded = FoldStatementList(root.body);
    if (scope.unit.language != IecLangType::St) return folded && VerifyTypes(scope, root.body);

    scope.compiler.observer.ShowSyntaxTree(caption + "3.1", root);
    const bool ok = folded && VerifyTypes(scope, root.body);
    CheckProcedureCalls(root.body);
    return ok;
}

}  // namespace

TDiagramTranslator& DiagramTranslator() {
    static TDiagramTranslator translator;
    return translator;
}

bool CanCompileLanguage(IecLangType language) {
    return language == IecLangType::St || (language == IecLangType::Fbd && DiagramTranslator());
}

bool CompileUnitBody(TUnitScope scope) {
    TCompileUnitRec& unit = scope.unit;
    const bool isText = unit.language == IecLangType::St;
    const std::string caption = unit.name + (isText ? " Compile ST Step " : " Compile FBD Step ");
    return RunUnitStep(unit, [&] {
        TNodePtr root = isText ? TranslateText(scope) : DiagramTranslator()(scope);
        if (!root) return false;
        scope.compiler.observer.ShowSyntaxTree(caption + "2", *root);
        scope.compiler.checkCancel();

        if (!CheckAndFold(scope, *root, caption)) return false;
        scope.compiler.observer.ShowSyntaxTree(caption + (isText ? "3.2" : "3"), *root);
        unit.tree = std::move(root);
        return true;
    });
}

bool RunUnitStep(const TCompileUnitRec& unit, const std::function<bool()>& step) {
    const TMessageLocation location{unit};
    try {
        return step();
    } catch (const std::exception& error) {
        if (unit.language == IecLangType::St) {
            AddStErrorMessage(error.what());
        } else {
            AddFbdErrorMessage(error.what());
        }
        return false;
    }
}

}  // namespace velmora
