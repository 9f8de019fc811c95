#include <gmock/gmock.h>

#include "desktop/iec/compiler/scanner/st_lexer.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// Each token as its name without "T_", and its text.
std::string Scan(std::string_view text) {
    TLexicParser_ST lexer;
    lexer.SetText(text);
    std::string tokens;
    while (lexer.NextToken()) {
        if (!tokens.empty()) tokens += ' ';
        tokens += GetDictionary().GetTokenName(lexer.GetToken())->substr(2);
        tokens.append("<").append(lexer.GetTokenText()).append(">");
    }
    return tokens;
}

TEST(Lexer, TakesTheLongestTokenAndBacksUpFromOneThatFails) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a:=b: =", "IDENTIFIER<a> ASSIGNMENT<:=> IDENTIFIER<b> COLON<:> EQ<=>"},
        {"TRUEX true bOOl#1 end_If", "IDENTIFIER<TRUEX> CONST_BOOL<true> CONST_BOOL<bOOl#1> END_IF<end_If>"},
        {"1..5 1.5E-3 1E5", "INTEGER<1> DOTDOT<..> INTEGER<5> REAL_LITERAL<1.5E-3> INTEGER<1> IDENTIFIER<E5>"},
        {"2.5e+", "REAL_LITERAL<2.5> IDENTIFIER<e> PLUS<+>"},
        {"16#f_F 16# 2#12", "HEX_INTEGER<16#f_F> INTEGER<16> INVALID<#> BIN_INTEGER<2#1> INTEGER<2>"},
        {"1__0 _x", "INTEGER<1> UNDER<_> UNDER<_> INTEGER<0> UNDER<_> IDENTIFIER<x>"},
        {"T#1d2h3m4s5ms t#1.5h TIME#-5ms T#1d_2h", "TIME<T#1d2h3m4s5ms> TIME<t#1.5h> TIME<TIME#-5ms> TIME<T#1d_2h>"},
        {"T#1d2m T#1.5m30s", "TIME<T#1d> INTEGER<2> IDENTIFIER<m> TIME<T#1.5m> INTEGER<30> IDENTIFIER<s>"},
        {"DT#2005-01-31-12:30:45.5", "DATE_TIME<DT#2005-01-31-12:30:45.5>"},
        {"DT#2005-01", "IDENTIFIER<DT> INVALID<#> INTEGER<2005> MINUS<-> INTEGER<01>"},
        {"Слово;'} **"_cp, "INVALID<Слово> SEMICOLON<;> INVALID<'> RBRACE<}> STARSTAR<**>"_cp},
        {"(*) a *) b { c } d // e", "IDENTIFIER<b> IDENTIFIER<d>"},
        {"a (* never closed", "IDENTIFIER<a>"},
    };
    for (const auto& [text, tokens] : cases) EXPECT_EQ(Scan(text), tokens) << text;
}

TEST(Lexer, CountsLinesAndColumnsThroughComments) {
    TLexicParser_ST lexer;
    lexer.SetText("// one\r\n(* two\r\n *) x ");
    ASSERT_TRUE(lexer.NextToken());
    EXPECT_EQ(lexer.GetTokenLine(), 3);
    EXPECT_EQ(lexer.GetTokenColumn(), 5);
    EXPECT_FALSE(lexer.NextToken());
    EXPECT_EQ(lexer.GetToken(), T_EMPTY);
}

}  // namespace
}  // namespace velmora
