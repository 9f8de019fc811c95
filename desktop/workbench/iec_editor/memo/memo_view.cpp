// How the editor control shows its text and takes input: painting, the caret, scrolling, the caret commands, words,
// keys, mouse and the built-in context menu.
#include <algorithm>

#include "desktop/workbench/iec_editor/memo/syntax_memo.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/surface.h"
#include "platform/os/cp1251.h"

namespace velmora {

namespace {

constexpr int kImageSize = 11;
constexpr int kWheelScrollLines = 3;
constexpr std::chrono::milliseconds kBlinkPeriod{530};
constexpr int kExecPointImage = 0;
constexpr int kBreakpointImage = 1;
constexpr int kBreakpointOffImage = 2;
constexpr int kCurrentLineImage = 4;

bool IsSpace(char c) {
    return c == ' ';
}

}  // namespace

// Scroll bar model.

int TSyntaxScrollBar::Limit(int position) const {
    return std::max(std::min(position, max_ - pageSize_ + 1), min_);
}

void TSyntaxScrollBar::SetParams(int min, int max, int smallChange, int pageSize) {
    max = std::max(max, min);
    pageSize = std::clamp(pageSize, 0, max - min + 1);
    smallChange = std::max(smallChange, 0);
    if (min == min_ && max == max_ && smallChange == smallChange_ && pageSize == pageSize_) return;
    min_ = min;
    max_ = max;
    smallChange_ = smallChange;
    pageSize_ = pageSize;
    position_ = Limit(position_);
    UpdateScrollInfo();
    if (OnParamsChange) OnParamsChange(*this);
}

void TSyntaxScrollBar::SetRange(int min, int max) {
    BeginUpdate();
    SetParams(min, max, smallChange_, pageSize_);
    EndUpdate();
}

void TSyntaxScrollBar::EndUpdate() {
    if (updateLock_ > 0 && --updateLock_ == 0) UpdateScrollInfo();
}

void TSyntaxScrollBar::SetPositionEx(int position, TScrollCode code) {
    position = Limit(position);
    if (position == position_) return;
    if (OnScroll) {
        OnScroll(*this, code, position);
        position = Limit(position);
    }
    if (position == position_) return;
    position_ = position;
    if (kind_ == Kind::Vertical) {
        owner_.topLine_ = position;
    }
    owner_.Invalidate();
    owner_.UpdateCaret();
    UpdateScrollInfo();
    if (OnChange) OnChange(*this);
}

void TSyntaxScrollBar::ScrollMessage(TScrollCode code, int trackPosition) {
    int position = position_;
    switch (code) {
        case TScrollCode::scLineUp: position -= smallChange_; break;
        case TScrollCode::scLineDown: position += smallChange_; break;
        case TScrollCode::scPageUp: position -= pageSize_; break;
        case TScrollCode::scPageDown: position += pageSize_; break;
        case TScrollCode::scPosition: position = trackPosition; break;
        case TScrollCode::scTrack:
            if (Tracking) position = trackPosition;
            break;
        case TScrollCode::scTop: position = min_; break;
        case TScrollCode::scBottom: position = max_; break;
        case TScrollCode::scEndScroll: break;
    }
    BeginUpdate();
    SetPositionEx(position, code);
    EndUpdate();
}

void TSyntaxScrollBar::UpdateScrollInfo() {
    if (updateLock_ > 0) return;
    TScrollBar& bar = kind_ == Kind::Horizontal ? owner_.HorzBar() : owner_.VertBar();
    const bool shown = Visible && max_ != min_ && pageSize_ != 0 && max_ - min_ + 1 > pageSize_;
    if (shown) {
        bar.SetRange({.min = min_, .max = max_, .page = pageSize_});
        bar.SetSmallChange(std::max(smallChange_, 1));
        bar.SetPosition(position_);
    }
    if (bar.Visible() != shown) {
        owner_.ShowScrollBars(kind_ == Kind::Horizontal ? shown : owner_.HorzBar().Visible(),
                              kind_ == Kind::Vertical ? shown : owner_.VertBar().Visible());
    }
}

// Geometry.

int TSyntaxMemo::VisibleLines() const {
    return lineHeight_ > 0 ? std::max(ClientHeight() / lineHeight_, 0) : 0;
}

int TSyntaxMemo::VisibleColumns() const {
    return charWidth_ > 0 ? std::max((ClientWidth() - gutterWidth_) / charWidth_, 0) : 0;
}

TColLine TSyntaxMemo::PointToCaretPos(TPoint point) const {
    const int col = std::max((point.x - gutterWidth_) / charWidth_ + horz_.Position(), 0);
    const int line = std::clamp(point.y / lineHeight_ + topLine_, 0, std::max(LineCount() - 1, 0));
    return {col, line};
}

TPoint TSyntaxMemo::CaretClientPos() const {
    return {(caretCol_ - horz_.Position()) * charWidth_ + gutterWidth_, (caretLine_ - topLine_) * lineHeight_};
}

void TSyntaxMemo::SetGutterWidth(int width) {
    width = std::max(width, 0);
    if (width == gutterWidth_) return;
    gutterWidth_ = width;
    UpdateScrollBars();
    Invalidate();
}

void TSyntaxMemo::SetTopLine(int line) {
    vert_.SetPosition(std::max(line, 0));
    topLine_ = vert_.Position();
}

void TSyntaxMemo::SetHorzPosition(int position) {
    horz_.SetPosition(std::max(position, 0));
}

void TSyntaxMemo::InvalidateLines(int first, int last) {
    if (first > last) std::swap(first, last);
    const int top = (std::max(first, topLine_) - topLine_) * lineHeight_;
    const int bottom = (last - topLine_ + 1) * lineHeight_;
    if (bottom <= 0 || top >= ClientHeight()) return;
    InvalidateRect({0, top, ClientWidth(), std::min(bottom, ClientHeight())});
}

void TSyntaxMemo::InvalidateFrom(int line) {
    const int top = std::max(line - topLine_, 0) * lineHeight_;
    if (top < ClientHeight()) InvalidateRect({0, top, ClientWidth(), ClientHeight()});
}

void TSyntaxMemo::InvalidateCaretRect() {
    const TPoint at = CaretClientPos();
    InvalidateRect(TRect::At(at, {kCaretWidth, lineHeight_}));
}

// Caret.

void TSyntaxMemo::UpdateCaret() {
    if (caretCreated_) {
        caretPhase_ = true;
        InvalidateCaretRect();
    }
    Fire(OnCaretChange, *this);
}

void TSyntaxMemo::ShowTextCaret() {
    if (caretCreated_ && !caretShown_ && CaretClientPos().x >= gutterWidth_) {
        caretShown_ = true;
        InvalidateCaretRect();
    }
    Fire(OnCaretChange, *this);
}

void TSyntaxMemo::HideTextCaret() {
    if (caretShown_) {
        caretShown_ = false;
        InvalidateCaretRect();
    }
    Fire(OnCaretChange, *this);
}

void TSyntaxMemo::BlinkCaret() {
    caretPhase_ = !caretPhase_;
    if (caretShown_) InvalidateCaretRect();
}

void TSyntaxMemo::FocusChanged(bool focused) {
    Inherited::FocusChanged(focused);
    if (focused) {
        caretCreated_ = true;
        caretPhase_ = true;
        UpdateCaret();
        ShowTextCaret();
        blink_.Start(kBlinkPeriod, [this] { BlinkCaret(); });
    } else {
        blink_.Stop();
        HideTextCaret();
        caretCreated_ = false;
    }
}

void TSyntaxMemo::ScrollToCaret(bool centre) {
    const int visible = std::max(VisibleLines(), 1);
    int top = topLine_;
    if (caretLine_ < top || caretLine_ > top + visible - 1) {
        if (centre) {
            top = std::max(caretLine_ - visible / 2, 0);
        } else {
            top = caretLine_ < top ? caretLine_ : std::max(caretLine_ - visible + 1, 0);
        }
        if (top + visible > LineCount()) top = std::max(LineCount() - visible, 0);
        SetTopLine(top);
    }
    const int hpos = horz_.Position();
    const int columns = std::max(VisibleColumns(), 1);
    if (caretCol_ < hpos || caretCol_ >= hpos + columns) SetHorzPosition(std::max(caretCol_ - columns / 2, 0));
    if (caretShown_ && CaretClientPos().x < gutterWidth_) HideTextCaret();
    if (!caretShown_ && caretCreated_) ShowTextCaret();
    Fire(OnCaretChange, *this);
}

void TSyntaxMemo::UpdateScrollBars() {
    horz_.BeginUpdate();
    horz_.SetParams(0, std::max(maxColumn_ - 1, kMinMaxColumn - 1), 1, charWidth_ > 0 ? VisibleColumns() : 0);
    horz_.EndUpdate();
    vert_.BeginUpdate();
    vert_.SetParams(0, std::max(LineCount() - 1, 0), 1, lineHeight_ > 0 ? VisibleLines() : 0);
    vert_.EndUpdate();
    if (LineCount() - topLine_ < VisibleLines()) {
        SetTopLine(std::max(LineCount() - VisibleLines(), 0));
        UpdateCaret();
    }
}

// The frame's bars report what the user did to the models, which decide where the view goes.
void TSyntaxMemo::ConnectScrollBars() {
    HorzBar().OnScroll = [this](TObject&, TScrollCode code, int& position) {
        horz_.ScrollMessage(code, position);
        position = horz_.Position();
    };
    VertBar().OnScroll = [this](TObject&, TScrollCode code, int& position) {
        vert_.ScrollMessage(code, position);
        position = vert_.Position();
    };
}

void TSyntaxMemo::PopupAtCaret() {
    const TPoint caret = CaretClientPos();
    const TPoint at{std::clamp(caret.x, gutterWidth_, ClientWidth()),
                    std::clamp(caret.y + lineHeight_, 0, ClientHeight())};
    if (TPopupMenu* menu = PopupMenu()) {
        menu->Popup(this, ClientToScreen(at));
    } else {
        ShowPopupMenu(BuiltInMenu(), ClientToScreen(at));
    }
}

// Words.

std::vector<std::string> TSyntaxMemo::SplitTokens(std::string_view run) const {
    std::vector<std::string> tokens;
    std::string pending;
    const auto flush = [&] {
        if (pending.empty()) return;
        if (OnGetTokens) {
            TMemoTokens split;
            OnGetTokens(pending, split);
            for (TMemoToken& token : split) tokens.push_back(std::move(token.text));
        } else {
            tokens.push_back(pending);
        }
        pending.clear();
    };
    for (std::size_t i = 0; i < run.size();) {
        const std::string_view rest = run.substr(i);
        if (rest.starts_with("(*") || rest.starts_with("*)")) {
            flush();
            tokens.emplace_back(rest.substr(0, 2));
            i += 2;
        } else if (rest.starts_with("//")) {
            flush();
            std::size_t end = 2;
            while (end < rest.size() && rest[end] == '/') ++end;
            tokens.emplace_back(rest.substr(0, end));
            i += end;
        } else {
            pending += run[i++];
        }
    }
    flush();
    return tokens;
}

std::string_view TSyntaxMemo::Run(int line, int col, int& start) const {
    const std::string_view text = text_.Line(line);
    int from = col;
    while (from > 0 && !IsSpace(text[static_cast<std::size_t>(from - 1)])) --from;
    int to = col;
    while (to < static_cast<int>(text.size()) && !IsSpace(text[static_cast<std::size_t>(to)])) ++to;
    start = from;
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

int TSyntaxMemo::WordLeftPos(int line, int col) const {
    if (col <= 0 || text_.Empty()) return 0;
    const std::string_view text = text_.Line(line);
    int i = std::min(col, static_cast<int>(text.size())) - 1;
    while (i >= 0 && IsSpace(text[static_cast<std::size_t>(i)])) --i;
    if (i < 0) return 0;
    int start = 0;
    const std::string_view run = Run(line, i, start);
    int at = start;
    for (const std::string& token : SplitTokens(run)) {
        if (i < at + static_cast<int>(token.size())) return at;
        at += static_cast<int>(token.size());
    }
    return start;
}

int TSyntaxMemo::WordRightPos(int line, int col) const {
    if (text_.Empty()) return col;
    const std::string_view text = text_.Line(line);
    const int length = static_cast<int>(text.size());
    int i = col;
    if (i < length && !IsSpace(text[static_cast<std::size_t>(i)])) {
        int start = 0;
        const std::string_view run = Run(line, i, start);
        int at = start;
        for (const std::string& token : SplitTokens(run)) {
            at += static_cast<int>(token.size());
            if (i < at) break;
        }
        i = at;
    }
    while (i < length && IsSpace(text[static_cast<std::size_t>(i)])) ++i;
    return i;
}

std::optional<std::pair<int, int>> TSyntaxMemo::WordBounds(int line, int col) const {
    if (text_.Empty()) return std::nullopt;
    const std::string_view text = text_.Line(line);
    const int length = static_cast<int>(text.size());
    if (length == 0 || col >= length) return std::nullopt;
    if (IsSpace(text[static_cast<std::size_t>(col)])) {
        int from = col;
        int to = col;
        while (from > 0 && IsSpace(text[static_cast<std::size_t>(from - 1)])) --from;
        while (to < length && IsSpace(text[static_cast<std::size_t>(to)])) ++to;
        if (to == length) to = std::max(length - 1, from);
        return std::pair{from, to};
    }
    int start = 0;
    const std::string_view run = Run(line, col, start);
    int at = start;
    for (const std::string& token : SplitTokens(run)) {
        const int end = at + static_cast<int>(token.size());
        if (col < end) return std::pair{at, end};
        at = end;
    }
    return std::pair{start, start + static_cast<int>(run.size())};
}

// Caret commands.

void TSyntaxMemo::ExtendSelectionTo(TColLine before, TColLine after) {
    TColLine anchor = before;
    if (HasSelection()) {
        if (before == selEnd_) {
            anchor = selStart_;
        } else if (before == selStart_) {
            anchor = selEnd_;
        }
    }
    SetSelection(std::min(anchor, after), std::max(anchor, after));
}

template <class Move>
void TSyntaxMemo::Select(Move move) {
    const TColLine before = Caret();
    move();
    ExtendSelectionTo(before, Caret());
}

void TSyntaxMemo::CaretLeft() {
    ClearSelection();
    if (caretCol_ > 0) MoveCaret({caretCol_ - 1, caretLine_});
    ScrollToCaret();
}

void TSyntaxMemo::SelectLeft() {
    if (text_.Empty()) {
        CaretLeft();
        return;
    }
    Select([this] {
        if (caretCol_ > 0) MoveCaret({caretCol_ - 1, caretLine_});
    });
    ScrollToCaret();
}

void TSyntaxMemo::CaretRight() {
    ClearSelection();
    if (caretCol_ < maxColumn_) MoveCaret({caretCol_ + 1, caretLine_});
    ScrollToCaret();
}

void TSyntaxMemo::SelectRight() {
    if (text_.Empty()) {
        CaretRight();
        return;
    }
    Select([this] {
        if (caretCol_ < text_.LineLength(caretLine_)) MoveCaret({caretCol_ + 1, caretLine_});
    });
    ScrollToCaret();
}

void TSyntaxMemo::CaretWordLeft() {
    if (text_.Empty()) return;
    ClearSelection();
    if (caretCol_ > 0) {
        MoveCaret({WordLeftPos(caretLine_, caretCol_), caretLine_});
    } else if (caretLine_ > 0) {
        MoveCaret({text_.LineLength(caretLine_ - 1), caretLine_ - 1});
    }
    ScrollToCaret();
}

void TSyntaxMemo::SelectWordLeft() {
    if (text_.Empty()) return;
    Select([this] {
        if (caretCol_ > 0) {
            MoveCaret({WordLeftPos(caretLine_, caretCol_), caretLine_});
        } else if (caretLine_ > 0) {
            MoveCaret({text_.LineLength(caretLine_ - 1), caretLine_ - 1});
        }
    });
    ScrollToCaret();
}

void TSyntaxMemo::CaretWordRight() {
    if (text_.Empty()) return;
    ClearSelection();
    if (caretCol_ < text_.LineLength(caretLine_)) {
        MoveCaret({WordRightPos(caretLine_, caretCol_), caretLine_});
    } else if (!OnLastLine()) {
        const std::string& next = text_.Line(caretLine_ + 1);
        const bool leading = !next.empty() && static_cast<unsigned char>(next[0]) <= ' ';
        int col = 0;
        if (leading) {
            while (col < static_cast<int>(next.size()) && static_cast<unsigned char>(next[col]) <= ' ') ++col;
        }
        MoveCaret({col, caretLine_ + 1});
    }
    ScrollToCaret();
}

void TSyntaxMemo::SelectWordRight() {
    if (text_.Empty()) return;
    Select([this] {
        const int length = text_.LineLength(caretLine_);
        if (caretCol_ >= length - 1 && !OnLastLine()) {
            MoveCaret({WordRightPos(caretLine_ + 1, 0), caretLine_ + 1});
        } else if (caretCol_ < length) {
            MoveCaret({WordRightPos(caretLine_, caretCol_), caretLine_});
        }
    });
    ScrollToCaret();
}

void TSyntaxMemo::CaretUp() {
    if (text_.Empty()) return;
    ClearSelection();
    if (caretLine_ > 0) MoveCaret({caretCol_, caretLine_ - 1});
    ScrollToCaret();
}

void TSyntaxMemo::CaretDown() {
    if (text_.Empty()) return;
    ClearSelection();
    if (!OnLastLine()) MoveCaret({caretCol_, caretLine_ + 1});
    ScrollToCaret();
}

void TSyntaxMemo::SelectUp() {
    if (text_.Empty()) return;
    Select([this] {
        if (caretLine_ > 0) MoveCaret({caretCol_, caretLine_ - 1});
    });
    ScrollToCaret();
}

void TSyntaxMemo::SelectDown() {
    if (text_.Empty()) return;
    Select([this] {
        if (!OnLastLine()) MoveCaret({caretCol_, caretLine_ + 1});
    });
    ScrollToCaret();
}

void TSyntaxMemo::ScrollUp() {
    if (text_.Empty()) return;
    ClearSelection();
    if (caretLine_ > 0) MoveCaret({caretCol_, caretLine_ - 1});
    if (topLine_ > 0) SetTopLine(topLine_ - 1);
    ScrollToCaret();
}

void TSyntaxMemo::ScrollDown() {
    if (text_.Empty()) return;
    ClearSelection();
    if (!OnLastLine()) MoveCaret({caretCol_, caretLine_ + 1});
    if (topLine_ + VisibleLines() < LineCount()) SetTopLine(topLine_ + 1);
    ScrollToCaret();
}

void TSyntaxMemo::CaretLineStart() {
    if (text_.Empty()) return;
    ClearSelection();
    MoveCaret({0, caretLine_});
    SetHorzPosition(0);
    ScrollToCaret();
}

void TSyntaxMemo::SelectLineStart() {
    if (text_.Empty() || caretCol_ == 0) return;
    Select([this] { MoveCaret({0, caretLine_}); });
    SetHorzPosition(0);
    ScrollToCaret();
}

void TSyntaxMemo::CaretLineEnd() {
    ClearSelection();
    if (text_.Empty()) {
        MoveCaret({});
        return;
    }
    MoveCaret({text_.LineLength(caretLine_), caretLine_});
    ScrollToCaret();
}

void TSyntaxMemo::SelectLineEnd() {
    if (text_.Empty() || caretCol_ >= text_.LineLength(caretLine_)) return;
    Select([this] { MoveCaret({text_.LineLength(caretLine_), caretLine_}); });
    ScrollToCaret();
}

void TSyntaxMemo::CaretDocStart() {
    if (text_.Empty()) return;
    ClearSelection();
    MoveCaret({});
    SetTopLine(0);
    ScrollToCaret();
}

void TSyntaxMemo::SelectDocStart() {
    if (text_.Empty()) return;
    Select([this] { MoveCaret({}); });
    SetTopLine(0);
    ScrollToCaret();
}

void TSyntaxMemo::CaretDocEnd() {
    if (text_.Empty()) return;
    ClearSelection();
    MoveCaret({text_.LineLength(LineCount() - 1), LineCount() - 1});
    SetTopLine(std::max(LineCount() - VisibleLines(), 0));
    ScrollToCaret();
}

void TSyntaxMemo::SelectDocEnd() {
    if (text_.Empty()) return;
    Select([this] { MoveCaret({text_.LineLength(LineCount() - 1), LineCount() - 1}); });
    SetTopLine(std::max(LineCount() - VisibleLines(), 0));
    ScrollToCaret();
}

void TSyntaxMemo::PageDown() {
    if (text_.Empty()) return;
    ClearSelection();
    const int visible = std::max(VisibleLines(), 1);
    const int row = caretLine_ - topLine_;
    const int top = std::max(std::min(topLine_ + visible - 1, LineCount() - visible), 0);
    if (top == topLine_) {
        MoveCaret({caretCol_, LineCount() - 1});
    } else {
        SetTopLine(top);
        MoveCaret({caretCol_, std::min(top + row, LineCount() - 1)});
    }
    ScrollToCaret();
}

void TSyntaxMemo::PageUp() {
    if (text_.Empty()) return;
    ClearSelection();
    const int visible = std::max(VisibleLines(), 1);
    if (topLine_ == 0) {
        MoveCaret({caretCol_, 0});
    } else {
        const int row = caretLine_ - topLine_;
        SetTopLine(std::max(topLine_ - (visible - 1), 0));
        MoveCaret({caretCol_, std::max(topLine_ + row, 0)});
    }
    ScrollToCaret();
}

void TSyntaxMemo::CaretPageBottom() {
    if (text_.Empty()) return;
    ClearSelection();
    MoveCaret({caretCol_, std::min(topLine_ + std::max(VisibleLines(), 1) - 1, LineCount() - 1)});
    ScrollToCaret();
}

void TSyntaxMemo::CaretPageTop() {
    if (text_.Empty()) return;
    ClearSelection();
    MoveCaret({caretCol_, topLine_});
    ScrollToCaret();
}

void TSyntaxMemo::SelectPageDown() {
    if (text_.Empty()) return;
    const int visible = std::max(VisibleLines(), 1);
    const int line = std::min(caretLine_ + visible - 1, LineCount() - 1);
    Select([&] { MoveCaret({caretCol_, line}); });
    SetTopLine(std::max(line - visible + 1, 0));
    ScrollToCaret();
}

void TSyntaxMemo::SelectPageBottom() {
    if (text_.Empty()) return;
    const int visible = std::max(VisibleLines(), 1);
    const int line = std::min(topLine_ + visible - 1, LineCount() - 1);
    Select([&] { MoveCaret({caretCol_, line}); });
    SetTopLine(std::max(line - visible + 1, 0));
    ScrollToCaret();
}

void TSyntaxMemo::SelectPageUp() {
    if (text_.Empty() || caretLine_ == 0) return;
    const int line = std::max(caretLine_ - std::max(VisibleLines(), 1) + 1, 0);
    Select([&] { MoveCaret({caretCol_, line}); });
    SetTopLine(line);
    ScrollToCaret();
}

void TSyntaxMemo::SelectPageTop() {
    if (text_.Empty() || caretLine_ == topLine_) return;
    Select([this] { MoveCaret({caretCol_, topLine_}); });
    ScrollToCaret();
}

// Keyboard.

TKeyWishes TSyntaxMemo::WantedKeys() const {
    return {TKeyWish::Arrows, TKeyWish::Tab, TKeyWish::ReturnAndEscape};
}

void TSyntaxMemo::PressKey(TKey key, TShiftState shift) {
    TKeyEvent event{.key = key, .shift = shift};
    KeyDown(event);
}

void TSyntaxMemo::KeyDown(TKeyEvent& event) {
    lastKeyShift_ = event.shift;
    const TShiftState modifiers = event.shift & kModifierKeys;
    const bool none = modifiers.Empty();
    const bool shift = modifiers == TShiftState{TShift::ssShift};
    const bool ctrl = modifiers == TShiftState{TShift::ssCtrl};
    const bool ctrlShift = modifiers == TShiftState{TShift::ssCtrl, TShift::ssShift};
    const bool ctrlAlt = modifiers == TShiftState{TShift::ssCtrl, TShift::ssAlt};
    const bool alt = modifiers == TShiftState{TShift::ssAlt};
    const bool hasLines = !text_.Empty();
    bool handled = true;
    // Per key: plain, Shift, Ctrl, Ctrl+Shift.
    const auto four = [&](void (TSyntaxMemo::*plain)(), void (TSyntaxMemo::*shifted)(), void (TSyntaxMemo::*control)(),
                          void (TSyntaxMemo::*both)()) {
        void (TSyntaxMemo::*command)() = none ? plain : shift ? shifted : ctrl ? control : ctrlShift ? both : nullptr;
        if (command != nullptr) {
            (this->*command)();
        } else {
            handled = false;
        }
    };
    switch (event.key) {
        case TKey::Back:
            if (none || shift) {
                Backspace();
            } else if (ctrl) {
                DeleteWordLeft();
            } else if (alt && !readOnly_ && hasLines) {
                Undo();
            } else {
                handled = false;
            }
            break;
        case TKey::Tab:
            if (shift) {
                Unindent();
            } else if (ctrl || ctrlShift) {
                if (OnSwitchView) OnSwitchView(*this, ctrl);
            } else {
                handled = false;  // typed as a character
            }
            break;
        case TKey::PageUp:
            four(&TSyntaxMemo::PageUp, &TSyntaxMemo::SelectPageUp, &TSyntaxMemo::CaretPageTop,
                 &TSyntaxMemo::SelectPageTop);
            break;
        case TKey::PageDown:
            four(&TSyntaxMemo::PageDown, &TSyntaxMemo::SelectPageDown, &TSyntaxMemo::CaretPageBottom,
                 &TSyntaxMemo::SelectPageBottom);
            break;
        case TKey::End:
            four(&TSyntaxMemo::CaretLineEnd, &TSyntaxMemo::SelectLineEnd, &TSyntaxMemo::CaretDocEnd,
                 &TSyntaxMemo::SelectDocEnd);
            break;
        case TKey::Home:
            four(&TSyntaxMemo::CaretLineStart, &TSyntaxMemo::SelectLineStart, &TSyntaxMemo::CaretDocStart,
                 &TSyntaxMemo::SelectDocStart);
            break;
        case TKey::Left:
            four(&TSyntaxMemo::CaretLeft, &TSyntaxMemo::SelectLeft, &TSyntaxMemo::CaretWordLeft,
                 &TSyntaxMemo::SelectWordLeft);
            break;
        case TKey::Right:
            four(&TSyntaxMemo::CaretRight, &TSyntaxMemo::SelectRight, &TSyntaxMemo::CaretWordRight,
                 &TSyntaxMemo::SelectWordRight);
            break;
        case TKey::Up: four(&TSyntaxMemo::CaretUp, &TSyntaxMemo::SelectUp, &TSyntaxMemo::ScrollUp, nullptr); break;
        case TKey::Down:
            four(&TSyntaxMemo::CaretDown, &TSyntaxMemo::SelectDown, &TSyntaxMemo::ScrollDown, nullptr);
            break;
        case TKey::Insert:
            if (shift && !readOnly_) {
                EnsureLine();
                PasteFromClipboard();
            } else if (ctrl && hasLines) {
                CopyToClipboard();
            } else {
                handled = none || shift;
            }
            break;
        case TKey::Delete:
            if (none) {
                DeleteChar();
            } else if (shift) {
                if (readOnly_) {
                    CopyToClipboard();
                } else {
                    CutToClipboard();
                }
            } else if (ctrl) {
                DeleteWordRight();
            } else {
                handled = false;
            }
            break;
        case TKey::Menu: PopupAtCaret(); break;
        case TKey::F8:
            if (ctrl) {
                ToggleBreakpoint(caretLine_);
            } else {
                handled = false;
            }
            break;
        case TKey::F10:
            if (shift) {
                PopupAtCaret();
            } else {
                handled = false;
            }
            break;
        case TKey::Slash:
        case TKey::Divide:
            if (ctrl) {
                ToggleLineComments();
            } else {
                handled = false;
            }
            break;
        default: {
            const auto key = static_cast<char>(event.key);
            if (key >= '0' && key <= '9' && (ctrl || ctrlAlt)) {
                BookmarkCommand(key, ctrlAlt);
            } else if (ctrl && key == 'A') {
                if (hasLines) SelectAll();
            } else if (ctrl && key == 'C') {
                if (hasLines) CopyToClipboard();
            } else if ((ctrl || ctrlShift) && key == 'U') {
                ChangeCase(ctrlShift);
            } else if (ctrl && key == 'V') {
                if (!readOnly_) PasteFromClipboard();
            } else if (ctrl && key == 'X') {
                if (hasLines) CutToClipboard();
            } else if (ctrl && key == 'Y') {
                if (!readOnly_) Redo();
            } else if (ctrl && key == 'Z') {
                if (!readOnly_) Undo();
            } else {
                handled = false;
            }
        }
    }
    if (handled) event.handled = true;
    if (!event.handled) Inherited::KeyDown(event);
}

void TSyntaxMemo::KeyPress(char& character) {
    const TShiftState modifiers = lastKeyShift_ & kModifierKeys;
    switch (character) {
        case '\b': character = 0; break;
        case '\t':
            if (modifiers.Empty() && (lastKeyShift_ & kMouseButtons).Empty()) InsertTab();
            character = 0;
            break;
        case '\r':
            NewLine();
            character = 0;
            break;
        case '\x1B':
            selStart_ = selEnd_ = Caret();
            Invalidate();
            Fire(OnEscape, *this);
            character = 0;
            break;
        default:
            if (!modifiers.Has(TShift::ssCtrl) && !modifiers.Has(TShift::ssAlt) &&
                static_cast<unsigned char>(character) >= ' ') {
                InsertChar(character);
                character = 0;
            }
    }
    if (character != 0) Inherited::KeyPress(character);
}

// Mouse.

void TSyntaxMemo::MouseDown(const TMouseEvent& event) {
    SetFocus();
    if (event.IsRight()) {
        MoveCaret(PointToCaretPos(event.position));
        return;  // the menu opens through ContextPopup
    }
    if (!event.IsLeft()) return;
    if (gutterWidth_ > 0 && event.position.x < gutterWidth_) {
        if (text_.Empty()) return;
        ClearSelection();
        MoveCaret({0, PointToCaretPos(event.position).line});
        ToggleBreakpoint(caretLine_);
        return;
    }
    if (HasSelection()) ClearSelection();
    MoveCaret(PointToCaretPos(event.position));
    if (event.IsDouble()) {
        selecting_ = false;
        if (const auto bounds = WordBounds(caretLine_, caretCol_)) {
            MoveCaret({bounds->second, caretLine_});
            SetSelection({bounds->first, caretLine_}, {bounds->second, caretLine_});
        } else if (!text_.Empty() && caretCol_ > text_.LineLength(caretLine_)) {
            MoveCaret({text_.LineLength(caretLine_), caretLine_});
        }
        return;
    }
    if (!text_.Empty()) {
        selecting_ = true;
        anchor_ = Caret();
    }
}

void TSyntaxMemo::MouseMove(const TMouseEvent& event) {
    if (!selecting_) return;
    ClearSelection();
    TColLine point{std::max((event.position.x - gutterWidth_) / charWidth_ + horz_.Position(), 0),
                   std::min(event.position.y / lineHeight_ + topLine_, LineCount() - 1)};
    point.line = std::max(point.line, 0);
    TColLine start = std::min(anchor_, point);
    TColLine end = std::max(anchor_, point);
    MoveCaret(point);
    if (end.line >= LineCount() - 1) {
        caretLine_ = LineCount() - 1;
        end.col = std::min(end.col, text_.LineLength(LineCount() - 1));
    }
    if (event.position.y < 0) {
        start.line = topLine_;
        caretLine_ = topLine_;
    }
    if (start != end) SetSelection(start, end);
    UpdateCaret();
}

void TSyntaxMemo::MouseUp(const TMouseEvent& event) {
    if (event.IsLeft()) selecting_ = false;
}

TCursor TSyntaxMemo::CursorAt(TPoint point) {
    return point.x <= gutterWidth_ ? TCursor::crDefault : TCursor::crIBeam;
}

bool TSyntaxMemo::MouseWheel(const TWheelEvent& event) {
    if (selecting_ || text_.Empty()) return true;
    const int direction = event.notches > 0 ? -1 : 1;
    const TShiftState modifiers = event.shift & kModifierKeys;
    if (modifiers == TShiftState{TShift::ssCtrl}) {
        SetTopLine(topLine_ + direction * std::max(vert_.PageSize(), 1));
    } else if (modifiers == TShiftState{TShift::ssShift}) {
        const int line = std::clamp(caretLine_ + direction, 0, LineCount() - 1);
        MoveCaret({caretCol_, line});
        if (line < topLine_ || line >= topLine_ + VisibleLines()) SetTopLine(topLine_ + direction);
    } else {
        SetTopLine(topLine_ + direction * kWheelScrollLines * std::max(std::abs(event.notches), 1));
    }
    return true;
}

// Context menu.

TMenuItems TSyntaxMemo::BuiltInMenu() {
    TMenuItems items;
    CreateMenuItems(items);
    return items;
}

void TSyntaxMemo::CreateMenuItems(TMenuItems& items) {
    const bool selected = HasSelection();
    const bool hasLines = !text_.Empty();
    const auto command = [](std::string caption, bool enabled, std::function<void()> run) {
        return TMenuItem{.caption = std::move(caption), .onClick = std::move(run), .enabled = enabled};
    };
    items.push_back(command("Отменить"_cp, CanUndoRedo(TMemoUndoDirection::Undo), [this] { Undo(); }));
    items.push_back(command("Повторить"_cp, CanUndoRedo(TMemoUndoDirection::Redo), [this] { Redo(); }));
    items.push_back(TMenuItem::Separator());
    items.push_back(command("Вырезать"_cp, !readOnly_ && selected, [this] { CutToClipboard(); }));
    items.push_back(command("Копировать"_cp, selected, [this] { CopyToClipboard(); }));
    items.push_back(command("Вставить"_cp, !readOnly_ && Clipboard().HasText(), [this] { PasteFromClipboard(); }));
    items.push_back(command("Удалить"_cp, !readOnly_ && selected, [this] { DeleteSelection(); }));
    items.push_back(TMenuItem::Separator());
    items.push_back(command("Выделить все"_cp, hasLines, [this] { SelectAll(); }));
    items.push_back(TMenuItem::Separator());
    TMenuItem toggle{.caption = "Управление закладками"_cp};
    TMenuItem go{.caption = "Перейти на закладку"_cp};
    for (int number = 1; number <= TBookmarks::kCount; ++number) {
        const char key = number == TBookmarks::kCount ? '0' : static_cast<char>('0' + number);
        const bool set = bookmarks_.GetBookmark(number - 1).IsSet != 0;
        toggle.items.push_back({.caption = Format("Закладка %d"_cp, number),
                                .onClick = [this, key] { BookmarkCommand(key, false); },
                                .kind = TMenuItem::Kind::Check,
                                .checked = set,
                                .enabled = hasLines});
        go.items.push_back({.caption = Format("Закладка %d"_cp, number),
                            .onClick = [this, key] { BookmarkCommand(key, true); },
                            .enabled = set && hasLines});
    }
    items.push_back(std::move(toggle));
    items.push_back(std::move(go));
}

bool TSyntaxMemo::ContextPopup(std::optional<TPoint> position) {
    if (!position) {
        PopupAtCaret();
        return true;
    }
    if (TPopupMenu* menu = PopupMenu()) {
        menu->Popup(this, ClientToScreen(*position));
    } else {
        ShowPopupMenu(BuiltInMenu(), ClientToScreen(*position));
    }
    return true;
}

// Painting.

struct TSyntaxMemo::PaintRow {
    int line = 0;
    int top = 0;
    TColor textColor = clNone;  // overrides the token colours when set
    int selFrom = 0;            // selected columns of the row, [from, to)
    int selTo = 0;
};

void TSyntaxMemo::BuildDefaultImages() {
    if (builtInExec_.Count() > 0) return;
    const TSize size{kImageSize, kImageSize};
    builtInExec_.SetSize(size);
    builtInMarks_.SetSize(size);
    const auto disc = [&](TColor fill, TColor frame) {
        TBitmap image{kImageSize, kImageSize, clNone};
        for (int y = 0; y < kImageSize; ++y) {
            for (int x = 0; x < kImageSize; ++x) {
                const int dx = 2 * x - (kImageSize - 1);
                const int dy = 2 * y - (kImageSize - 1);
                const int d = dx * dx + dy * dy;
                if (d <= (kImageSize - 1) * (kImageSize - 1)) {
                    image.SetPixel(x, y, ToPixel(d >= (kImageSize - 3) * (kImageSize - 3) ? frame : fill));
                }
            }
        }
        return image;
    };
    TBitmap point{kImageSize, kImageSize, clNone};
    for (int y = 4; y < 7; ++y) {
        for (int x = 4; x < 7; ++x) point.SetPixel(x, y, ToPixel(clGreen));
    }
    TBitmap arrow{kImageSize, kImageSize, clNone};
    for (int y = 1; y < kImageSize - 1; ++y) {
        const int reach = std::min(y, kImageSize - 1 - y);
        for (int x = 1; x <= reach + 4 && x < kImageSize; ++x) arrow.SetPixel(x, y, ToPixel(clBlue));
    }
    builtInExec_.Add(point);
    builtInExec_.Add(disc(clRed, clMaroon));
    builtInExec_.Add(disc(clGray, clBlack));
    builtInExec_.Add(TBitmap{kImageSize, kImageSize, clNone});
    builtInExec_.Add(arrow);
    for (int number = 1; number <= TBookmarks::kCount; ++number) {
        TBitmap mark{kImageSize, kImageSize, clNone};
        TBitmapCanvas canvas{mark};
        canvas.brush.color = clNavy;
        canvas.FillRect(mark.Rect());
        canvas.font.name = "Liberation Sans";
        canvas.font.height = -9;
        canvas.font.color = clWhite;
        canvas.TextOut({2, 0}, std::to_string(number % TBookmarks::kCount));
        builtInMarks_.Add(mark);
    }
}

void TSyntaxMemo::PaintGutter(TCanvas& canvas) {
    const int height = ClientHeight();
    canvas.FillRect({0, 0, gutterWidth_, height}, GutterColor);
    canvas.FillRect({gutterWidth_ - 2, 0, gutterWidth_ - 1, height}, clBtnHighlight);
    canvas.FillRect({gutterWidth_ - 1, 0, gutterWidth_, height}, clBtnShadow);
    const TImageList& exec = ExecImages != nullptr ? *ExecImages : builtInExec_;
    const TImageList& marks = BookmarkImages != nullptr ? *BookmarkImages : builtInMarks_;
    for (const int index : bookmarks_.Ordered()) {
        const TBookmark& mark = bookmarks_.GetBookmark(index);
        if (mark.Line < topLine_ || index >= marks.Count()) continue;
        const int y = lineHeight_ / 2 + (mark.Line - topLine_) * lineHeight_ - marks.Height() / 2;
        if (y >= height) continue;
        marks.Draw(canvas, {gutterWidth_ - marks.Width() - 2, y}, index);
    }
    for (int line = topLine_; line < lineParams_.Count() && (line - topLine_) * lineHeight_ < height; ++line) {
        const std::uint16_t flags = lineParams_.Items(line).Flags;
        if ((flags & TLineParam::kBreakpoint) == 0) continue;
        exec.Draw(canvas, {2, (line - topLine_) * lineHeight_},
                  (flags & TLineParam::kNoPoint) != 0 ? kBreakpointOffImage : kBreakpointImage);
    }
    if (execInfo_ == nullptr) return;
    const auto imageTop = [&](int line) {
        return lineHeight_ / 2 + (line - topLine_) * lineHeight_ - exec.Height() / 2;
    };
    for (const TExecEntry& point : execInfo_->entries) {
        if (point.sourcePos < topLine_ || imageTop(point.sourcePos) >= height || point.breakpoint) continue;
        exec.Draw(canvas, {2, imageTop(point.sourcePos)}, kExecPointImage);
    }
    const int current = ExecLine(currentPoint_);
    if (current >= topLine_ && imageTop(current) < height) exec.Draw(canvas, {2, imageTop(current)}, kCurrentLineImage);
}

void TSyntaxMemo::Paint(TCanvas& canvas) {
    BuildDefaultImages();
    paintRect_ = canvas.ClipRect();
    if (paintRect_.left < gutterWidth_) paintRect_.left = gutterWidth_;
    if (gutterWidth_ > 0) PaintGutter(canvas);
    const TCanvas::ClipScope clip{canvas, {gutterWidth_, 0, ClientWidth(), ClientHeight()}};
    PaintText(canvas);
    const int below = (LineCount() - topLine_) * lineHeight_;
    if (below < ClientHeight()) canvas.FillRect({gutterWidth_, below, ClientWidth(), ClientHeight()}, Color());
}

void TSyntaxMemo::PaintAboveChildren(TCanvas& canvas) {
    Inherited::PaintAboveChildren(canvas);
    if (!caretShown_ || !caretCreated_ || !caretPhase_) return;
    const TPoint at = CaretClientPos();
    if (at.x < gutterWidth_) return;
    canvas.FillRect(TRect::At(at, {kCaretWidth, lineHeight_}), clWindowText);
}

void TSyntaxMemo::PaintLineBackground(TCanvas& canvas, PaintRow& row) {
    TColor color = Color();
    const std::uint16_t flags = row.line < lineParams_.Count() ? lineParams_.Items(row.line).Flags : 0;
    const bool breakpoint = (flags & TLineParam::kBreakpoint) != 0;
    const bool current = currentPoint_ >= 0 && ExecLine(currentPoint_) == row.line;
    const bool viewed = viewedPoint_ >= 0 && ExecLine(viewedPoint_) == row.line;
    if (current && !breakpoint) color = ExecLineColor;
    if (breakpoint) color = (flags & TLineParam::kNoPoint) != 0 ? OffBreakColor : OnBreakColor;
    if (viewed) color = ViewLineColor;
    row.textColor = breakpoint ? BreakTextColor : current ? ExecTextColor : viewed ? ViewTextColor : clNone;

    const int hpos = horz_.Position();
    const TRect rect{gutterWidth_, row.top, ClientWidth(), row.top + lineHeight_};
    canvas.FillRect(rect, color);
    row.selFrom = row.selTo = 0;
    if (!HasSelection() || row.line < selStart_.line || row.line > selEnd_.line) return;
    row.selFrom = row.line == selStart_.line ? selStart_.col : 0;
    row.selTo = row.line == selEnd_.line ? selEnd_.col : std::max(maxColumn_, hpos + VisibleColumns() + 1);
    if (row.selTo <= row.selFrom) return;
    const int left = std::max((row.selFrom - hpos) * charWidth_ + gutterWidth_, gutterWidth_);
    const int right = std::min((row.selTo - hpos) * charWidth_ + gutterWidth_, ClientWidth());
    if (right <= left) return;
    const auto inverted = [](TColor row, TColor selection) {
        const TRgb a = ColorToRGB(row);
        const TRgb b = ColorToRGB(selection);
        return RgbColor(static_cast<std::uint8_t>(a.red ^ ~b.red), static_cast<std::uint8_t>(a.green ^ ~b.green),
                        static_cast<std::uint8_t>(a.blue ^ ~b.blue));
    };
    const TColor fill = color == Color() ? SelectionColor : inverted(color, SelectionColor);
    canvas.FillRect({left, row.top, right, row.top + lineHeight_}, fill);
}

// Draws one run of characters at its column; the part inside the selection takes the selection's text colour.
namespace {

struct RunPainter {
    TCanvas& canvas;
    int originX;  // x of column 0
    int charWidth;
    int top;
    const TRect& update;

    void Draw(std::string_view text, int col, TColor color, int selFrom, int selTo) const {
        if (text.empty()) return;
        const int left = originX + col * charWidth;
        const int right = left + static_cast<int>(text.size()) * charWidth;
        if (right < update.left || left > update.right) return;
        const int end = col + static_cast<int>(text.size());
        const int from = std::clamp(selFrom, col, end);
        const int to = std::clamp(selTo, from, end);
        Part(text.substr(0, static_cast<std::size_t>(from - col)), col, color);
        Part(text.substr(static_cast<std::size_t>(from - col), static_cast<std::size_t>(to - from)), from,
             kSelectedMarker);
        Part(text.substr(static_cast<std::size_t>(to - col)), to, color);
    }

    static constexpr TColor kSelectedMarker = clNone;
    TColor selectedColor = clHighlightText;

    void Part(std::string_view text, int col, TColor color) const {
        if (text.empty()) return;
        canvas.font.color = color == kSelectedMarker ? selectedColor : color;
        canvas.TextOut({originX + col * charWidth, top}, text);
    }
};

}  // namespace

void TSyntaxMemo::PaintText(TCanvas& canvas) {
    if (text_.Empty()) return;
    const int hpos = horz_.Position();
    const int originX = gutterWidth_ - hpos * charWidth_;
    // A view that starts inside a comment paints it as one until it closes.
    int commentEnd = -1;  // offset of the last character of a comment that began above the view
    if (const auto span = text_.FindEnclosing(text_.LineStart(topLine_))) {
        commentEnd = span->close >= 0 ? span->close : text_.TotalLength();
    }
    for (int line = topLine_; line < LineCount(); ++line) {
        PaintRow row{.line = line, .top = (line - topLine_) * lineHeight_};
        if (row.top >= ClientHeight()) break;
        const bool rowVisible = row.top + lineHeight_ > paintRect_.top && row.top < paintRect_.bottom;
        if (rowVisible) PaintLineBackground(canvas, row);
        RunPainter painter{canvas, originX, charWidth_, row.top, paintRect_, SelectionFontColor};
        const auto colour = [&](TColor token) { return row.textColor != clNone ? row.textColor : token; };
        const auto draw = [&](std::string_view text, int col, TColor color) {
            if (rowVisible) painter.Draw(text, col, colour(color), row.selFrom, row.selTo);
        };
        const std::string& text = text_.Line(line);
        const int length = static_cast<int>(text.size());
        const auto at = [&](int i) { return i < length ? text[static_cast<std::size_t>(i)] : '\n'; };
        int i = 0;
        if (commentEnd >= 0) {
            const int lineStart = text_.LineStart(line);
            const int end = std::min(commentEnd - lineStart + 1, length);
            draw(std::string_view{text}.substr(0, static_cast<std::size_t>(std::max(end, 0))), 0, CommentColor);
            if (commentEnd - lineStart < length) {
                commentEnd = -1;
                i = std::max(end, 0);
            } else {
                continue;
            }
        }
        std::string word;
        int wordCol = 0;
        const auto flushWord = [&] {
            if (word.empty()) return;
            TMemoTokens tokens;
            if (OnGetTokens) OnGetTokens(word, tokens);
            if (tokens.empty()) tokens.push_back({word, clWindowText});
            int col = wordCol;
            for (const TMemoToken& token : tokens) {
                draw(token.text, col, KeywordColor(token.text, token.color));
                col += static_cast<int>(token.text.size());
            }
            word.clear();
        };
        while (i < length) {
            const char c = at(i);
            if (c == '\'') {
                flushWord();
                const auto quote = text.find('\'', static_cast<std::size_t>(i) + 1);
                const int end = quote == std::string::npos ? length : static_cast<int>(quote) + 1;
                draw(std::string_view{text}.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(end - i)), i,
                     StringColor);
                i = end;
            } else if (c == '(' && at(i + 1) == '*') {
                flushWord();
                int close = -1;
                for (int j = i + 2; j < length; ++j) {
                    if (at(j) == ')' && at(j - 1) == '*') {
                        close = j;
                        break;
                    }
                }
                if (close < 0) {
                    draw(std::string_view{text}.substr(static_cast<std::size_t>(i)), i, CommentColor);
                    const auto span = text_.FindEnclosing(text_.LineStart(line) + i);
                    commentEnd = span && span->close >= 0 ? span->close : text_.TotalLength();
                    i = length;
                } else {
                    draw(std::string_view{text}.substr(static_cast<std::size_t>(i),
                                                       static_cast<std::size_t>(close + 1 - i)),
                         i, CommentColor);
                    i = close + 1;
                }
            } else if (c == '/' && at(i + 1) == '/') {
                flushWord();
                draw(std::string_view{text}.substr(static_cast<std::size_t>(i)), i, CommentColor);
                i = length;
            } else if (c == ' ' || static_cast<unsigned char>(c) < ' ') {
                flushWord();
                ++i;
            } else if (c == '(' || c == '/') {
                flushWord();
                draw(std::string_view{text}.substr(static_cast<std::size_t>(i), 1), i, SymbolColor);
                ++i;
            } else {
                if (word.empty()) wordCol = i;
                word += c;
                ++i;
            }
        }
        flushWord();
    }
}

}  // namespace velmora
