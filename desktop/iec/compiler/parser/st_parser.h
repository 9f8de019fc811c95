// The grammar of Structured Text: one unit, made of statements only. Identifiers must be classified beforehand.
// Its levels decide which texts pass; how operators group is for semantics/expressions.cpp to say.
#pragma once

#include "desktop/iec/compiler/parser/syntax_parser.h"

namespace velmora {

class TSyntaxParser_ST : public TCustomSyntaxParser {
public:
    explicit TSyntaxParser_ST(const TDictionary& dictionary = GetDictionary());
};

}  // namespace velmora
