// The grid bound to a data set. It never holds the data set: its rows are the data link's window of records, exactly
// as many as whole rows fit in the cells, and its focused row is always the link's current record. Moving to another
// row moves the data set; the data set scrolls its window and the grid follows. Columns are bound to fields, cell
// texts come from the record of each row, the editor writes into fields, and several records can be selected by
// their bookmarks. Everything belongs to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/data/data_link.h"

namespace velmora {

class TCustomDBGridView;

enum class TDBGridDataAction { gdaFail, gdaAbort };

using TDBGridDataInsertEvent = std::function<void(TObject& sender, bool& allowInsert)>;
using TDBGridDataDeleteEvent = std::function<void(TObject& sender, bool& allowDelete)>;
using TDBGridDataErrorEvent =
    std::function<void(TObject& sender, const std::exception& error, TDBGridDataAction& action)>;
using TDBGridDataUpdateEvent = std::function<void(TObject& sender, TField& field)>;
using TDBGridTextEvent = std::function<void(TObject& sender, TField& field, const std::string& text)>;
using TDBGridIndicatorImageEvent = std::function<void(TObject& sender, int dataRow, int& imageIndex)>;

// The link through which the grid follows its data source.
class TDBGridDataLink : public TDataLink {
public:
    explicit TDBGridDataLink(TCustomDBGridView& grid) : grid_{grid} {}

    bool EditPending() const { return editPending_; }
    void MarkEditPending() { editPending_ = true; }
    // Drops what the editor holds, or else cancels the record's edit.
    void UndoEditStep();
    // Writes what the editor holds into its field.
    void UpdateData() override;
    // A move by 0 stays in the record and leaves it as it is: the data set's own would post an edit in progress.
    int MoveBy(int distance) { return distance == 0 ? 0 : TDataLink::MoveBy(distance); }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void RecordChanged(TField& field) override;

private:
    friend class TCustomDBGridView;
    TCustomDBGridView& grid_;
    bool editPending_ = false;
    int inUpdate_ = 0;
};

// The selected records, kept in bookmark order.
class TDBGridSelectedRows {
public:
    explicit TDBGridSelectedRows(TCustomDBGridView& grid) : grid_{grid} {}

    int Count() const { return static_cast<int>(rows_.size()); }
    bool Empty() const { return rows_.empty(); }
    TBookmark BookmarkAt(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    const std::vector<TBookmark>& Bookmarks() const { return rows_; }
    // True when found; `index` is where it is or would be.
    bool Find(TBookmark bookmark, int& index) const;
    int IndexOf(TBookmark bookmark) const;
    void Clear();
    void Delete(int index);
    TBookmark BookmarkOfCurrent() const;
    bool HasCurrent() const { return IndexOf(BookmarkOfCurrent()) != -1; }
    void MarkCurrent(bool selected);
    // Adds records that follow each other in the data set, given in their order or against it.
    void MarkRun(std::vector<TBookmark> run, bool ascending);
    void AnchorAtCurrent();
    bool HasAnchor() const { return anchorSet_; }
    TBookmark Anchor() const { return anchor_; }
    // Keeps the entries from `first` to `last` only.
    void KeepSpan(int first, int last);

private:
    friend class TCustomDBGridView;
    int Compare(TBookmark a, TBookmark b) const;
    void Changed() const { cacheIndex_ = -1; }

    TCustomDBGridView& grid_;
    std::vector<TBookmark> rows_;
    mutable TBookmark cached_{};
    mutable int cacheIndex_ = -1;
    mutable bool cacheResult_ = false;
    TBookmark anchor_{};
    bool anchorSet_ = false;
};

// A bookmark as the text that commands and item lists pass around, and back.
std::string BookmarkToStr(TBookmark bookmark);
TBookmark StrToBookmark(std::string_view text);

class TDBGridColumn : public TCustomGridColumn {
    VELMORA_CLASS(TDBGridColumn, TCustomGridColumn)

    TDBGridColumn() = default;

    // Looked up by name when not cached.
    TField* GetField();
    void BindField(TField* field);
    void ForgetField() { field_ = nullptr; }
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    bool DefaultColumn() const { return defaultColumn_; }
    void SetDefaultColumn(bool on);
    virtual void TakeFieldDefaults();

    void SetAlignment(TAlignment alignment) override;
    void SetCaption(const std::string& caption) override;
    void SetEditMask(const std::string& mask) override;
    void SetEditStyle(TGridEditStyle style) override;
    void SetMaxLength(int length) override;
    void SetReadOnly(bool readOnly) override;
    void SetWidth(int width) override;
    void Assign(const TPersistent& source) override;
    std::string GetDisplayName() const;

    TCustomDBGridView* DBGrid() const;

private:
    friend class TCustomDBGridView;
    TField* field_ = nullptr;
    std::string fieldName_;
    bool defaultColumn_ = true;
    int takingDefaults_ = 0;
};

class TDBGridColumns : public TGridColumns {
    VELMORA_CLASS(TDBGridColumns, TGridColumns)

    explicit TDBGridColumns(TCustomGridView* grid) : TGridColumns{grid} {}
    const ClassInfo& ItemClass() const override;

protected:
    void Update(TCollectionItem* item) override;
};

class TDBGridRows : public TGridRows {
    VELMORA_CLASS(TDBGridRows, TGridRows)

    using TGridRows::TGridRows;
    // Only the record window sets the count.
    void SetCount(int count) override;

private:
    friend class TCustomDBGridView;
    int internal_ = 0;
};

class TDBGridFixed : public TGridFixed {
    VELMORA_CLASS(TDBGridFixed, TGridFixed)

    using TGridFixed::TGridFixed;
    // Remembered, so that a rebuild of the columns can apply it again.
    void SetCount(int count) override;
    int RequestedCount() const { return requested_; }

private:
    int requested_ = 0;
};

// The vertical bar describes the data set: its record numbers, or only beginning, middle and end.
class TDBGridScrollBar : public TGridScrollBar {
    VELMORA_CLASS(TDBGridScrollBar, TGridScrollBar)

    TDBGridScrollBar(TCustomGridView* grid = nullptr, TScrollBarKind kind = TScrollBarKind::sbVertical)
        : TGridScrollBar{grid, kind} {}

    void SetRange(int min, int max, int pageSize, int arrowStep) override;
    void MoveTo(int position, TScrollCode code) override;
    void HandleScrollMessage(TScrollCode code, int trackPosition) override;
    void WriteToWindow() override;

    struct Shown {
        int min = 0;
        int max = 0;
        int page = 0;
        int position = 0;
        bool operator==(const Shown&) const = default;
    };
    // What the bar of the frame shows.
    Shown DataSetRange() const;

private:
    TCustomDBGridView* DBGrid() const;
    mutable int insertPosition_ = 0;
};

// The editor of a data grid: it takes no more text than the cell's field holds, its button shows only while the cell's
// field can change, a choice from its list puts the record into edit, and with CancelOnDeactivate leaving it for
// another window settles the record.
class TDBGridEdit : public TCustomGridEdit {
    VELMORA_CLASS(TDBGridEdit, TCustomGridEdit)

    void LoadFromCell() override;
    void LoadEditStyle() override;
    void TakeListChoice(bool accept) override;

protected:
    void FocusChanged(bool focused) override;

private:
    TCustomDBGridView* DBGrid() const;
};

class TCustomDBGridView : public TCustomGridView {
    VELMORA_CLASS(TCustomDBGridView, TCustomGridView)

    // Images of the indicator column.
    static constexpr int kIndicatorCurrent = 0;
    static constexpr int kIndicatorEditing = 1;
    static constexpr int kIndicatorInserting = 2;
    static constexpr int kIndicatorMarked = 3;

    TCustomDBGridView();
    ~TCustomDBGridView() override;

    TDBGridDataInsertEvent OnDataInsertRecord;
    TDBGridDataDeleteEvent OnDataDeleteRecord;
    TDBGridDataErrorEvent OnDataEditError, OnDataUpdateError;
    TDBGridDataUpdateEvent OnDataUpdateField;
    TDBGridTextEvent OnSetFieldText;
    TDBGridIndicatorImageEvent OnGetIndicatorImage;
    TNotifyEvent OnDataChange;

    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* source);
    TDBGridDataLink& DataLink() const { return *link_; }
    TDataSet* DataSet() const { return link_->DataSet(); }
    bool DefaultLayout() const { return defaultLayout_; }
    void SetDefaultLayout(bool on);
    bool ShowIndicator() const { return showIndicator_; }
    void SetShowIndicator(bool show);
    int IndicatorWidth() const { return indicatorWidth_; }
    void SetIndicatorWidth(int width);
    TImageList* IndicatorImages() const { return indicatorImages_.Get(); }
    void SetIndicatorImages(TImageList* images);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    bool AllowInsertRecord = true;
    bool AllowDeleteRecord = true;
    bool CancelOnDeactivate = false;

    TDBGridSelectedRows& SelectedRows() { return selectedRows_; }
    TDBGridSelectedRows& GetSelectedRows() { return selectedRows_; }
    TGridHeader& GetHeader() const { return Header(); }
    TDBGridColumns& GetColumns() const { return static_cast<TDBGridColumns&>(Columns()); }
    TDBGridColumn& DBColumn(int index) const { return static_cast<TDBGridColumn&>(Columns()[index]); }
    TDBGridRows& GetRows() const { return static_cast<TDBGridRows&>(Rows()); }
    TDBGridFixed& GetFixed() const { return static_cast<TDBGridFixed&>(Fixed()); }

    bool IsRecordRowSelected(int row);
    void SelectAllRecords();
    // The one way the grid moves between records; `toggle` stands for Ctrl+click and Ctrl+Space.
    void StepRecords(int distance, TShiftState shift, bool toggle = false);
    void AddRecord(bool append);
    void RemoveRecords();
    void SizeRecordWindow();
    void AlignCursorToRecord(bool makeVisible);
    void HoldCursor();
    void ReleaseCursor(bool noMove);
    int EffectiveIndicatorWidth() const;
    TRect IndicatorArea() const;
    TRect IndicatorHeaderArea() const;
    TRect IndicatorCellBox(int row) const;
    int IndicatorImageFor(int dataRow);

    // Columns and editing.
    TField* EditorField();
    TField* CursorField();
    void MoveToField(const TField* field);
    void SettleRecordEdit();
    // The editor holds the entry that its field refused last, unchanged since.
    bool EditorEntryRefused();
    void OpenLayout();
    void CloseLayout(bool noUpdate);
    bool TryOpenLayout();
    virtual void RebuildColumns();
    virtual void WriteFieldText(TField& field, const std::string& text);
    virtual void FlushEditor();
    void PutEditorText(const std::string& text);
    bool InLayout() const { return layoutCount_ != 0; }

    // Overrides of the plain grid.
    std::string GetCellText(TGridCell cell) override;
    void GetCellColors(TGridCell cell, TCanvas& canvas) override;
    void RenderCell(TCanvas& canvas, TGridCell cell, TRect rect) override;
    std::string GetEditText(TGridCell cell) override;
    bool EditCanShow(TGridCell cell) override;
    bool EditCanModify(TGridCell cell) override;
    bool EditAcceptKey(TGridCell cell, char key) override;
    void EditChange(TGridCell cell) override;
    bool GetCellReadOnly(TGridCell cell) override;
    void SetEditText(TGridCell cell, std::string& value) override;
    void StoreEditText() override;
    void RevertEdit() override;
    void DiscardEdit() override;
    bool FindText(const std::string& findText, TGridFindOptions options) override;
    std::unique_ptr<TGridColumns> CreateColumns() override;
    const ClassInfo& GetColumnClass() const override;
    const ClassInfo& GetEditClass(TGridCell cell) override;
    std::unique_ptr<TGridFixed> CreateFixed() override;
    std::unique_ptr<TGridHeader> CreateHeader() override;
    std::unique_ptr<TGridRows> CreateRows() override;
    std::unique_ptr<TGridScrollBar> CreateScrollBar(TScrollBarKind kind) override;
    TRect GetCellsArea() const override;
    TRect GetHeaderRect() const override;
    bool IsAlternateRow(TGridCell cell) const override;
    bool IsRowMarked(int row) const override;
    void ScrollToCell(TGridCell cell, bool partialOK) override;
    void MoveCursor(TGridCell cell, bool selected, bool visible) override;
    void ClampCursor(TGridCell& cell, bool& selected) override;
    void RepaintCells() override;
    void RepaintRow(int row) override;
    void CursorOff() override;
    void HandleRowsChange(TGridRows& sender) override;

    // The link's notices.
    virtual void HandleLinkActive();
    virtual void HandleLinkDataSet();
    virtual void HandleLinkScroll(int distance);
    virtual void HandleLinkRecord(TField* field);
    virtual void HandleLinkLayout();
    virtual void ApplyIndicatorLayout();
    virtual void FireEditError(const std::exception& error, TDBGridDataAction& action);
    virtual void FireUpdateError(const std::exception& error, TDBGridDataAction& action);
    virtual void FireFieldUpdated(TField& field);

protected:
    void Init() override;
    void Done() override;
    void Loaded() override;
    void Resize() override;
    void Paint(TCanvas& canvas) override;
    void KeyDown(TKeyEvent& event) override;
    void KeyPress(char& character) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint position) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint position) override;
    bool ContextPopup(std::optional<TPoint> position) override;
    void DoExit() override;
    void FocusChanged(bool focused) override;
    void ChangeScale(int multiplier, int divider) override;

    virtual void RenderIndicator(TCanvas& canvas);
    virtual void RenderIndicatorLines(TCanvas& canvas);
    virtual void RenderIndicatorHeader(TCanvas& canvas);
    virtual void RenderIndicatorImage(TCanvas& canvas, const TRect& rect, int dataRow);
    void RepaintIndicator();
    void RepaintIndicatorCell(int row);

private:
    friend class TDBGridDataLink;
    friend class TDBGridScrollBar;
    friend class TDBGridSelectedRows;

    bool PartsMade() const { return partsMade_; }
    void PickRowAt(TPoint point, TShiftState shift, bool toggle);
    int AimPastEdit(int distance);
    void StepRange(int distance, TShiftState shift);
    bool CanChangeRecords() const;
    void BuiltInIndicatorImages();

    std::unique_ptr<TDBGridDataLink> link_;
    TDBGridSelectedRows selectedRows_{*this};
    bool defaultLayout_ = true;
    bool showIndicator_ = true;
    Ref<TImageList> indicatorImages_;
    Owned<TImageList> ownIndicatorImages_;
    int indicatorWidth_ = 0;
    int layoutCount_ = 0;
    int cursorChangeCount_ = 0;
    TGridCell pendingCell_{0, 0};
    bool pendingSelected_ = false;
    int syncCount_ = 0;
    std::string editStartText_;
    std::optional<std::string> refusedEntry_;
    bool multiSelect_ = false;
    int contextMenuCount_ = 0;
    bool partsMade_ = false;
    struct PendingPick {
        bool active = false;
        TPoint point;
        TShiftState shift;
        bool toggle = false;
    } pendingPick_;
};

class TDBGridView : public TCustomDBGridView {
    VELMORA_CLASS(TDBGridView, TCustomDBGridView)
};

}  // namespace velmora
