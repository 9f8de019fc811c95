#include "desktop/iec/compiler/parser/syntax_parser.h"

#include <algorithm>
#include <utility>

#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

// Rules within rules: some 200 parentheses, or 400 statements.
constexpr int kMaxRuleDepth = 2400;

}  // namespace

// Node i is the first of rule i; every bracketed part becomes a rule without a name.
class TCustomSyntaxParser::GraphBuilder {
public:
    GraphBuilder(const TDictionary& dictionary, std::span<const TGrammarRule> rules)
        : dictionary_{dictionary}, rules_{rules}, graph_(rules.size()) {}

    std::vector<GraphNode> Build() && {
        for (int rule = 0; rule < std::ssize(rules_); ++rule) {
            rest_ = rules_[rule].body;
            for (int first = rule; ReadSequence(first) == "|";) {
                const int alternative = NewGraphNode();
                graph_[first].alt = alternative;
                first = alternative;
            }
        }
        return std::move(graph_);
    }

private:
    static bool EndsSequence(std::string_view word) {
        return word.empty() || word == "|" || word == "]" || word == "}";
    }

    std::string_view TakeWord() {
        const std::string_view word = rest_.substr(0, rest_.find(' '));
        rest_.remove_prefix(std::min(word.size() + 1, rest_.size()));
        return word;
    }

    int NewGraphNode() {
        graph_.emplace_back();
        return static_cast<int>(graph_.size()) - 1;
    }

    // Gives the word that ended it.
    std::string_view ReadSequence(int node) {
        for (std::string_view word = TakeWord();;) {
            const bool repeats = word == "{";
            graph_[node] = repeats || word == "[" ? ReadGroup() : Symbol(word);
            word = TakeWord();
            const int following = EndsSequence(word) ? kNone : NewGraphNode();
            graph_[node].skip = following;
            graph_[node].next = repeats ? node : following;
            if (following == kNone) return word;
            node = following;
        }
    }

    GraphNode ReadGroup() {
        const int first = NewGraphNode();
        ReadSequence(first);
        return {.code = first, .optional = true};
    }

    GraphNode Symbol(std::string_view word) const {
        if (const auto rule = std::ranges::find(rules_, word, &TGrammarRule::id); rule != rules_.end()) {
            return {.code = static_cast<int>(rule - rules_.begin()), .name = std::string{rule->name}};
        }
        const std::optional<int> token = dictionary_.FindTokenByName(word);
        if (!token) throw Exception{Format("Ошибка инициализации синтаксического графа: %s"_cp, word)};
        return {.code = *token, .terminal = true, .name = dictionary_.TokenDisplayText(*token)};
    }

    const TDictionary& dictionary_;
    const std::span<const TGrammarRule> rules_;
    std::vector<GraphNode> graph_;
    std::string_view rest_;
};

class TCustomSyntaxParser::Walk {
public:
    enum class Status { Matched, NotApplicable, Error, TooDeep };

    Walk(std::span<const GraphNode> graph, std::span<const int> codes) : graph_{graph}, codes_{codes} {}

    std::size_t Position() const { return position_; }
    int Current() const { return position_ < codes_.size() ? codes_[position_] : T_EOF; }
    int Expected() const { return expected_; }

    // A rule does not apply if its first symbol does not fit; once one has, any mismatch is an error.
    Status Rule(int index, int depth) {
        if (depth > kMaxRuleDepth) return Status::TooDeep;
        for (bool begun = false; index != kNone;) {
            const GraphNode& node = graph_[index];
            const Status status = node.terminal ? Terminal(node.code) : Rule(node.code, depth + 1);
            if (status == Status::Matched) {
                begun = true;
                index = Expect(node.next);
            } else if (status != Status::NotApplicable) {
                return status;
            } else if (node.optional) {
                index = Expect(node.skip);
            } else if (node.alt != kNone) {
                index = node.alt;
            } else {
                return begun ? Status::Error : Status::NotApplicable;
            }
        }
        return Status::Matched;
    }

private:
    Status Terminal(int code) {
        if (Current() != code) return Status::NotApplicable;
        ++position_;
        return Status::Matched;
    }

    int Expect(int index) {
        if (index != kNone) expected_ = index;
        return index;
    }

    const std::span<const GraphNode> graph_;
    const std::span<const int> codes_;
    std::size_t position_ = 0;
    int expected_ = 0;  // the node that the walk last went on to, at whatever level
};

TCustomSyntaxParser::TCustomSyntaxParser(const TDictionary& dictionary, std::span<const TGrammarRule> rules,
                                         std::string eofMessage)
    : graph_{GraphBuilder{dictionary, rules}.Build()}, eofMessage_{std::move(eofMessage)} {}

TParseResult TCustomSyntaxParser::Parse(std::span<const int> tokenCodes) const {
    Walk walk{graph_, tokenCodes};
    const Walk::Status status = walk.Rule(0, 0);
    TParseResult result{.position = walk.Position()};
    if (status == Walk::Status::TooDeep) {
        result.errorText = "Слишком глубокая вложенность операторов или выражений"_cp;
    } else if (status != Walk::Status::Matched) {
        result.errorText =
            walk.Current() == T_EOF ? eofMessage_ : Format("Ожидается: %s"_cp, ExpectedText(walk.Expected()));
    }
    return result;
}

std::string TCustomSyntaxParser::ExpectedText(int index) const {
    const GraphNode* node = &graph_[index];
    std::string text = node->optional ? ExpectedText(node->code) : node->name;
    while (node->alt != kNone) {
        node = &graph_[node->alt];
        text = Format("%s | %s", text, node->name);
    }
    return text;
}

}  // namespace velmora
