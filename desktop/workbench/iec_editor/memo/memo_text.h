// The lines of a Structured Text editor with what every edit must keep up to date: the character offset of each line
// (every line counts a CR LF after it, the last one too) and the comment ranges. Both are kept per line, so an edit
// costs what the edited lines and the lines whose comment state it changes cost, not the whole text.
// No Qt and no controls: the editor control owns one, on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/strings.h"

namespace velmora {

inline constexpr int kLineBreakLength = static_cast<int>(kLineBreak.size());

#pragma pack(push, 1)
// One delimiter of a comment: the "(" of "(*", the ")" of "*)", the first "/" of "//" or the last character of its
// line.
struct TCommentEntry {
    std::int32_t Offset = 0;
    std::uint8_t IsOpen = 0;
    std::uint8_t IsBlock = 0;
    bool operator==(const TCommentEntry&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(TCommentEntry) == 6);

// The comment that holds an offset.
struct TCommentSpan {
    int open = 0;        // offset of its opening delimiter
    int close = -1;      // offset of its last character; -1 when it runs to the end of the text
    bool block = false;  // "(*" ... "*)", else "//"
};

// Where an offset lies within a comment, which tells an edit how much of the view to repaint.
enum class TCommentPos : int {
    None = 0,
    Inside = 1,
    BlockOpenParen = 2,
    BlockOpenStar = 3,
    BlockCloseStar = 4,
    BlockCloseParen = 5,
    LineFirstSlash = 6,
    LineSecondSlash = 7,
};

// (column, line), both from 0.
struct TColLine {
    int col = 0;
    int line = 0;
    bool operator==(const TColLine&) const = default;
    auto operator<=>(const TColLine& other) const {
        return line != other.line ? line <=> other.line : col <=> other.col;
    }
};

class TMemoText {
public:
    // What a range replacement did to the lines: `count` old lines from `first` became `newCount` lines.
    struct Change {
        int first = 0;
        int count = 0;
        int newCount = 0;
    };

    TMemoText();

    int LineCount() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::string& Line(int line) const { return lines_[static_cast<std::size_t>(line)]; }
    int LineLength(int line) const { return static_cast<int>(Line(line).size()); }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Assign(std::vector<std::string> lines);
    void SetLine(int line, std::string text);
    // Replaces `count` lines from `first` by `lines`.
    void ReplaceLines(int first, int count, std::vector<std::string> lines);
    // Replaces characters of the rendered text; the range is cut to the text.
    Change ReplaceRange(int offset, int length, std::string_view text);

    // Every line followed by CR LF.
    std::string Rendered() const;
    std::string Rendered(int offset, int length) const;
    int TotalLength() const;
    // The character of the rendered text at an offset; 0 outside it.
    char CharAt(int offset) const;

    // -1 without lines or beyond the last line.
    int LineStart(int line) const;
    // -1 beyond the text or without lines.
    int OffsetToLine(int offset) const;
    // The column is cut to the line; -1 without lines.
    int ColLineToOffset(int col, int line) const;
    // A negative offset gives (0, 0); one at or past the end of the text the end of the last line.
    TColLine OffsetToColLine(int offset) const;

    // Comments. Entries are those of the whole text in offset order; the list is built when asked for.
    std::vector<TCommentEntry> CommentEntries() const;
    std::optional<TCommentSpan> FindEnclosing(int offset) const;
    TCommentPos CommentPosKind(int offset) const;
    // Lines whose comment state the last change rescanned, for repainting: from `first`, `count` of them.
    int RescannedFirst() const { return rescannedFirst_; }
    int RescannedCount() const { return rescannedCount_; }

    // Splits a text at CR LF, LF or CR; a final break ends the last line and adds none.
    static std::vector<std::string> SplitLines(std::string_view text);

private:
    enum class ScanState : std::uint8_t { Code, Block, String };

    // A comment delimiter within its line.
    struct LineEntry {
        std::int32_t col = 0;
        bool open = false;
        bool block = false;
    };
    struct LineComments {
        ScanState start = ScanState::Code;  // at the first character of the line
        std::vector<LineEntry> entries;
    };

    ScanState ScanLine(int line, ScanState state);
    void Rescan(int first, int changedCount);
    void InvalidateStarts(int line) const;
    void ExtendStarts(int line) const;
    const LineEntry* LastEntryAtOrBefore(int line, int col, int& entryLine) const;
    std::optional<TCommentSpan> SpanOfOpening(int line, const LineEntry& entry) const;

    std::vector<std::string> lines_;
    std::vector<LineComments> comments_;
    ScanState endState_ = ScanState::Code;
    // starts_[i] is right for i < validStarts_.
    mutable std::vector<int> starts_;
    mutable int validStarts_ = 0;
    int total_ = 0;
    int rescannedFirst_ = 0;
    int rescannedCount_ = 0;
};

}  // namespace velmora
