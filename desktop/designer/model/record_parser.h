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
        std::vector<std::string_view> lines;
        TObjectNode node;
    };

    const TObjectNode& ParseWhole(std::string_view text);
    // The property that a line holds alone, or nothing when it holds none or more than one, or not all of one.
    const std::optional<TPropertyNode>& Line(std::string_view line);

    std::unordered_map<std::string, Shape> shapes_;  // by class
    std::unordered_map<std::string_view, std::optional<TPropertyNode>> lines_;
    std::string shell_;  // room for a line between a header and an end
    TObjectNode whole_;
};

}  // namespace velmora
