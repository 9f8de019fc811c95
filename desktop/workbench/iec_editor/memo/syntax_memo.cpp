// The state of the editor control: text assignment, caret, selection, line records, bookmarks and breakpoints.
#include "desktop/workbench/iec_editor/memo/syntax_memo.h"

#include <algorithm>

#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/text_metrics.h"
#include "platform/os/cp1251.h"

namespace velmora {

VELMORA_DESCRIBE(TSyntaxMemo) {
    c.Property("TabStep", &TSyntaxMemo::TabStep, &TSyntaxMemo::SetTabStep).Default(4);
}

void TSyntaxMemo::Init() {
    Inherited::Init();
    SetControlOption(TControlOption::csOpaque);
    SetParentColor(false);
    SetParentBackground(false);
    SetColor(clWindow);
    SetShowHint(true);
    SetCursor(TCursor::crIBeam);
    SetTabStop(true);
    SetBorderStyle(TBorderStyle::bsNone);
    Font().SetName("Courier New");
    Font().SetSize(10);
    lineParams_.Attach(&text_);
    lineParams_.Sync(-1, nullptr);
    UpdateLineLengths();
    ShowScrollBars(true, true);
    ConnectScrollBars();
    ReadMetrics();
    UpdateScrollBars();
}

void TSyntaxMemo::Done() {
    blink_.Stop();
    lineParams_.Clear(execInfo_);
    Inherited::Done();
}

void TSyntaxMemo::ReadMetrics() {
    if (!CanMeasureText()) return;
    const TFontMetrics& metrics = FontMetrics(Font().Data());
    if (metrics.Advance('0') > 0) charWidth_ = metrics.Advance('0');
    if (metrics.height > 0) lineHeight_ = metrics.height;
}

void TSyntaxMemo::FontChanged() {
    Inherited::FontChanged();
    ReadMetrics();
    UpdateScrollBars();
}

void TSyntaxMemo::Resize() {
    UpdateScrollBars();
    Inherited::Resize();
}

std::string TSyntaxMemo::ExpandTabs(std::string_view text, int startCol) const {
    std::string expanded;
    expanded.reserve(text.size());
    int col = startCol;
    for (const char c : text) {
        if (c == '\t') {
            const int spaces = tabStep_ - col % tabStep_;
            expanded.append(static_cast<std::size_t>(spaces), ' ');
            col += spaces;
            continue;
        }
        expanded += c;
        if (c == '\n') {
            col = 0;
        } else if (c == '\r' || static_cast<unsigned char>(c) >= ' ') {
            ++col;
        }
    }
    return expanded;
}

void TSyntaxMemo::AssignLines(std::vector<std::string> lines) {
    const WaitCursor busy;
    for (std::string& line : lines) {
        if (line.find('\t') != std::string::npos) line = ExpandTabs(line, 0);
    }
    lineParams_.Clear(execInfo_);
    text_.Assign(std::move(lines));
    lineParams_.Sync(-1, execInfo_);
    UpdateLineLengths();
    caretCol_ = caretLine_ = 0;
    selStart_ = selEnd_ = {};
    topLine_ = 0;
    horz_.SetPosition(0);
    UpdateScrollBars();
    vert_.SetPosition(0);
    TextChanged();
    Invalidate();
}

void TSyntaxMemo::AssignText(std::string_view text) {
    AssignLines(TMemoText::SplitLines(text));
}

void TSyntaxMemo::SetLine(int line, std::string_view text) {
    if (line < 0 || line >= LineCount()) return;
    const std::string expanded = ExpandTabs(text.substr(0, text.find_first_of("\r\n")), 0);
    ReplaceRendered(text_.LineStart(line), text_.LineLength(line), expanded);
    MoveCaret(Caret());
}

void TSyntaxMemo::SetTabStep(int step) {
    tabStep_ = std::max(step, 1);
    TextChanged();
}

void TSyntaxMemo::UpdateLineLengths() {
    UpdateLineLengths(0, LineCount() - 1);
}

void TSyntaxMemo::UpdateLineLengths(int from, int to) {
    if (from > to) std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, std::min(LineCount(), lineParams_.Count()) - 1);
    if (from > to) return;
    int longest = 0;
    for (int line = from; line <= to; ++line) {
        const int length = text_.LineLength(line);
        lineParams_.Items(line).Length = static_cast<std::uint16_t>(std::min(length, 0xFFFF));
        longest = std::max(longest, length);
    }
    const int maxColumn = std::max(longest, kMinMaxColumn);
    if (maxColumn == maxColumn_) return;
    maxColumn_ = maxColumn;
    horz_.SetRange(0, maxColumn_ - 1);
}

void TSyntaxMemo::TextChanged() {
    Fire(OnChange, *this);
}

// Caret and selection.

int TSyntaxMemo::GetCaretOffset() const {
    return text_.ColLineToOffset(caretCol_, caretLine_);
}

void TSyntaxMemo::SetCaretOffset(int offset) {
    if (text_.Empty()) return;
    const TColLine place = text_.OffsetToColLine(offset);
    InvalidateCaretRect();
    caretCol_ = place.col;
    caretLine_ = place.line;
    ScrollToCaret();
    UpdateCaret();
}

void TSyntaxMemo::SetCaretCol(int col) {
    col = std::clamp(col, 0, maxColumn_);
    if (col == caretCol_) return;
    HideTextCaret();
    caretCol_ = col;
    ScrollToCaret();
    ShowTextCaret();
    UpdateCaret();
}

void TSyntaxMemo::SetCaretLine(int line) {
    line = std::clamp(line, 0, std::max(LineCount() - 1, 0));
    if (line == caretLine_) return;
    HideTextCaret();
    caretLine_ = line;
    ScrollToCaret();
    ShowTextCaret();
    UpdateCaret();
}

void TSyntaxMemo::MoveCaret(TColLine place) {
    InvalidateCaretRect();
    caretCol_ = std::clamp(place.col, 0, maxColumn_);
    caretLine_ = std::clamp(place.line, 0, std::max(LineCount() - 1, 0));
    UpdateCaret();
}

int TSyntaxMemo::SelStartOffset() const {
    return HasSelection() ? text_.ColLineToOffset(selStart_.col, selStart_.line) : 0;
}

std::string TSyntaxMemo::GetSelText() const {
    if (!HasSelection() || text_.Empty()) return {};
    const int from = text_.ColLineToOffset(selStart_.col, selStart_.line);
    const int to = text_.ColLineToOffset(selEnd_.col, selEnd_.line);
    return text_.Rendered(from, to - from);
}

void TSyntaxMemo::SelectRange(int offset, int length) {
    if (text_.Empty()) return;
    const TColLine from = text_.OffsetToColLine(offset);
    const TColLine to = text_.OffsetToColLine(offset + length);
    ClearSelection();
    MoveCaret(to);
    if (length != 0) SetSelection(std::min(from, to), std::max(from, to));
    ScrollToCaret();
}

void TSyntaxMemo::SelectAll() {
    if (text_.Empty()) return;
    const TColLine end{text_.LineLength(LineCount() - 1), LineCount() - 1};
    MoveCaret(end);
    SetSelection({}, end);
    SetTopLine(std::max(LineCount() - VisibleLines(), 0));
    ScrollToCaret();
    Invalidate();
}

void TSyntaxMemo::ClearSelection() {
    CollapseSelection();
}

std::pair<TColLine, TColLine> TSyntaxMemo::CollapseSelection() {
    const std::pair former{selStart_, selEnd_};
    if (former.first != former.second) InvalidateLines(former.first.line, former.second.line);
    selStart_ = selEnd_ = Caret();
    return former;
}

void TSyntaxMemo::SetSelection(TColLine start, TColLine end) {
    if (selStart_ != selEnd_) InvalidateLines(selStart_.line, selEnd_.line);
    selStart_ = start;
    selEnd_ = end;
    if (start != end) InvalidateLines(start.line, end.line);
}

// Bookmarks and breakpoints.

void TSyntaxMemo::BookmarkCommand(char key, bool jump) {
    if (key < '0' || key > '9') return;
    const int index = key == '0' ? TBookmarks::kCount - 1 : key - '1';
    const TBookmark& mark = bookmarks_.GetBookmark(index);
    if (!jump) {
        if (mark.IsSet != 0 && mark.Line == caretLine_) {
            bookmarks_.ClearBookmark(index);
        } else if (!text_.Empty()) {
            bookmarks_.SetBookmark(index, GetCaretOffset(), caretLine_, caretCol_);
        }
    } else if (mark.IsSet != 0) {
        SetCaretOffset(mark.Offset);
    }
    Invalidate();
}

void TSyntaxMemo::SetExecInfo(TExecInfo* info) {
    if (info == execInfo_) return;
    lineParams_.UnbindAll(execInfo_);
    execInfo_ = info;
    currentPoint_ = viewedPoint_ = -1;
    lineParams_.BindAll(execInfo_);
    Invalidate();
}

void TSyntaxMemo::SetExecPoints(int current, int viewed) {
    currentPoint_ = current;
    viewedPoint_ = viewed;
    Invalidate();
}

int TSyntaxMemo::ExecLine(int point) const {
    if (execInfo_ == nullptr || point < 0 || point >= static_cast<int>(execInfo_->entries.size())) return -1;
    return execInfo_->entries[static_cast<std::size_t>(point)].sourcePos;
}

void TSyntaxMemo::ToggleBreakpoint(int line) {
    if (line < 0 || line >= lineParams_.Count()) return;
    TLineParam& record = lineParams_.Items(line);
    record.Flags = (record.Flags & TLineParam::kBreakpoint) != 0 ? 0 : TLineParam::kBreakpoint;
    const int point = record.Point;
    if (execInfo_ != nullptr) {
        if (point >= 0 && point < static_cast<int>(execInfo_->entries.size())) {
            TExecEntry& entry = execInfo_->entries[static_cast<std::size_t>(point)];
            entry.breakpoint = !entry.breakpoint;
            entry.reserved = false;
        } else {
            record.Flags |= TLineParam::kNoPoint;
        }
    }
    InvalidateLines(line, line);
    if (execInfo_ != nullptr && point >= 0 && OnBreakpointChange) OnBreakpointChange(*this, execInfo_, point);
}

void TSyntaxMemo::SetBreakpointMark(int line, bool on) {
    if (line < 0 || line >= lineParams_.Count()) return;
    TLineParam& record = lineParams_.Items(line);
    if (on) {
        record.Flags |= TLineParam::kBreakpoint;
    } else {
        record.Flags &= static_cast<std::uint16_t>(~TLineParam::kBreakpoint);
    }
    InvalidateLines(line, line);
}

void TSyntaxMemo::SetKeywordColor(std::string_view word, TColor color) {
    keywordColors_[ToUpper(word)] = color;
}

TColor TSyntaxMemo::KeywordColor(std::string_view word, TColor defaultColor) const {
    if (keywordColors_.empty()) return defaultColor;
    const auto found = keywordColors_.find(ToUpper(word));
    return found != keywordColors_.end() ? found->second : defaultColor;
}

// Search.

namespace {

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

int TSyntaxMemo::SearchText(std::string_view pattern, TFindOptions options) const {
    if (pattern.empty() || text_.Empty()) return -1;
    const bool down = options.Has(TFindOption::frDown);
    int start = GetCaretOffset();
    if (HasSelection()) {
        const TColLine from = down ? selEnd_ : selStart_;
        start = text_.ColLineToOffset(from.col, from.line);
    }
    std::string haystack = text_.Rendered();
    std::string needle{pattern};
    if (!options.Has(TFindOption::frMatchCase)) {
        haystack = ToUpper(haystack);
        needle = ToUpper(needle);
    }
    const bool wholeWord = options.Has(TFindOption::frWholeWord);
    const auto accepts = [&](std::size_t at) {
        if (!wholeWord) return true;
        const std::size_t after = at + needle.size();
        if (after < haystack.size() && IsWordChar(haystack[after])) return false;
        return static_cast<int>(at) == start || at == 0 || !IsWordChar(haystack[at - 1]);
    };
    if (down) {
        for (std::size_t at = haystack.find(needle, static_cast<std::size_t>(start)); at != std::string::npos;
             at = haystack.find(needle, at + 1)) {
            if (accepts(at)) return static_cast<int>(at);
        }
        return -1;
    }
    if (static_cast<int>(needle.size()) > start) return -1;
    for (std::size_t at = haystack.rfind(needle, static_cast<std::size_t>(start) - needle.size());
         at != std::string::npos; at = at == 0 ? std::string::npos : haystack.rfind(needle, at - 1)) {
        if (accepts(at)) return static_cast<int>(at);
    }
    return -1;
}

}  // namespace velmora
