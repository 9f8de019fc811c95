#include "desktop/workbench/iec_editor/memo/memo_text.h"

#include <algorithm>

namespace velmora {

TMemoText::TMemoText() {
    Assign({std::string{}});
}

std::vector<std::string> TMemoText::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

void TMemoText::Assign(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    comments_.assign(lines_.size(), {});
    starts_.assign(lines_.size(), 0);
    validStarts_ = 0;
    total_ = 0;
    for (const std::string& line : lines_) total_ += static_cast<int>(line.size()) + kLineBreakLength;
    endState_ = ScanState::Code;
    Rescan(0, LineCount());
}

void TMemoText::SetLine(int line, std::string text) {
    ReplaceLines(line, 1, {std::move(text)});
}

void TMemoText::ReplaceLines(int first, int count, std::vector<std::string> lines) {
    first = std::clamp(first, 0, LineCount());
    count = std::clamp(count, 0, LineCount() - first);
    int removedLength = 0;
    for (int i = first; i < first + count; ++i) removedLength += LineLength(i) + kLineBreakLength;
    int addedLength = 0;
    for (const std::string& text : lines) addedLength += static_cast<int>(text.size()) + kLineBreakLength;

    const ScanState start = first < LineCount() ? comments_[first].start : endState_;
    // Lines that stay are overwritten in place: moving every later line would make each key cost the whole text.
    const int newCount = static_cast<int>(lines.size());
    const int kept = std::min(count, newCount);
    for (int i = 0; i < kept; ++i) {
        lines_[static_cast<std::size_t>(first + i)] = std::move(lines[static_cast<std::size_t>(i)]);
        comments_[static_cast<std::size_t>(first + i)].entries.clear();
    }
    const auto at = static_cast<std::ptrdiff_t>(first + kept);
    if (count > newCount) {
        lines_.erase(lines_.begin() + at, lines_.begin() + first + count);
        comments_.erase(comments_.begin() + at, comments_.begin() + first + count);
    } else if (newCount > count) {
        lines_.insert(lines_.begin() + at, std::make_move_iterator(lines.begin() + kept),
                      std::make_move_iterator(lines.end()));
        comments_.insert(comments_.begin() + at, static_cast<std::size_t>(newCount - kept), LineComments{});
    }
    starts_.resize(lines_.size());
    InvalidateStarts(first);
    total_ += addedLength - removedLength;

    if (first < LineCount()) {
        comments_[first].start = start;
        Rescan(first, newCount);
    } else {
        endState_ = start;
        rescannedFirst_ = first;
        rescannedCount_ = 0;
    }
}

TMemoText::Change TMemoText::ReplaceRange(int offset, int length, std::string_view text) {
    const int total = TotalLength();
    offset = std::clamp(offset, 0, total);
    length = std::clamp(length, 0, total - offset);
    if (Empty()) {
        std::vector<std::string> lines = SplitLines(text);
        const int newCount = static_cast<int>(lines.size());
        ReplaceLines(0, 0, std::move(lines));
        return {0, 0, newCount};
    }
    // The rendered text of the lines touched, from the start of the first to the line break of the last, is edited
    // as a string and split again, so a range may begin or end anywhere, inside a line break too.
    const int first = offset >= total ? LineCount() - 1 : OffsetToLine(offset);
    const int endOffset = offset + length;
    const int last = endOffset >= total ? LineCount() - 1 : OffsetToLine(endOffset);
    const int segmentStart = LineStart(first);
    std::string segment;
    for (int i = first; i <= last; ++i) {
        segment += Line(i);
        segment += kLineBreak;
    }
    segment.replace(static_cast<std::size_t>(offset - segmentStart), static_cast<std::size_t>(length), text);
    std::vector<std::string> lines = SplitLines(segment);
    const int newCount = static_cast<int>(lines.size());
    ReplaceLines(first, last - first + 1, std::move(lines));
    return {first, last - first + 1, newCount};
}

std::string TMemoText::Rendered() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(TotalLength()));
    for (const std::string& line : lines_) {
        text += line;
        text += kLineBreak;
    }
    return text;
}

std::string TMemoText::Rendered(int offset, int length) const {
    std::string text;
    const int total = TotalLength();
    offset = std::clamp(offset, 0, total);
    length = std::clamp(length, 0, total - offset);
    if (length == 0) return text;
    int line = OffsetToLine(offset);
    int col = offset - LineStart(line);
    while (length > 0 && line < LineCount()) {
        const std::string& source = Line(line);
        const int lineLength = static_cast<int>(source.size()) + kLineBreakLength;
        const int take = std::min(length, lineLength - col);
        for (int i = col; i < col + take; ++i) {
            text += i < static_cast<int>(source.size()) ? source[static_cast<std::size_t>(i)]
                                                        : kLineBreak[static_cast<std::size_t>(i) - source.size()];
        }
        length -= take;
        col = 0;
        ++line;
    }
    return text;
}

int TMemoText::TotalLength() const {
    return total_;
}

char TMemoText::CharAt(int offset) const {
    const int line = OffsetToLine(offset);
    if (line < 0 || offset < 0) return 0;
    const auto col = static_cast<std::size_t>(offset - LineStart(line));
    const std::string& text = Line(line);
    return col < text.size() ? text[col] : kLineBreak[col - text.size()];
}

void TMemoText::InvalidateStarts(int line) const {
    validStarts_ = std::min(validStarts_, line + 1);
}

void TMemoText::ExtendStarts(int line) const {
    for (; validStarts_ <= line; ++validStarts_) {
        const auto i = static_cast<std::size_t>(validStarts_);
        starts_[i] = i == 0 ? 0 : starts_[i - 1] + static_cast<int>(lines_[i - 1].size()) + kLineBreakLength;
    }
}

int TMemoText::LineStart(int line) const {
    if (line < 0 || line >= LineCount()) return -1;
    ExtendStarts(line);
    return starts_[static_cast<std::size_t>(line)];
}

int TMemoText::OffsetToLine(int offset) const {
    if (Empty() || offset < 0 || offset >= TotalLength()) return -1;
    // Only as many starts as the offset needs, so an edit near the top costs nothing for the lines below.
    while (validStarts_ < LineCount()) {
        const auto last = static_cast<std::size_t>(validStarts_) - 1;
        if (validStarts_ > 0 && starts_[last] + static_cast<int>(lines_[last].size()) + kLineBreakLength > offset) {
            break;
        }
        ExtendStarts(validStarts_);
    }
    const auto known = starts_.begin() + validStarts_;
    const auto found = std::upper_bound(starts_.begin(), known, offset);
    return static_cast<int>(found - starts_.begin()) - 1;
}

int TMemoText::ColLineToOffset(int col, int line) const {
    if (Empty()) return -1;
    line = std::clamp(line, 0, LineCount() - 1);
    return LineStart(line) + std::clamp(col, 0, LineLength(line));
}

TColLine TMemoText::OffsetToColLine(int offset) const {
    if (offset < 0 || Empty()) return {};
    const int line = OffsetToLine(offset);
    if (line < 0) return {LineLength(LineCount() - 1), LineCount() - 1};
    return {std::min(offset - LineStart(line), LineLength(line)), line};
}

// One line of the comment scan. A quoted string hides delimiters up to the next quote, also on later lines; a block
// comment ends at the first ")" after a "*", the opening "*" included, so "(*)" is whole.
TMemoText::ScanState TMemoText::ScanLine(int line, ScanState state) {
    const std::string& text = Line(line);
    const int length = static_cast<int>(text.size());
    std::vector<LineEntry>& entries = comments_[static_cast<std::size_t>(line)].entries;
    entries.clear();
    const auto at = [&](int i) { return i >= 0 && i < length ? text[static_cast<std::size_t>(i)] : '\n'; };
    const auto findCloser = [&](int from) {
        for (int j = from; j < length; ++j) {
            if (at(j) == ')' && at(j - 1) == '*') return j;
        }
        return -1;
    };

    int i = 0;
    if (state == ScanState::String) {
        const auto quote = text.find('\'');
        if (quote == std::string::npos) return ScanState::String;
        i = static_cast<int>(quote) + 1;
    } else if (state == ScanState::Block) {
        const int closer = findCloser(0);
        if (closer < 0) return ScanState::Block;
        entries.push_back({closer, false, true});
        i = closer + 1;
    }
    while (i < length) {
        const char c = at(i);
        if (c == '\'') {
            const auto quote = text.find('\'', static_cast<std::size_t>(i) + 1);
            if (quote == std::string::npos) return ScanState::String;
            i = static_cast<int>(quote) + 1;
        } else if (c == '(' && at(i + 1) == '*') {
            entries.push_back({i, true, true});
            const int closer = findCloser(i + 2);
            if (closer < 0) return ScanState::Block;
            entries.push_back({closer, false, true});
            i = closer + 1;
        } else if (c == '/' && at(i + 1) == '/') {
            entries.push_back({i, true, false});
            entries.push_back({length - 1, false, false});
            return ScanState::Code;
        } else {
            ++i;
        }
    }
    return ScanState::Code;
}

// Scans from `first` until a line that was not changed starts in the state it had before.
void TMemoText::Rescan(int first, int changedCount) {
    rescannedFirst_ = first;
    ScanState state = first < LineCount() ? comments_[static_cast<std::size_t>(first)].start : endState_;
    int i = first;
    for (; i < LineCount(); ++i) {
        LineComments& comments = comments_[static_cast<std::size_t>(i)];
        if (i >= first + changedCount && comments.start == state) break;
        comments.start = state;
        state = ScanLine(i, state);
    }
    rescannedCount_ = i - first;
    if (i == LineCount()) endState_ = state;
}

std::vector<TCommentEntry> TMemoText::CommentEntries() const {
    std::vector<TCommentEntry> entries;
    for (int line = 0; line < LineCount(); ++line) {
        for (const LineEntry& entry : comments_[static_cast<std::size_t>(line)].entries) {
            entries.push_back({LineStart(line) + entry.col, static_cast<std::uint8_t>(entry.open),
                               static_cast<std::uint8_t>(entry.block)});
        }
    }
    return entries;
}

const TMemoText::LineEntry* TMemoText::LastEntryAtOrBefore(int line, int col, int& entryLine) const {
    const std::vector<LineEntry>& entries = comments_[static_cast<std::size_t>(line)].entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->col <= col) {
            entryLine = line;
            return &*it;
        }
    }
    // Nothing before it on its line: a comment encloses it only when the line starts inside a block comment.
    if (comments_[static_cast<std::size_t>(line)].start != ScanState::Block) return nullptr;
    for (int before = line - 1; before >= 0; --before) {
        const std::vector<LineEntry>& earlier = comments_[static_cast<std::size_t>(before)].entries;
        if (!earlier.empty()) {
            entryLine = before;
            return &earlier.back();
        }
    }
    return nullptr;
}

std::optional<TCommentSpan> TMemoText::SpanOfOpening(int line, const LineEntry& entry) const {
    TCommentSpan span{.open = LineStart(line) + entry.col, .close = -1, .block = entry.block};
    const std::vector<LineEntry>& entries = comments_[static_cast<std::size_t>(line)].entries;
    const auto index = static_cast<std::size_t>(&entry - entries.data());
    if (index + 1 < entries.size()) {
        span.close = LineStart(line) + entries[index + 1].col;
        return span;
    }
    for (int after = line + 1; after < LineCount(); ++after) {
        const std::vector<LineEntry>& later = comments_[static_cast<std::size_t>(after)].entries;
        if (!later.empty()) {
            span.close = LineStart(after) + later.front().col;
            break;
        }
    }
    return span;
}

std::optional<TCommentSpan> TMemoText::FindEnclosing(int offset) const {
    if (Empty() || offset < 0) return std::nullopt;
    int line = OffsetToLine(offset);
    if (line < 0) line = LineCount() - 1;
    const int col = offset - LineStart(line);
    int entryLine = 0;
    const LineEntry* entry = LastEntryAtOrBefore(line, col, entryLine);
    if (entry == nullptr) return std::nullopt;
    if (entry->open) return SpanOfOpening(entryLine, *entry);
    // A closing delimiter belongs to its comment.
    if (entryLine != line || entry->col != col) return std::nullopt;
    const std::vector<LineEntry>& entries = comments_[static_cast<std::size_t>(line)].entries;
    const auto index = static_cast<std::size_t>(entry - entries.data());
    if (index > 0) return SpanOfOpening(line, entries[index - 1]);
    int openLine = 0;
    const LineEntry* opening = LastEntryAtOrBefore(line, -1, openLine);
    return opening != nullptr ? SpanOfOpening(openLine, *opening) : std::nullopt;
}

TCommentPos TMemoText::CommentPosKind(int offset) const {
    const std::optional<TCommentSpan> span = FindEnclosing(offset);
    if (!span) return TCommentPos::None;
    if (span->block) {
        if (offset == span->open) return TCommentPos::BlockOpenParen;
        if (offset == span->open + 1) return TCommentPos::BlockOpenStar;
        if (span->close >= 0 && offset == span->close - 1) return TCommentPos::BlockCloseStar;
        if (span->close >= 0 && offset == span->close) return TCommentPos::BlockCloseParen;
    } else {
        if (offset == span->open) return TCommentPos::LineFirstSlash;
        if (offset == span->open + 1) return TCommentPos::LineSecondSlash;
    }
    return TCommentPos::Inside;
}

}  // namespace velmora
