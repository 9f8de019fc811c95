// The record window, the cursor that stays on the current record, navigation and the selection of records.
#include "desktop/common/datagrid/db_grid.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

#include "desktop/common/datagrid/db_grid_published.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/message_box.h"
#include "platform/data/field.h"

namespace velmora {

VELMORA_DESCRIBE(TDBGridRows) {
    // The record window sets the count.
    c.Redeclare("Count").Stored(false);
}
VELMORA_DESCRIBE(TDBGridFixed) {}
VELMORA_DESCRIBE(TDBGridScrollBar) {}
VELMORA_DESCRIBE(TCustomDBGridView) {}
VELMORA_DESCRIBE(TDBGridView) {
    PublishDBGridView(c);
}

namespace {

// Moves as far as the data set goes.
constexpr int kFarthest = std::numeric_limits<int>::max();

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Controls of the data set stay disabled for the scope.
class ControlsOff {
public:
    explicit ControlsOff(TDataSet& dataSet) : dataSet_{dataSet} { dataSet_.DisableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;
    ~ControlsOff() { dataSet_.EnableControls(); }

private:
    TDataSet& dataSet_;
};

}  // namespace

// Bookmarks as text: "store:row".

std::string BookmarkToStr(TBookmark bookmark) {
    return std::to_string(bookmark.store) + ":" + std::to_string(bookmark.row);
}

TBookmark StrToBookmark(std::string_view text) {
    TBookmark bookmark;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {};
    std::from_chars(text.data(), text.data() + colon, bookmark.store);
    std::from_chars(text.data() + colon + 1, text.data() + text.size(), bookmark.row);
    return bookmark;
}

// The link.

void TDBGridDataLink::ActiveChanged() {
    grid_.HandleLinkActive();
    editPending_ = false;
}

void TDBGridDataLink::DataSetChanged() {
    grid_.HandleLinkDataSet();
    editPending_ = false;
}

void TDBGridDataLink::DataSetScrolled(int distance) {
    grid_.HandleLinkScroll(distance);
}

void TDBGridDataLink::EditingChanged() {
    grid_.RepaintIndicatorCell(grid_.CursorCell().Row);
    if (!Editing()) grid_.CloseEditor();
}

void TDBGridDataLink::RecordChanged(TField& field) {
    grid_.HandleLinkRecord(&field);
    editPending_ = false;
}

void TDBGridDataLink::UpdateData() {
    if (!editPending_ || inUpdate_ != 0) return;
    ++inUpdate_;
    const ScopeExit done{[this] { --inUpdate_; }};
    grid_.FlushEditor();
    editPending_ = false;
}

void TDBGridDataLink::UndoEditStep() {
    if (editPending_) {
        grid_.HandleLinkRecord(nullptr);
        editPending_ = false;
    } else if (Active()) {
        DataSet()->Cancel();
    }
}

// The selection.

int TDBGridSelectedRows::Compare(TBookmark a, TBookmark b) const {
    TDataSet* dataSet = grid_.DataSet();
    return dataSet != nullptr ? dataSet->CompareBookmarks(a, b) : 0;
}

bool TDBGridSelectedRows::Find(TBookmark bookmark, int& index) const {
    if (cacheIndex_ >= 0 && cached_ == bookmark) {
        index = cacheIndex_;
        return cacheResult_;
    }
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), bookmark,
                                     [this](TBookmark a, TBookmark b) { return Compare(a, b) < 0; });
    index = static_cast<int>(at - rows_.begin());
    const bool found = at != rows_.end() && *at == bookmark;
    cached_ = bookmark;
    cacheIndex_ = index;
    cacheResult_ = found;
    return found;
}

int TDBGridSelectedRows::IndexOf(TBookmark bookmark) const {
    int index = -1;
    return Find(bookmark, index) ? index : -1;
}

void TDBGridSelectedRows::Clear() {
    if (rows_.empty()) return;
    rows_.clear();
    anchorSet_ = false;
    Changed();
    grid_.RepaintCells();
}

void TDBGridSelectedRows::Delete(int index) {
    rows_.erase(rows_.begin() + index);
    Changed();
}

void TDBGridSelectedRows::KeepSpan(int first, int last) {
    if (last + 1 < Count()) rows_.erase(rows_.begin() + last + 1, rows_.end());
    if (first > 0) rows_.erase(rows_.begin(), rows_.begin() + first);
    Changed();
}

TBookmark TDBGridSelectedRows::BookmarkOfCurrent() const {
    TDataSet* dataSet = grid_.DataSet();
    return dataSet != nullptr && dataSet->Active() ? dataSet->GetBookmark() : TBookmark{};
}

void TDBGridSelectedRows::MarkCurrent(bool selected) {
    const TBookmark current = BookmarkOfCurrent();
    if (!current) return;
    int index = 0;
    if (Find(current, index) == selected) return;
    if (selected) {
        rows_.insert(rows_.begin() + index, current);
    } else {
        rows_.erase(rows_.begin() + index);
    }
    Changed();
}

void TDBGridSelectedRows::MarkRun(std::vector<TBookmark> run, bool ascending) {
    if (!ascending) std::reverse(run.begin(), run.end());
    std::erase_if(run, [](TBookmark bookmark) { return !bookmark; });
    std::vector<TBookmark> merged;
    merged.reserve(rows_.size() + run.size());
    const auto less = [this](TBookmark a, TBookmark b) { return Compare(a, b) < 0; };
    std::merge(rows_.begin(), rows_.end(), run.begin(), run.end(), std::back_inserter(merged), less);
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    rows_ = std::move(merged);
    Changed();
}

void TDBGridSelectedRows::AnchorAtCurrent() {
    anchor_ = BookmarkOfCurrent();
    anchorSet_ = true;
}

// The parts.

void TDBGridRows::SetCount(int count) {
    if (internal_ != 0) TGridRows::SetCount(count);
}

void TDBGridFixed::SetCount(int count) {
    requested_ = count;
    TGridFixed::SetCount(count);
}

TCustomDBGridView* TDBGridScrollBar::DBGrid() const {
    return dynamic_cast<TCustomDBGridView*>(Grid());
}

TDBGridScrollBar::Shown TDBGridScrollBar::DataSetRange() const {
    const TCustomDBGridView* grid = DBGrid();
    if (grid == nullptr || !grid->DataLink().Active()) return {};
    const TDataSet& dataSet = *grid->DataSet();
    const int page = grid->ViewExtent().Row;
    Shown shown{.min = 1, .max = page + dataSet.RecordCount() - 1, .page = page};
    if (dataSet.State() == TDataSetState::dsInsert) {
        shown.position = insertPosition_;
    } else {
        shown.position = insertPosition_ = dataSet.RecNo();
    }
    return shown;
}

void TDBGridScrollBar::SetRange(int min, int max, int pageSize, int arrowStep) {
    TGridScrollBar::SetRange(min, max, pageSize, arrowStep);
    WriteToWindow();
}

void TDBGridScrollBar::MoveTo(int position, TScrollCode code) {
    TGridScrollBar::MoveTo(position, code);
    WriteToWindow();
}

void TDBGridScrollBar::WriteToWindow() {
    TCustomDBGridView* grid = DBGrid();
    if (grid == nullptr) return TGridScrollBar::WriteToWindow();
    if (!grid->HandleAllocated() && grid->Parent() == nullptr) return;
    const Shown shown = DataSetRange();
    TScrollBar& frame = grid->VertBar();
    const bool scrolls = Visible() && shown.min != shown.max;
    if (scrolls) {
        frame.SetRange({.min = shown.min, .max = shown.max, .page = shown.page});
        frame.SetLargeChange(std::max(shown.page, 1));
        frame.SetPosition(shown.position);
    }
    if (frame.Visible() != scrolls) grid->ShowScrollBars(grid->HorzBar().Visible(), scrolls);
}

void TDBGridScrollBar::HandleScrollMessage(TScrollCode code, int trackPosition) {
    TCustomDBGridView* grid = DBGrid();
    if (grid == nullptr || !grid->DataLink().Active()) return TGridScrollBar::HandleScrollMessage(code, trackPosition);
    TDataSet& dataSet = *grid->DataSet();
    const int page = grid->ViewExtent().Row;
    const auto toPosition = [&] {
        if (trackPosition <= 1) return grid->StepRecords(-kFarthest, {});
        if (trackPosition >= dataSet.RecordCount()) return grid->StepRecords(kFarthest, {});
        dataSet.SetRecNo(trackPosition);
        grid->StepRecords(0, {});
    };
    switch (code) {
        case TScrollCode::scLineUp: return grid->StepRecords(-1, {});
        case TScrollCode::scLineDown: return grid->StepRecords(1, {});
        case TScrollCode::scPageUp: return grid->StepRecords(-page, {});
        case TScrollCode::scPageDown: return grid->StepRecords(page, {});
        case TScrollCode::scTop: return grid->StepRecords(-kFarthest, {});
        case TScrollCode::scBottom: return grid->StepRecords(kFarthest, {});
        case TScrollCode::scTrack:
            if (Tracking()) toPosition();
            return;
        case TScrollCode::scPosition: return toPosition();
        case TScrollCode::scEndScroll: return;
    }
}

// The grid.

TCustomDBGridView::TCustomDBGridView() : link_{std::make_unique<TDBGridDataLink>(*this)} {}

TCustomDBGridView::~TCustomDBGridView() = default;

void TCustomDBGridView::Init() {
    Inherited::Init();
    partsMade_ = true;
    SetAllowEdit(true);
    SetColumnClick(false);
    SetDoubleBuffered(true);
    SetCursorKeys(
        {TGridCursorKey::gkArrows, TGridCursorKey::gkTabs, TGridCursorKey::gkMouse, TGridCursorKey::gkMouseWheel});
    Header().SetFullSynchronizing(false);
    // The frame's bar stands for the data set, not for the rows of the window.
    VertBar().OnScroll = [this](TObject&, TScrollCode code, int& position) {
        VertScrollBar().HandleScrollMessage(code, position);
        position = static_cast<TDBGridScrollBar&>(VertScrollBar()).DataSetRange().position;
    };
}

void TCustomDBGridView::Done() {
    link_->SetDataSource(nullptr);
    Inherited::Done();
}

std::unique_ptr<TGridFixed> TCustomDBGridView::CreateFixed() {
    return std::make_unique<TDBGridFixed>(this);
}

std::unique_ptr<TGridHeader> TCustomDBGridView::CreateHeader() {
    return std::make_unique<TGridHeader>(this);
}

std::unique_ptr<TGridRows> TCustomDBGridView::CreateRows() {
    return std::make_unique<TDBGridRows>(this);
}

std::unique_ptr<TGridScrollBar> TCustomDBGridView::CreateScrollBar(TScrollBarKind kind) {
    if (kind == TScrollBarKind::sbVertical) return std::make_unique<TDBGridScrollBar>(this, kind);
    return TCustomGridView::CreateScrollBar(kind);
}

void TCustomDBGridView::SetDataSource(TDataSource* source) {
    link_->SetDataSource(source);
    HandleLinkLayout();
}

void TCustomDBGridView::SetDefaultLayout(bool on) {
    if (defaultLayout_ == on) return;
    defaultLayout_ = on;
    HandleLinkLayout();
    Invalidate();
}

void TCustomDBGridView::SetShowIndicator(bool show) {
    if (showIndicator_ == show) return;
    showIndicator_ = show;
    ApplyIndicatorLayout();
}

void TCustomDBGridView::SetIndicatorWidth(int width) {
    if (indicatorWidth_ == width) return;
    indicatorWidth_ = width;
    ApplyIndicatorLayout();
}

void TCustomDBGridView::SetIndicatorImages(TImageList* images) {
    if (indicatorImages_.Get() == images) return;
    if (indicatorImages_) indicatorImages_->UnregisterChanges(*this);
    indicatorImages_ = images;
    if (images != nullptr) {
        images->RegisterChanges(*this, [this] {
            if (showIndicator_) RepaintIndicator();
        });
    }
    ApplyIndicatorLayout();
}

void TCustomDBGridView::SetMultiSelect(bool on) {
    if (multiSelect_ == on) return;
    multiSelect_ = on;
    if (!on) {
        selectedRows_.Clear();
        RepaintCells();
    }
}

void TCustomDBGridView::ApplyIndicatorLayout() {
    SyncHeader();
    RecalcScrollRanges();
    RecalcVisibleArea();
    AlignCursorToRecord(false);
    SyncEditor(Editing());
    Invalidate();
}

int TCustomDBGridView::EffectiveIndicatorWidth() const {
    if (!showIndicator_) return 0;
    return indicatorWidth_ > 0 ? indicatorWidth_ : TScrollBar::kThickness;
}

TRect TCustomDBGridView::GetCellsArea() const {
    TRect area = TCustomGridView::GetCellsArea();
    if (contextMenuCount_ == 0) area.left += EffectiveIndicatorWidth();
    return area;
}

TRect TCustomDBGridView::GetHeaderRect() const {
    TRect area = TCustomGridView::GetHeaderRect();
    if (contextMenuCount_ == 0) area.left += EffectiveIndicatorWidth();
    return area;
}

TRect TCustomDBGridView::IndicatorArea() const {
    TRect area = GetCellsArea();
    area.right = area.left;
    area.left -= EffectiveIndicatorWidth();
    return area;
}

TRect TCustomDBGridView::IndicatorHeaderArea() const {
    TRect area = GetHeaderRect();
    area.right = area.left;
    area.left -= EffectiveIndicatorWidth();
    return area;
}

TRect TCustomDBGridView::IndicatorCellBox(int row) const {
    TRect box = IndicatorArea();
    const TRect rowBox = GetRowBox(row);
    box.top = rowBox.top;
    box.bottom = rowBox.bottom;
    return box;
}

// The record window.

void TCustomDBGridView::SizeRecordWindow() {
    TDBGridRows& rows = GetRows();
    ++rows.internal_;
    const ScopeExit done{[&] { --rows.internal_; }};
    if (link_->Active()) {
        const int height = std::max(rows.Height(), 1);
        link_->SetBufferCount(GetCellsArea().Height() / height);
        rows.SetCount(link_->RecordCount());
    } else {
        rows.SetCount(0);
    }
}

void TCustomDBGridView::HandleRowsChange(TGridRows& sender) {
    if (partsMade_ && GetRows().internal_ == 0) SizeRecordWindow();
    TCustomGridView::HandleRowsChange(sender);
}

void TCustomDBGridView::AlignCursorToRecord(bool makeVisible) {
    ++syncCount_;
    const ScopeExit done{[this] { --syncCount_; }};
    const TGridCell cell = link_->Active() ? TGridCell{CursorCell().Col, link_->ActiveRecord()} : TGridCell{0, 0};
    MoveCursor(cell, CursorSelected(), makeVisible);
}

void TCustomDBGridView::MoveCursor(TGridCell cell, bool selected, bool visible) {
    if (cursorChangeCount_ == 0 || syncCount_ != 0) {
        if (syncCount_ == 0) cell.Row = CursorCell().Row;
        return TCustomGridView::MoveCursor(cell, selected, visible);
    }
    pendingCell_ = cell;
    pendingSelected_ = selected;
}

void TCustomDBGridView::ClampCursor(TGridCell& cell, bool& selected) {
    TCustomGridView::ClampCursor(cell, selected);
    if (link_->Active()) cell.Row = std::min(link_->ActiveRecord(), std::max(Rows().Count() - 1, 0));
}

void TCustomDBGridView::ScrollToCell(TGridCell cell, bool partialOK) {
    if (cell.Row == CursorCell().Row) TCustomGridView::ScrollToCell(cell, partialOK);
}

void TCustomDBGridView::HoldCursor() {
    if (cursorChangeCount_++ == 0) {
        pendingCell_ = CursorCell();
        pendingSelected_ = CursorSelected();
    }
}

void TCustomDBGridView::ReleaseCursor(bool noMove) {
    if (--cursorChangeCount_ != 0) return;
    if (pendingCell_ == CursorCell() && pendingSelected_ == CursorSelected()) return;
    const int row = CursorCell().Row;
    MoveCursor({pendingCell_.Col, row}, pendingSelected_, true);
    if (!noMove && pendingCell_.Row != row && link_->Active()) link_->MoveBy(pendingCell_.Row - row);
}

// The link's notices.

void TCustomDBGridView::HandleLinkActive() {
    selectedRows_.Clear();
    ForgetClickCell();
    HandleLinkLayout();
    RecalcScrollRanges();
    SyncScrollPositions();
    AlignCursorToRecord(true);
    SyncEditor(Editing());
    Invalidate();
}

void TCustomDBGridView::HandleLinkDataSet() {
    ForgetClickCell();
    SizeRecordWindow();
    RecalcScrollRanges();
    AlignCursorToRecord(false);
    ReloadEditor(false);
    Invalidate();
    Fire(OnDataChange, *this);
}

void TCustomDBGridView::HandleLinkScroll(int distance) {
    CursorOff();
    const ScopeExit on{[this] { CursorOn(); }};
    if (link_->ActiveRecord() >= Rows().Count()) SizeRecordWindow();
    RecalcScrollRanges();
    AlignCursorToRecord(true);
    // The surface repaints by tiles: the whole rows area is cheaper than moving pixels around.
    if (distance != 0) RepaintCells();
}

void TCustomDBGridView::Resize() {
    // The base sizes the control before it has made its parts.
    if (!PartsMade()) return TCustomGridView::Resize();
    SizeRecordWindow();
    AlignCursorToRecord(false);
    SyncScrollPositions();
    TCustomGridView::Resize();
}

void TCustomDBGridView::Loaded() {
    TCustomGridView::Loaded();
    HandleLinkLayout();
}

void TCustomDBGridView::ChangeScale(int multiplier, int divider) {
    TCustomGridView::ChangeScale(multiplier, divider);
    if (multiplier != divider && divider != 0) {
        indicatorWidth_ =
            static_cast<int>((static_cast<long long>(indicatorWidth_) * multiplier * 2 + divider) / (2LL * divider));
    }
}

// Which rows are marked.

bool TCustomDBGridView::IsRecordRowSelected(int row) {
    if (!link_->Active() || row < 0) return false;
    if (selectedRows_.Count() <= 1 && row == CursorCell().Row) return false;
    const TDataLink::Peek peek{*link_, row};
    return selectedRows_.HasCurrent();
}

bool TCustomDBGridView::IsRowMarked(int row) const {
    if (multiSelect_ && row >= 0 && Rows().Count() > 0) {
        return const_cast<TCustomDBGridView*>(this)->IsRecordRowSelected(row);
    }
    return TCustomGridView::IsRowMarked(row);
}

bool TCustomDBGridView::IsAlternateRow(TGridCell cell) const {
    if (link_->Active()) {
        const TDataLink::Peek peek{*link_, cell.Row};
        return DataSet()->RecNo() % 2 == 1;
    }
    return TCustomGridView::IsAlternateRow(cell);
}

// Moving between records.

bool TCustomDBGridView::CanChangeRecords() const {
    return link_->Active();
}

void TCustomDBGridView::StepRecords(int distance, TShiftState shift, bool toggle) {
    if (!CanChangeRecords()) return;
    TDataSet& dataSet = *DataSet();
    if (dataSet.State() == TDataSetState::dsInsert && !dataSet.Modified() && !link_->EditPending()) {
        if (distance > 0 && dataSet.Eof()) return;
        if (distance > 0 || (distance < 0 && dataSet.Eof())) {
            dataSet.Cancel();
            return;
        }
    }
    distance = AimPastEdit(distance);
    const bool withShift = shift.Has(TShift::ssShift);
    const bool withCtrl = shift.Has(TShift::ssCtrl);
    const int row = CursorCell().Row;
    if (!multiSelect_) {
        link_->MoveBy(distance);
    } else if (shift.Has(TShift::ssRight)) {
        RepaintRow(row);
        link_->MoveBy(distance);
        if (!selectedRows_.HasCurrent()) {
            selectedRows_.Clear();
            selectedRows_.MarkCurrent(true);
            RepaintRow(CursorCell().Row);
        }
    } else if (!withShift && !withCtrl) {
        RepaintRow(row);
        selectedRows_.Clear();
        link_->MoveBy(distance);
        selectedRows_.MarkCurrent(true);
        selectedRows_.AnchorAtCurrent();
        RepaintRow(CursorCell().Row);
    } else if (withShift) {
        StepRange(distance, shift);
    } else {
        link_->MoveBy(distance);
        if (toggle) {
            selectedRows_.MarkCurrent(!selectedRows_.HasCurrent());
            selectedRows_.AnchorAtCurrent();
        }
        RepaintRow(CursorCell().Row);
    }
    if (dataSet.State() != TDataSetState::dsInsert && dataSet.Eof() && distance == 1) AddRecord(true);
}

// A move that ends an edit reaches the record that was shown where it aims. Writing the edit may sort the edited
// record to another place, from which the same distance would reach another record.
int TCustomDBGridView::AimPastEdit(int distance) {
    TDataSet& dataSet = *DataSet();
    const int aim = CursorCell().Row + distance;
    const bool editing = dataSet.State() == TDataSetState::dsEdit || link_->EditPending();
    if (distance == 0 || !editing || aim < 0 || aim >= link_->RecordCount()) return distance;
    TBookmark target;
    {
        const TDataLink::Peek peek{*link_, aim};
        target = dataSet.GetBookmark();
    }
    link_->UpdateData();
    dataSet.CheckBrowseMode();
    if (!target || !dataSet.BookmarkValid(target)) return distance;
    const TBookmark edited = dataSet.GetBookmark();
    const int from = dataSet.RecNo();
    const ControlsOff quiet{dataSet};
    dataSet.GotoBookmark(target);
    const int to = dataSet.RecNo();
    dataSet.GotoBookmark(edited);
    return to - from;
}

// Shift with a move: every record between the anchor and the current one is selected, in one pass over them.
void TCustomDBGridView::StepRange(int distance, TShiftState shift) {
    TDataSet& dataSet = *DataSet();
    const bool withCtrl = shift.Has(TShift::ssCtrl);
    const int direction = Sign(distance);
    int steps = distance < 0 ? (distance == std::numeric_limits<int>::min() ? kFarthest : -distance) : distance;
    {
        const ControlsOff off{dataSet};
        const ScopeExit repaint{[this] { RepaintCells(); }};
        if (!selectedRows_.HasAnchor()) {
            selectedRows_.AnchorAtCurrent();
        } else if (distance != 0 && !withCtrl) {
            int anchor = 0;
            int current = 0;
            selectedRows_.Find(selectedRows_.Anchor(), anchor);
            selectedRows_.Find(selectedRows_.BookmarkOfCurrent(), current);
            selectedRows_.KeepSpan(std::min(anchor, current), std::max(anchor, current));
        }
        const auto compare = [&] {
            return dataSet.CompareBookmarks(selectedRows_.Anchor(), selectedRows_.BookmarkOfCurrent());
        };
        int cmp = compare();
        if (direction != 0 && cmp == direction) {
            while (cmp != 0 && steps > 0) {
                selectedRows_.MarkCurrent(withCtrl);
                if (dataSet.MoveBy(direction) == 0) break;
                --steps;
                cmp = compare();
            }
        }
        // The records reached are gathered in runs and merged into the selection once.
        if (const int toward = compare(); toward != 0) {
            std::vector<TBookmark> run;
            const TBookmark back = selectedRows_.BookmarkOfCurrent();
            const TBookmark anchor = selectedRows_.Anchor();
            while (selectedRows_.BookmarkOfCurrent() != anchor) {
                run.push_back(selectedRows_.BookmarkOfCurrent());
                if (dataSet.MoveBy(toward) == 0) break;
            }
            run.push_back(selectedRows_.BookmarkOfCurrent());
            selectedRows_.MarkRun(std::move(run), toward > 0);
            dataSet.GotoBookmark(back);
        }
        std::vector<TBookmark> run;
        while (steps > 0 && direction != 0) {
            run.push_back(selectedRows_.BookmarkOfCurrent());
            if (dataSet.MoveBy(direction) == 0) break;
            --steps;
        }
        run.push_back(selectedRows_.BookmarkOfCurrent());
        selectedRows_.MarkRun(std::move(run), direction >= 0);
    }
}

void TCustomDBGridView::AddRecord(bool append) {
    if (!link_->Active()) return;
    TDataSet& dataSet = *DataSet();
    if (dataSet.State() == TDataSetState::dsInsert || !dataSet.CanModify() || ReadOnly() || RowSelect()) return;
    bool allow = AllowInsertRecord;
    if (OnDataInsertRecord) OnDataInsertRecord(*this, allow);
    if (!allow) return;
    if (append) {
        dataSet.Append();
    } else {
        dataSet.Insert();
    }
    SetEditing(true);
}

void TCustomDBGridView::RemoveRecords() {
    if (!link_->Active()) return;
    TDataSet& dataSet = *DataSet();
    if (dataSet.State() == TDataSetState::dsInsert || dataSet.IsEmpty() || !dataSet.CanModify() || ReadOnly()) return;
    if (multiSelect_ && selectedRows_.Empty()) return;
    bool allow = AllowDeleteRecord;
    if (OnDataDeleteRecord) {
        OnDataDeleteRecord(*this, allow);
    } else if (allow) {
        const bool several = selectedRows_.Count() >= 2;
        allow = ShowMessageBox({.text = several ? "Delete all selected records?" : "Delete record?",
                                .icon = TMessageIcon::Question,
                                .buttons = {TModalResult::mrYes, TModalResult::mrNo}}) == TModalResult::mrYes;
    }
    if (!allow) return;
    const ControlsOff off{dataSet};
    if (multiSelect_) {
        while (!selectedRows_.Empty()) {
            const int last = selectedRows_.Count() - 1;
            dataSet.GotoBookmark(selectedRows_.BookmarkAt(last));
            dataSet.Delete();
            selectedRows_.Delete(last);
        }
        selectedRows_.anchorSet_ = false;
    } else {
        dataSet.Delete();
    }
}

void TCustomDBGridView::SelectAllRecords() {
    if (!link_->Active() || !multiSelect_ || Editing()) return;
    TDataSet& dataSet = *DataSet();
    dataSet.CheckBrowseMode();
    {
        const ControlsOff off{dataSet};
        selectedRows_.rows_.clear();
        selectedRows_.Changed();
        const TBookmark back = dataSet.GetBookmark();
        // The rows come in bookmark order, so each one goes to the end of the list.
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) selectedRows_.rows_.push_back(dataSet.GetBookmark());
        selectedRows_.Changed();
        if (back) dataSet.GotoBookmark(back);
        selectedRows_.AnchorAtCurrent();
    }
    RepaintCells();
}

// Keyboard, mouse and wheel.

void TCustomDBGridView::KeyDown(TKeyEvent& event) {
    constexpr TKey kHeld[] = {TKey::Tab,  TKey::Return, TKey::Escape, TKey::PageUp, TKey::PageDown, TKey::End,
                              TKey::Home, TKey::Up,     TKey::Down,   TKey::Insert, TKey::Delete};
    const bool held = std::find(std::begin(kHeld), std::end(kHeld), event.key) != std::end(kHeld);
    if (held) HoldCursor();
    const ScopeExit release{[&] {
        if (held) ReleaseCursor(false);
    }};
    const TKey key = event.key;
    const TShiftState shift = event.shift;
    TCustomGridView::KeyDown(event);
    if (!link_->Active()) return;
    const bool ctrl = shift.Has(TShift::ssCtrl);
    const bool plain = (shift & kModifierKeys).Empty();
    try {
        const auto selectedAfter = [&] {
            return multiSelect_ && (shift & kModifierKeys) == TShiftState{TShift::ssCtrl} ? selectedRows_.HasCurrent()
                                                                                          : true;
        };
        if (CursorKeys().Has(TGridCursorKey::gkArrows)) {
            const int page = ViewExtent().Row;
            switch (key) {
                case TKey::Space:
                    if (ctrl) {
                        StepRecords(0, shift, true);
                        MoveCursor(CursorCell(), selectedRows_.HasCurrent(), true);
                        event.handled = true;
                    }
                    break;
                case TKey::PageUp:
                case TKey::PageDown:
                    StepRecords(key == TKey::PageUp ? -page : page, shift);
                    MoveCursor(pendingCell_, selectedAfter(), true);
                    break;
                case TKey::End:
                case TKey::Home:
                    if (ctrl) {
                        StepRecords(key == TKey::Home ? -kFarthest : kFarthest, shift);
                        MoveCursor(pendingCell_, selectedRows_.HasCurrent() || !multiSelect_, true);
                    }
                    break;
                case TKey::Left:
                case TKey::Right:
                    StepRecords(0, shift);
                    MoveCursor(CursorCell(), selectedRows_.HasCurrent() || !multiSelect_, true);
                    break;
                case TKey::Up:
                case TKey::Down:
                    StepRecords(key == TKey::Up ? -1 : 1, shift);
                    MoveCursor(CursorCell(), selectedAfter(), true);
                    break;
                default: break;
            }
        }
        if (CursorKeys().Has(TGridCursorKey::gkTabs) && key == TKey::Tab && !RowSelect()) {
            const bool back = shift.Has(TShift::ssShift);
            if (!back && CursorCell().Col == ColumnCount() - 1) {
                StepRecords(1, {});
                MoveCursor(StepCursorCell({0, CursorCell().Row}, TGridCursorOffset::mvRowStart), true, true);
            } else if (back && CursorCell().Col == Fixed().Count()) {
                StepRecords(-1, {});
                MoveCursor(StepCursorCell({ColumnCount() - 1, CursorCell().Row}, TGridCursorOffset::mvRowFinish), true,
                           true);
            }
        }
        if (key == TKey::Escape) {
            // Escape that undoes an edit goes no further; otherwise it is the window's cancel.
            const bool undoes = Editing() || link_->EditPending() || link_->DataSet()->IsEditing();
            DiscardEdit();
            MoveCursor(CursorCell(), true, true);
            if (undoes) event.handled = true;
        } else if (key == TKey::Insert && plain && !Editing()) {
            AddRecord(false);
        } else if (key == TKey::Delete && plain && !Editing()) {
            RemoveRecords();
            MoveCursor(CursorCell(), true, true);
        }
    } catch (...) {
        MoveCursor(CursorCell(), true, true);
        throw;
    }
}

void TCustomDBGridView::KeyPress(char& character) {
    const bool enter = character == '\r' && CursorKeys().Has(TGridCursorKey::gkReturn) && EditorShown();
    if (enter) HoldCursor();
    const ScopeExit release{[&] {
        if (enter) ReleaseCursor(false);
    }};
    const int column = CursorCell().Col;
    TCustomGridView::KeyPress(character);
    if (enter && column == ColumnCount() - 1) {
        StepRecords(1, {});
        MoveCursor(StepCursorCell({0, CursorCell().Row}, TGridCursorOffset::mvRowStart), true, true);
    }
}

void TCustomDBGridView::PickRowAt(TPoint point, TShiftState shift, bool toggle) {
    if (!CursorKeys().Has(TGridCursorKey::gkMouse)) return;
    if (!shift.Has(TShift::ssLeft) && !(shift.Has(TShift::ssRight) && RightClickSelect())) return;
    TGridCell cell = kNoCell;
    if (showIndicator_ && IndicatorArea().Contains(point)) {
        cell = {CursorCell().Col, RowAtPoint(point.x, point.y)};
    } else if (GetCellsArea().Contains(point)) {
        cell = CellAtPoint(point.x, point.y);
    } else {
        return;
    }
    if (cell.Row != -1) {
        HoldCursor();
        const ScopeExit release{[this] { ReleaseCursor(false); }};
        StepRecords(cell.Row - CursorCell().Row, shift, toggle);
        // The record reached may stand in another row than the one clicked, when writing an edit sorted them anew.
        if (link_->Active()) cell.Row = link_->ActiveRecord();
        MoveCursor(cell, shift.Has(TShift::ssCtrl) ? selectedRows_.HasCurrent() : true, true);
    } else if (!shift.Has(TShift::ssShift) && !shift.Has(TShift::ssCtrl)) {
        selectedRows_.Clear();
    }
}

void TCustomDBGridView::MouseDown(const TMouseEvent& event) {
    if (!GrabFocus()) {
        SetMouseCapture(false);
        return;
    }
    if (!event.IsDouble()) {
        TShiftState shift = event.shift;
        shift.Include(event.IsLeft() ? TShift::ssLeft : event.IsRight() ? TShift::ssRight : TShift::ssMiddle);
        const bool toggle = shift.Has(TShift::ssCtrl);
        const TGridCell under = CellAtPoint(event.position.x, event.position.y);
        if (shift.Has(TShift::ssShift)) {
            PickRowAt(event.position, shift, toggle);
        } else if (IsCellValid(under) && IsCellMarked(under)) {
            pendingPick_ = {.active = true, .point = event.position, .shift = shift, .toggle = toggle};
        } else {
            PickRowAt(event.position, shift, toggle);
        }
    }
    TCustomGridView::MouseDown(event);
}

void TCustomDBGridView::MouseMove(const TMouseEvent& event) {
    pendingPick_.active = false;
    if (CursorKeys().Has(TGridCursorKey::gkMouseMove) && !SizingLineShown())
        PickRowAt(event.position, event.shift, false);
    TCustomGridView::MouseMove(event);
}

void TCustomDBGridView::MouseUp(const TMouseEvent& event) {
    if (pendingPick_.active) {
        pendingPick_.active = false;
        PickRowAt(pendingPick_.point, pendingPick_.shift, pendingPick_.toggle);
    }
    TCustomGridView::MouseUp(event);
}

bool TCustomDBGridView::DoMouseWheelDown(TShiftState shift, TPoint position) {
    const bool used = TCustomGridView::DoMouseWheelDown(shift, position);
    if (used && CursorKeys().Has(TGridCursorKey::gkMouseWheel)) {
        if (!shift.Has(TShift::ssShift)) {
            StepRecords(1, shift);
        } else if (!RowSelect()) {
            StepRecords(0, shift - TShiftState{TShift::ssShift});
        }
        MoveCursor(CursorCell(), selectedRows_.HasCurrent() || !multiSelect_, true);
    }
    return used;
}

bool TCustomDBGridView::DoMouseWheelUp(TShiftState shift, TPoint position) {
    const bool used = TCustomGridView::DoMouseWheelUp(shift, position);
    if (used && CursorKeys().Has(TGridCursorKey::gkMouseWheel)) {
        if (!shift.Has(TShift::ssShift)) {
            StepRecords(-1, shift);
        } else if (!RowSelect()) {
            StepRecords(0, shift - TShiftState{TShift::ssShift});
        }
        MoveCursor(CursorCell(), selectedRows_.HasCurrent() || !multiSelect_, true);
    }
    return used;
}

// The header's rectangle takes in the indicator's corner while the request is handled, so that a click there finds
// the header. The menu, and what its command opens, run meanwhile: what they change of the columns is laid out anew
// with the indicator once the request is over.
bool TCustomDBGridView::ContextPopup(std::optional<TPoint> position) {
    ++contextMenuCount_;
    const ScopeExit done{[this] {
        if (--contextMenuCount_ != 0 || IsDestroying()) return;
        RecalcScrollRanges();
        RecalcVisibleArea();
    }};
    return TCustomGridView::ContextPopup(position);
}

void TCustomDBGridView::FocusChanged(bool focused) {
    TCustomGridView::FocusChanged(focused);
    if (!selectedRows_.Empty()) RepaintCells();
}

void TCustomDBGridView::DoExit() {
    if (CancelOnExit()) {
        try {
            SettleRecordEdit();
        } catch (...) {
            GrabFocus();
            throw;
        }
    }
    TCustomGridView::DoExit();
}

}  // namespace velmora
