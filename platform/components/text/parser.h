// Stored text to its tree. The text may come from anywhere: nesting is bounded, and nothing is read past its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/exception.h"
#include "platform/components/text/nodes.h"

namespace velmora {

// Objects, lists and collections together.
inline constexpr int kMaxTextNesting = 128;

class EParserError : public Exception {
public:
    EParserError(const std::string& message, int line)
        : Exception{message + " on line " + std::to_string(line)}, line_{line} {}

    int Line() const { return line_; }

private:
    int line_;
};

// Reads one object and ignores what follows its `end`. The second form starts at `offset` and moves it past the object.
TObjectNode ParseObjectText(std::string_view text);
TObjectNode ParseObjectText(std::string_view text, std::size_t& offset);

}  // namespace velmora
