// Turns the tokens of a unit into its syntax tree, by recursive descent. It relies on the grammar having accepted
// them, and checks what a grammar cannot. The first fault ends the build.
#pragma once

#include <initializer_list>
#include <map>

#include "desktop/iec/compiler/core/compiler.h"
#include "desktop/iec/compiler/semantics/token_record.h"

namespace velmora {

// The root, or null after an error.
TNodePtr BuildStatementTree(TUnitScope scope, const TTokenList& tokens);

// Each Parse function starts at the current token and leaves the cursor behind what it has read.
class TTreeBuilder {
public:
    // Thrown once the error has been reported.
    struct Failure {};

    TTreeBuilder(TUnitScope scope, const TTokenList& tokens) : scope_{scope}, tokens_{tokens} {}

    TNodePtr ParseUnit();

private:
    using CaseLabels = std::map<std::int32_t, std::int32_t>;  // the high bounds by the low ones

    // tree_builder.cpp
    const TTokenRecord& Peek() const;
    bool At(int code) const { return Peek().code == code; }
    const TTokenRecord& Take();
    bool Accept(int code);
    const TTokenRecord& Expect(int code);
    TNodePtr TakeNode(TNodeClass nodeClass);
    [[noreturn]] static void Fail(std::string_view text, const TNodeSource& source);
    [[noreturn]] void FailExpected(std::string_view expected, std::string_view found) const;
    [[noreturn]] void FailExpectedOneOf(std::initializer_list<int> codes, std::string_view found) const;
    const TCompileType& TypeOf(IecTypeNo typeNo, const TNodeSource& source) const;
    const TCompileType& VerifiedTypeOf(TSyntaxNode& expression, const TNodeSource& source) const;

    // statements.cpp
    TNodePtr ParseStatement();
    TNodeList ParseBody();
    TNodePtr ParseAssignment();
    TNodePtr ParseIf();
    TNodePtr ParseElsifCondition();
    TNodePtr ParseWhile();
    TNodePtr ParseRepeat();
    void RefusePointConst(const TSyntaxNode& target) const;

    // for_statement.cpp
    TNodePtr ParseFor();
    const TCompileType& ParseControlVariable(TSyntaxNode& loop);
    TNodePtr ParseBound(const TCompileType& control);
    TNodePtr ParseStep(const TCompileType& control);

    // case_statement.cpp
    TNodePtr ParseCase();
    TCaseRange ParseLabel(const TCompileType& selector, CaseLabels& taken);
    std::int32_t ParseIntegerLabel();
    std::int32_t ParseEnumLabel(const TCompileType& selector);

    // expressions.cpp
    TNodePtr ParseExpression();
    TNodePtr ParseOperations(int leastPriority = 1);
    TNodePtr TakeOperator();
    TNodePtr ParseOperand();
    TNodePtr ParseVariable();

    // calls.cpp
    TNodePtr ParseCall();
    void BindNamedArguments(TSyntaxNode& node);
    void FillOpenSlots(TSyntaxNode& node);
    void BindPositionalArguments(TSyntaxNode& node);
    TNodePtr ParsePositional(std::string_view parameter, bool isLast, bool commaMayFollow);

    const TUnitScope scope_;
    const TTokenList& tokens_;
    std::size_t position_ = 0;
    int operatorCount_ = 0;  // in the expression that is being read
};

}  // namespace velmora
