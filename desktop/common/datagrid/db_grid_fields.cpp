// Columns bound to fields, the automatic layout, cell data read from each row's record, editing into fields, the text
// search through the records and the indicator column.
#include <algorithm>
#include <utility>
#include <vector>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_published.h"
#include "platform/base/exception.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/data/field.h"

namespace velmora {

VELMORA_DESCRIBE(TDBGridColumn) {
    using T = TDBGridColumn;
    PublishGridColumn(c);
    // What the field gives a default column is taken from the field again, not stored.
    const auto own = [](T& column) { return !column.DefaultColumn(); };
    for (const char* name : {"Alignment", "Caption", "EditMask", "EditStyle", "MaxLength", "ReadOnly"})
        c.Redeclare(name).StoredIf(own);
    c.Redeclare("DefWidth").NoDefault().StoredIf(own);
    c.Redeclare("AllowEdit").Stored(false);
    c.Redeclare("CheckAlignment").Stored(false);
    c.Property("FieldName", &T::FieldName, &T::SetFieldName);
    c.Property("DefaultColumn", &T::DefaultColumn, &T::SetDefaultColumn).Default(true);
}

VELMORA_DESCRIBE(TDBGridColumns) {}

namespace {

// A blob's text can be written only through a field's own text handler.
bool FieldIsReadOnly(const TField* field) {
    if (field == nullptr || field->ReadOnly) return true;
    // A calculated field takes text only through a setter of its own.
    if (field->Kind() == FieldKind::Calculated) return !field->OnSetText;
    return field->IsBlob() && !field->OnSetText;
}

// Extra pixels of a column beyond its characters.
constexpr int kColumnSlack = 4;

}  // namespace

// Columns.

TCustomDBGridView* TDBGridColumn::DBGrid() const {
    return dynamic_cast<TCustomDBGridView*>(Grid());
}

TField* TDBGridColumn::GetField() {
    if (field_ == nullptr && !fieldName_.empty()) {
        TCustomDBGridView* grid = DBGrid();
        TDataSet* dataSet = grid != nullptr ? grid->DataSet() : nullptr;
        if (dataSet != nullptr && dataSet->Active()) BindField(dataSet->FindField(fieldName_));
    }
    return field_;
}

void TDBGridColumn::BindField(TField* field) {
    if (field == field_) return;
    field_ = field;
    if (field != nullptr) fieldName_ = field->FieldName();
}

void TDBGridColumn::SetFieldName(const std::string& name) {
    TField* field = nullptr;
    TCustomDBGridView* grid = DBGrid();
    if (!name.empty() && grid != nullptr && !grid->IsLoading() && grid->DataSet() != nullptr &&
        grid->DataSet()->Active()) {
        field = grid->DataSet()->FindField(name);
    }
    fieldName_ = name;
    field_ = nullptr;
    BindField(field);
    if (defaultColumn_) {
        TakeFieldDefaults();
        defaultColumn_ = true;
    }
    ColumnChanged(false);
}

void TDBGridColumn::SetDefaultColumn(bool on) {
    if (defaultColumn_ == on) return;
    if (on) TakeFieldDefaults();
    defaultColumn_ = on;
}

void TDBGridColumn::TakeFieldDefaults() {
    TField* field = GetField();
    if (field == nullptr) return;
    ++takingDefaults_;
    const ScopeExit done{[this] { --takingDefaults_; }};
    SetAlignment(field->IsNumeric() ? TAlignment::taRightJustify : TAlignment::taLeftJustify);
    SetCaption(field->DisplayLabel.empty() ? field->FieldName() : field->DisplayLabel);
    SetEditStyle(HasPickList() ? TGridEditStyle::gePickList : TGridEditStyle::geSimple);
    SetReadOnly(FieldIsReadOnly(field));
    SetMaxLength(field->DataType() == FieldType::String ? field->Size() : 0);
    if (TCustomDBGridView* grid = DBGrid()) {
        TCanvas canvas{nullptr, {}};
        grid->GetCellColors({Index(), 0}, canvas);
        int width = TCustomGridView::FontDigitsWidth(canvas.font, std::max(field->DisplayWidth, 1)) + kColumnSlack;
        width = std::clamp(width, MinWidth(), MaxWidth());
        TRect measured;
        grid->MeasureText(canvas, {}, {grid->TextMarginLeft, grid->TextMarginTop}, Alignment(), false, false, Caption(),
                          measured);
        SetWidth(std::max(width, measured.Width()));
    }
}

#define VELMORA_DB_COLUMN_SETTER(Name, Type)              \
    void TDBGridColumn::Set##Name(Type value) {           \
        if (takingDefaults_ == 0) defaultColumn_ = false; \
        TCustomGridColumn::Set##Name(value);              \
    }
VELMORA_DB_COLUMN_SETTER(Alignment, TAlignment)
VELMORA_DB_COLUMN_SETTER(Caption, const std::string&)
VELMORA_DB_COLUMN_SETTER(EditMask, const std::string&)
VELMORA_DB_COLUMN_SETTER(EditStyle, TGridEditStyle)
VELMORA_DB_COLUMN_SETTER(MaxLength, int)
VELMORA_DB_COLUMN_SETTER(ReadOnly, bool)
#undef VELMORA_DB_COLUMN_SETTER

void TDBGridColumn::SetWidth(int width) {
    if (takingDefaults_ == 0 && WidthChangeDepth() == 0) defaultColumn_ = false;
    TCustomGridColumn::SetWidth(width);
}

void TDBGridColumn::Assign(const TPersistent& source) {
    if (const auto* column = dynamic_cast<const TDBGridColumn*>(&source)) {
        fieldName_ = column->fieldName_;
        field_ = nullptr;
        defaultColumn_ = column->defaultColumn_;
    }
    TCustomGridColumn::Assign(source);
}

std::string TDBGridColumn::GetDisplayName() const {
    return fieldName_.empty() ? TCustomGridColumn::GetDisplayName() : fieldName_;
}

const ClassInfo& TDBGridColumns::ItemClass() const {
    return TDBGridColumn::StaticClass();
}

void TDBGridColumns::Update(TCollectionItem* item) {
    if (auto* grid = dynamic_cast<TCustomDBGridView*>(Grid()); grid != nullptr && !grid->InLayout()) {
        grid->SetDefaultLayout(false);
    }
    TGridColumns::Update(item);
}

std::unique_ptr<TGridColumns> TCustomDBGridView::CreateColumns() {
    return std::make_unique<TDBGridColumns>(this);
}

const ClassInfo& TCustomDBGridView::GetColumnClass() const {
    return TDBGridColumn::StaticClass();
}

// The layout.

void TCustomDBGridView::OpenLayout() {
    LockUpdate();
    if (layoutCount_++ == 0) Columns().BeginUpdate();
}

void TCustomDBGridView::CloseLayout(bool noUpdate) {
    const ScopeExit done{[this] {
        --layoutCount_;
        UnLockUpdate(false);
    }};
    if (layoutCount_ == 1) {
        const ScopeExit end{[this] { Columns().EndUpdate(); }};
        if (!noUpdate) RebuildColumns();
    }
}

bool TCustomDBGridView::TryOpenLayout() {
    if (RepaintLock() != 0 || layoutCount_ != 0) return false;
    OpenLayout();
    return true;
}

void TCustomDBGridView::HandleLinkLayout() {
    if (TryOpenLayout()) CloseLayout(false);
}

void TCustomDBGridView::RebuildColumns() {
    if (IsLoading() || IsDestroying()) return;
    TDataSet* dataSet = DataSet();
    if (defaultLayout_) {
        if (link_->Active()) {
            std::vector<TField*> fields;
            for (TField* field : dataSet->Fields()) {
                if (field->Visible) fields.push_back(field);
            }
            while (ColumnCount() < static_cast<int>(fields.size())) Columns().Add();
            while (ColumnCount() > static_cast<int>(fields.size())) Columns().Delete(0);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                TDBGridColumn& column = DBColumn(static_cast<int>(i));
                column.fieldName_ = fields[i]->FieldName();
                column.field_ = nullptr;
                column.TakeFieldDefaults();
                column.defaultColumn_ = true;
            }
        } else {
            Columns().Clear();
        }
        Header().SetFullSynchronizing(true);
        Header().SetSynchronized(true);
    } else {
        for (int i = 0; i < ColumnCount(); ++i) {
            TDBGridColumn& column = DBColumn(i);
            column.field_ = nullptr;
            if (column.defaultColumn_) {
                column.TakeFieldDefaults();
                column.defaultColumn_ = true;
            }
        }
    }
    Fixed().SetCount(GetFixed().RequestedCount());
    SizeRecordWindow();
    AlignCursorToRecord(true);
}

// Cells through the record of their row.

std::string TCustomDBGridView::GetCellText(TGridCell cell) {
    if (!link_->Active() || cell.Col < 0 || cell.Col >= ColumnCount() || cell.Row < 0 || cell.Row >= Rows().Count()) {
        return TCustomGridView::GetCellText(cell);
    }
    const TDataLink::Peek peek{*link_, cell.Row};
    TField* field = DBColumn(cell.Col).GetField();
    std::string text = field != nullptr ? field->DisplayText() : "";
    if (OnGetCellText) OnGetCellText(*this, cell, text);
    return text;
}

void TCustomDBGridView::GetCellColors(TGridCell cell, TCanvas& canvas) {
    if (link_->Active() && cell.Row >= 0 && cell.Row < Rows().Count()) {
        const TDataLink::Peek peek{*link_, cell.Row};
        return TCustomGridView::GetCellColors(cell, canvas);
    }
    TCustomGridView::GetCellColors(cell, canvas);
}

void TCustomDBGridView::RenderCell(TCanvas& canvas, TGridCell cell, TRect rect) {
    if (link_->Active() && cell.Row >= 0 && cell.Row < link_->RecordCount()) {
        const TDataLink::Peek peek{*link_, cell.Row};
        return TCustomGridView::RenderCell(canvas, cell, rect);
    }
    TCustomGridView::RenderCell(canvas, cell, rect);
}

TField* TCustomDBGridView::EditorField() {
    const int col = EditorCell().Col;
    return col >= 0 && col < ColumnCount() ? DBColumn(col).GetField() : nullptr;
}

TField* TCustomDBGridView::CursorField() {
    const int col = CursorCell().Col;
    return col >= Fixed().Count() && col < ColumnCount() ? DBColumn(col).GetField() : nullptr;
}

void TCustomDBGridView::MoveToField(const TField* field) {
    for (int i = 0; i < ColumnCount(); ++i) {
        if (DBColumn(i).GetField() == field) return MoveCursor({i, CursorCell().Row}, true, true);
    }
}

bool TCustomDBGridView::GetCellReadOnly(TGridCell cell) {
    if (TCustomGridView::GetCellReadOnly(cell)) return true;
    return cell.Col >= 0 && cell.Col < ColumnCount() && FieldIsReadOnly(DBColumn(cell.Col).GetField());
}

// Editing.

std::string TCustomDBGridView::GetEditText(TGridCell cell) {
    std::string text = TCustomGridView::GetEditText(cell);
    TField* field = cell.Col >= 0 && cell.Col < ColumnCount() ? DBColumn(cell.Col).GetField() : nullptr;
    editStartText_ = field != nullptr ? field->Text() : "";
    return text;
}

bool TCustomDBGridView::EditCanShow(TGridCell cell) {
    return link_->Active() && TCustomGridView::EditCanShow(cell);
}

bool TCustomDBGridView::EditCanModify(TGridCell cell) {
    if (!TCustomGridView::EditCanModify(cell) || !link_->Active() || link_->ReadOnly) return false;
    TField* field = cell.Col >= 0 && cell.Col < ColumnCount() ? DBColumn(cell.Col).GetField() : nullptr;
    if (field == nullptr || FieldIsReadOnly(field) || !field->CanModify()) return false;
    bool result = true;
    try {
        if (!link_->Editing()) result = link_->Edit();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        TDBGridDataAction action = TDBGridDataAction::gdaFail;
        FireEditError(error, action);
        if (action == TDBGridDataAction::gdaFail) throw;
        Abort();
    }
    return result;
}

// The editor asks EditCanModify before every key, moving keys too, so what it holds is pending only once it changed.
void TCustomDBGridView::EditChange(TGridCell cell) {
    TCustomGridView::EditChange(cell);
    refusedEntry_.reset();
    if (link_->Active() && link_->Editing()) link_->MarkEditPending();
}

bool TCustomDBGridView::EditAcceptKey(TGridCell cell, char key) {
    if (!IsCellValid(cell) || cell.Col < Fixed().Count() || !link_->Active()) return false;
    TField* field = DBColumn(cell.Col).GetField();
    bool accept = field != nullptr && field->IsValidChar(key);
    if (OnEditAcceptKey) OnEditAcceptKey(*this, cell, key, accept);
    return accept;
}

void TCustomDBGridView::SetEditText(TGridCell cell, std::string& value) {
    if (cell == EditorCell() && link_->Active() && EditCanModify(cell) && Edit() != nullptr) {
        Edit()->SetText(value);
        link_->UpdateData();
    }
}

void TCustomDBGridView::StoreEditText() {
    if (link_->Active()) link_->UpdateData();
}

void TCustomDBGridView::RevertEdit() {
    if (link_->EditPending()) link_->UndoEditStep();
}

void TCustomDBGridView::DiscardEdit() {
    link_->UndoEditStep();
    TCustomGridView::DiscardEdit();
}

void TCustomDBGridView::WriteFieldText(TField& field, const std::string& text) {
    if (OnSetFieldText) return OnSetFieldText(*this, field, text);
    field.SetText(text);
}

void TCustomDBGridView::FlushEditor() {
    TField* field = EditorField();
    if (!link_->Active() || ReadOnly() || FieldIsReadOnly(field) || Edit() == nullptr) return;
    const std::string entry = Edit()->Text();
    std::string text = entry;
    refusedEntry_.reset();
    try {
        TCustomGridView::SetEditText(EditorCell(), text);
        WriteFieldText(*field, text);
    } catch (const EAbort&) {
        AlignCursorToRecord(true);
        throw;
    } catch (const std::exception& error) {
        AlignCursorToRecord(true);
        // Set before the handler runs, which may tell of the refusal in a box of its own.
        refusedEntry_ = entry;
        TDBGridDataAction action = TDBGridDataAction::gdaFail;
        FireUpdateError(error, action);
        if (action != TDBGridDataAction::gdaFail) Abort();
        throw;
    }
    FireFieldUpdated(*field);
}

void TCustomDBGridView::PutEditorText(const std::string& text) {
    if (!EditorShown() || Edit() == nullptr || !EditCanModify(EditorCell())) return;
    Edit()->SetText(text);
    link_->MarkEditPending();
}

void TCustomDBGridView::SettleRecordEdit() {
    if (!link_->Active()) return;
    TDataSet& dataSet = *DataSet();
    if (dataSet.State() == TDataSetState::dsInsert && !dataSet.Modified() && !link_->EditPending()) {
        dataSet.Cancel();
    } else {
        link_->UpdateData();
    }
}

bool TCustomDBGridView::EditorEntryRefused() {
    return refusedEntry_ && link_->EditPending() && Edit() != nullptr && Edit()->Text() == *refusedEntry_;
}

void TCustomDBGridView::HandleLinkRecord(TField* field) {
    if (field == nullptr) return RepaintCells();
    for (int i = 0; i < ColumnCount(); ++i) {
        if (DBColumn(i).GetField() == field) InvalidateColumn(i);
    }
    RepaintRow(CursorCell().Row);
    if (Editing() && EditorField() == field && field->Text() != editStartText_) {
        ReloadEditor(false);
        if (Edit() != nullptr) Edit()->SelectAll();
    }
}

void TCustomDBGridView::FireEditError(const std::exception& error, TDBGridDataAction& action) {
    if (OnDataEditError) OnDataEditError(*this, error, action);
}

void TCustomDBGridView::FireUpdateError(const std::exception& error, TDBGridDataAction& action) {
    if (OnDataUpdateError) OnDataUpdateError(*this, error, action);
}

void TCustomDBGridView::FireFieldUpdated(TField& field) {
    if (OnDataUpdateField) OnDataUpdateField(*this, field);
}

// The editor.

VELMORA_DESCRIBE(TDBGridEdit) {}

const ClassInfo& TCustomDBGridView::GetEditClass(TGridCell /*cell*/) {
    return TDBGridEdit::StaticClass();
}

TCustomDBGridView* TDBGridEdit::DBGrid() const {
    return dynamic_cast<TCustomDBGridView*>(Grid());
}

void TDBGridEdit::LoadFromCell() {
    TCustomGridEdit::LoadFromCell();
    TCustomDBGridView* grid = DBGrid();
    const TField* field = grid == nullptr ? nullptr : grid->EditorField();
    // A column that the program made keeps its own limit, but never one beyond what the database keeps of the text; a
    // calculated text is written elsewhere, so its size does not bound what may be typed.
    if (field == nullptr || field->DataType() != FieldType::String || field->Kind() != FieldKind::Data ||
        field->Size() <= 0)
        return;
    if (MaxLength() == 0 || MaxLength() > field->Size()) SetMaxLength(field->Size());
}

void TDBGridEdit::LoadEditStyle() {
    TCustomGridEdit::LoadEditStyle();
    TCustomDBGridView* grid = DBGrid();
    if (grid == nullptr || EditStyle() == TGridEditStyle::geSimple) return;
    const TDBGridDataLink& link = grid->DataLink();
    if (!link.Active() || link.ReadOnly || !grid->DataSet()->CanModify() || grid->GetCellReadOnly(grid->EditorCell()))
        SetEditStyle(TGridEditStyle::geSimple);
}

void TDBGridEdit::TakeListChoice(bool accept) {
    TCustomDBGridView* grid = DBGrid();
    if (grid == nullptr || !accept) return TCustomGridEdit::TakeListChoice(accept);
    if (!grid->EditCanModify(grid->EditorCell())) return;
    TCustomGridEdit::TakeListChoice(accept);
    grid->DataLink().MarkEditPending();
}

void TDBGridEdit::FocusChanged(bool focused) {
    TCustomGridEdit::FocusChanged(focused);
    TCustomDBGridView* grid = DBGrid();
    if (focused || grid == nullptr || InCloseUp() || InButtonPress() || !grid->CancelOnDeactivate || !Visible()) return;
    // Handing the focus back to the grid is no leaving. Nor is the box that tells of a refusal, which takes the focus
    // as it opens: the entry that it reports stays in the editor, and settling it again would only tell the same twice.
    if (grid->Focused() || grid->EditorEntryRefused()) return;
    Guarded([grid] { grid->SettleRecordEdit(); });
}

// Search through the records.

bool TCustomDBGridView::FindText(const std::string& findText, TGridFindOptions options) {
    if (!link_->Active()) return false;
    TDataSet& dataSet = *DataSet();
    const bool down = options.Has(TGridFindOption::frDown);
    const bool whole = options.Has(TGridFindOption::frWholeWord);
    const bool matchCase = options.Has(TGridFindOption::frMatchCase);
    const int count = ColumnCount();
    std::optional<int> foundColumn;
    TBookmark back;
    {
        dataSet.DisableControls();
        const ScopeExit enable{[&] { dataSet.EnableControls(); }};
        back = dataSet.GetBookmark();
        const auto matches = [&](int col) {
            if (Column(col).Width() <= 0) return false;
            TField* field = DBColumn(col).GetField();
            std::string text = field != nullptr ? field->DisplayText() : "";
            if (OnGetCellText) OnGetCellText(*this, {col, CursorCell().Row}, text);
            return MatchCellText(findText, text, whole, matchCase);
        };
        if (down) {
            int col = CursorCell().Col + 1;
            while (!foundColumn && !dataSet.Eof()) {
                for (; col < count && !foundColumn; ++col) {
                    if (matches(col)) foundColumn = col;
                }
                if (foundColumn) break;
                dataSet.Next();
                col = 0;
            }
        } else {
            int col = CursorCell().Col - 1;
            while (col >= 0 && Column(col).Width() == 0) --col;
            if (col < Fixed().Count() && !dataSet.Bof()) {
                dataSet.Prior();
                col = count - 1;
            }
            bool more = true;
            while (!foundColumn && more) {
                for (; col >= 0 && !foundColumn; --col) {
                    if (matches(col)) foundColumn = col;
                }
                if (foundColumn || dataSet.Bof()) break;
                more = dataSet.MoveBy(-1) != 0;
                col = count - 1;
            }
        }
        if (!foundColumn && back) dataSet.GotoBookmark(back);
    }
    if (foundColumn) {
        MoveCursor({*foundColumn, CursorCell().Row}, true, true);
        return true;
    }
    ReportSearchFailure(findText);
    return false;
}

// The indicator column.

void TCustomDBGridView::BuiltInIndicatorImages() {
    if (ownIndicatorImages_) return;
    ownIndicatorImages_ = NewOwned<TImageList>();
    constexpr int kSide = 16;
    constexpr int kImages = 5;
    TBitmap strip{kSide * kImages, kSide};
    const TPixel ink = ToPixel(TColor{clBlack});
    const auto dot = [&](int image, int x, int y) { strip.SetPixel(image * kSide + x, y, ink); };
    // 0: a triangle pointing right.
    for (int x = 0; x < 5; ++x) {
        for (int y = 8 - (4 - x); y <= 8 + (4 - x) - 1; ++y) dot(kIndicatorCurrent, 6 + x, y - 0);
    }
    // 1: an I-beam.
    for (int y = 4; y < 12; ++y) dot(kIndicatorEditing, 7, y);
    for (int x = 5; x < 10; ++x) {
        dot(kIndicatorEditing, x, 3);
        dot(kIndicatorEditing, x, 12);
    }
    // 2: an asterisk.
    for (int i = -3; i <= 3; ++i) {
        dot(kIndicatorInserting, 7 + i, 8);
        dot(kIndicatorInserting, 7, 8 + i);
        dot(kIndicatorInserting, 7 + i, 8 + i);
        dot(kIndicatorInserting, 7 + i, 8 - i);
    }
    ownIndicatorImages_->Add(strip);
}

int TCustomDBGridView::IndicatorImageFor(int dataRow) {
    int image = -1;
    if (dataRow == CursorCell().Row && link_->Active()) {
        image = kIndicatorCurrent;
        if (DataSet()->State() == TDataSetState::dsEdit) image = kIndicatorEditing;
        if (DataSet()->State() == TDataSetState::dsInsert) image = kIndicatorInserting;
    } else if (dataRow == CursorCell().Row) {
        image = kIndicatorCurrent;
    } else if (IsRowMarked(dataRow)) {
        image = kIndicatorMarked;
    }
    if (OnGetIndicatorImage) OnGetIndicatorImage(*this, dataRow, image);
    return image;
}

void TCustomDBGridView::RenderIndicatorImage(TCanvas& canvas, const TRect& rect, int dataRow) {
    const int image = IndicatorImageFor(dataRow);
    if (image < 0) return;
    BuiltInIndicatorImages();
    const TImageList& images = indicatorImages_ ? *indicatorImages_ : *ownIndicatorImages_;
    const int shift = Fixed().Flat() ? 1 : 0;
    const TPoint at{rect.left + (rect.Width() - images.Width()) / 2 - shift,
                    rect.top + (rect.Height() - images.Height()) / 2 - shift};
    images.Draw(canvas, at, image);
}

void TCustomDBGridView::RenderIndicator(TCanvas& canvas) {
    const TRect area = IndicatorArea();
    const int height = Rows().Height();
    const int top = GetRowBox(0).top;
    const int shown = std::min(ViewExtent().Row, Rows().Count());
    for (int i = 0; i < shown; ++i) {
        const TRect cell{area.left, top + i * height, area.right, top + (i + 1) * height};
        if (cell.Intersection(canvas.ClipRect()).Empty()) continue;
        canvas.FillRect(cell, Fixed().Color());
        RenderIndicatorImage(canvas, cell, i);
    }
    const int below = top + shown * height;
    const TColor rest = GridStyle().Has(TGridStyle::gsListViewLike) ? Fixed().Color() : Color();
    canvas.FillRect({area.left, below, area.right, area.bottom + 2}, rest);
    if (Fixed().Flat() || Themed()) {
        const bool shortDivider = !HasFixedColumns() && !GridStyle().Has(TGridStyle::gsListViewLike) &&
                                  !GridStyle().Has(TGridStyle::gsFullVertLine);
        if (shortDivider && shown == 0) return;
        const int bottom = shortDivider ? below : area.bottom;
        if (Fixed().GridColor() || Themed()) {
            const int x = area.right - GridLineThickness;
            if (GridStyle().Has(TGridStyle::gsDotLines)) {
                RenderDotLines(canvas, {{x, area.top}, {x, bottom}});
            } else {
                canvas.FillRect({x, area.top, area.right, bottom}, GetDividerColor());
            }
        } else {
            canvas.FillRect({area.right - 2, area.top, area.right - 1, bottom}, clBtnShadow);
            canvas.FillRect({area.right - 1, area.top, area.right, bottom}, clBtnHighlight);
        }
    }
}

void TCustomDBGridView::RenderIndicatorLines(TCanvas& canvas) {
    if (!GridLines()) return;
    const TRect area = IndicatorArea();
    const int height = Rows().Height();
    const int top = GetRowBox(0).top;
    const int shown = std::min(ViewExtent().Row, Rows().Count());
    const bool horizontal = GridStyle().Has(TGridStyle::gsHorzLine);
    if (Themed() || Fixed().Flat()) {
        if (!horizontal) return;
        if (Fixed().GridColor() || Themed()) {
            std::vector<TPoint> points;
            for (int i = 0; i < shown; ++i) {
                const int y = top + (i + 1) * height - 1;
                points.insert(points.end(), {{area.left, y}, {area.right - 1, y}});
            }
            if (GridStyle().Has(TGridStyle::gsDotLines)) return RenderDotLines(canvas, points);
            for (std::size_t i = 0; i < points.size(); i += 2) {
                canvas.FillRect({points[i].x, points[i].y, points[i + 1].x, points[i].y + GridLineThickness},
                                GetFixedLineColor());
            }
            return;
        }
        for (int i = 0; i < shown; ++i) {
            const int y = top + (i + 1) * height - 1;
            canvas.FillRect({area.left, y, area.right - 1, y + 1}, clBtnShadow);
            canvas.FillRect({area.left, y + 1, area.right - 1, y + 2}, clBtnHighlight);
        }
        return;
    }
    const int bottom = GridStyle().Has(TGridStyle::gsListViewLike) ? area.bottom : top + shown * height;
    if (horizontal) {
        for (int y = top; y < bottom; y += height)
            DrawRaisedFrame(canvas, {area.left, y, area.right, y + height}, kFrameAllSides);
    } else if (HasFixedColumns()) {
        DrawRaisedFrame(canvas, {area.left, area.top, area.right, area.bottom}, kFrameLeft | kFrameTop | kFrameRight);
    } else {
        DrawRaisedFrame(canvas, {area.left, area.top, area.right, bottom}, kFrameAllSides);
    }
}

void TCustomDBGridView::RenderIndicatorHeader(TCanvas& canvas) {
    TGridPaintStates state;
    if (Header().Flat()) state.Include(TGridPaintState::Flat);
    RenderSectionBackground(canvas, IndicatorHeaderArea(), Header().Color(), state);
}

void TCustomDBGridView::Paint(TCanvas& canvas) {
    // A paint while a context menu is open keeps the cells beside the indicator.
    const int menus = std::exchange(contextMenuCount_, 0);
    const ScopeExit restore{[this, menus] { contextMenuCount_ = menus; }};
    if (showIndicator_) {
        const TCanvas::InkScope ink{canvas};
        if (ShowHeader()) RenderIndicatorHeader(canvas);
        RenderIndicator(canvas);
        RenderIndicatorLines(canvas);
    }
    const TCanvas::ClipScope clip{canvas};
    if (showIndicator_) {
        canvas.ExcludeClip(IndicatorArea());
        canvas.ExcludeClip(IndicatorHeaderArea());
    }
    TCustomGridView::Paint(canvas);
}

void TCustomDBGridView::RepaintIndicator() {
    RepaintRect(IndicatorArea());
    RepaintRect(IndicatorHeaderArea());
}

void TCustomDBGridView::RepaintIndicatorCell(int row) {
    RepaintRect(IndicatorCellBox(row));
}

void TCustomDBGridView::RepaintCells() {
    TCustomGridView::RepaintCells();
    RepaintIndicator();
}

void TCustomDBGridView::RepaintRow(int row) {
    TCustomGridView::RepaintRow(row);
    RepaintIndicatorCell(row);
}

void TCustomDBGridView::CursorOff() {
    TCustomGridView::CursorOff();
    RepaintIndicatorCell(CursorCell().Row);
}

}  // namespace velmora
