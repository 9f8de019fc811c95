// In-place editing: when an editor may open, how it is filled from the cell and how its text goes back, on the grid's
// side; the editor with its button and drop-down list on the other.
#include "desktop/common/grid/edit_mask.h"
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/beep.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

constexpr int kEmptyListWidth = 100;
constexpr int kListWidthPadding = 6;
constexpr int kOtherListHeight = 100;
constexpr int kButtonGap = 4;
constexpr char kBackspace = '\b';
constexpr char kCtrlV = 0x16;
constexpr char kCtrlX = 0x18;
constexpr char kTab = '\t';
constexpr char kEscape = 0x1B;

}  // namespace

// The grid's side

bool TCustomGridView::GetEditing() const {
    return edit_ && editorShown_;
}

TCustomGridColumn* TCustomGridView::EditorColumn() const {
    if (editorCell_.Col < 0 || editorCell_.Col >= columns_->Count()) return nullptr;
    return &(*columns_)[editorCell_.Col];
}

bool TCustomGridView::EditorHasFocus() const {
    return GetEditing() && edit_->Focused();
}

void TCustomGridView::RepaintEditor() {
    if (GetEditing()) edit_->Invalidate();
}

bool TCustomGridView::EditCanShow(TGridCell cell) {
    if (IsLoading() || IsReading() || IsDestroying() || IsDesigning()) return false;
    if (columns_->Count() - fixed_->Count() <= 0 || rows_->Count() == 0) return false;
    bool canShow = Surface() != nullptr && allowEdit_ && (alwaysEdit_ || HasFocusWithin());
    if (canShow && cell.Col >= fixed_->Count() && cell.Col < columns_->Count())
        canShow = (*columns_)[cell.Col].AllowEdit();
    if (canShow && OnEditCanShow) OnEditCanShow(*this, cell, canShow);
    return canShow;
}

bool TCustomGridView::GetCellReadOnly(TGridCell cell) {
    if (!IsCellValid(cell)) return true;
    bool readOnly = readOnly_ || cell.Col < fixed_->Count() || (*columns_)[cell.Col].ReadOnly();
    if (OnGetCellReadOnly) OnGetCellReadOnly(*this, cell, readOnly);
    return readOnly;
}

bool TCustomGridView::EditCanModify(TGridCell cell) {
    bool canModify = !GetCellReadOnly(cell);
    if (OnEditCanModify) OnEditCanModify(*this, cell, canModify);
    return canModify;
}

bool TCustomGridView::EditUndoAllowed(TGridCell cell) {
    return EditCanModify(cell);
}

bool TCustomGridView::EditAcceptKey(TGridCell cell, char key) {
    bool accept = IsCellValid(cell);
    if (OnEditAcceptKey) OnEditAcceptKey(*this, cell, key, accept);
    return accept;
}

const ClassInfo& TCustomGridView::GetEditClass(TGridCell /*cell*/) {
    return TGridEdit::StaticClass();
}

TCustomGridEdit* TCustomGridView::CreateEdit(const ClassInfo* editClass) {
    const ClassInfo& type = editClass != nullptr ? *editClass : TGridEdit::StaticClass();
    TComponent* made = type.CanCreate() ? type.CreateComponent(this) : nullptr;
    auto* edit = dynamic_cast<TCustomGridEdit*>(made);
    if (edit == nullptr) {
        if (made != nullptr) made->Free();
        edit = New<TGridEdit>(this);
    }
    return edit;
}

std::string TCustomGridView::GetEditMask(TGridCell cell) {
    if (cell.Col < 0 || cell.Col >= columns_->Count()) return {};
    std::string value = (*columns_)[cell.Col].EditMask();
    if (OnGetEditMask) OnGetEditMask(*this, cell, value);
    return value;
}

std::string TCustomGridView::GetEditText(TGridCell cell) {
    std::string value = GetCellText(cell);
    if (OnGetEditText) OnGetEditText(*this, cell, value);
    return value;
}

TGridEditStyle TCustomGridView::GetEditStyle(TGridCell cell) {
    if (cell.Col < 0 || cell.Col >= columns_->Count()) return TGridEditStyle::geSimple;
    TGridEditStyle style = (*columns_)[cell.Col].EditStyle();
    if (OnGetEditStyle) OnGetEditStyle(*this, cell, style);
    return style;
}

void TCustomGridView::GetEditList(TGridCell cell, TStringList& items) {
    if (cell.Col < 0 || cell.Col >= columns_->Count()) return;
    TCustomGridColumn& column = (*columns_)[cell.Col];
    if (column.EditStyle() == TGridEditStyle::gePickList && column.PickCount() > 0) items.Assign(column.PickList());
    if (OnGetEditList) OnGetEditList(*this, cell, items);
}

int TCustomGridView::GetEditListIndex(TGridCell cell, const TStringList& items, const std::string& itemText) {
    if (cell.Col < 0 || cell.Col >= columns_->Count()) return -1;
    int index = items.IndexOf(itemText);
    if (OnGetEditListIndex) OnGetEditListIndex(*this, cell, items, itemText, index);
    return index;
}

void TCustomGridView::GetEditListBounds(TGridCell cell, TRect& rect) {
    if (OnGetEditListBounds) OnGetEditListBounds(*this, cell, rect);
}

void TCustomGridView::SetEditText(TGridCell cell, std::string& value) {
    if (OnSetEditText) OnSetEditText(*this, cell, value);
}

void TCustomGridView::EditButtonPress(TGridCell cell) {
    if (OnEditButtonPress) OnEditButtonPress(*this, cell);
}

void TCustomGridView::EditChange(TGridCell cell) {
    if (OnEditChange) OnEditChange(*this, cell);
}

void TCustomGridView::EditCanceled(TGridCell cell) {
    if (OnEditCanceled) OnEditCanceled(*this, cell);
}

void TCustomGridView::EditSelectNext(TGridCell cell, std::string& value) {
    if (OnEditSelectNext) OnEditSelectNext(*this, cell, value);
}

void TCustomGridView::EditCloseUp(TGridCell cell, const TStringList& items, int itemIndex, std::string& itemText,
                                  bool& accept) {
    if (OnEditCloseUp) OnEditCloseUp(*this, cell, itemIndex, accept);
    if (OnEditCloseUpEx) OnEditCloseUpEx(*this, cell, items, itemIndex, itemText, accept);
}

void TCustomGridView::SetEditing(bool editing) {
    const Pin pin{*this};
    const bool was = GetEditing();
    if (editing && allowEdit_) {
        if (GrabFocus()) OpenEditor();
    } else if (!editing && GetEditing()) {
        const bool hadKeys = edit_ && edit_->Focused();
        StoreEditText();
        if (!alwaysEdit_) CloseEditor();
        // A message about the text took the keyboard meanwhile, and the window gets it back only later: the keys
        // belong to the grid all the same, not to the control that follows the hidden editor in the window.
        if (hadKeys && !HasFocusWithin()) {
            if (alwaysEdit_ && edit_) {
                edit_->SetFocus();
            } else {
                SetFocus();
            }
        }
    }
    if (GetEditing() != was) ChangeEditing();
}

void TCustomGridView::SyncEditor(bool activate) {
    if (!columns_) return;
    if (!activate || !EditCanShow(cursorCell_)) {
        CloseEditor();
        return;
    }
    if (edit_ && IsEditorCell(cursorCell_) && editorCell_ == cursorCell_) {
        edit_->ShowOverCell();
        return;
    }
    if (edit_) CloseEditor();
    const ClassInfo& type = GetEditClass(cursorCell_);
    if (edit_ && &edit_->Class() != &type) {
        TCustomGridEdit* old = edit_;
        edit_ = nullptr;
        old->Free();
    }
    if (!edit_) {
        edit_ = CreateEdit(&type);
        edit_->SetGrid(this);
        edit_->SetParent(this);
    }
    editorCell_ = cursorCell_;
    LoadEditor();
}

void TCustomGridView::LoadEditor() {
    edit_->LoadFromCell();
    edit_->LoadEditStyle();
    edit_->SelectAll();
    edit_->ShowOverCell();
}

void TCustomGridView::OpenEditor() {
    SyncEditor(true);
}

void TCustomGridView::CloseEditor() {
    if (!edit_) return;
    editorCell_ = kNoCell;
    edit_->HideFromCell();
}

void TCustomGridView::OpenEditorWithChar(char key) {
    SetEditing(true);
    if (!GetEditing()) return;
    char typed = key;
    edit_->KeyPress(typed);
    if (typed == 0) return;
    if (typed == kBackspace) {
        TTextSelection selection = edit_->Selection();
        if (selection.length == 0 && selection.start > 0) edit_->Select({selection.start - 1, 1});
        edit_->SetSelText("");
    } else {
        edit_->SetSelText(std::string(1, typed));
    }
}

void TCustomGridView::CommitEdit() {
    SetEditing(false);
}

void TCustomGridView::DiscardEdit() {
    if (!GetEditing()) return;
    const TGridCell cell = editorCell_;
    if (alwaysEdit_) {
        ReloadEditor(false);
    } else {
        CloseEditor();
        ChangeEditing();
    }
    EditCanceled(cell);
}

void TCustomGridView::RevertEdit() {
    if (edit_) edit_->Undo();
}

// An editor that stays on its cell is loaded again where it is. Hiding it would take the focus away from it and give
// it back, and a key on its way to it, such as the one that began the record's edit, would be lost.
void TCustomGridView::ReloadEditor(bool saveText) {
    if (!GetEditing()) return;
    const std::string text = edit_->Text();
    if (editorCell_ == cursorCell_ && EditCanShow(cursorCell_) && &edit_->Class() == &GetEditClass(cursorCell_)) {
        LoadEditor();
    } else {
        CloseEditor();
        SyncEditor(true);
    }
    if (saveText && GetEditing()) edit_->SetText(text);
}

void TCustomGridView::StoreEditText() {
    if (readOnly_ || !edit_ || GetCellReadOnly(editorCell_)) return;
    const Pin pin{*this};
    const bool editing = GetEditing();
    std::string text = edit_->Text();
    try {
        SetEditText(editorCell_, text);
    } catch (...) {
        if (edit_) edit_->SetText(text);
        ScrollToCell(cursorCell_, false);
        if (editing && edit_) edit_->SetFocus();
        throw;
    }
    if (edit_ && text != edit_->Text()) edit_->SetText(text);
}

// The editor

VELMORA_DESCRIBE(TCustomGridEdit) {}
VELMORA_DESCRIBE(TGridEdit) {}

void TCustomGridEdit::Init() {
    Inherited::Init();
    SetBorderStyle(TBorderStyle::bsNone);
    SetCtl3D(false);
    SetTabStop(false);
    SetParentShowHint(false);
    SetShowHint(false);
    SetAutoSize(false);
    SetMultiLine(true);
    SetWordWrap(false);
    SetAutoSelect(false);
    SetVisible(false);
    buttonSize_ = TScrollBar::kThickness;
}

bool TCustomGridEdit::IsListStyle() const {
    return editStyle_ == TGridEditStyle::gePickList || editStyle_ == TGridEditStyle::geDataList;
}

bool TCustomGridEdit::ButtonShown() const {
    return editStyle_ == TGridEditStyle::geEllipsis || IsListStyle();
}

TRect TCustomGridEdit::ButtonBox() const {
    return {Width() - buttonSize_, 0, Width(), Height()};
}

TRect TCustomGridEdit::TextArea() const {
    TRect area = ClientRect();
    if (grid_ == nullptr) return area;
    const TPoint indent = grid_->GetCellTextIndent(grid_->EditorCell());
    area.left += std::max(indent.x - 2, 0);
    area.top += std::max(indent.y - 2, 0);
    if (ButtonShown()) area.right -= buttonSize_ + kButtonGap - 2;
    area.right = std::max(area.right, area.left);
    return area;
}

void TCustomGridEdit::SetEditStyle(TGridEditStyle style) {
    if (style == editStyle_) return;
    editStyle_ = style;
    Invalidate();
    SyncPeer();
}

void TCustomGridEdit::SetGridWordWrap(bool wrap) {
    gridWordWrap_ = wrap;
    SetWordWrap(wrap);
}

void TCustomGridEdit::Invalidate() {
    Inherited::Invalidate();
    if (grid_ != nullptr) grid_->RepaintRect(BoundsRect());
}

void TCustomGridEdit::CutToClipboard() {
    if (grid_ != nullptr && !grid_->EditCanModify(grid_->EditorCell())) return;
    Inherited::CutToClipboard();
}

void TCustomGridEdit::PasteFromClipboard() {
    if (grid_ != nullptr && !grid_->EditCanModify(grid_->EditorCell())) return;
    Inherited::PasteFromClipboard();
}

void TCustomGridEdit::Undo() {
    if (grid_ != nullptr && !grid_->EditUndoAllowed(grid_->EditorCell())) return;
    Inherited::Undo();
}

void TCustomGridEdit::ShowOverCell() {
    if (grid_ == nullptr) return;
    const bool wasShown = Visible();
    grid_->SetEditorShown(true);
    TakeCellColors();
    PlaceEditor(true, !wasShown);
    hot_ = MouseInside();
    if (grid_->HasFocusWithin() && !Focused()) SetFocus();
}

void TCustomGridEdit::HideFromCell() {
    if (grid_ == nullptr || !Visible()) return;
    CloseUp(false);
    grid_->SetEditorShown(false);
    grid_->RepaintRect(BoundsRect());
    const bool hadFocus = Focused();
    if (hadFocus) {
        hiding_ = true;
        grid_->focusFromEditor_ = true;
        grid_->SetFocus();
        grid_->focusFromEditor_ = false;
        hiding_ = false;
    }
    SetVisible(false);
}

void TCustomGridEdit::LoadFromCell() {
    if (grid_ == nullptr) return;
    const TGridCell cell = grid_->EditorCell();
    TCustomGridColumn* column = grid_->EditorColumn();
    if (column == nullptr) return;
    loading_ = true;
    SetMaxLength(column->MaxLength());
    SetReadOnly(grid_->GetCellReadOnly(cell) || column->MaxLength() == -1);
    SetWantReturns(column->WantReturns());
    switch (column->EditWordWrap()) {
        case TGridEditWordWrap::ewAuto: SetGridWordWrap(column->WordWrap()); break;
        case TGridEditWordWrap::ewEnabled: SetGridWordWrap(true); break;
        case TGridEditWordWrap::ewDisabled: SetGridWordWrap(false); break;
    }
    SetAlignment(column->EditorAlignment());
    SetEditMask(grid_->GetEditMask(cell));
    SetText(grid_->GetEditText(cell));
    loading_ = false;
}

void TCustomGridEdit::LoadEditStyle() {
    if (grid_ == nullptr || grid_->ReadOnly()) {
        SetEditStyle(TGridEditStyle::geSimple);
    } else {
        SetEditStyle(grid_->GetEditStyle(grid_->EditorCell()));
    }
}

void TCustomGridEdit::TakeCellColors() {
    if (grid_ == nullptr) return;
    TCanvas canvas{nullptr, {}};
    grid_->GetCellColors(grid_->EditorCell(), canvas);
    SetColor(canvas.brush.color);
    Font().SetData(canvas.font);
}

void TCustomGridEdit::PlaceEditor(bool showing, bool /*scrollCaret*/) {
    if (grid_ == nullptr) return;
    const TRect cell = grid_->GetTextArea(grid_->EditorCell());
    TRect window = cell;
    const int fixedRight = grid_->GetFixedArea().right;
    const int headerBottom = grid_->GetHeaderRect().bottom;
    window.left = std::max(window.left, fixedRight);
    window.right = std::max(window.right, fixedRight);
    window.top = std::max(window.top, headerBottom);
    window.bottom = std::max(window.bottom, headerBottom);
    SetBounds(window);
    if (showing) SetVisible(true);
    SyncPeer();
}

void TCustomGridEdit::MoveCaretToEnd() {
    Select({static_cast<int>(Text().size()), 0});
}

void TCustomGridEdit::Paint(TCanvas& canvas) {
    Inherited::Paint(canvas);
    if (ButtonShown()) RenderButton(canvas, ButtonBox());
}

void TCustomGridEdit::RenderButton(TCanvas& canvas, const TRect& rect) {
    TPartStates states;
    if (pressed_) states.Include(TPartState::Pressed);
    if (hot_) states.Include(TPartState::Hot);
    if (editStyle_ == TGridEditStyle::geEllipsis) {
        DrawPart(canvas, TPart::PushButton, rect, states);
        const int shift = pressed_ ? 1 : 0;
        const int centre = rect.left + rect.Width() / 2 + shift;
        const int y = rect.bottom - 7 + shift;
        for (const int dx : {-3, 0, 3}) canvas.FillRect({centre + dx - 1, y, centre + dx + 1, y + 2}, clBlack);
    } else {
        DrawPart(canvas, TPart::ArrowDown, rect, states);
    }
}

// The list

TGridListBox& TCustomGridEdit::OwnList() {
    if (!ownList_) ownList_ = std::make_unique<TGridListBox>(grid_);
    return *ownList_;
}

void TCustomGridEdit::PrepareList(TGridListBox& list) {
    list.ItemHeight = FontMetrics(Font().Data()).height + 2;
}

void TCustomGridEdit::FillList(TGridListBox& list) {
    list.Items.Clear();
    if (grid_ == nullptr) return;
    grid_->GetEditList(grid_->EditorCell(), list.Items);
    list.ItemIndex = grid_->GetEditListIndex(grid_->EditorCell(), list.Items, Text());
}

void TCustomGridEdit::PlaceList(TGridListBox& list) {
    const TRect editor = TRect::At(ClientToScreen({}), {Width(), Height()});
    const TFontMetrics& metrics = FontMetrics(Font().Data());
    int width = kEmptyListWidth;
    if (list.Items.Count() > 0) {
        width = 0;
        for (const std::string& item : list.Items) width = std::max(width, metrics.TextWidth(item));
        width += kListWidthPadding;
    }
    const int itemHeight = std::max(list.ItemHeight, 1);
    int rows = listRows_ > 0 ? listRows_ : std::max(768 / 3 / itemHeight, 1);
    rows = std::min(rows, std::max(list.Items.Count(), 1));
    const int height = rows * itemHeight;
    if (grid_ != nullptr) width = std::max(width, grid_->GetCellBox(grid_->CursorCell()).Width());
    TRect rect{editor.right - width, editor.bottom, editor.right, editor.bottom + height};
    if (grid_ != nullptr) grid_->GetEditListBounds(grid_->EditorCell(), rect);
    list.Bounds = rect;
}

void TCustomGridEdit::DropDown() {
    if (droppedDown_ || grid_ == nullptr || !IsListStyle()) return;
    const Pin pin{*this};
    TGridListBox& list = OwnList();
    activeList_ = &list;
    PrepareList(list);
    FillList(list);
    PlaceList(list);
    droppedDown_ = true;
    Invalidate();
    // The list is a pop-up menu of its items, which keeps the editor's focus behind it and takes the arrow keys,
    // Enter and Escape of a list.
    bool chosen = false;
    TMenuItems items;
    for (int index = 0; index < list.Items.Count(); ++index) {
        std::string caption;
        for (const char character : list.Items[index])
            caption += character == '&' ? std::string{"&&"} : std::string{character};
        items.push_back({.caption = std::move(caption),
                         .onClick =
                             [&list, &chosen, index] {
                                 list.ItemIndex = index;
                                 chosen = true;
                             },
                         .checked = index == list.ItemIndex,
                         .active = index == list.ItemIndex});
    }
    if (items.empty()) items.push_back({.enabled = false});
    ShowPopupMenu(items, list.Bounds.TopLeft());
    if (IsDestroying()) return;
    CloseUp(chosen);
}

void TCustomGridEdit::CloseUp(bool accept) {
    if (!droppedDown_) return;
    const Pin pin{*this};
    droppedDown_ = false;
    StopTracking();
    Invalidate();
    ++closeUpDepth_;
    try {
        TakeListChoice(accept);
    } catch (...) {
        --closeUpDepth_;
        throw;
    }
    --closeUpDepth_;
    if (Visible()) SetFocus();
}

void TCustomGridEdit::TakeListChoice(bool accept) {
    if (activeList_ == nullptr || grid_ == nullptr) return;
    TGridListBox& list = *activeList_;
    const int index = list.ItemIndex;
    std::string text = index >= 0 && index < list.Items.Count() ? list.Items[index] : std::string{};
    grid_->EditCloseUp(grid_->EditorCell(), list.Items, index, text, accept);
    if (accept && index != -1) {
        SetText(text);
        SelectAll();
        Change();
    }
}

void TCustomGridEdit::CycleValue() {
    if (grid_ == nullptr) return;
    std::string text = Text();
    grid_->EditSelectNext(grid_->EditorCell(), text);
    // The next value comes without a key, so the cell is asked here whether it may change.
    if (text != Text() && grid_->EditCanModify(grid_->EditorCell())) {
        SetText(text);
        SelectAll();
        Change();
    }
}

void TCustomGridEdit::PressButton() {
    if (grid_ == nullptr) return;
    const Pin pin{*this};
    ++buttonPressDepth_;
    try {
        grid_->EditButtonPress(grid_->EditorCell());
    } catch (...) {
        --buttonPressDepth_;
        throw;
    }
    --buttonPressDepth_;
    if (!IsDestroying() && Visible()) SetFocus();
}

void TCustomGridEdit::StopTracking() {
    if (!tracking_) return;
    tracking_ = false;
    pressed_ = false;
    SetMouseCapture(false);
    Invalidate();
}

// Input

TKeyWishes TCustomGridEdit::WantedKeys() const {
    TKeyWishes wishes{TKeyWish::Arrows};
    if (grid_ != nullptr && grid_->CursorKeys().Has(TGridCursorKey::gkTabs)) wishes.Include(TKeyWish::Tab);
    if (wantReturns_) wishes.Include(TKeyWish::ReturnAndEscape);
    return wishes;
}

void TCustomGridEdit::KeyDown(TKeyEvent& event) {
    if (grid_ == nullptr) return Inherited::KeyDown(event);
    const Pin pin{*this};
    const bool alt = event.shift.Has(TShift::ssAlt);
    const bool ctrl = event.shift.Has(TShift::ssCtrl);
    const bool noShift = (event.shift & kModifierKeys).Empty();
    const bool onlyCtrl = ctrl && !alt && !event.shift.Has(TShift::ssShift);
    if (IsListStyle() && alt && (event.key == TKey::Up || event.key == TKey::Down)) {
        event.handled = true;
        if (droppedDown_) {
            CloseUp(true);
        } else {
            DropDown();
        }
        return;
    }
    if (!wantReturns_ && event.key == TKey::Return && ctrl) {
        event.handled = true;
        if (editStyle_ == TGridEditStyle::geEllipsis) {
            PressButton();
        } else if (IsListStyle() && !droppedDown_) {
            CycleValue();
        }
        return;
    }
    const bool modifiable = grid_->EditCanModify(grid_->EditorCell());
    bool toGrid = false;
    switch (event.key) {
        case TKey::Tab: toGrid = !alt; break;
        case TKey::Escape:
        case TKey::PageUp:
        case TKey::PageDown: toGrid = true; break;
        case TKey::Home:
        case TKey::End: toGrid = onlyCtrl; break;
        case TKey::Up:
        case TKey::Down: toGrid = onlyCtrl || (noShift && !wantReturns_ && !gridWordWrap_); break;
        case TKey::Insert: toGrid = !modifiable || noShift; break;
        case TKey::Delete: toGrid = !modifiable; break;
        default: break;
    }
    if (toGrid) {
        grid_->KeyDown(event);
        // Escape still types its character, which the grid's KeyPress takes to end the edit.
        event.handled = event.key != TKey::Escape;
        return;
    }
    if (grid_->OnKeyDown) grid_->OnKeyDown(*grid_, event);
    if (event.handled) return;
    Inherited::KeyDown(event);
}

void TCustomGridEdit::KeyUp(TKeyEvent& event) {
    if (grid_ != nullptr) return grid_->KeyUp(event);
    Inherited::KeyUp(event);
}

void TCustomGridEdit::KeyPress(char& character) {
    if (grid_ == nullptr) return Inherited::KeyPress(character);
    const Pin pin{*this};
    // An editor that wants returns keeps Enter as a line break.
    if ((character == '\r' && !wantReturns_) || character == kEscape) {
        grid_->KeyPress(character);
        if (character == 0 || IsDestroying()) return;
    } else if (grid_->OnKeyPress) {
        grid_->OnKeyPress(*grid_, character);
    }
    const TGridCell cell = grid_->EditorCell();
    const auto code = static_cast<unsigned char>(character);
    const auto refuse = [&] {
        character = 0;
        Beep();
    };
    if (code > 31 && !grid_->EditAcceptKey(cell, character)) return refuse();
    const bool modifying = character == kBackspace || character == kCtrlV || character == kCtrlX || code >= ' ';
    if (modifying && !grid_->EditCanModify(cell)) return refuse();
    if (character == kTab || character == kEscape) {
        character = 0;
        return;
    }
    if (code >= ' ' && !editMask_.empty()) {
        const std::optional<std::string> masked = MaskedInput(editMask_, Selection().start, character);
        if (!masked) return refuse();
        if (masked->size() > 1) SetSelText(std::string_view{*masked}.substr(0, masked->size() - 1));
        character = masked->back();
    }
    if (character == '\r' && !wantReturns_) {
        character = 0;
        return;
    }
    Inherited::KeyPress(character);
}

void TCustomGridEdit::MouseDown(const TMouseEvent& event) {
    const Pin pin{*this};
    if (event.IsLeft() && ButtonShown() && ButtonBox().Contains(event.position)) {
        if (droppedDown_) {
            CloseUp(false);
            return;
        }
        if (event.IsDouble()) return;
        tracking_ = true;
        pressed_ = true;
        SetMouseCapture(true);
        Invalidate();
        if (IsListStyle()) {
            StopTracking();
            DropDown();
        }
        return;
    }
    if (event.IsLeft() && droppedDown_) CloseUp(false);
    // A click that follows the grid's own click soon enough ends a double click that began on the grid.
    const bool ending = event.IsLeft() && !event.IsDouble() && clickTime_ &&
                        std::chrono::steady_clock::now() - *clickTime_ <= kGridDoubleClickTime;
    clickTime_.reset();
    Inherited::MouseDown(event);
    if (ending && !IsDestroying()) DblClick();
}

void TCustomGridEdit::MouseMove(const TMouseEvent& event) {
    if (tracking_) {
        const bool inside = ButtonBox().Contains(event.position);
        if (inside != pressed_) {
            pressed_ = inside;
            Invalidate();
        }
        return;
    }
    Inherited::MouseMove(event);
}

void TCustomGridEdit::MouseUp(const TMouseEvent& event) {
    const Pin pin{*this};
    if (tracking_ && event.IsLeft()) {
        const bool wasPressed = pressed_;
        StopTracking();
        if (wasPressed && editStyle_ == TGridEditStyle::geEllipsis) PressButton();
        return;
    }
    Inherited::MouseUp(event);
}

void TCustomGridEdit::CaptureLost() {
    Inherited::CaptureLost();
    StopTracking();
}

void TCustomGridEdit::MouseEnter() {
    Inherited::MouseEnter();
    hot_ = true;
    if (ButtonShown()) Invalidate();
}

void TCustomGridEdit::MouseLeave() {
    Inherited::MouseLeave();
    hot_ = false;
    if (ButtonShown()) Invalidate();
}

TCursor TCustomGridEdit::CursorAt(TPoint point) {
    if (ButtonShown() && ButtonBox().Contains(point)) return TCursor::crArrow;
    return Inherited::CursorAt(point);
}

void TCustomGridEdit::DblClick() {
    const Pin pin{*this};
    if (grid_ != nullptr) Fire(grid_->OnDblClick.Get(), *grid_);
    if (IsDestroying()) return;
    if (editStyle_ == TGridEditStyle::geEllipsis) {
        PressButton();
    } else if (IsListStyle() && !droppedDown_) {
        CycleValue();
    }
}

bool TCustomGridEdit::MouseWheel(const TWheelEvent& event) {
    if (grid_ != nullptr) return grid_->MouseWheel(event);
    return Inherited::MouseWheel(event);
}

bool TCustomGridEdit::ContextPopup(std::optional<TPoint> position) {
    if (grid_ != nullptr && !(grid_->DefaultEditMenu() && grid_->PopupMenu() != nullptr) &&
        grid_->PopupMenu() != nullptr) {
        grid_->PopupMenu()->Popup(grid_, position ? ClientToScreen(*position) : ClientToScreen({}));
        return true;
    }
    return Inherited::ContextPopup(position);
}

void TCustomGridEdit::DoEnter() {
    Inherited::DoEnter();
}

void TCustomGridEdit::FocusChanged(bool focused) {
    Inherited::FocusChanged(focused);
    if (!focused && droppedDown_ && !InCloseUp() && !InButtonPress()) Guarded([this] { CloseUp(false); });
}

void TCustomGridEdit::Change() {
    Inherited::Change();
    if (grid_ != nullptr && !loading_) grid_->EditChange(grid_->EditorCell());
}

}  // namespace velmora
