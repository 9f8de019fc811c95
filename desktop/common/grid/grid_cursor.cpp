// The cursor: where it may stand, the one operation that moves it, the sixteen movements, and the keys, clicks,
// drags and wheel turns that drive them; and how the grid takes and loses the focus.
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

bool HasShift(TShiftState shift, TShift key) {
    return shift.Has(key);
}

}  // namespace

// Where the cursor may stand

bool TCustomGridView::CheckCell(TGridCell cell, bool checkPosition, bool checkVisible) const {
    if (checkPosition) {
        if (cell.Col < 0 || cell.Col >= columns_->Count() || cell.Row < 0 || cell.Row >= rows_->Count()) return false;
    }
    if (checkVisible) {
        if (cell.Col < 0 || cell.Col >= columns_->Count()) return false;
        const TCustomGridColumn& column = (*columns_)[cell.Col];
        if (!column.Visible() || column.Width() <= 0) return false;
    }
    return true;
}

bool TCustomGridView::CellAcceptCursor(TGridCell cell) {
    if (!IsCellValid(cell)) return false;
    bool accept = cell.Col >= fixed_->Count() && (*columns_)[cell.Col].TabStop();
    if (OnCellAcceptCursor) OnCellAcceptCursor(*this, cell, accept);
    return accept;
}

bool TCustomGridView::IsCellFocused(TGridCell cell) const {
    return cell.Row == cursorCell_.Row && (cell.Col == cursorCell_.Col || rowSelect_) && cell.Col >= fixed_->Count();
}

bool TCustomGridView::ShowsFocusFrame() const {
    if (!allowSelect_) return false;
    return rowSelect_ || !(GetEditing() || alwaysEdit_);
}

TGridCell TCustomGridView::StepCursorCell(TGridCell cell, TGridCursorOffset offset) {
    const int firstCol = fixed_->Count();
    const int lastCol = columns_->Count() - 1;
    const int lastRow = rows_->Count() - 1;
    const auto acceptable = [this](int col, int row) { return CellAcceptCursor({col, row}); };
    const auto rowSearch = [&](int row, int from, int to) -> std::optional<TGridCell> {
        const int step = from <= to ? 1 : -1;
        for (int col = from; step > 0 ? col <= to : col >= to; col += step)
            if (acceptable(col, row)) return TGridCell{col, row};
        return std::nullopt;
    };
    const auto colSearch = [&](int col, int from, int to) -> std::optional<TGridCell> {
        const int step = from <= to ? 1 : -1;
        for (int row = from; step > 0 ? row <= to : row >= to; row += step)
            if (acceptable(col, row)) return TGridCell{col, row};
        return std::nullopt;
    };
    const int page = std::max(viewExtent_.Row - 1, 1);
    std::optional<TGridCell> found;
    switch (offset) {
        case TGridCursorOffset::mvLeft:
            if (cell.Col - 1 >= firstCol) found = rowSearch(cell.Row, std::max(cell.Col - 1, firstCol), firstCol);
            return found.value_or(cell);
        case TGridCursorOffset::mvRight:
            if (cell.Col + 1 <= lastCol) found = rowSearch(cell.Row, std::min(cell.Col + 1, lastCol), lastCol);
            return found.value_or(cell);
        case TGridCursorOffset::mvUp:
            if (cell.Row - 1 >= 0) found = colSearch(cell.Col, cell.Row - 1, 0);
            return found.value_or(cell);
        case TGridCursorOffset::mvDown:
            if (cell.Row + 1 <= lastRow) found = colSearch(cell.Col, cell.Row + 1, lastRow);
            return found.value_or(cell);
        case TGridCursorOffset::mvPageUp:
            if (cell.Row > 0) found = colSearch(cell.Col, std::max(cell.Row - page, 0), 0);
            return found.value_or(cell);
        case TGridCursorOffset::mvPageDown:
            if (cell.Row < lastRow) found = colSearch(cell.Col, std::min(cell.Row + page, lastRow), lastRow);
            return found.value_or(cell);
        case TGridCursorOffset::mvRowStart: return rowSearch(cell.Row, firstCol, lastCol).value_or(cell);
        case TGridCursorOffset::mvRowFinish: return rowSearch(cell.Row, lastCol, firstCol).value_or(cell);
        case TGridCursorOffset::mvTopLeft:
            for (int col = firstCol; col <= std::min(cell.Col, lastCol) && !found; ++col)
                found = colSearch(col, 0, cell.Row);
            return found.value_or(cell);
        case TGridCursorOffset::mvBottomRight:
            for (int col = lastCol; col >= cell.Col && col >= 0 && !found; --col)
                found = colSearch(col, lastRow, cell.Row);
            return found.value_or(cell);
        case TGridCursorOffset::mvClosest: {
            if (acceptable(cell.Col, cell.Row)) return cell;
            if (cell.Col <= cursorCell_.Col) {
                found = rowSearch(cell.Row, std::max(cell.Col, firstCol), cursorCell_.Col);
            } else {
                found = rowSearch(cell.Row, std::min(cell.Col, lastCol), cursorCell_.Col);
            }
            if (!found) found = colSearch(cell.Col, cell.Row, cursorCell_.Row);
            return found.value_or(cursorCell_);
        }
        case TGridCursorOffset::mvFirstFree:
            for (int row = 0; row <= lastRow && !found; ++row) found = rowSearch(row, firstCol, lastCol);
            return found.value_or(cursorCell_);
        case TGridCursorOffset::mvForward: {
            int row = cell.Row;
            int from = cell.Col + 1;
            if (rowSelect_) {
                ++row;
                from = firstCol;
            }
            for (; row <= lastRow && !found; ++row, from = firstCol)
                if (from <= lastCol) found = rowSearch(row, from, lastCol);
            return found.value_or(cursorCell_);
        }
        case TGridCursorOffset::mvBackward: {
            int row = cell.Row;
            int from = cell.Col - 1;
            if (rowSelect_) {
                --row;
                from = lastCol;
            }
            for (; row >= 0 && !found; --row, from = lastCol)
                if (from >= firstCol) found = rowSearch(row, from, firstCol);
            return found.value_or(cursorCell_);
        }
        case TGridCursorOffset::mvColumnTop: return colSearch(cell.Col, 0, cell.Row).value_or(cell);
        case TGridCursorOffset::mvColumnBottom: return colSearch(cell.Col, lastRow, cell.Row).value_or(cell);
    }
    return cell;
}

void TCustomGridView::ClampCursor(TGridCell& cell, bool& selected) {
    selected = (selected || alwaysSelected_) && rows_->Count() > 0 && columns_->Count() > 0;
    cell.Col = std::max(cell.Col, fixed_->Count());
    cell.Col = std::max(cell.Col, 0);
    cell.Col = std::min(cell.Col, columns_->Count() - 1);
    cell.Row = std::max(cell.Row, 0);
    cell.Row = std::min(cell.Row, rows_->Count() - 1);
    cell = StepCursorCell(cell, TGridCursorOffset::mvClosest);
}

// Moving the cursor

void TCustomGridView::MoveCursor(TGridCell cell, bool selected, bool visible) {
    const Pin pin{*this};
    ClampCursor(cell, selected);
    if (cell == cursorCell_ && selected == cursorSelected_) {
        if (visible) ScrollToCell(cursorCell_, false);
        return;
    }
    Changing(cell, selected);
    if (cell != cursorCell_) {
        DismissCellTip();
        SetEditing(false);
        CursorOff();
        const bool sameColumn = cell.Col == cursorCell_.Col || rowSelect_;
        cursorCell_ = cell;
        cursorSelected_ = selected;
        if (visible) ScrollToCell(cursorCell_, sameColumn);
        CursorOn();
    } else if (selected != cursorSelected_) {
        if (GetEditing()) OpenEditor();
        if (!GetEditing()) {
            CursorOff();
            cursorSelected_ = selected;
            if (visible) ScrollToCell(cursorCell_, true);
            CursorOn();
        }
    }
    Change(cursorCell_, cursorSelected_);
}

void TCustomGridView::ValidateCursor() {
    if (IsCellValid(cursorCell_) && CellAcceptCursor(cursorCell_)) {
        MoveCursor(cursorCell_, cursorSelected_, false);
        return;
    }
    TGridCell cell = cursorCell_;
    bool selected = cursorSelected_;
    ClampCursor(cell, selected);
    if (cell == cursorCell_) cell = StepCursorCell(cell, TGridCursorOffset::mvFirstFree);
    MoveCursor(cell, cursorSelected_, true);
}

void TCustomGridView::CursorOff() {
    if (ShowsFocusFrame()) {
        RepaintFocus();
    } else {
        CloseEditor();
    }
}

void TCustomGridView::CursorOn() {
    if (ShowsFocusFrame()) {
        RepaintFocus();
    } else {
        OpenEditor();
    }
}

void TCustomGridView::ForgetClickCell() {
    clickCell_ = kNoCell;
}

// The focus

bool TCustomGridView::HasFocusWithin() const {
    const TSurface* surface = Surface();
    if (surface == nullptr) return false;
    const TWinControl* active = surface->ActiveControl();
    return active != nullptr && ContainsControl(active);
}

bool TCustomGridView::GrabFocus() {
    if (EditorHasFocus() || IsDesigning() || !CanFocus()) return true;
    FocusGrid();
    return HasFocusWithin();
}

void TCustomGridView::FocusGrid() {
    if (IsDesigning()) return;
    if (HasFocusWithin()) {
        if (!Focused()) SetFocus();
        return;
    }
    if (Visible() && TabStop() && CanFocus()) {
        SetFocus();
        if (alwaysEdit_ && edit_) SyncEditor(true);
    }
}

void TCustomGridView::FocusChanged(bool focused) {
    Inherited::FocusChanged(focused);
    if (focused) {
        if (rows_->Count() > 0) RepaintFocus();
        if (!focusFromEditor_) CursorOn();
        return;
    }
    if (rows_->Count() > 0) RepaintFocus();
    const TSurface* surface = Surface();
    const TWinControl* active = surface != nullptr ? surface->ActiveControl() : nullptr;
    if (edit_ && active != edit_.Get()) CursorOff();
}

void TCustomGridView::DoExit() {
    ForgetClickCell();
    if (cancelOnExit_) SetEditing(false);
    Inherited::DoExit();
}

// Keys

TKeyWishes TCustomGridView::WantedKeys() const {
    TKeyWishes wishes{TKeyWish::Arrows};
    if (cursorKeys_.Has(TGridCursorKey::gkTabs)) wishes.Include(TKeyWish::Tab);
    return wishes;
}

void TCustomGridView::ApplyCursorMove(TGridCursorOffset offset, TGridCell from) {
    MoveCursor(StepCursorCell(from, offset), true, true);
}

void TCustomGridView::KeyDown(TKeyEvent& event) {
    Inherited::KeyDown(event);
    if (event.handled || event.key == TKey::None) return;
    const Pin pin{*this};
    const bool ctrl = HasShift(event.shift, TShift::ssCtrl);
    const bool shift = HasShift(event.shift, TShift::ssShift);
    const auto consume = [&] { event.handled = true; };
    if (cursorKeys_.Has(TGridCursorKey::gkArrows)) {
        switch (event.key) {
            case TKey::PageUp: ApplyCursorMove(TGridCursorOffset::mvPageUp, cursorCell_); return consume();
            case TKey::PageDown: ApplyCursorMove(TGridCursorOffset::mvPageDown, cursorCell_); return consume();
            case TKey::Home:
                ApplyCursorMove(ctrl ? TGridCursorOffset::mvTopLeft : TGridCursorOffset::mvRowStart, cursorCell_);
                return consume();
            case TKey::End:
                ApplyCursorMove(ctrl ? TGridCursorOffset::mvBottomRight : TGridCursorOffset::mvRowFinish, cursorCell_);
                return consume();
            case TKey::Left:
            case TKey::Right: {
                const bool left = event.key == TKey::Left;
                ApplyCursorMove(left ? TGridCursorOffset::mvLeft : TGridCursorOffset::mvRight, cursorCell_);
                if (rowSelect_) {
                    const int step = horzScrollBar_->ArrowStep();
                    horzScrollBar_->SetPosition(horzScrollBar_->Position() + (left ? -step : step));
                }
                return consume();
            }
            case TKey::Up:
                ApplyCursorMove(TGridCursorOffset::mvUp, allowSelect_ ? cursorCell_ : viewOrigin_);
                return consume();
            case TKey::Down: {
                TGridCell from = cursorCell_;
                if (!allowSelect_) {
                    from = {viewOrigin_.Col, viewOrigin_.Row + viewExtent_.Row - 1};
                    if (!IsCellInView(from, false) && from.Row > viewOrigin_.Row) --from.Row;
                }
                ApplyCursorMove(TGridCursorOffset::mvDown, from);
                return consume();
            }
            default: break;
        }
    }
    if (cursorKeys_.Has(TGridCursorKey::gkTabs) && event.key == TKey::Tab && !ctrl) {
        ApplyCursorMove(shift ? TGridCursorOffset::mvBackward : TGridCursorOffset::mvForward, cursorCell_);
        return consume();
    }
    if (event.key == TKey::Space) {
        if (!checkBoxes_ || (EditCanShow(cursorCell_) && !ctrl)) return;
        TGridCell cell = cursorCell_;
        if (rowSelect_) cell.Col = fixed_->Count();
        if (GetCheckKind(cell) != TGridCheckKind::gcNone) {
            MoveCursor(cell, true, true);
            CheckClick(cell);
            consume();
        }
        return;
    }
    if (event.key == TKey::F2) {
        SetEditing(true);
        consume();
    }
}

void TCustomGridView::KeyPress(char& character) {
    const Pin pin{*this};
    const auto code = static_cast<unsigned char>(character);
    if (allowEdit_ && (character == '\b' || code >= ' ')) {
        const char typed = character;
        character = 0;
        OpenEditorWithChar(typed);
        return;
    }
    Inherited::KeyPress(character);
    // Enter on a list that cannot be edited is the window's: a dialog's default button takes it.
    if (character == '\r' && cursorSelected_ && (GetEditing() || allowEdit_)) {
        character = 0;
        if (GetEditing()) {
            CommitEdit();
            if (cursorKeys_.Has(TGridCursorKey::gkReturn))
                MoveCursor(StepCursorCell(cursorCell_, TGridCursorOffset::mvForward), true, true);
        } else if (!alwaysEdit_) {
            MoveCursor(cursorCell_, true, true);
            SetEditing(true);
        }
        return;
    }
    // Escape that ends no edit is left to the window, whose cancel it is.
    if (character == '\x1b' && GetEditing()) {
        character = 0;
        if (alwaysEdit_) {
            RevertEdit();
        } else {
            DiscardEdit();
        }
    }
}

// The mouse

void TCustomGridView::MouseDown(const TMouseEvent& event) {
    const Pin pin{*this};
    editTimer_.Stop();
    if (!GrabFocus()) {
        SetMouseCapture(false);
        return;
    }
    if (event.IsLeft() && edit_) edit_->clickTime_ = std::chrono::steady_clock::now();
    if (event.IsRight() && (sizing_.active || clicking_.active)) {
        CancelSizing();
        CancelClicking();
        return;
    }
    if (event.IsLeft() && showHeader_ && GetHeaderRect().Contains(event.position)) {
        HeaderMouseDown(event);
        return;
    }
    const bool button = event.IsLeft() || (event.IsRight() && rightClickSelect_);
    if (button && cursorKeys_.Has(TGridCursorKey::gkMouse) && GetCellsArea().Contains(event.position)) {
        const TGridCell cell = CellAtPoint(event.position.x, event.position.y);
        const TGridCell previous = clickCell_;
        ForgetClickCell();
        if (IsNoCell(cell)) {
            SetEditing(false);
            MoveCursor(cursorCell_, false, false);
        } else {
            MoveCursor(cell, true, true);
            if (IsDestroying()) return;
            CellClick(cell, event.shift, event.position.x, event.position.y);
            if (IsDestroying()) return;
            if (GetCheckArea(cell).Contains(event.position)) {
                CheckClick(cell);
                return;
            }
            const bool modifiers = event.shift.Has(TShift::ssShift) || event.shift.Has(TShift::ssCtrl) ||
                                   event.shift.Has(TShift::ssDouble);
            if (event.IsLeft() && cell == cursorCell_ && allowEdit_ && !modifiers && cell == previous)
                clickEditPending_ = true;
        }
        clickCell_ = cell;
    }
    Inherited::MouseDown(event);
}

void TCustomGridView::MouseMove(const TMouseEvent& event) {
    const Pin pin{*this};
    UpdateHotSection(event.position);
    if (sizing_.active) return SizingMouseMove(event.position.x);
    if (clicking_.active) return ClickingMouseMove(event.position);
    clickEditPending_ = false;
    const bool held = event.shift.Has(TShift::ssLeft) || (event.shift.Has(TShift::ssRight) && rightClickSelect_);
    if (held && cursorKeys_.Has(TGridCursorKey::gkMouseMove)) {
        const TGridCell cell = CellAtPoint(event.position.x, event.position.y);
        if (!IsNoCell(cell) && cell != cursorCell_) {
            MoveCursor(cell, true, true);
            if (cell == cursorCell_ && alwaysEdit_) {
                SetEditing(true);
                if (GetEditing()) return;
            }
        }
    }
    Inherited::MouseMove(event);
}

void TCustomGridView::MouseUp(const TMouseEvent& event) {
    const Pin pin{*this};
    if (sizing_.active && event.IsLeft()) return SizingMouseUp();
    if (clicking_.active && event.IsLeft()) return ClickingMouseUp();
    if (clickEditPending_ && clickCell_ == cursorCell_) {
        clickEditPending_ = false;
        StartEditTimer();
    }
    Inherited::MouseUp(event);
}

void TCustomGridView::StartEditTimer() {
    editTimer_.StartOnce(kGridDoubleClickTime, [alive = Ref{this}] {
        if (alive) alive->SetEditing(true);
    });
}

void TCustomGridView::MouseLeave() {
    Inherited::MouseLeave();
    SetHotSection(nullptr);
}

void TCustomGridView::CaptureLost() {
    Inherited::CaptureLost();
    CancelSizing();
    CancelClicking();
}

bool TCustomGridView::MouseWheel(const TWheelEvent& event) {
    if (event.notches == 0) return false;
    return event.notches < 0 ? DoMouseWheelDown(event.shift, event.position)
                             : DoMouseWheelUp(event.shift, event.position);
}

bool TCustomGridView::DoMouseWheelDown(TShiftState shift, TPoint position) {
    if (OnMouseWheel && OnMouseWheel(*this, TWheelEvent{position, -1, shift})) return true;
    if (OnMouseWheelDown && OnMouseWheelDown(*this, shift, position)) return true;
    if (!cursorKeys_.Has(TGridCursorKey::gkMouseWheel)) return false;
    if (!shift.Has(TShift::ssShift)) {
        ApplyCursorMove(TGridCursorOffset::mvDown, cursorCell_);
    } else if (!rowSelect_) {
        ApplyCursorMove(TGridCursorOffset::mvRight, cursorCell_);
    } else {
        const int step = horzScrollBar_->ArrowStep();
        horzScrollBar_->SetPosition(horzScrollBar_->Position() + step * step);
    }
    return true;
}

bool TCustomGridView::DoMouseWheelUp(TShiftState shift, TPoint position) {
    if (OnMouseWheel && OnMouseWheel(*this, TWheelEvent{position, 1, shift})) return true;
    if (OnMouseWheelUp && OnMouseWheelUp(*this, shift, position)) return true;
    if (!cursorKeys_.Has(TGridCursorKey::gkMouseWheel)) return false;
    if (!shift.Has(TShift::ssShift)) {
        ApplyCursorMove(TGridCursorOffset::mvUp, cursorCell_);
    } else if (!rowSelect_) {
        ApplyCursorMove(TGridCursorOffset::mvLeft, cursorCell_);
    } else {
        const int step = horzScrollBar_->ArrowStep();
        horzScrollBar_->SetPosition(horzScrollBar_->Position() - step * step);
    }
    return true;
}

}  // namespace velmora
