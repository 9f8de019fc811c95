// The parsing engine: it checks a sequence of token codes against a grammar and describes the first error.
// It builds no tree and never backs up. A parser does not change once it is made, so one serves every text.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/model/language/tokens.h"

namespace velmora {

// A body is made of words with blanks between them: rule identifiers, the dictionary's token names, "[ optional ]",
// "{ repeated }" and, outside brackets, "|" between alternatives. An alternative is chosen by its first token.
struct TGrammarRule {
    std::string_view id;
    std::string_view name;  // for messages
    std::string_view body;
};

struct TParseResult {
    std::size_t position = 0;  // of the token in error, or of the first that the grammar did not need
    std::optional<std::string> errorText;
};

class TCustomSyntaxParser {
public:
    // The first rule is the whole text. `eofMessage` describes a text that ends too early. A bad grammar throws.
    TCustomSyntaxParser(const TDictionary& dictionary, std::span<const TGrammarRule> rules, std::string eofMessage);

    TParseResult Parse(std::span<const int> tokenCodes) const;

private:
    static constexpr int kNone = -1;

    struct GraphNode {
        int code = 0;  // a terminal's token code, or the first node of the rule that this one refers to
        bool terminal = false;
        bool optional = false;
        int skip = kNone;  // after an optional node that is absent
        int next = kNone;  // after a match
        int alt = kNone;   // in place of a node that does not match
        std::string name;
    };

    class GraphBuilder;
    class Walk;

    std::string ExpectedText(int node) const;

    std::vector<GraphNode> graph_;
    std::string eofMessage_;
};

}  // namespace velmora
