// The texts of an undo step's records, parsed. A step holds one text for each component it concerns, every property
// written, so a text is mostly the lines of the one before it of the same class, and a line that differs has mostly
// been met before: the tree of the last text of each class is kept and only its lines that differ are replaced, each
// from the first parse of that line. The trees are those that ParseObjectText gives, and so are its failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/components/text/nodes.h"

namespace velmora {

class TRecordParser {
public:
    // The texts must outlive the parser. The tree stays as it is until the next call.
    const TObjectNode& Parse(std::string_view text);

private:
    struct Shape {
        std::vector<std::string_view> lines;  // each with its line break
        // Whether the lines lie one after another in the last text of the class, up to `end`.
        bool runOn = false;
        const char* end = nullptr;
        TObjectNode node;
    };
    // A header as the parser reads it, but for the component's name; nothing when it is not one alone.
    struct Header {
        std::optional<TObjectNode> node;
        Shape* shape = nullptr;
    };

    const TObjectNode& ParseWhole(std::string_view text);
    // The header of a text, with the shape of its class; nothing when the text must go to the parser whole.
    const Header* HeaderOf(std::string_view line, std::string_view& name);
    // Keeps a plain header that is kept for the next one, and gives it.
    const Header* Keep(std::string_view line, std::size_t space, std::size_t colon, const Header& header);
    // The property that a line holds alone, or nothing when it holds none or more than one, or not all of one.
    const std::optional<TPropertyNode>& Line(std::string_view line);

    std::unordered_map<std::string, Shape> shapes_;    // by class; a shape that failed is emptied, never removed
    std::unordered_map<std::string, Header> headers_;  // by header with the name put as "A"
    std::unordered_map<std::string_view, std::optional<TPropertyNode>> lines_;
    // The last plain header that was kept, split around its name: the next record's is mostly the same but for it.
    std::string lastHead_;  // the keyword and its blank
    std::string lastTail_;  // from the colon on
    const Header* lastHeader_ = nullptr;
    std::string shell_;  // room for a line between a header and an end
    std::string key_;    // room for a header's key
    Header odd_;         // the last header that is not kept
    TObjectNode whole_;
};

}  // namespace velmora
