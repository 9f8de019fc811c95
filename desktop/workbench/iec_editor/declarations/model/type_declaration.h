// The one-line declaration of a data type that the engineer types into the type list: an array, an enumeration, a
// subrange, or the name of a type to derive from. Keywords are written in any letter case; nothing after a complete
// declaration is looked at.
#pragma once

#include <string>
#include <string_view>

#include "desktop/iec/model/language/tokens.h"
#include "desktop/iec/model/types/data_type.h"

namespace velmora {

class TCustomUnitContainer;

enum TypeDeclToken : int {
    TT_ARRAY = 1003,
    TT_COMMA = 1004,
    TT_DOTDOT = 1005,
    TT_ENUMERATION = 1006,
    TT_IDENTIFIER = 1007,
    TT_INTEGER = 1008,
    TT_LBRAC = 1009,
    TT_LPAREN = 1010,
    TT_OF = 1011,
    TT_RBRAC = 1012,
    TT_RPAREN = 1013,
    TT_SUBRANGE = 1014,
    TT_TYPE_NAME = 1015,  // an identifier that names a known data type
};

// Made and filled on first use.
const TDictionary& GetTypeDeclDictionary();

struct TTypeDeclaration {
    // A new unnamed type of number 0 for an array, an enumeration or a subrange.
    Owned<TDataType> created;
    // The known type that a derived declaration names; its list keeps it.
    TDataType* existing = nullptr;
    // The text of the error box; empty after success.
    std::string error;

    bool Succeeded() const { return error.empty(); }
    TDataType* Type() const { return created ? created.Get() : existing; }
};

// `unit` decides which type names are known: its program's types, then the libraries', then the basic ones.
TTypeDeclaration ParseTypeDeclaration(std::string_view text, const TCustomUnitContainer* unit);

}  // namespace velmora
