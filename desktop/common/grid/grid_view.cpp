// The grid as a whole: its settings and their invariants, the update sequences that tie the parts together, the
// factories and the events that the virtual operations fire.
#include "desktop/common/grid/grid_view.h"

#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_find.h"
#include "desktop/common/grid/grid_published.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/published.h"
#include "platform/controls/stock/framed_control.h"

namespace velmora {
namespace {

constexpr int kVerticalUnitPixels = 17;

}  // namespace

VELMORA_DESCRIBE(TCustomGridView) {}

VELMORA_DESCRIBE(TGridView) {
    PublishGridView(c, true);
}

// Life

TCustomGridView::TCustomGridView() = default;
TCustomGridView::~TCustomGridView() = default;

void TCustomGridView::Init() {
    Inherited::Init();
    SetControlOption(TControlOption::csOpaque);
    SetSize({kDefaultWidth, kDefaultHeight});
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBorderStyle(TBorderStyle::bsSingle);

    horzScrollBar_ = CreateScrollBar(TScrollBarKind::sbHorizontal);
    vertScrollBar_ = CreateScrollBar(TScrollBarKind::sbVertical);
    vertScrollBar_->SetUnitPixels(kVerticalUnitPixels);
    for (TGridScrollBar* bar : {horzScrollBar_.get(), vertScrollBar_.get()}) {
        bar->OnScroll = [this](TGridScrollBar& sender, TScrollCode, int&) { ScrollBarScrolled(sender); };
        bar->OnChange = [this](TGridScrollBar& sender) { ScrollBarChanged(sender); };
    }
    const auto frameScroll = [this](TGridScrollBar& bar) {
        return [this, &bar](TObject&, TScrollCode code, int& position) {
            bar.HandleScrollMessage(code, position);
            position = bar.Position();
        };
    };
    HorzBar().OnScroll = frameScroll(*horzScrollBar_);
    VertBar().OnScroll = frameScroll(*vertScrollBar_);

    header_ = CreateHeader();
    header_->onChange = [this](TCustomGridHeader& sender) { HeaderChange(sender); };
    columns_ = CreateColumns();
    columns_->onChange = [this](TGridColumns& sender) { HandleColumnsChange(sender); };
    rows_ = CreateRows();
    rows_->onChange = [this](TCustomGridRows& sender) { HandleRowsChange(static_cast<TGridRows&>(sender)); };
    fixed_ = CreateFixed();
    fixed_->onChange = [this](TCustomGridFixed& sender) { HandleFixedChange(static_cast<TGridFixed&>(sender)); };
    SyncFonts();
    SyncColors();
    RecalcRowHeight();
    header_->SetSectionHeight(header_->SectionHeight());
    RecalcScrollRanges();
}

void TCustomGridView::Done() {
    editTimer_.Stop();
    if (images_) images_->UnregisterChanges(*this);
    findDialog_.reset();
    if (edit_) edit_->Free();
    if (fixed_) fixed_->onChange = nullptr;
    if (rows_) rows_->onChange = nullptr;
    if (columns_) columns_->onChange = nullptr;
    if (header_) header_->onChange = nullptr;
    Inherited::Done();
}

void TCustomGridView::Loaded() {
    Inherited::Loaded();
    ClampFixed();
    SyncHeader();
    RecalcRowHeight();
    SyncColors();
    SyncFonts();
    SyncEditor(alwaysEdit_);
    cursorSelected_ = alwaysSelected_;
    ValidateCursor();
}

void TCustomGridView::CreateWnd() {
    Inherited::CreateWnd();
    horzScrollBar_->WriteToWindow();
    vertScrollBar_->WriteToWindow();
}

void TCustomGridView::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (&component == images_.Get()) SetImages(nullptr);
    if (header_ && &component == header_->Images()) header_->SetImages(nullptr);
    if (header_ && &component == header_->PopupMenu()) header_->SetPopupMenu(nullptr);
    if (&component == edit_.Get()) {
        edit_ = nullptr;
        editorCell_ = kNoCell;
        editorShown_ = false;
    }
}

// Repainting

void TCustomGridView::UnLockUpdate(bool redraw) {
    if (--repaintLock_ == 0 && redraw) Invalidate();
}

void TCustomGridView::Invalidate() {
    if (Parent() != nullptr && repaintLock_ == 0) Inherited::Invalidate();
}

bool TCustomGridView::Themed() const {
    return ThemesEnabled();
}

// Settings and their invariants

void TCustomGridView::SetImages(TImageList* images) {
    if (images == images_) return;
    if (images_) images_->UnregisterChanges(*this);
    images_ = images;
    if (images_) {
        images_->RegisterChanges(*this, [this] { HandleImagesChange(); });
        images_->FreeNotification(*this);
    }
    RecalcRowHeight();
    SyncEditor(GetEditing());
    RepaintCells();
}

void TCustomGridView::SetAllowEdit(bool allow) {
    if (allow == allowEdit_) return;
    if (allow) {
        SetRowSelect(false);
    } else {
        alwaysEdit_ = false;
        CloseEditor();
    }
    allowEdit_ = allow;
    ChangeEditMode();
}

void TCustomGridView::SetAllowSelect(bool allow) {
    if (allow == allowSelect_) return;
    allowSelect_ = allow;
    rowSelect_ = rowSelect_ || !allow;
    if (rowSelect_ && allowEdit_) SetAllowEdit(false);
    RepaintFocus();
}

void TCustomGridView::SetAlwaysEdit(bool always) {
    if (always == alwaysEdit_) return;
    alwaysEdit_ = always;
    if (always) {
        SetAllowEdit(true);
        SetEditing(true);
    } else {
        CloseEditor();
    }
}

void TCustomGridView::SetAlwaysSelected(bool always) {
    if (always == alwaysSelected_) return;
    alwaysSelected_ = always;
    cursorSelected_ = cursorSelected_ || always;
    RepaintFocus();
}

void TCustomGridView::SetCheckBoxes(bool show) {
    if (show == checkBoxes_) return;
    checkBoxes_ = show;
    RecalcRowHeight();
    SyncEditor(GetEditing());
    RepaintCells();
}

void TCustomGridView::SetCheckStyle(TGridCheckStyle style) {
    if (style == checkStyle_) return;
    checkStyle_ = style;
    RepaintCells();
}

void TCustomGridView::SetCursorKeys(TGridCursorKeys keys) {
    if (keys.Has(TGridCursorKey::gkMouseMove)) keys.Include(TGridCursorKey::gkMouse);
    cursorKeys_ = keys;
}

void TCustomGridView::SetEndEllipsis(bool on) {
    if (on == endEllipsis_) return;
    endEllipsis_ = on;
    RepaintCells();
}

void TCustomGridView::SetGridHint(const std::string& hint) {
    if (hint == gridHint_) return;
    gridHint_ = hint;
    if (GridHintShown()) Invalidate();
}

void TCustomGridView::SetGridHintColor(TColor color) {
    if (color == gridHintColor_) return;
    gridHintColor_ = color;
    if (GridHintShown()) Invalidate();
}

void TCustomGridView::SetGridLines(bool show) {
    if (show == gridLines_) return;
    gridLines_ = show;
    RecalcRowHeight();
    SyncEditor(GetEditing());
    Invalidate();
}

void TCustomGridView::SetGridStyle(TGridStyles style) {
    if (style == gridStyle_) return;
    gridStyle_ = style;
    RecalcRowHeight();
    SyncEditor(GetEditing());
    Invalidate();
}

void TCustomGridView::SetHideSelection(bool hide) {
    if (hide == hideSelection_) return;
    hideSelection_ = hide;
    RepaintFocus();
}

void TCustomGridView::SetImageIndexDef(int index) {
    if (index == imageIndexDef_) return;
    imageIndexDef_ = index;
    RepaintCells();
}

void TCustomGridView::SetImageHighlight(bool on) {
    if (on == imageHighlight_) return;
    imageHighlight_ = on;
    RepaintCells();
}

void TCustomGridView::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    ReloadEditor(true);
}

void TCustomGridView::SetRowSelect(bool on) {
    if (on == rowSelect_) return;
    rowSelect_ = on;
    if (on) SetAllowEdit(false);
    allowSelect_ = allowSelect_ || !on;
    RepaintCells();
}

void TCustomGridView::SetShowCellTips(bool show) {
    showCellTips_ = show;
    if (show && !ShowHint()) SetShowHint(true);
}

void TCustomGridView::ShowHintChanged() {
    Inherited::ShowHintChanged();
    showCellTips_ = showCellTips_ && ShowHint();
}

void TCustomGridView::SetShowFocusRect(bool show) {
    if (show == showFocusRect_) return;
    showFocusRect_ = show;
    RepaintFocus();
}

void TCustomGridView::SetShowHeader(bool show) {
    if (show == showHeader_) return;
    showHeader_ = show;
    HeaderChange(*header_);
}

// The cursor's properties

void TCustomGridView::SetCol(int col) {
    MoveCursor({col, cursorCell_.Row}, cursorSelected_, true);
}

void TCustomGridView::SetRow(int row) {
    MoveCursor({cursorCell_.Col, row}, cursorSelected_, true);
}

void TCustomGridView::SetCursorCell(TGridCell cell) {
    MoveCursor(cell, cursorSelected_, true);
}

void TCustomGridView::SetCursorSelected(bool selected) {
    MoveCursor(cursorCell_, selected, true);
}

// Update sequences

void TCustomGridView::HandleColumnsChange(TGridColumns& /*sender*/) {
    columnSumsValid_ = false;
    if (!IsLoading() && !IsReading()) {
        ClampFixed();
        SyncHeader();
        if (!header_->AutoSynchronize()) header_->SetSynchronized(false);
    }
    RecalcScrollRanges();
    RecalcVisibleArea();
    ValidateCursor();
    SyncEditor(GetEditing());
    Invalidate();
    ChangeColumns();
}

void TCustomGridView::HandleFixedChange(TGridFixed& /*sender*/) {
    RecalcRowHeight();
    RecalcScrollRanges();
    RecalcVisibleArea();
    ValidateCursor();
    SyncEditor(GetEditing());
    Invalidate();
    ChangeFixed();
}

void TCustomGridView::HandleRowsChange(TGridRows& /*sender*/) {
    DismissCellTip();
    RecalcScrollRanges();
    RecalcVisibleArea();
    ValidateCursor();
    SyncEditor(GetEditing());
    Invalidate();
    ChangeRows();
}

void TCustomGridView::HeaderChange(TCustomGridHeader& /*sender*/) {
    RecalcScrollRanges();
    RecalcVisibleArea();
    SyncEditor(GetEditing());
    ValidateCursor();
    Invalidate();
}

void TCustomGridView::HandleImagesChange() {
    RepaintCells();
    RecalcRowHeight();
}

void TCustomGridView::ScrollBarScrolled(TGridScrollBar& /*bar*/) {
    DismissCellTip();
    if (focusOnScroll_) FocusGrid();
}

void TCustomGridView::ScrollBarChanged(TGridScrollBar& /*bar*/) {
    RecalcVisibleArea();
    SyncEditor(GetEditing());
}

void TCustomGridView::Resize() {
    if (repaintLock_ == 0 && columns_) RecalcScrollRanges();
    if (columns_) {
        RecalcVisibleArea();
        SyncEditor(GetEditing());
    }
    Inherited::Resize();
}

void TCustomGridView::FontChanged() {
    SyncFonts();
    RecalcRowHeight();
    Inherited::FontChanged();
}

void TCustomGridView::ColorChanged() {
    SyncColors();
    Inherited::ColorChanged();
}

void TCustomGridView::EnabledChanged() {
    Invalidate();
}

void TCustomGridView::SyncColors() {
    if (!header_) return;
    header_->TakeGridColor(Color());
    fixed_->TakeGridColor(Color());
}

void TCustomGridView::SyncFonts() {
    if (!header_) return;
    header_->TakeGridFont(Font());
    fixed_->TakeGridFont(Font());
}

void TCustomGridView::SyncHeader() {
    if (header_->AutoSynchronize() || header_->Synchronized()) {
        header_->MirrorColumns();
    } else {
        header_->LayoutSections();
    }
    header_->SetSectionHeight(header_->SectionHeight());
}

void TCustomGridView::ClampFixed() {
    fixed_->SetCount(fixed_->Count());
}

void TCustomGridView::ChangeScale(int multiplier, int divider) {
    if (multiplier == divider || divider == 0) return;
    const bool synchronized = header_->Synchronized();
    columns_->BeginUpdate();
    try {
        for (int i = 0; i < columns_->Count(); ++i) {
            TCustomGridColumn& column = (*columns_)[i];
            column.maxWidth_ = column.maxWidth_ * multiplier / divider;
            column.minWidth_ = column.minWidth_ * multiplier / divider;
            column.SetWidth(column.DefWidth() * multiplier / divider);
        }
    } catch (...) {
        columns_->EndUpdate();
        throw;
    }
    columns_->EndUpdate();
    rows_->SetHeight(rows_->Height() * multiplier / divider);
    header_->SetSectionHeight(header_->SectionHeight() * multiplier / divider);
    if (!header_->GridFont()) header_->Font().SetHeight(header_->Font().Height() * multiplier / divider);
    if (!fixed_->GridFont()) fixed_->Font().SetHeight(fixed_->Font().Height() * multiplier / divider);
    header_->SetSynchronized(synchronized);
}

// Factories

TCustomGridColumn& TCustomGridView::CreateColumn(TGridColumns& columns) {
    return static_cast<TCustomGridColumn&>(columns.TCollection::Add());
}

std::unique_ptr<TGridColumns> TCustomGridView::CreateColumns() {
    return std::make_unique<TGridColumns>(this);
}

const ClassInfo& TCustomGridView::GetColumnClass() const {
    return TGridColumn::StaticClass();
}

std::unique_ptr<TGridFixed> TCustomGridView::CreateFixed() {
    return std::make_unique<TGridFixed>(this);
}

std::unique_ptr<TGridHeader> TCustomGridView::CreateHeader() {
    return std::make_unique<TGridHeader>(this);
}

TGridHeaderSection& TCustomGridView::CreateHeaderSection(TGridHeaderSections& sections) {
    return static_cast<TGridHeaderSection&>(sections.TCollection::Add());
}

std::unique_ptr<TGridRows> TCustomGridView::CreateRows() {
    return std::make_unique<TGridRows>(this);
}

std::unique_ptr<TGridScrollBar> TCustomGridView::CreateScrollBar(TScrollBarKind kind) {
    return std::make_unique<TGridScrollBar>(this, kind);
}

// Events that the virtual operations fire as they are

void TCustomGridView::CellClick(TGridCell cell, TShiftState shift, int x, int y) {
    if (OnCellClick) OnCellClick(*this, cell, shift, x, y);
}

void TCustomGridView::CellTips(TGridCell cell, bool& allowTips) {
    allowTips = true;
    if (OnCellTips) OnCellTips(*this, cell, allowTips);
}

void TCustomGridView::Change(TGridCell cell, bool selected) {
    if (OnChange) OnChange(*this, cell, selected);
}

void TCustomGridView::ChangeColumns() {
    Fire(OnChangeColumns, *this);
}

void TCustomGridView::ChangeEditing() {
    Fire(OnChangeEditing, *this);
}

void TCustomGridView::ChangeEditMode() {
    Fire(OnChangeEditMode, *this);
}

void TCustomGridView::ChangeFixed() {
    Fire(OnChangeFixed, *this);
}

void TCustomGridView::ChangeRows() {
    Fire(OnChangeRows, *this);
}

void TCustomGridView::Changing(TGridCell& cell, bool& selected) {
    if (OnChanging) OnChanging(*this, cell, selected);
}

void TCustomGridView::CheckClick(TGridCell cell) {
    if (OnCheckClick) OnCheckClick(*this, cell);
}

void TCustomGridView::ColumnAutoSize(int column, int& width) {
    if (OnColumnAutoSize) OnColumnAutoSize(*this, column, width);
}

void TCustomGridView::ColumnResize(int column, int& width) {
    if (OnColumnResize) OnColumnResize(*this, column, width);
}

void TCustomGridView::ColumnResizing(int column, int& width) {
    if (OnColumnResizing) OnColumnResizing(*this, column, width);
}

std::string TCustomGridView::GetCellText(TGridCell cell) {
    std::string value;
    if (OnGetCellText) OnGetCellText(*this, cell, value);
    return value;
}

}  // namespace velmora
