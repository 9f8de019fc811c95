// The grid control: a virtual grid that stores no cells. Every cell property (text, colours, image, check box,
// read-only state, editor style) comes from a virtual operation that applies a default rule and then fires the event
// of the same meaning, so a form either handles events on a TGridView or a descendant overrides the operations.
//
// To derive a grid (a legend, an event list, a data grid):
//   - override the cell operations it answers itself: GetCellText, GetCellColors (call the base first: it sets the
//     brush and font, also outside a paint on a canvas that holds only those two), GetCellImage, GetCheckKind,
//     GetCheckIndent, GetCheckImage, CellClick; and the factories CreateColumns and GetColumnClass for its own
//     columns; HeaderChange, Loaded, KeyDown, MouseDown and Paint as the base's TControl hooks, calling the base;
//   - to put a bar above the cells, place it as a child at the top and override GetClientArea to start below it:
//     the header, the fixed area, the cells and the scroll ranges all follow that rectangle;
//   - call LockUpdate/UnLockUpdate around many changes, and Rows().SetCount when the data changes.
// The grid, its header, columns, rows and fixed area are stored under the property names below: they are a file
// format. Paint works on any canvas, shown or not.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/common/grid/grid_cell.h"
#include "desktop/common/grid/grid_columns.h"
#include "desktop/common/grid/grid_find.h"
#include "desktop/common/grid/grid_header.h"
#include "desktop/common/grid/grid_scroll_bar.h"
#include "platform/controls/check_state.h"
#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/timer.h"
#include "platform/controls/stock/scroll_box.h"

namespace velmora {

class TCustomGridEdit;

VELMORA_ENUM(TGridStyle, gsHorzLine, gsVertLine, gsFullHorzLine, gsFullVertLine, gsListViewLike, gsDotLines);
using TGridStyles = EnumSet<TGridStyle>;
VELMORA_ENUM(TGridCursorKey, gkArrows, gkTabs, gkReturn, gkMouse, gkMouseMove, gkMouseWheel);
using TGridCursorKeys = EnumSet<TGridCursorKey>;
VELMORA_ENUM(TGridCheckStyle, csFlat, cs3D, csWin95);
VELMORA_ENUM(TGridSortDirection, gsNone, gsAscending, gsDescending);

// The Offset of StepCursorCell.
enum class TGridCursorOffset {
    mvLeft,
    mvRight,
    mvUp,
    mvDown,
    mvPageUp,
    mvPageDown,
    mvRowStart,
    mvRowFinish,
    mvTopLeft,
    mvBottomRight,
    mvClosest,
    mvFirstFree,
    mvForward,
    mvBackward,
    mvColumnTop,
    mvColumnBottom,
};

// Bits of RenderSectionBackground's state.
enum class TGridPaintState { Pressed, Hot, Sorted, Flat, EmptyArea };
using TGridPaintStates = EnumSet<TGridPaintState>;

// Sides of DrawRaisedFrame.
inline constexpr int kFrameLeft = 1;
inline constexpr int kFrameTop = 2;
inline constexpr int kFrameRight = 4;
inline constexpr int kFrameBottom = 8;
inline constexpr int kFrameAllSides = kFrameLeft | kFrameTop | kFrameRight | kFrameBottom;

using TGridCellNotifyEvent = std::function<void(TObject& sender, TGridCell cell)>;
using TGridCellAcceptCursorEvent = std::function<void(TObject& sender, TGridCell cell, bool& accept)>;
using TGridCellClickEvent = std::function<void(TObject& sender, TGridCell cell, TShiftState shift, int x, int y)>;
using TGridCellTipsEvent = std::function<void(TObject& sender, TGridCell cell, bool& allowTips)>;
using TGridChangedEvent = std::function<void(TObject& sender, TGridCell cell, bool selected)>;
using TGridChangingEvent = std::function<void(TObject& sender, TGridCell& cell, bool& selected)>;
using TGridColumnResizeEvent = std::function<void(TObject& sender, int column, int& width)>;
using TGridDrawEvent = std::function<void(TObject& sender, TCanvas& canvas, bool& defaultDrawing)>;
using TGridDrawCellEvent =
    std::function<void(TObject& sender, TCanvas& canvas, TGridCell cell, TRect& rect, bool& defaultDrawing)>;
using TGridDrawHeaderEvent = std::function<void(TObject& sender, TCanvas& canvas, TGridHeaderSection& section,
                                                const TRect& rect, bool& defaultDrawing)>;
using TGridAcceptKeyEvent = std::function<void(TObject& sender, TGridCell cell, char key, bool& accept)>;
using TGridEditCanModifyEvent = std::function<void(TObject& sender, TGridCell cell, bool& canModify)>;
using TGridEditCanShowEvent = std::function<void(TObject& sender, TGridCell cell, bool& canShow)>;
using TGridEditCloseUpEvent = std::function<void(TObject& sender, TGridCell cell, int itemIndex, bool& accept)>;
using TGridEditCloseUpExEvent = std::function<void(TObject& sender, TGridCell cell, const TStringList& items,
                                                   int itemIndex, std::string& itemText, bool& accept)>;
using TGridTextEvent = std::function<void(TObject& sender, TGridCell cell, std::string& value)>;
using TGridCellColorsEvent = std::function<void(TObject& sender, TGridCell cell, TCanvas& canvas)>;
using TGridCellImageEvent = std::function<void(TObject& sender, TGridCell cell, int& imageIndex)>;
using TGridCellImageExEvent = std::function<void(TObject& sender, TGridCell cell, int& imageIndex, int& overlayIndex)>;
using TGridCellIndentEvent = std::function<void(TObject& sender, TGridCell cell, TPoint& indent)>;
using TGridRectEvent = std::function<void(TObject& sender, TGridCell cell, TRect& rect)>;
using TGridCellReadOnlyEvent = std::function<void(TObject& sender, TGridCell cell, bool& cellReadOnly)>;
using TGridCheckAlignmentEvent = std::function<void(TObject& sender, TGridCell cell, TAlignment& checkAlignment)>;
using TGridCheckImageEvent = std::function<void(TObject& sender, TGridCell cell, TBitmap& checkImage)>;
using TGridCheckKindEvent = std::function<void(TObject& sender, TGridCell cell, TGridCheckKind& checkKind)>;
using TGridCheckStateEvent = std::function<void(TObject& sender, TGridCell cell, TCheckBoxState& checkState)>;
using TGridCheckStateExEvent =
    std::function<void(TObject& sender, TGridCell cell, TCheckBoxState& checkState, bool& checkEnabled)>;
using TGridEditListEvent = std::function<void(TObject& sender, TGridCell cell, TStringList& items)>;
using TGridEditListIndexEvent = std::function<void(TObject& sender, TGridCell cell, const TStringList& items,
                                                   const std::string& itemText, int& itemIndex)>;
using TGridEditStyleEvent = std::function<void(TObject& sender, TGridCell cell, TGridEditStyle& style)>;
using TGridHintEvent = std::function<void(TObject& sender, std::string& value)>;
using TGridColorEvent = std::function<void(TObject& sender, TColor& color)>;
using TGridHeaderColorsEvent = std::function<void(TObject& sender, TGridHeaderSection& section, TCanvas& canvas)>;
using TGridHeaderImageEvent = std::function<void(TObject& sender, TGridHeaderSection& section, int& imageIndex)>;
using TGridSortDirectionEvent =
    std::function<void(TObject& sender, TGridHeaderSection& section, TGridSortDirection& sortDirection)>;
using TGridSortImageEvent = std::function<void(TObject& sender, TGridHeaderSection& section, TBitmap& sortImage)>;
using TGridHeaderClickEvent = std::function<void(TObject& sender, TGridHeaderSection& section)>;
using TGridHeaderClickingEvent = std::function<void(TObject& sender, TGridHeaderSection& section, bool& allowClick)>;
using TGridSearchFailureEvent = std::function<void(TObject& sender, const std::string& findText)>;

class TCustomGridView : public TScrollingControl {
    VELMORA_CLASS(TCustomGridView, TScrollingControl)

    static constexpr int kDefaultWidth = 185;
    static constexpr int kDefaultHeight = 105;

    TCustomGridView();
    ~TCustomGridView() override;

    // Events, in their published order.
    TGridCellAcceptCursorEvent OnCellAcceptCursor;
    TGridCellClickEvent OnCellClick;
    TGridCellTipsEvent OnCellTips;
    TGridChangedEvent OnChange;
    TNotifyEvent OnChangeColumns;
    TNotifyEvent OnChangeEditing;
    TNotifyEvent OnChangeEditMode;
    TNotifyEvent OnChangeFixed;
    TNotifyEvent OnChangeRows;
    TGridChangingEvent OnChanging;
    TGridCellNotifyEvent OnCheckClick;
    TGridColumnResizeEvent OnColumnAutoSize;
    TGridColumnResizeEvent OnColumnResizing;
    TGridColumnResizeEvent OnColumnResize;
    TGridDrawEvent OnDraw;
    TGridDrawCellEvent OnDrawCell;
    TGridDrawHeaderEvent OnDrawHeader;
    TGridAcceptKeyEvent OnEditAcceptKey;
    TGridCellNotifyEvent OnEditButtonPress;
    TGridCellNotifyEvent OnEditCanceled;
    TGridEditCanModifyEvent OnEditCanModify;
    TGridEditCanShowEvent OnEditCanShow;
    TGridCellNotifyEvent OnEditChange;
    TGridEditCloseUpEvent OnEditCloseUp;
    TGridEditCloseUpExEvent OnEditCloseUpEx;
    TGridTextEvent OnEditSelectNext;
    TGridCellColorsEvent OnGetCellColors;
    TGridCellImageEvent OnGetCellImage;
    TGridCellImageExEvent OnGetCellImageEx;
    TGridCellIndentEvent OnGetCellImageIndent;
    TGridRectEvent OnGetCellHintRect;
    TGridCellReadOnlyEvent OnGetCellReadOnly;
    TGridTextEvent OnGetCellText;
    TGridCellIndentEvent OnGetCellTextIndent;
    TGridCheckAlignmentEvent OnGetCheckAlignment;
    TGridCheckImageEvent OnGetCheckImage;
    TGridCellIndentEvent OnGetCheckIndent;
    TGridCheckKindEvent OnGetCheckKind;
    TGridCheckStateEvent OnGetCheckState;
    TGridCheckStateExEvent OnGetCheckStateEx;
    TGridEditListEvent OnGetEditList;
    TGridRectEvent OnGetEditListBounds;
    TGridEditListIndexEvent OnGetEditListIndex;
    TGridTextEvent OnGetEditMask;
    TGridEditStyleEvent OnGetEditStyle;
    TGridTextEvent OnGetEditText;
    TGridHintEvent OnGetGridHint;
    TGridColorEvent OnGetGridColor;
    TGridHeaderColorsEvent OnGetHeaderColors;
    TGridHeaderImageEvent OnGetHeaderImage;
    TGridSortDirectionEvent OnGetSortDirection;
    TGridSortImageEvent OnGetSortImage;
    TGridRectEvent OnGetTipsRect;
    TGridTextEvent OnGetTipsText;
    TGridHeaderClickEvent OnHeaderClick;
    TGridHeaderClickingEvent OnHeaderClicking;
    TNotifyEvent OnHeaderDetailsClick;
    TGridTextEvent OnSetEditText;
    // The wheel turned towards or away from the user; true when the handler used the turn.
    std::function<bool(TObject& sender, TShiftState shift, TPoint position)> OnMouseWheelDown;
    std::function<bool(TObject& sender, TShiftState shift, TPoint position)> OnMouseWheelUp;
    // Replaces the message that a search found nothing.
    TGridSearchFailureEvent OnSearchFailure;

    // The parts.
    TGridHeader& Header() const { return *header_; }
    void SetHeader(const TGridHeader& header) { header_->Assign(header); }
    TGridColumns& Columns() const { return *columns_; }
    void SetColumns(const TGridColumns& columns) { columns_->Assign(columns); }
    TGridRows& Rows() const { return *rows_; }
    void SetRows(const TGridRows& rows) { rows_->Assign(rows); }
    TGridFixed& Fixed() const { return *fixed_; }
    void SetFixed(const TGridFixed& fixed) { fixed_->Assign(fixed); }
    TGridScrollBar& HorzScrollBar() const { return *horzScrollBar_; }
    void SetHorzScrollBar(const TGridScrollBar& bar) { horzScrollBar_->Assign(bar); }
    TGridScrollBar& VertScrollBar() const { return *vertScrollBar_; }
    void SetVertScrollBar(const TGridScrollBar& bar) { vertScrollBar_->Assign(bar); }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);

    // Published settings.
    bool AllowEdit() const { return allowEdit_; }
    void SetAllowEdit(bool allow);
    bool AllowSelect() const { return allowSelect_; }
    void SetAllowSelect(bool allow);
    bool AlwaysEdit() const { return alwaysEdit_; }
    void SetAlwaysEdit(bool always);
    bool AlwaysSelected() const { return alwaysSelected_; }
    void SetAlwaysSelected(bool always);
    bool CancelOnExit() const { return cancelOnExit_; }
    void SetCancelOnExit(bool cancel) { cancelOnExit_ = cancel; }
    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool show);
    TGridCheckStyle CheckStyle() const { return checkStyle_; }
    void SetCheckStyle(TGridCheckStyle style);
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool allow) { columnClick_ = allow; }
    bool ColumnsFullDrag() const { return columnsFullDrag_; }
    void SetColumnsFullDrag(bool full) { columnsFullDrag_ = full; }
    TGridCursorKeys CursorKeys() const { return cursorKeys_; }
    void SetCursorKeys(TGridCursorKeys keys);
    bool DefaultEditMenu() const { return defaultEditMenu_; }
    void SetDefaultEditMenu(bool on) { defaultEditMenu_ = on; }
    bool DefaultHeaderMenu() const { return defaultHeaderMenu_; }
    void SetDefaultHeaderMenu(bool on) { defaultHeaderMenu_ = on; }
    bool EndEllipsis() const { return endEllipsis_; }
    void SetEndEllipsis(bool on);
    bool FocusOnScroll() const { return focusOnScroll_; }
    void SetFocusOnScroll(bool on) { focusOnScroll_ = on; }
    bool GrayReadOnly() const { return grayReadOnly_; }
    void SetGrayReadOnly(bool on) { SetAndInvalidate(grayReadOnly_, on); }
    TColor GridColor() const { return gridColor_; }
    void SetGridColor(TColor color) { SetAndInvalidate(gridColor_, color); }
    const std::string& GridHint() const { return gridHint_; }
    void SetGridHint(const std::string& hint);
    TColor GridHintColor() const { return gridHintColor_; }
    void SetGridHintColor(TColor color);
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool show);
    TGridStyles GridStyle() const { return gridStyle_; }
    void SetGridStyle(TGridStyles style);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);
    bool HighlightEvenRows() const { return highlightEvenRows_; }
    void SetHighlightEvenRows(bool on) { SetAndInvalidate(highlightEvenRows_, on); }
    bool HighlightFocusCol() const { return highlightFocusCol_; }
    void SetHighlightFocusCol(bool on) { SetAndInvalidate(highlightFocusCol_, on); }
    bool HighlightFocusRow() const { return highlightFocusRow_; }
    void SetHighlightFocusRow(bool on) { SetAndInvalidate(highlightFocusRow_, on); }
    int ImageIndexDef() const { return imageIndexDef_; }
    void SetImageIndexDef(int index);
    bool ImageHighlight() const { return imageHighlight_; }
    void SetImageHighlight(bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool on) { rightClickSelect_ = on; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    bool ShowCellTips() const { return showCellTips_; }
    void SetShowCellTips(bool show);
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool show);
    bool ShowGridHint() const { return showGridHint_; }
    void SetShowGridHint(bool show) { SetAndInvalidate(showGridHint_, show); }
    bool ShowHeader() const { return showHeader_; }
    void SetShowHeader(bool show);
    // Kept for the forms and schemes that store them: the grid always paints through a buffer, and its frame
    // follows its own Ctl3D.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool on) { parentCtl3D_ = on; }

    // Public settings.
    int Col() const { return cursorCell_.Col; }
    void SetCol(int col);
    int Row() const { return cursorCell_.Row; }
    void SetRow(int row);
    TGridCell CursorCell() const { return cursorCell_; }
    void SetCursorCell(TGridCell cell);
    bool CursorSelected() const { return cursorSelected_; }
    void SetCursorSelected(bool selected);
    int TopRow() const { return viewOrigin_.Row; }
    void SetTopRow(int row) { SetViewOrigin({viewOrigin_.Col, row}); }
    TGridCell ViewOrigin() const { return viewOrigin_; }
    void SetViewOrigin(TGridCell origin);
    TGridCell ViewExtent() const { return viewExtent_; }
    TGridCell EditorCell() const { return editorCell_; }
    TCustomGridEdit* Edit() const { return GetEdit(); }
    bool Editing() const { return GetEditing(); }
    void SetEditing(bool editing);
    TGridCell TipCell() const { return tipCell_; }
    const std::string& TipText() const { return tipText_; }
    bool AllowColumnSizing() const { return allowColumnSizing_; }
    void SetAllowColumnSizing(bool allow) { allowColumnSizing_ = allow; }
    TGridCell ClickCell() const { return clickCell_; }
    int RepaintLock() const { return repaintLock_; }

    int ImageOffsetX = 2;
    int ImageOffsetY = 1;
    int TextMarginLeft = 5;
    int TextMarginRight = 5;
    int TextMarginTop = 2;
    int GridLineThickness = 1;
    int CheckBoxWidth = 16;
    int CheckBoxHeight = 16;
    int CheckOffsetX = 0;
    int CheckOffsetY = 0;
    int SortMarkGap = 4;
    int SortMarkShiftY = 0;
    TBitmap UserCheckBitmap;
    TBitmap SortMarkBitmap;

    // Repaints wait until the last UnLockUpdate; with Redraw it repaints.
    void LockUpdate() { ++repaintLock_; }
    void UnLockUpdate(bool redraw);
    void Invalidate() override;

    // Editing.
    bool GetEditing() const;
    TCustomGridEdit* GetEdit() const { return edit_; }
    TCustomGridColumn* EditorColumn() const;
    bool EditorHasFocus() const;
    bool IsEditorCell(TGridCell cell) const { return cell == editorCell_ && GetEditing(); }
    void RepaintEditor();

    // Cells.
    TCheckBoxState GetCheckStateAt(int col, int row) { return GetCheckState(MakeCell(col, row)); }
    bool IsCellTicked(int col, int row);
    // Each of red, green and blue moved by Delta, within 0..255.
    static TColor ShiftColor(TColor color, int delta);
    bool HasFocusWithin() const;
    bool IsCellFocused(TGridCell cell) const;
    bool IsCellValid(TGridCell cell) const { return CheckCell(cell, true, true); }
    bool CheckCell(TGridCell cell, bool checkPosition, bool checkVisible) const;
    bool HasFixedColumns() const { return Columns().Count() > 0 && Fixed().Count() >= 1; }
    // The cursor shows as a highlight and a focus frame, not as an editor.
    bool ShowsFocusFrame() const;
    int GetFirstVisibleColumn() const;

    // Geometry, in client coordinates.
    int HeaderHeight() const { return header_->TotalHeight(); }
    int GetCellsAreaHeight() const { return GetCellsArea().Height(); }
    int GetFixedColumnsWidth() const { return SumColumnWidths(0, Fixed().Count() - 1); }
    TPoint GetScrollOffset() const;
    // Hidden columns count 0. Cached: the sums follow every change of the columns.
    int SumColumnWidths(int from, int to) const;
    int SumRowHeights(int from, int to) const;
    // Left and right only.
    TRect GetColumnSpan(int col) const;
    // Top and bottom only.
    TRect GetRowSpan(int row) const;
    TRect GetCellBox(TGridCell cell) const;
    TRect GetColumnBox(int col) const;
    TRect GetRowBox(int row) const;
    TRect GetRowsBox(int row1, int row2) const { return GetRowBox(row1).Union(GetRowBox(row2)); }
    TRect GetGridRect() const { return GetCellsArea(); }
    bool IsCellInView(TGridCell cell, bool partialOK) const;
    bool IsColumnVisible(int col) const;
    int GetColumnFitWidth(int col);
    static int FontTextHeight(const TFontData& font);
    // Chars digits wide, as the data grid sizes its columns.
    static int FontDigitsWidth(const TFontData& font, int chars);

    // The header.
    TRect GetHeaderRectangle() const { return GetHeaderRect(); }
    TGridHeaderSection* SectionAtPoint(int x, int y) const;
    TGridHeaderSection* SizingSectionAtPoint(int x, int y) const;
    TGridHeaderSection* FindSection(int leafColumn, int level) const;
    void RepaintHeader();
    void RepaintSection(TGridHeaderSection* section);
    void RepaintSection(int column, int level) { RepaintSection(FindSection(column, level)); }

    // Invalidation: nothing while the repaint lock is held or the grid is not shown.
    void RepaintRect(const TRect& rect);
    void InvalidateCell(TGridCell cell);
    void RepaintCheck(TGridCell cell);
    void InvalidateColumn(int col);

    // Dotted lines in pairs of points, one pair a segment; for descendants' own lines too.
    void RenderDotLines(TCanvas& canvas, const std::vector<TPoint>& points);

    // Search.
    void ShowFindDialog();
    void FindNext();
    void FindPrevious();
    TGridFindDialog* FindDialog() const { return findDialog_.get(); }

    TCustomGridColumn& Column(int index) const { return Columns()[index]; }
    int ColumnCount() const { return Columns().Count(); }

    // What descendants and the parts call back.
    virtual void DismissCellTip();
    virtual void CellClick(TGridCell cell, TShiftState shift, int x, int y);
    virtual void CellTips(TGridCell cell, bool& allowTips);
    virtual void Change(TGridCell cell, bool selected);
    virtual void ChangeColumns();
    virtual void ChangeEditing();
    virtual void ChangeEditMode();
    virtual void ChangeFixed();
    virtual void ChangeRows();
    virtual void Changing(TGridCell& cell, bool& selected);
    virtual void CheckClick(TGridCell cell);
    virtual void ColumnAutoSize(int column, int& width);
    virtual void ColumnResize(int column, int& width);
    virtual void ColumnResizing(int column, int& width);
    virtual void HandleColumnsChange(TGridColumns& sender);
    virtual bool MatchCellText(const std::string& subText, const std::string& text, bool wholeWord, bool caseSensitive);
    virtual TCustomGridColumn& CreateColumn(TGridColumns& columns);
    virtual std::unique_ptr<TGridColumns> CreateColumns();
    // Null for the grid's own editor class.
    virtual TCustomGridEdit* CreateEdit(const ClassInfo* editClass);
    virtual std::unique_ptr<TGridFixed> CreateFixed();
    virtual std::unique_ptr<TGridHeader> CreateHeader();
    virtual TGridHeaderSection& CreateHeaderSection(TGridHeaderSections& sections);
    virtual std::unique_ptr<TGridRows> CreateRows();
    virtual std::unique_ptr<TGridScrollBar> CreateScrollBar(TScrollBarKind kind);
    virtual void ReportSearchFailure(const std::string& findText);
    virtual void EditButtonPress(TGridCell cell);
    virtual bool EditAcceptKey(TGridCell cell, char key);
    virtual void EditCanceled(TGridCell cell);
    virtual bool EditCanModify(TGridCell cell);
    virtual bool EditCanShow(TGridCell cell);
    virtual bool EditUndoAllowed(TGridCell cell);
    virtual void EditChange(TGridCell cell);
    virtual void EditCloseUp(TGridCell cell, const TStringList& items, int itemIndex, std::string& itemText,
                             bool& accept);
    virtual void EditSelectNext(TGridCell cell, std::string& value);
    virtual void HandleFixedChange(TGridFixed& sender);
    virtual void GetCellColors(TGridCell cell, TCanvas& canvas);
    virtual int GetCellImage(TGridCell cell, int& overlayIndex);
    virtual TPoint GetCellImageIndent(TGridCell cell);
    virtual TRect GetCellImageArea(TGridCell cell);
    virtual TRect GetCellHintRect(TGridCell cell);
    virtual std::string GetCellText(TGridCell cell);
    virtual TRect MeasureCellText(TGridCell cell);
    virtual TPoint GetCellTextIndent(TGridCell cell);
    virtual TAlignment GetCheckAlignment(TGridCell cell);
    virtual void GetCheckImage(TGridCell cell, TBitmap& checkImage);
    virtual TPoint GetCheckIndent(TGridCell cell);
    virtual TGridCheckKind GetCheckKind(TGridCell cell);
    virtual TRect GetCheckArea(TGridCell cell);
    virtual TCheckBoxState GetCheckState(TGridCell cell);
    virtual TCheckBoxState GetCheckStateEx(TGridCell cell, bool& checkEnabled);
    virtual const ClassInfo& GetColumnClass() const;
    virtual TGridCell StepCursorCell(TGridCell cell, TGridCursorOffset offset);
    virtual const ClassInfo& GetEditClass(TGridCell cell);
    virtual void GetEditList(TGridCell cell, TStringList& items);
    virtual void GetEditListBounds(TGridCell cell, TRect& rect);
    virtual int GetEditListIndex(TGridCell cell, const TStringList& items, const std::string& itemText);
    virtual std::string GetEditMask(TGridCell cell);
    virtual TGridEditStyle GetEditStyle(TGridCell cell);
    virtual std::string GetEditText(TGridCell cell);
    virtual TColor GetDividerColor();
    virtual TColor GetFixedLineColor();
    virtual std::string GetGridHint();
    virtual int GetHeaderImage(TGridHeaderSection& section);
    virtual void GetHeaderColors(TGridHeaderSection& section, TCanvas& canvas);
    // True when the theme draws the arrow.
    virtual bool GetSortMarkSize(TSize& size);
    virtual TGridSortDirection GetSortDirection(TGridHeaderSection& section);
    virtual void GetSortImage(TGridHeaderSection& section, TBitmap& sortImage);
    virtual void MeasureText(TCanvas& canvas, const TRect& rect, TPoint indent, TAlignment alignment, bool multiLine,
                             bool wordWrap, const std::string& text, TRect& textRect);
    virtual void GetTipsRect(TGridCell cell, const std::string& tipText, TRect& rect);
    virtual std::string GetTipsText(TGridCell cell);
    virtual void HeaderChange(TCustomGridHeader& sender);
    virtual void HeaderClick(TGridHeaderSection& section);
    virtual void HeaderClicking(TGridHeaderSection& section, bool& allowClick);
    virtual void CursorOff();
    virtual void CloseEditor();
    virtual void EraseFocusFrame();
    virtual void HandleImagesChange();
    virtual void DrawRaisedFrame(TCanvas& canvas, TRect rect, int sideFlags);
    virtual void RenderCell(TCanvas& canvas, TGridCell cell, TRect rect);
    virtual void RenderCells(TCanvas& canvas);
    virtual void RenderCheckMark(TCanvas& canvas, const TRect& rect, TGridCheckKind checkKind,
                                 TCheckBoxState checkState, bool checkEnabled);
    virtual void RenderFixedCells(TCanvas& canvas);
    virtual void RenderFixedLines(TCanvas& canvas);
    virtual void RenderEmptyArea(TCanvas& canvas);
    virtual void RenderFocusFrame(TCanvas& canvas);
    virtual void RenderGridLines(TCanvas& canvas);
    virtual void RenderSection(TCanvas& canvas, TGridHeaderSection& section, const TRect& rect);
    virtual void RenderSectionBackground(TCanvas& canvas, const TRect& rect, TColor color, TGridPaintStates state);
    virtual void RenderHeader(TCanvas& canvas, bool drawFixed);
    virtual void RenderSections(TCanvas& canvas, TGridHeaderSections& sections, bool drawFixed);
    virtual void RenderText(TCanvas& canvas, const TRect& rect, TPoint indent, TAlignment alignment, bool multiLine,
                            bool wordWrap, const std::string& text);
    virtual void SetDotBrush(TCanvas& canvas, TColor color, bool restore);
    virtual void ForgetClickCell();
    virtual void HandleRowsChange(TGridRows& sender);
    virtual void SetEditText(TGridCell cell, std::string& value);
    virtual void CursorOn();
    virtual void OpenEditor();
    virtual void OpenEditorWithChar(char key);
    virtual void RedrawFocusFrame();
    virtual bool GrabFocus();
    virtual void CommitEdit();
    virtual void DiscardEdit();
    virtual void RenderCellDefault(TCanvas& canvas, TGridCell cell, TRect rect);
    virtual void RenderSectionDefault(TCanvas& canvas, TGridHeaderSection& section, TRect rect);
    virtual void RenderCellFrame(TCanvas& canvas, TGridCell cell);
    virtual bool FindText(const std::string& findText, TGridFindOptions options);
    virtual TGridCell CellAtPoint(int x, int y) const;
    virtual int ColumnAtPoint(int x, int y) const;
    virtual TRect GetTextArea(TGridCell cell);
    virtual TRect GetFixedArea() const;
    virtual TRect GetFocusFrame();
    virtual TColor GetGridLineColor(TColor bkColor);
    // The client area below the header.
    virtual TRect GetCellsArea() const;
    virtual TRect GetHeaderRect() const;
    virtual int RowAtPoint(int x, int y) const;
    virtual void RepaintFocus();
    virtual void RepaintCells();
    virtual void RepaintRow(int row);
    virtual bool CellAcceptCursor(TGridCell cell);
    virtual bool IsCellMarked(TGridCell cell);
    virtual bool CellHasCheckMark(TGridCell cell);
    virtual bool CellHasImage(TGridCell cell);
    virtual bool GetCellReadOnly(TGridCell cell);
    virtual bool IsAlternateRow(TGridCell cell) const;
    virtual bool GridHintShown() const;
    virtual bool SectionHasImage(TGridHeaderSection& section);
    virtual bool IsSectionPressed(const TGridHeaderSection* section) const;
    virtual bool IsRowMarked(int row) const;
    virtual void ScrollToCell(TGridCell cell, bool partialOK);
    virtual void MoveCursor(TGridCell cell, bool selected, bool visible);
    virtual void RevertEdit();
    virtual void ValidateCursor();
    virtual void SyncColors();
    virtual void SyncEditor(bool activate);
    virtual void ReloadEditor(bool saveText);
    virtual void StoreEditText();
    virtual void ClampFixed();
    virtual void FocusGrid();
    virtual void SyncFonts();
    virtual void SyncHeader();
    virtual void RecalcRowHeight();
    virtual void RecalcScrollRanges();
    virtual void SyncScrollPositions();
    virtual void ClampCursor(TGridCell& cell, bool& selected);
    virtual void StoreText() { StoreEditText(); }
    virtual void RecalcVisibleArea();
    // What the header and the cells share: the client area, less what a descendant puts above them.
    virtual TRect GetClientArea() const;

    // For the editor and the parts.
    bool EditorShown() const { return editorShown_; }
    void SetEditorShown(bool shown) { editorShown_ = shown; }
    void SetCursorSelectedField(bool selected) { cursorSelected_ = selected; }
    bool Themed() const;
    void InvalidateColumnSums() { columnSumsValid_ = false; }
    // The row height that follows the fonts, check boxes, images and lines.
    int AutoRowHeight() const;
    // The header's level height that follows its font, images and look.
    int AutoSectionHeight() const;
    TGridRows& RowsObject() const { return *rows_; }
    // True while a column is being sized with the line drawn.
    bool SizingLineShown() const;

    bool GetHint(THintInfo& info) override;

protected:
    void Init() override;
    void Done() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    void Resize() override;
    void Paint(TCanvas& canvas) override;
    void FontChanged() override;
    void ColorChanged() override;
    void EnabledChanged() override;
    void ShowHintChanged() override;
    void CreateWnd() override;
    TKeyWishes WantedKeys() const override;
    void KeyDown(TKeyEvent& event) override;
    void KeyPress(char& character) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    void MouseLeave() override;
    void CaptureLost() override;
    bool MouseWheel(const TWheelEvent& event) override;
    bool ContextPopup(std::optional<TPoint> position) override;
    TCursor CursorAt(TPoint point) override;
    void DoExit() override;
    void FocusChanged(bool focused) override;

    // The wheel's two halves; true when they used the turn.
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint position);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint position);
    // ChangeScale (M, D).
    virtual void ChangeScale(int multiplier, int divider);

private:
    friend class TCustomGridEdit;
    friend class TGridScrollBar;

    // Loads the open editor from the cursor's cell again and shows it there.
    void LoadEditor();

    struct ColumnSizing {
        bool active = false;
        TGridHeaderSection* section = nullptr;
        int level = 0;
        int column = -1;
        int grabOffset = 0;
        TRect rect;
        int position = 0;
        int minWidth = 0;
        int maxWidth = 0;
        int moveCount = 0;
        bool lineShown = false;
    };
    struct SectionClick {
        bool active = false;
        bool pressed = false;
        TGridHeaderSection* section = nullptr;
        TRect rect;
    };
    struct HotSection {
        int column = -1;
        int level = -1;
    };

    const std::vector<int>& ColumnLefts() const;
    int WholeColumnPosition(int position, int col) const;
    void WriteScrollBar(const TGridScrollBar& bar);
    void ScrollBarScrolled(TGridScrollBar& bar);
    void ScrollBarChanged(TGridScrollBar& bar);
    void ScrolledBy(const TGridScrollBar& bar, int distance);
    void PaintHeader(TCanvas& canvas);
    void PaintGridHint(TCanvas& canvas);
    void PaintSizingLine(TCanvas& canvas);
    void RenderLines(TCanvas& canvas, const std::vector<TPoint>& points, TColor color, int width);
    void SizingMouseDown(const TMouseEvent& event);
    void SizingMouseMove(int x);
    void SizingMouseUp();
    void CancelSizing();
    void AutoSizeColumn(TGridHeaderSection& section);
    void HeaderMouseDown(const TMouseEvent& event);
    void ClickingMouseMove(TPoint point);
    void ClickingMouseUp();
    void CancelClicking();
    void UpdateHotSection(TPoint point);
    void SetHotSection(TGridHeaderSection* section);
    TGridHeaderSection* HotSectionPointer() const;
    void RepaintSizingLine();
    TRect SizingLineRect() const;
    void ApplyCursorMove(TGridCursorOffset offset, TGridCell from);
    void StartEditTimer();
    void PaintTip(TCanvas& canvas, const TRect& rect, TGridCell cell, const std::string& text);
    TMenuItems BuildHeaderMenu();
    bool ThemedSelection() const;
    void GetSectionsAtPoint(TGridHeaderSections& sections, TPoint point, TGridHeaderSection*& found) const;
    bool SizingSectionIn(TGridHeaderSections& sections, TPoint point, TGridHeaderSection*& found) const;
    TGridHeaderSection* FindSectionIn(TGridHeaderSections& sections, int leafColumn, int level) const;
    int LastVisibleRowBottom() const;
    int LastVisibleColumnRight() const;

    std::unique_ptr<TGridScrollBar> horzScrollBar_;
    std::unique_ptr<TGridScrollBar> vertScrollBar_;
    std::unique_ptr<TGridHeader> header_;
    std::unique_ptr<TGridColumns> columns_;
    std::unique_ptr<TGridRows> rows_;
    std::unique_ptr<TGridFixed> fixed_;
    Ref<TImageList> images_;
    bool imageHighlight_ = true;
    int imageIndexDef_ = 0;
    TGridCell cursorCell_{0, 0};
    bool cursorSelected_ = false;
    TGridCell viewOrigin_{0, 0};
    TGridCell viewExtent_{0, 0};
    bool hideSelection_ = false;
    bool showHeader_ = true;
    bool gridLines_ = true;
    TGridStyles gridStyle_{TGridStyle::gsHorzLine, TGridStyle::gsVertLine};
    TColor gridColor_ = clWindow;
    bool endEllipsis_ = true;
    bool showFocusRect_ = true;
    bool alwaysSelected_ = false;
    bool rowSelect_ = false;
    bool rightClickSelect_ = true;
    bool allowSelect_ = true;
    bool focusOnScroll_ = false;
    TGridCursorKeys cursorKeys_{TGridCursorKey::gkArrows, TGridCursorKey::gkMouse, TGridCursorKey::gkMouseWheel};
    TPoint hitTest_;
    TGridCell clickCell_ = kNoCell;
    bool allowColumnSizing_ = true;
    bool columnsFullDrag_ = false;
    bool columnClick_ = true;
    ColumnSizing sizing_;
    SectionClick clicking_;
    HotSection hot_;
    int repaintLock_ = 0;
    bool allowEdit_ = false;
    bool alwaysEdit_ = false;
    bool readOnly_ = false;
    Ref<TCustomGridEdit> edit_;
    TGridCell editorCell_ = kNoCell;
    bool editorShown_ = false;
    bool showCellTips_ = false;
    TGridCell tipCell_ = kNoCell;
    std::string tipText_;
    bool checkBoxes_ = false;
    TGridCheckStyle checkStyle_ = TGridCheckStyle::csWin95;
    bool dotBrushSet_ = false;
    TBrush savedBrush_;
    bool cancelOnExit_ = true;
    bool defaultEditMenu_ = false;
    bool highlightEvenRows_ = false;
    bool highlightFocusCol_ = false;
    bool highlightFocusRow_ = false;
    std::string gridHint_;
    TColor gridHintColor_ = clGrayText;
    bool showGridHint_ = false;
    bool grayReadOnly_ = false;
    bool defaultHeaderMenu_ = false;
    Ref<TPopupMenu> headerMenu_;
    std::unique_ptr<TGridFindDialog> findDialog_;
    bool clickEditPending_ = false;
    TTimer editTimer_;
    mutable std::vector<int> columnLefts_;  // columnLefts_[i] = the widths of columns 0 .. i - 1
    mutable bool columnSumsValid_ = false;
    bool focusFromEditor_ = false;
    bool doubleBuffered_ = false;
    bool parentCtl3D_ = true;
};

class TGridView : public TCustomGridView {
    VELMORA_CLASS(TGridView, TCustomGridView)
};

}  // namespace velmora
