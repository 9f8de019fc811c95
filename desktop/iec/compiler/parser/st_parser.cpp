#include "desktop/iec/compiler/parser/st_parser.h"

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr TGrammarRule kGrammar[] = {
    {"Unit", "",
     "T_PROGRAM T_PROGRAM_NAME [ StatementList ] T_END_PROGRAM T_SEMICOLON | T_FUNCTION T_CURRENT_UNIT_NAME [ "
     "StatementList ] T_END_FUNCTION T_SEMICOLON | T_PROCEDURE T_CURRENT_UNIT_NAME [ StatementList ] "
     "T_END_PROCEDURE T_SEMICOLON"},
    {"StatementList", "список операторов"_cp, "Statement T_SEMICOLON { Statement T_SEMICOLON }"},
    {"Statement", "оператор"_cp,
     "T_RETURN | AssignmentStatement | BlockCall | FunctionCall | SelectionStatement | LoopStatement"},
    {"AssignmentStatement", "выражение присваивания"_cp, "Variable T_ASSIGNMENT Expression"},
    {"BlockCall", "вызов фунционального блока"_cp, "BlockName T_LPAREN [ BlockArgs ] T_RPAREN"},
    {"BlockName", "имя функционального блока"_cp,
     "T_USR_PROCEDURE | T_STD_PROCEDURE | T_VEL_LIB_PROCEDURE | T_EXT_LIB_PROCEDURE"},
    {"BlockArgs", "список аргументов функционального блока"_cp,
     "BlockNamedArg { T_COMMA BlockNamedArg } | BlockPositionalArg { T_COMMA BlockPositionalArg }"},
    {"BlockNamedArg", "именованный аргумент функционального блока"_cp, "T_IDENTIFIER ArgBinding"},
    {"BlockPositionalArg", "неименованный аргмент функционального блока"_cp, "Expression"},
    {"ArgBinding", "связывание именованного аргумента с источником/приемником"_cp,
     "T_ASSIGNMENT Expression | T_OUT_ASSIGNMENT Variable"},
    {"FunctionCall", "вызов функции"_cp, "FunctionName T_LPAREN [ FunctionArgs ] T_RPAREN"},
    {"FunctionName", "имя функции"_cp, "T_USR_FUNCTION | T_STD_FUNCTION | T_VEL_LIB_FUNCTION | T_EXT_LIB_FUNCTION"},
    {"FunctionArgs", "список аргументов функции"_cp,
     "FunctionNamedArg { T_COMMA FunctionNamedArg } | FunctionPositionalArg { T_COMMA FunctionPositionalArg }"},
    {"FunctionNamedArg", "именованный аргумент функции"_cp, "T_IDENTIFIER ArgBinding"},
    {"FunctionPositionalArg", "неименованный аргумент функции"_cp, "Expression"},
    {"SelectionStatement", "оператор выбора (\"IF\" или \"CASE\")"_cp, "IfStatement | CaseStatement"},
    {"IfStatement", "оператор \"IF\""_cp,
     "T_IF Expression T_THEN [ StatementList ] { T_ELSEIF Expression T_THEN [ StatementList ] } [ T_ELSE [ "
     "StatementList ] ] T_END_IF"},
    {"CaseStatement", "оператор \"CASE\""_cp,
     "T_CASE Expression T_OF CaseElement { CaseElement } [ T_ELSE [ StatementList ] ] T_END_CASE"},
    {"CaseElement", "вариант выбора оператора \"CASE\" (константа или диапазон значений)"_cp,
     "CaseLabelList T_COLON [ StatementList ]"},
    {"CaseLabelList", "список вариантов выбора оператора \"CASE\""_cp, "CaseLabel { T_COMMA CaseLabel }"},
    {"CaseLabel", "константа или диапазон значений"_cp,
     "CaseConst [ T_DOTDOT CaseConst ] | T_ENUM_ELEMENT [ T_DOTDOT T_ENUM_ELEMENT ]"},
    {"CaseConst", "<case_list_const>", "SignedInteger | ConstName"},
    {"SignedInteger", "знаковое целое"_cp,
     "T_INTEGER | T_CONST_INT | T_PLUS T_INTEGER | T_MINUS T_INTEGER | T_BIN_INTEGER | T_OCTAL_INTEGER | "
     "T_HEX_INTEGER"},
    {"LoopStatement", "оператор цикла (\"FOR\" или \"WHILE\" или \"REPEAT\")"_cp,
     "ForStatement | WhileStatement | RepeatStatement | ExitStatement"},
    {"ForStatement", "оператор \"FOR\""_cp, "T_FOR ForVariable T_ASSIGNMENT ForRange T_DO [ StatementList ] T_END_FOR"},
    {"ForVariable", "переменная-итератор"_cp, "VarName"},
    {"ForRange", "условия цикла \"FOR\""_cp, "Expression T_TO Expression [ T_BY Expression ]"},
    {"WhileStatement", "оператор \"WHILE\""_cp, "T_WHILE Expression T_DO [ StatementList ] T_END_WHILE"},
    {"RepeatStatement", "оператор \"REPEAT\""_cp, "T_REPEAT [ StatementList ] T_UNTIL Expression T_END_REPEAT"},
    {"ExitStatement", "оператор \"EXIT\""_cp, "T_EXIT"},
    {"Expression", "выражение"_cp, "XorExpression { T_OR XorExpression }"},
    {"XorExpression", "выражение с оператором \"XOR\""_cp, "AndExpression { T_XOR AndExpression }"},
    {"AndExpression", "выражение с оператором \"AND\""_cp, "EqualityExpression { T_AND EqualityExpression }"},
    {"EqualityExpression", "выражение сравнения (\"=\" или \"<>\")"_cp,
     "RelationalExpression { EqualityOperator RelationalExpression }"},
    {"EqualityOperator", "оператор сравнения (\"=\" или \"<>\")"_cp, "T_EQ | T_NE"},
    {"RelationalExpression", "выражение сравнения (\"<\" или \">\" или \"<=\" или \">=\")"_cp,
     "AddExpression { RelationalOperator AddExpression }"},
    {"RelationalOperator", "оператор сравнения (\"<\" или \">\" или \"<=\" или \">=\")"_cp,
     "T_LT | T_GT | T_LE | T_GE"},
    {"AddExpression", "выражение с операцией сложения/вычитания (\"+\" или \"-\")"_cp, "Term { AddOperator Term }"},
    {"AddOperator", "операция сложения/вычитания (\"+\" или \"-\")"_cp, "T_PLUS | T_MINUS"},
    {"Term", "элемент выражения"_cp, "PowerExpression { MulOperator PowerExpression }"},
    {"MulOperator", "операция умножения/деления (\"*\" или \"/\" или \"DIV\" или \"MOD\")"_cp,
     "T_STAR | T_SLASH | T_MOD | T_DIV"},
    {"PowerExpression", "возведение в степень"_cp, "UnaryExpression { T_STARSTAR UnaryExpression }"},
    {"UnaryExpression", "выражение с унарным оператором (\"NOT\" или \"-\" или \"+\")"_cp, "[ UnaryOperator ] Operand"},
    {"UnaryOperator", "унарный оператор (\"NOT\" или \"-\" или \"+\")"_cp, "T_MINUS | T_NOT"},
    {"Operand",
     "операнд выражения (\"константа\" или \"переменная\" или \"выражение в скобках\" или \"вызов функции\")"_cp,
     "Constant | NamedConstant | Variable | T_LPAREN Expression T_RPAREN | FunctionCall"},
    {"Constant", "константа"_cp,
     "T_INTEGER | T_BIN_INTEGER | T_OCTAL_INTEGER | T_HEX_INTEGER | T_REAL_LITERAL | T_TIME | T_DATE_TIME | "
     "T_CONST_BOOL | T_ENUM_ELEMENT"},
    {"NamedConstant", "именованная константа"_cp, "ConstName | Prefix T_DOT ConstName"},
    {"ConstName", "имя константы"_cp, "T_LOCAL_CONST | T_GLOBAL_CONST | T_EMBEDDED_CONST"},
    {"Variable", "переменная"_cp, "VarName [ { ComponentAccess } ] | Prefix T_DOT VarName [ { ComponentAccess } ]"},
    {"VarName", "имя переменной"_cp, "T_IN_VAR | T_OUT_VAR | T_LOCAL_VAR | T_EMBEDDED_VAR | T_GLOBAL_VAR"},
    {"Prefix", "префикс объявления константы или переменной"_cp, "T_PROGRAM_NAME | T_CURRENT_UNIT_NAME | T_EMBEDDED"},
    {"ComponentAccess", "обращение к составной переменной"_cp,
     "T_LBRAC Expression { T_COMMA Expression } T_RBRAC | T_DOT T_IDENTIFIER"},
};

}  // namespace

TSyntaxParser_ST::TSyntaxParser_ST(const TDictionary& dictionary)
    : TCustomSyntaxParser{dictionary, kGrammar, "Ожидается END_PROGRAM; или END_FUNCTION; или END_FUNCTION_BLOCK;"_cp} {
}

}  // namespace velmora
