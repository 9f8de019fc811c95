// The commands that change the text, and the undo steps they record. Steps are never merged: every typed character
// is one, and a step is never recorded while one is replayed.
#include <algorithm>

#include "desktop/workbench/iec_editor/memo/syntax_memo.h"
#include "platform/base/exception.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {

namespace {

void PutU32(Bytes& block, std::size_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<std::byte>((v >> shift) & 0xFF));
}

void PutText(Bytes& block, std::string_view text) {
    for (const char c : text) block.push_back(static_cast<std::byte>(c));
}

// Reads a step block; a block shorter than its lengths gives an empty step.
struct StepReader {
    ByteView data;
    std::size_t at = 0;
    bool ok = true;

    int U32() {
        if (at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
        at += 4;
        return static_cast<int>(value);
    }
    std::string Text(int length) {
        if (length < 0 || at + static_cast<std::size_t>(length) > data.size()) {
            ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data.data() + at), static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        return text;
    }
};

int LeadingSpaces(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? static_cast<int>(line.size()) : static_cast<int>(first);
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string NormalizeLineBreaks(std::string_view text) {
    std::string normal;
    normal.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            normal += kLineBreak;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            normal += c;
        }
    }
    return normal;
}

// Replaces the first occurrence, or all, of `pattern` in `text`.
std::string ReplacePattern(std::string_view text, std::string_view pattern, std::string_view replacement, bool all,
                           bool ignoreCase) {
    if (pattern.empty()) return std::string{text};
    const std::string haystack = ignoreCase ? ToUpper(text) : std::string{text};
    const std::string needle = ignoreCase ? ToUpper(pattern) : std::string{pattern};
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, from)) {
        result.append(text.substr(from, at - from));
        result.append(replacement);
        from = at + needle.size();
        if (!all) break;
    }
    result.append(text.substr(from));
    return result;
}

}  // namespace

bool TSyntaxMemo::UndoWanted() {
    return !replaying_ && OnUndoAvailable && OnUndoAvailable(*this);
}

void TSyntaxMemo::RecordUndo(TMemoUndoKind kind, int offset, std::string_view oldText, std::string_view newText) {
    if (!UndoWanted() || !OnSaveUndo) return;
    Bytes block;
    PutU32(block, static_cast<std::size_t>(offset));
    PutU32(block, oldText.size());
    if (kind == TMemoUndoKind::Replaced) PutU32(block, newText.size());
    PutText(block, oldText);
    if (kind == TMemoUndoKind::Replaced) PutText(block, newText);
    OnSaveUndo(*this, TMemoUndoStep{.Valid = true, .Kind = static_cast<std::uint8_t>(kind), .Data = block});
}

// Every change of the text goes through here: line records when the number of lines changed, lengths, bookmarks,
// the repaint the comment rescan asks for, and OnChange.
void TSyntaxMemo::ReplaceRendered(int offset, int length, std::string_view text) {
    const int linesBefore = LineCount();
    if (length > 0) bookmarks_.CollapseRange(offset, offset + length);
    const TMemoText::Change change = text_.ReplaceRange(offset, length, text);
    const bool linesChanged = LineCount() != linesBefore;
    if (linesChanged) lineParams_.Sync(std::min(change.first, LineCount() - 1), execInfo_);
    UpdateLineLengths(change.first, change.first + std::max(change.newCount, 1) - 1);
    if (linesChanged) {
        vert_.SetRange(0, std::max(LineCount() - 1, 0));
        InvalidateFrom(change.first);
    } else if (text_.RescannedCount() > change.newCount) {
        InvalidateFrom(change.first);
    } else {
        InvalidateLines(change.first, change.first + change.newCount - 1);
    }
    bookmarks_.Shift(offset, static_cast<int>(text.size()) - length);
    bookmarks_.Rederive(offset, text_);
    caretLine_ = std::clamp(caretLine_, 0, std::max(LineCount() - 1, 0));
    TextChanged();
}

void TSyntaxMemo::EnsureLine() {
    if (!text_.Empty()) return;
    text_.Assign({std::string{}});
    lineParams_.Sync(-1, execInfo_);
    UpdateLineLengths();
}

void TSyntaxMemo::SelectColRange(int line, int fromCol, int toCol) {
    MoveCaret({toCol, line});
    SetSelection({std::max(fromCol, 0), line}, {toCol, line});
}

void TSyntaxMemo::InsertChar(char character) {
    if (!Editable() || static_cast<unsigned char>(character) < ' ') return;
    HideTextCaret();
    if (HasSelection()) DeleteSelection();
    EnsureLine();
    const int offset = GetCaretOffset();
    const int length = text_.LineLength(caretLine_);
    std::string inserted(static_cast<std::size_t>(std::max(caretCol_ - length, 0)), ' ');
    inserted += character;
    ReplaceRendered(offset, 0, inserted);
    RecordUndo(TMemoUndoKind::Inserted, offset, inserted);
    ++caretCol_;
    const int hpos = horz_.Position();
    if (caretCol_ >= hpos + VisibleColumns()) SetHorzPosition(hpos + std::max(VisibleColumns() / 2, 1));
    UpdateCaret();
    ShowTextCaret();
}

void TSyntaxMemo::DeleteChar() {
    if (!Editable() || text_.Empty()) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const int offset = GetCaretOffset();
    const std::string& line = text_.Line(caretLine_);
    const int length = static_cast<int>(line.size());
    if (caretCol_ < length) {
        const std::string removed(1, line[static_cast<std::size_t>(caretCol_)]);
        RecordUndo(TMemoUndoKind::Deleted, offset, removed);
        ReplaceRendered(offset, 1, {});
    } else if (!OnLastLine()) {
        const int padding = caretCol_ - length;
        if (padding > 0) {
            const std::string spaces(static_cast<std::size_t>(padding), ' ');
            ReplaceRendered(offset, 0, spaces);
            RecordUndo(TMemoUndoKind::Inserted, offset, spaces);
        }
        RecordUndo(TMemoUndoKind::Deleted, offset + padding, kLineBreak);
        ReplaceRendered(offset + padding, kLineBreakLength, {});
    }
    UpdateCaret();
}

int TSyntaxMemo::UnindentWidth() const {
    for (int line = caretLine_ - 1; line >= 0; --line) {
        const std::string& text = text_.Line(line);
        if (IsBlank(text)) continue;
        const int indent = LeadingSpaces(text);
        if (indent < caretCol_) return caretCol_ - indent;
    }
    return 1;
}

void TSyntaxMemo::Backspace() {
    if (!Editable() || text_.Empty()) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    if (caretCol_ == 0) {
        if (caretLine_ == 0) return;
        MoveCaret({text_.LineLength(caretLine_ - 1), caretLine_ - 1});
        DeleteChar();
        ScrollToCaret();
        return;
    }
    const std::string& line = text_.Line(caretLine_);
    const int length = static_cast<int>(line.size());
    const bool blank = IsBlank(line);
    const bool onFirstNonSpace = caretCol_ < length && LeadingSpaces(line) == caretCol_;
    const int width = blank || onFirstNonSpace ? UnindentWidth() : 1;
    SelectColRange(caretLine_, caretCol_ - width, caretCol_);
    DeleteSelection();
}

void TSyntaxMemo::DeleteWordLeft() {
    if (!Editable() || text_.Empty()) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    if (caretLine_ < topLine_ || caretLine_ >= topLine_ + VisibleLines()) ScrollToCaret(true);
    // At column 0 this is a Backspace and no more; at or beyond the end of the line it joins nothing.
    if (caretCol_ == 0) {
        Backspace();
        return;
    }
    const int from = WordLeftPos(caretLine_, caretCol_);
    SelectColRange(caretLine_, from, caretCol_);
    DeleteSelection();
}

void TSyntaxMemo::DeleteWordRight() {
    if (!Editable() || text_.Empty()) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    if (caretLine_ < topLine_ || caretLine_ >= topLine_ + VisibleLines()) ScrollToCaret(true);
    if (caretCol_ >= text_.LineLength(caretLine_)) DeleteChar();
    if (caretCol_ < text_.LineLength(caretLine_)) {
        const int to = WordRightPos(caretLine_, caretCol_);
        const int col = caretCol_;
        SelectColRange(caretLine_, col, to);
        DeleteSelection();
    }
}

void TSyntaxMemo::NewLine() {
    if (!Editable()) {
        if (!OnLastLine()) {
            MoveCaret({0, caretLine_ + 1});
            ScrollToCaret();
        }
        return;
    }
    EnsureLine();
    if (HasSelection()) DeleteSelection();
    HideTextCaret();
    const int line = caretLine_;
    const int offset = GetCaretOffset();
    std::string inserted{kLineBreak};
    ReplaceRendered(offset, 0, inserted);
    caretCol_ = 0;
    caretLine_ = line + 1;
    if (caretLine_ < LineCount() - 1) {
        int width = LeadingSpaces(text_.Line(0));
        for (int above = line; above >= 1; --above) {
            if (!text_.Line(above).empty()) {
                width = LeadingSpaces(text_.Line(above));
                break;
            }
        }
        if (width > 0) {
            if (!text_.Line(caretLine_).empty()) {
                const std::string spaces(static_cast<std::size_t>(width), ' ');
                ReplaceRendered(text_.LineStart(caretLine_), 0, spaces);
                inserted += spaces;
            }
            caretCol_ = width;
        }
    }
    RecordUndo(TMemoUndoKind::Inserted, offset, inserted);
    ScrollToCaret();
    UpdateCaret();
    ShowTextCaret();
}

void TSyntaxMemo::InsertTab() {
    if (!Editable()) {
        SetCaretCol(tabStep_ * (caretCol_ / tabStep_ + 1));
        return;
    }
    EnsureLine();
    if (HasSelection()) DeleteSelection();
    do {
        InsertChar(' ');
    } while (caretCol_ % tabStep_ != 0 && caretCol_ < maxColumn_);
    TextChanged();
}

void TSyntaxMemo::Unindent() {
    if (!Editable()) {
        SetCaretCol(std::max(caretCol_ / tabStep_ * tabStep_ - tabStep_, 0));
        return;
    }
    if (text_.Empty()) return;
    if (HasSelection()) DeleteSelection();
    const int col = caretCol_;
    int target = col - tabStep_;
    if (col < tabStep_) {
        target = 0;
    } else if (col % tabStep_ != 0) {
        target = col / tabStep_ * tabStep_;
    }
    const std::string& line = text_.Line(caretLine_);
    const int length = static_cast<int>(line.size());
    if (length < target + 1) {
        SetCaretCol(target);
        return;
    }
    int from = std::min(col, length);
    while (from > target && line[static_cast<std::size_t>(from - 1)] == ' ') --from;
    SelectColRange(caretLine_, from, col);
    DeleteSelection();
    MoveCaret({from, caretLine_});
    ScrollToCaret();
}

void TSyntaxMemo::InsertText(std::string_view text) {
    if (!Editable()) return;
    EnsureLine();
    HideTextCaret();
    const int offset = GetCaretOffset();
    const int length = text_.LineLength(caretLine_);
    std::string inserted(static_cast<std::size_t>(std::max(caretCol_ - length, 0)), ' ');
    inserted += text;
    ReplaceRendered(offset, 0, inserted);
    RecordUndo(TMemoUndoKind::Inserted, offset, inserted);
    MoveCaret(text_.OffsetToColLine(offset + static_cast<int>(inserted.size())));
    ScrollToCaret();
    ShowTextCaret();
}

void TSyntaxMemo::InsertTextEx(TColLine start, std::string_view text, bool select) {
    InsertText(text);
    if (!select || !Editable()) return;
    MoveCaret(start);
    SelectRange(GetCaretOffset(), static_cast<int>(text.size()));
}

void TSyntaxMemo::DeleteSelection() {
    if (!Editable() || !HasSelection()) return;
    const auto [start, end] = CollapseSelection();
    HideTextCaret();
    const int from = text_.ColLineToOffset(start.col, start.line);
    const int to = text_.ColLineToOffset(end.col, end.line);
    if (to > from) {
        const std::string removed = text_.Rendered(from, to - from);
        RecordUndo(TMemoUndoKind::Deleted, from, removed);
        ReplaceRendered(from, to - from, {});
    }
    MoveCaret(start);
    selStart_ = selEnd_ = Caret();
    ScrollToCaret();
    ShowTextCaret();
}

void TSyntaxMemo::ReplaceBlock(int offset, int oldLength, std::string_view newText) {
    ReplaceRendered(offset, oldLength, newText);
    Invalidate();
}

void TSyntaxMemo::ReplaceAtOffset(int offset, std::string_view oldPattern, ReplaceFlags flags,
                                  std::string_view newPattern) {
    if (!Editable() || text_.Empty()) return;
    // The text as it stands at the offset, not the pattern: a case-blind match must come back in its own case.
    const WaitCursor busy;
    const int oldLength = flags.all ? text_.TotalLength() - offset : static_cast<int>(oldPattern.size());
    const std::string oldText = text_.Rendered(offset, oldLength);
    const std::string newText = ReplacePattern(oldText, oldPattern, newPattern, flags.all, flags.ignoreCase);
    const TColLine caret = Caret();
    ReplaceBlock(offset, static_cast<int>(oldText.size()), newText);
    RecordUndo(TMemoUndoKind::Replaced, offset, oldText, newText);
    MoveCaret(caret);
}

void TSyntaxMemo::ChangeCase(bool lower) {
    if (!Editable() || !HasSelection()) return;
    const int offset = SelStartOffset();
    const std::string oldText = GetSelText();
    const std::string newText = lower ? ToLower(oldText) : ToUpper(oldText);
    const auto selection = std::pair{selStart_, selEnd_};
    ReplaceBlock(offset, static_cast<int>(oldText.size()), newText);
    RecordUndo(TMemoUndoKind::Replaced, offset, oldText, newText);
    selStart_ = selection.first;
    selEnd_ = selection.second;
}

void TSyntaxMemo::ToggleLineComments() {
    if (!Editable() || text_.Empty()) return;
    int first = caretLine_;
    int last = caretLine_;
    if (HasSelection()) {
        first = selStart_.line;
        last = selEnd_.line;
        if (selEnd_.col == 0 && last > first) --last;
    }
    CollapseSelection();
    const int start = text_.LineStart(first);
    const int end = text_.LineStart(last) + text_.LineLength(last);
    const std::string oldText = text_.Rendered(start, end - start);
    bool allCommented = true;
    for (int line = first; line <= last && allCommented; ++line) {
        const std::string& text = text_.Line(line);
        allCommented = text.compare(static_cast<std::size_t>(LeadingSpaces(text)), 2, "//") == 0;
    }
    std::string newText;
    for (int line = first; line <= last; ++line) {
        std::string text = text_.Line(line);
        if (allCommented) {
            text.erase(text.find("//"), 2);
        } else {
            text.insert(0, "//");
        }
        if (line > first) newText += kLineBreak;
        newText += text;
    }
    ReplaceBlock(start, static_cast<int>(oldText.size()), newText);
    RecordUndo(TMemoUndoKind::Replaced, start, oldText, newText);
    MoveCaret({caretCol_, std::min(last + 1, LineCount() - 1)});
    ScrollToCaret();
}

void TSyntaxMemo::CopyToClipboard() {
    if (!HasSelection()) return;
    std::string text = GetSelText();
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    Clipboard().SetText(text);
}

void TSyntaxMemo::CutToClipboard() {
    if (!Editable() || !HasSelection()) return;
    CopyToClipboard();  // throws when the clipboard refuses, and then nothing is deleted
    DeleteSelection();
}

void TSyntaxMemo::PasteFromClipboard() {
    if (!Editable() || !Clipboard().HasText()) return;
    const std::string pasted = NormalizeLineBreaks(Clipboard().Text());
    EnsureLine();
    if (HasSelection()) {
        MoveCaret(selStart_);
        DeleteSelection();
    }
    InsertText(ExpandTabs(pasted, caretCol_));
}

bool TSyntaxMemo::CanUndoRedo(TMemoUndoDirection kind) {
    if (readOnly_ || !OnCanUndo) return false;
    bool can = false;
    OnCanUndo(*this, kind, can);
    return can;
}

void TSyntaxMemo::Undo() {
    if (!CanUndoRedo(TMemoUndoDirection::Undo) || !OnLoadUndo) return;
    TUndoData step;
    OnLoadUndo(*this, TMemoUndoDirection::Undo, step);
    if (!step.valid) return;
    replaying_ = true;
    try {
        ApplyUndoStep(TMemoUndoDirection::Undo, step);
    } catch (const std::exception& error) {
        replaying_ = false;
        throw Exception{std::string{"Не удается произвести отмену действия из-за следующей ошибки:\r\n"_cp} +
                        error.what()};
    }
    replaying_ = false;
}

void TSyntaxMemo::Redo() {
    if (!CanUndoRedo(TMemoUndoDirection::Redo) || !OnLoadUndo) return;
    TUndoData step;
    OnLoadUndo(*this, TMemoUndoDirection::Redo, step);
    if (!step.valid) return;
    replaying_ = true;
    try {
        ApplyUndoStep(TMemoUndoDirection::Redo, step);
    } catch (const std::exception& error) {
        replaying_ = false;
        throw Exception{std::string{"Не удается произвести повтор действия из-за следующей ошибки:\r\n"_cp} +
                        error.what()};
    }
    replaying_ = false;
}

// Offsets of a step are exact positions of the rendered text, so the text is changed there directly rather than
// through a selection, whose columns would be cut to the line.
void TSyntaxMemo::ApplyUndoStep(TMemoUndoDirection direction, const TUndoData& step) {
    StepReader in{.data = step.data};
    const int offset = in.U32();
    const int oldLength = in.U32();
    const auto kind = static_cast<TMemoUndoKind>(step.kind);
    const int newLength = kind == TMemoUndoKind::Replaced ? in.U32() : 0;
    const std::string oldText = in.Text(oldLength);
    const std::string newText = in.Text(newLength);
    if (!in.ok) return;
    const bool undo = direction == TMemoUndoDirection::Undo;
    // A step of another kind, or one whose range is not in the text, comes from a damaged journal: applying it cut
    // to the text would change characters the engineer never touched, so it changes nothing.
    const bool replaced = kind == TMemoUndoKind::Replaced;
    if (!replaced && kind != TMemoUndoKind::Inserted && kind != TMemoUndoKind::Deleted) return;
    const bool inserts = !replaced && (kind == TMemoUndoKind::Inserted) != undo;
    const int removed = replaced ? (undo ? newLength : oldLength) : (inserts ? 0 : oldLength);
    if (offset < 0 || removed < 0 || offset > text_.TotalLength() - removed) return;
    ClearSelection();
    HideTextCaret();
    if (kind == TMemoUndoKind::Replaced) {
        if (undo) {
            ReplaceBlock(offset, newLength, oldText);
        } else {
            ReplaceBlock(offset, oldLength, newText);
        }
        EnsureLine();
        MoveCaret(text_.OffsetToColLine(offset));
    } else if ((kind == TMemoUndoKind::Inserted) == undo) {
        if (oldLength > 0) ReplaceRendered(offset, oldLength, {});
        EnsureLine();
        MoveCaret(text_.OffsetToColLine(offset));
    } else {
        EnsureLine();
        ReplaceRendered(offset, 0, oldText);
        if (undo) {
            SelectRange(offset, oldLength);
        } else {
            MoveCaret(text_.OffsetToColLine(offset + oldLength));
        }
    }
    ScrollToCaret();
    ShowTextCaret();
}

}  // namespace velmora
