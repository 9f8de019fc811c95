// The code editor control of the Structured Text pages: a self-drawn, syntax-colouring text editor with its own caret,
// virtual space right of every line, a gutter of breakpoints and bookmarks, and undo steps whose storage the host
// provides. Offsets count a CR LF after every line. The control links no Qt; platform/ui shows it.
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/common/commands/find_options.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/iec/compiler/core/exec_info.h"
#include "desktop/workbench/iec_editor/memo/line_params.h"
#include "desktop/workbench/iec_editor/memo/memo_text.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/timer.h"
#include "platform/controls/stock/scroll_box.h"

namespace velmora {

class TSyntaxMemo;

// One colour run of a word, as OnGetTokens gives it.
struct TMemoToken {
    std::string text;
    TColor color = clWindowText;
};
using TMemoTokens = std::vector<TMemoToken>;

// Undo step kinds and the step that leaves through OnSaveUndo. The block belongs to the control until the call
// returns: offset, length(s), then the characters, little-endian.
enum class TMemoUndoKind : std::uint8_t { Inserted = 1, Deleted = 2, Replaced = 6 };
enum class TMemoUndoDirection : int { Undo = 1, Redo = 2 };

struct TMemoUndoStep {
    bool Valid = true;
    std::uint8_t Kind = 0;
    ByteView Data;
};

// The model of one scroll bar of the control; it drives the frame's bar and follows its input.
class TSyntaxScrollBar {
public:
    enum class Kind : std::uint8_t { Horizontal = 0, Vertical = 1 };

    TSyntaxScrollBar(TSyntaxMemo& owner, Kind kind) : owner_{owner}, kind_{kind} {}

    std::function<void(TSyntaxScrollBar& sender, TScrollCode code, int& position)> OnScroll;
    std::function<void(TSyntaxScrollBar& sender)> OnChange;
    std::function<void(TSyntaxScrollBar& sender)> OnParamsChange;

    Kind GetKind() const { return kind_; }
    int Position() const { return position_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int PageSize() const { return pageSize_; }
    int SmallChange() const { return smallChange_; }
    bool Tracking = true;
    bool Visible = true;

    void SetParams(int min, int max, int smallChange, int pageSize);
    void SetPositionEx(int position, TScrollCode code);
    void SetPosition(int position) { SetPositionEx(position, TScrollCode::scEndScroll); }
    void ScrollBy(int delta) {
        if (delta != 0) SetPosition(position_ + delta);
    }
    void SetMin(int min) { SetParams(min, max_, smallChange_, pageSize_); }
    void SetMax(int max) { SetParams(min_, max, smallChange_, pageSize_); }
    void SetPageSize(int page) { SetParams(min_, max_, smallChange_, page); }
    void SetRange(int min, int max);
    void BeginUpdate() { ++updateLock_; }
    void EndUpdate();
    // What the user did on the window's bar.
    void ScrollMessage(TScrollCode code, int trackPosition);
    void UpdateScrollInfo();

private:
    int Limit(int position) const;

    TSyntaxMemo& owner_;
    Kind kind_;
    int position_ = 0;
    int min_ = 0;
    int max_ = 0;
    int pageSize_ = 100;
    int smallChange_ = 1;
    int updateLock_ = 0;
};

class TSyntaxMemo : public TScrollingControl {
    VELMORA_CLASS(TSyntaxMemo, TScrollingControl)

    static constexpr int kMinMaxColumn = 4096;
    static constexpr int kDefaultGutterWidth = 32;
    static constexpr int kCaretWidth = 2;

    // Host events; none is required.
    TNotifyEvent OnChange;
    TNotifyEvent OnEscape;
    TNotifyEvent OnCaretChange;
    std::function<void(std::string_view word, TMemoTokens& tokens)> OnGetTokens;
    std::function<void(TSyntaxMemo& sender, TMemoUndoDirection kind, bool& can)> OnCanUndo;
    std::function<void(TSyntaxMemo& sender, const TMemoUndoStep& step)> OnSaveUndo;
    std::function<void(TSyntaxMemo& sender, TMemoUndoDirection kind, TUndoData& step)> OnLoadUndo;
    std::function<bool(TSyntaxMemo& sender)> OnUndoAvailable;
    std::function<void(TSyntaxMemo& sender, TExecInfo* info, int pointIndex)> OnBreakpointChange;
    std::function<void(TSyntaxMemo& sender, bool forward)> OnSwitchView;

    // The text.
    const TMemoText& Text() const { return text_; }
    const std::vector<std::string>& Lines() const { return text_.Lines(); }
    int LineCount() const { return text_.LineCount(); }
    // Tabs become spaces; caret and view go to the start.
    void AssignLines(std::vector<std::string> lines);
    // Splits at CR LF, LF or CR.
    void AssignText(std::string_view text);
    // Replaces one line as a change of the program's, not the user's: no undo step. Line breaks in it are kept out.
    void SetLine(int line, std::string_view text);
    // Every line with CR LF after it, as it is stored.
    std::string GetText() const { return text_.Rendered(); }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    int TabStep() const { return tabStep_; }
    void SetTabStep(int step);
    int MaxColumn() const { return maxColumn_; }

    // Caret and selection, 0-based.
    int CaretCol() const { return caretCol_; }
    int CaretLine() const { return caretLine_; }
    TColLine Caret() const { return {caretCol_, caretLine_}; }
    void SetCaretCol(int col);
    void SetCaretLine(int line);
    // -1 without lines.
    int GetCaretOffset() const;
    void SetCaretOffset(int offset);
    int LineStartOffset(int line) const { return text_.LineStart(line); }
    int OffsetToLine(int offset) const { return text_.OffsetToLine(offset); }
    int ColLineToOffset(int col, int line) const { return text_.ColLineToOffset(col, line); }
    TColLine OffsetToColLine(int offset) const { return text_.OffsetToColLine(offset); }

    TColLine SelStart() const { return selStart_; }
    TColLine SelEnd() const { return selEnd_; }
    bool HasSelection() const { return selStart_ != selEnd_; }
    int SelStartOffset() const;
    std::string GetSelText() const;
    void SelectRange(int offset, int length);
    void SelectAll();
    void ClearSelection();
    std::pair<TColLine, TColLine> CollapseSelection();
    void SetSelection(TColLine start, TColLine end);

    // Lines, comments, bookmarks and debug points.
    TLineParams& LineParams() { return lineParams_; }
    TBookmarks& Bookmarks() { return bookmarks_; }
    void UpdateLineLengths();
    void UpdateLineLengths(int from, int to);
    void TextChanged();
    void BookmarkCommand(char key, bool jump);
    TExecInfo* ExecInfo() const { return execInfo_; }
    void SetExecInfo(TExecInfo* info);
    // The debug points shown as the current execution line and as the viewed line; -1 for none.
    void SetExecPoints(int current, int viewed);
    int CurrentExecPoint() const { return currentPoint_; }
    void ToggleBreakpoint(int line);
    void SetBreakpointMark(int line, bool on);

    // Words coloured by name, case aside: the colour wins over the token's own.
    void SetKeywordColor(std::string_view word, TColor color);
    void ClearKeywordColors() { keywordColors_.clear(); }
    TColor KeywordColor(std::string_view word, TColor defaultColor) const;

    // Editing commands. Each does nothing while read-only.
    void InsertChar(char character);
    void DeleteChar();
    void Backspace();
    void DeleteWordLeft();
    void DeleteWordRight();
    void NewLine();
    void InsertTab();
    void Unindent();
    void InsertText(std::string_view text);
    void InsertTextEx(TColLine start, std::string_view text, bool select);
    void DeleteSelection();
    struct ReplaceFlags {
        bool all = false;
        bool ignoreCase = false;
    };
    void ReplaceAtOffset(int offset, std::string_view oldPattern, ReplaceFlags flags, std::string_view newPattern);
    void ChangeCase(bool lower);
    void ToggleLineComments();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void Redo();
    bool CanUndoRedo(TMemoUndoDirection kind);
    void EnsureLine();

    // Search of the rendered text from the caret or the selection; -1 when not found.
    int SearchText(std::string_view text, TFindOptions options) const;

    // Caret movement and selection.
    void CaretLeft();
    void SelectLeft();
    void CaretRight();
    void SelectRight();
    void CaretWordLeft();
    void SelectWordLeft();
    void CaretWordRight();
    void SelectWordRight();
    void CaretUp();
    void CaretDown();
    void SelectUp();
    void SelectDown();
    void ScrollUp();
    void ScrollDown();
    void CaretLineStart();
    void SelectLineStart();
    void CaretLineEnd();
    void SelectLineEnd();
    void CaretDocStart();
    void SelectDocStart();
    void CaretDocEnd();
    void SelectDocEnd();
    void PageDown();
    void PageUp();
    void CaretPageBottom();
    void CaretPageTop();
    void SelectPageDown();
    void SelectPageBottom();
    void SelectPageUp();
    void SelectPageTop();

    // Words are the tokens of a run of non-spaces, the comment delimiters apart.
    std::vector<std::string> SplitTokens(std::string_view run) const;
    int WordLeftPos(int line, int col) const;
    int WordRightPos(int line, int col) const;
    // The start and the end of the word at a position, for a double click.
    std::optional<std::pair<int, int>> WordBounds(int line, int col) const;

    // View.
    int TopLine() const { return topLine_; }
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    int GutterWidth() const { return gutterWidth_; }
    void SetGutterWidth(int width);
    int VisibleLines() const;
    int VisibleColumns() const;
    TColLine PointToCaretPos(TPoint point) const;
    TPoint CaretClientPos() const;
    void ScrollToCaret(bool centre = false);
    void UpdateScrollBars();
    void UpdateCaret();
    void ShowTextCaret();
    void HideTextCaret();
    bool CaretVisible() const { return caretShown_ && caretCreated_; }
    void PopupAtCaret();
    TSyntaxScrollBar& HorzScrollBar() { return horz_; }
    TSyntaxScrollBar& VertScrollBar() { return vert_; }
    // The built-in context menu as it would open now.
    TMenuItems BuiltInMenu();

    // Colours.
    TColor GutterColor = clBtnFace;
    TColor SymbolColor = clBlack;
    TColor CommentColor = clGreen;
    TColor StringColor = clMaroon;
    TColor NumberColor = clWindowText;
    TColor ExecLineColor = clYellow;
    TColor ExecTextColor = clBlack;
    TColor OnBreakColor = clRed;
    TColor OffBreakColor = clGray;
    TColor BreakTextColor = clWhite;
    TColor ViewLineColor = clMaroon;
    TColor ViewTextColor = clWhite;
    TColor SelectionColor = clHighlight;
    TColor SelectionFontColor = clHighlightText;

    // Gutter images: five for debug points (0 point, 1 breakpoint, 2 switched off, 4 current line), ten for the
    // bookmarks. Built-in ones are made on the first paint when the host sets none.
    TImageList* ExecImages = nullptr;
    TImageList* BookmarkImages = nullptr;

    // Keys as the user types them, for the hosts' commands: what Ctrl+Z and the rest do.
    void PressKey(TKey key, TShiftState shift = {});

protected:
    void Init() override;
    void Done() override;
    void Paint(TCanvas& canvas) override;
    void PaintAboveChildren(TCanvas& canvas) override;
    void Resize() override;
    void FontChanged() override;
    void FocusChanged(bool focused) override;
    TKeyWishes WantedKeys() const override;
    void KeyDown(TKeyEvent& event) override;
    void KeyPress(char& character) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    void CaptureLost() override { selecting_ = false; }
    bool MouseWheel(const TWheelEvent& event) override;
    bool ContextPopup(std::optional<TPoint> position) override;
    TCursor CursorAt(TPoint point) override;

    // Fills the built-in context menu; called when it is about to open.
    virtual void CreateMenuItems(TMenuItems& items);
    virtual void PaintText(TCanvas& canvas);

private:
    friend class TSyntaxScrollBar;
    struct PaintRow;

    // Bookkeeping shared by the commands.
    bool Editable() const { return !readOnly_; }
    bool UndoWanted();
    void RecordUndo(TMemoUndoKind kind, int offset, std::string_view oldText, std::string_view newText = {});
    void AfterInsert(int offset, int length);
    void AfterDelete(int offset, int length);
    void ReplaceRendered(int offset, int length, std::string_view text);
    void ApplyRangeChange(const TMemoText::Change& change);
    void ReplaceBlock(int offset, int oldLength, std::string_view newText);
    std::string ExpandTabs(std::string_view text, int startCol) const;
    int UnindentWidth() const;
    void SelectColRange(int line, int fromCol, int toCol);
    void ApplyUndoStep(TMemoUndoDirection direction, const TUndoData& step);
    void PadLineTo(int line, int col);

    // Caret and view.
    void MoveCaret(TColLine place);
    void ExtendSelectionTo(TColLine before, TColLine after);
    template <class Move>
    void Select(Move move);
    void ReadMetrics();
    void ConnectScrollBars();
    void SetTopLine(int line);
    void SetHorzPosition(int position);
    void InvalidateLines(int first, int last);
    void InvalidateFrom(int line);
    void InvalidateCaretRect();
    void BuildDefaultImages();
    void BlinkCaret();
    bool OnLastLine() const { return caretLine_ >= LineCount() - 1; }
    std::string_view Run(int line, int col, int& start) const;
    void PaintGutter(TCanvas& canvas);
    void PaintLineBackground(TCanvas& canvas, PaintRow& row);
    int ExecLine(int point) const;

    TMemoText text_;
    TLineParams lineParams_;
    TBookmarks bookmarks_;
    TExecInfo* execInfo_ = nullptr;
    int currentPoint_ = -1;
    int viewedPoint_ = -1;
    bool readOnly_ = false;
    int tabStep_ = 4;
    int maxColumn_ = kMinMaxColumn;
    int caretCol_ = 0;
    int caretLine_ = 0;
    TColLine selStart_;
    TColLine selEnd_;
    int topLine_ = 0;
    int gutterWidth_ = kDefaultGutterWidth;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    bool caretShown_ = false;
    bool caretCreated_ = false;
    bool caretPhase_ = true;
    bool selecting_ = false;
    TColLine anchor_;
    bool replaying_ = false;
    TShiftState lastKeyShift_{};
    std::unordered_map<std::string, TColor> keywordColors_;
    TSyntaxScrollBar horz_{*this, TSyntaxScrollBar::Kind::Horizontal};
    TSyntaxScrollBar vert_{*this, TSyntaxScrollBar::Kind::Vertical};
    TImageList builtInExec_;
    TImageList builtInMarks_;
    TTimer blink_;
    TRect paintRect_;
};

}  // namespace velmora
