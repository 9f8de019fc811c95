// Stored text to its tree. The text may come from anywhere: nesting is bounded, and nothing is read past its end.
#pragma once

#include <cstddef>
#include <memory>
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

// One object read a child at a time, so that a long text never stands whole as a tree: the header and the properties
// at once, then each child of the root when it is asked for. A fault in the text throws as ParseObjectText would, on
// the same line, when the part that holds it is reached.
class TObjectTextCursor {
public:
    explicit TObjectTextCursor(std::string_view text);
    TObjectTextCursor(const TObjectTextCursor&) = delete;
    TObjectTextCursor& operator=(const TObjectTextCursor&) = delete;
    ~TObjectTextCursor();

    // The root without its children.
    const TObjectNode& Head() const { return head_; }
    // Replaces `child` with the next child, or gives false once the root's end is passed.
    bool NextChild(TObjectNode& child);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TObjectNode head_;
    bool ended_ = false;
};

}  // namespace velmora
