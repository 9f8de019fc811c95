// The tokens of Structured Text, for the compiler and for the editor's colouring.
// It only delimits and names literals; their values are read later.
#pragma once

#include "desktop/iec/compiler/scanner/lexer.h"

namespace velmora {

class TLexicParser_ST : public TCustomLexicParser {
public:
    explicit TLexicParser_ST(const TDictionary& dictionary = GetDictionary());
};

}  // namespace velmora
