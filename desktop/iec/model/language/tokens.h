// The token codes of Structured Text, and the dictionary that gives them names, display texts and reserved words.
// The shared dictionary belongs to the main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/string_list.h"
#include "platform/components/values/color.h"

namespace velmora {

// Not a scoped enumeration: other grammars number their own tokens. Function blocks are called procedures here.
enum TokenCode : int {
    T_EMPTY = 1000,
    T_INVALID = 1001,
    T_EOF = 1002,
    T_AND = 1003,
    T_BY = 1004,
    T_CASE = 1005,
    T_DIV = 1006,
    T_DO = 1007,
    T_ELSE = 1008,
    T_ELSEIF = 1009,
    T_END_CASE = 1010,
    T_END_FOR = 1011,
    T_END_IF = 1012,
    T_END_REPEAT = 1013,
    T_END_WHILE = 1014,
    T_EXIT = 1015,
    T_FALSE = 1016,
    T_FOR = 1017,
    T_IF = 1018,
    T_MOD = 1019,
    T_NOT = 1020,
    T_OF = 1021,
    T_OR = 1022,
    T_REPEAT = 1023,
    T_RETURN = 1024,
    T_THEN = 1025,
    T_TO = 1026,
    T_TRUE = 1027,
    T_UNTIL = 1028,
    T_WHILE = 1029,
    T_XOR = 1030,
    T_IDENTIFIER = 1031,
    T_PROGRAM_NAME = 1032,
    T_CURRENT_UNIT_NAME = 1033,
    T_LIBRARY_NAME = 1034,
    T_EMBEDDED = 1035,
    T_NIL = 1036,
    T_UNDER = 1037,
    T_INTEGER = 1038,
    T_BIN_INTEGER = 1039,
    T_OCTAL_INTEGER = 1040,
    T_HEX_INTEGER = 1041,
    T_REAL_LITERAL = 1042,
    T_TIME = 1043,
    T_TIME_OF_DAY = 1044,
    T_DATE = 1045,
    T_DATE_TIME = 1046,
    T_ASSIGNMENT = 1047,
    T_OUT_ASSIGNMENT = 1048,
    T_COLON = 1049,
    T_COMMA = 1050,
    T_DOT = 1051,
    T_DOTDOT = 1052,
    T_EQ = 1053,
    T_NE = 1054,
    T_GE = 1055,
    T_GT = 1056,
    T_LE = 1057,
    T_LT = 1058,
    T_LBRAC = 1059,
    T_LPAREN = 1060,
    T_RBRAC = 1061,
    T_RPAREN = 1062,
    T_MINUS = 1063,
    T_PLUS = 1064,
    T_SEMICOLON = 1065,
    T_SLASH = 1066,
    T_STAR = 1067,
    T_STARSTAR = 1068,
    T_LBRACE = 1069,
    T_RBRACE = 1070,
    T_PROGRAM = 1071,
    T_END_PROGRAM = 1072,
    T_FUNCTION = 1073,
    T_END_FUNCTION = 1074,
    T_PROCEDURE = 1075,
    T_END_PROCEDURE = 1076,
    T_USR_FUNCTION = 1077,
    T_USR_PROCEDURE = 1078,
    T_STD_FUNCTION = 1079,
    T_STD_PROCEDURE = 1080,
    T_VEL_LIB_FUNCTION = 1081,
    T_VEL_LIB_PROCEDURE = 1082,
    T_EXT_LIB_FUNCTION = 1083,
    T_EXT_LIB_PROCEDURE = 1084,
    T_IN_VAR = 1085,
    T_OUT_VAR = 1086,
    T_LOCAL_VAR = 1087,
    T_EMBEDDED_VAR = 1088,
    T_GLOBAL_VAR = 1089,
    T_LOCAL_CONST = 1090,
    T_GLOBAL_CONST = 1091,
    T_EMBEDDED_CONST = 1092,
    T_CONST_BOOL = 1093,
    T_CONST_UINT = 1094,
    T_CONST_INT = 1095,
    T_CONST_REAL = 1096,
    T_U_MINUS = 1097,
    T_U_PLUS = 1098,
    T_FIELD = 1099,
    T_ENUM_ELEMENT = 1100,
    T_IN_PARAM_NAME = 1101,
    T_IN_OUT_PARAM_NAME = 1102,
    T_OUT_PARAM_NAME = 1103,
    T_TUBE = 1104,
    T_COMMENT_LINE = 1105,
    T_COMMENT_BEGIN = 1106,
    T_COMMENT_END = 1107,
    T_STRING = 1108,
    T_END_OF_FILE = 1109,
    T_SIGNED_INTEGER = 1110,
};

// Texts with a code each. A code has at most one entry; of equal texts the first wins. Letter case is ignored.
class TTokenTexts {
public:
    void Add(int code, std::string_view text);
    std::optional<int> CodeOf(std::string_view text) const;
    std::optional<std::string> TextOf(int code) const;

private:
    THashedStringList texts_;
    std::vector<int> codes_;
};

class TDictionary {
public:
    TDictionary();  // knows T_EMPTY, T_INVALID and T_EOF

    void AddToken(int code, std::string_view name) { names_.Add(code, name); }
    void AddTokenText(int code, std::string_view text) { texts_.Add(code, text); }
    void AddReservedWord(int code, std::string_view word) { reserved_.Add(code, word); }

    std::optional<int> FindTokenByName(std::string_view name) const { return names_.CodeOf(name); }
    std::optional<int> FindReservedWord(std::string_view word) const { return reserved_.CodeOf(word); }
    bool IsReservedWord(std::string_view word) const { return FindReservedWord(word).has_value(); }
    bool HasTokenName(int code) const { return GetTokenName(code).has_value(); }
    std::optional<std::string> GetTokenName(int code) const { return names_.TextOf(code); }
    std::optional<std::string> GetTokenText(int code) const { return texts_.TextOf(code); }
    // How messages name a token: its text, else its name, else "?".
    std::string TokenDisplayText(int code) const;

private:
    TTokenTexts names_;
    TTokenTexts texts_;
    TTokenTexts reserved_;
};

// The dictionary of Structured Text.
const TDictionary& GetDictionary();

TColor GetTokenColor(int code);

}  // namespace velmora
