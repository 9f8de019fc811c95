// A token of a unit's text on its way from the lexer to the tree builder, with what the passes have found out.
// It views the unit's text, which must outlive it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/compiler/tree/syntax_node.h"
#include "desktop/iec/model/language/tokens.h"

namespace velmora {

// Its fields are in the order that packs it best: a large unit has hundreds of thousands of tokens.
struct TTokenRecord {
    std::string_view text;
    const TCustomUnitTemplate* callee = nullptr;  // of a call
    int line = 1;
    int column = 1;
    int code = T_EOF;

    int varSegment = kVmGlobalSegment;  // of a variable or block instance, as is the next
    int varIndex = 0;
    TIecValue value{};           // of a constant
    IecTypeNo typeNo = kNoType;  // a root type
    TTypeClass typeClass = tcNone;
    bool needsInstance = false;  // a block is called by the name of its type

    TNodeSource Source() const {
        return {.kind = TMessageSourceKind::St, .token = std::string{text}, .line = line, .column = column};
    }
};

using TTokenList = std::vector<TTokenRecord>;

constexpr bool IsVariableToken(int code) {
    return code >= T_IN_VAR && code <= T_GLOBAL_VAR;
}
constexpr bool IsNamedConstToken(int code) {
    return code >= T_LOCAL_CONST && code <= T_EMBEDDED_CONST;
}
constexpr bool IsFunctionToken(int code) {
    return code == T_USR_FUNCTION || code == T_STD_FUNCTION || code == T_VEL_LIB_FUNCTION || code == T_EXT_LIB_FUNCTION;
}
constexpr bool IsBlockToken(int code) {
    return code == T_USR_PROCEDURE || code == T_STD_PROCEDURE || code == T_VEL_LIB_PROCEDURE ||
           code == T_EXT_LIB_PROCEDURE;
}

inline std::string TokenDisplayText(int code) {
    return GetDictionary().TokenDisplayText(code);
}

inline void AddErrorAtToken(std::string_view text, const TTokenRecord& token) {
    AddMessageAt(TCompileMessageKind::Error, text, token.Source());
}

}  // namespace velmora
