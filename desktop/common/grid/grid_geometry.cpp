// Where everything lies: the header, the fixed columns and the scrolling area, every column, row and cell for the
// current scroll positions, the scroll ranges and bringing a cell into view. Columns scroll by pixels, rows by rows.
#include <cstdint>

#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {
namespace {

constexpr int kHorzArrowStep = 8;
constexpr int kVertArrowStep = 1;

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

}  // namespace

// Sums of column widths, kept for every prefix: painting and hit tests ask for them all the time.
const std::vector<int>& TCustomGridView::ColumnLefts() const {
    const int count = columns_->Count();
    if (columnSumsValid_ && static_cast<int>(columnLefts_.size()) == count + 1) return columnLefts_;
    columnLefts_.resize(count + 1);
    columnLefts_[0] = 0;
    for (int i = 0; i < count; ++i) columnLefts_[i + 1] = columnLefts_[i] + (*columns_)[i].Width();
    columnSumsValid_ = true;
    return columnLefts_;
}

int TCustomGridView::SumColumnWidths(int from, int to) const {
    const std::vector<int>& lefts = ColumnLefts();
    from = std::max(from, 0);
    to = std::min(to, columns_->Count() - 1);
    if (to < from) return 0;
    return lefts[to + 1] - lefts[from];
}

int TCustomGridView::SumRowHeights(int from, int to) const {
    if (to < from) return 0;
    return ClampToInt((std::int64_t{to} - from + 1) * rows_->Height());
}

TPoint TCustomGridView::GetScrollOffset() const {
    return {-horzScrollBar_->Position(), ClampToInt(-std::int64_t{vertScrollBar_->Position()} * rows_->Height())};
}

TRect TCustomGridView::GetClientArea() const {
    return ClientRect();
}

TRect TCustomGridView::GetHeaderRect() const {
    TRect rect = GetClientArea();
    rect.bottom = showHeader_ ? rect.top + header_->TotalHeight() : rect.top;
    return rect;
}

TRect TCustomGridView::GetCellsArea() const {
    TRect rect = GetClientArea();
    rect.top = std::min(GetHeaderRect().bottom, rect.bottom);
    return rect;
}

TRect TCustomGridView::GetFixedArea() const {
    TRect rect = GetCellsArea();
    rect.right = rect.left + GetFixedColumnsWidth();
    return rect;
}

TRect TCustomGridView::GetColumnSpan(int col) const {
    const TRect grid = GetCellsArea();
    const int count = columns_->Count();
    if (count == 0) return {grid.left, 0, grid.left, 0};
    if (col < 0) return {grid.left, 0, grid.left, 0};
    if (col >= count) {
        const TRect last = GetColumnSpan(count - 1);
        return {last.right, 0, last.right, 0};
    }
    int left = grid.left + SumColumnWidths(0, col - 1);
    if (col >= fixed_->Count()) left -= horzScrollBar_->Position();
    return {left, 0, left + (*columns_)[col].Width(), 0};
}

TRect TCustomGridView::GetRowSpan(int row) const {
    const TRect grid = GetCellsArea();
    const std::int64_t top = grid.top + (std::int64_t{row} - vertScrollBar_->Position()) * rows_->Height();
    return {0, ClampToInt(top), 0, ClampToInt(top + rows_->Height())};
}

TRect TCustomGridView::GetCellBox(TGridCell cell) const {
    const TRect column = GetColumnSpan(cell.Col);
    const TRect row = GetRowSpan(cell.Row);
    return {column.left, row.top, column.right, row.bottom};
}

TRect TCustomGridView::GetColumnBox(int col) const {
    const TRect column = GetColumnSpan(col);
    return {column.left, GetRowSpan(0).top, column.right, GetRowSpan(rows_->Count() - 1).bottom};
}

TRect TCustomGridView::GetRowBox(int row) const {
    const TRect span = GetRowSpan(row);
    const int left = std::min(GetCellsArea().left, GetColumnSpan(fixed_->Count()).left);
    return {left, span.top, GetColumnSpan(columns_->Count() - 1).right, span.bottom};
}

TRect TCustomGridView::GetTextArea(TGridCell cell) {
    TRect rect = GetCellBox(cell);
    if (CellHasCheckMark(cell)) rect.left += GetCheckIndent(cell).x + CheckBoxWidth;
    if (CellHasImage(cell)) rect.left += GetCellImageIndent(cell).x + images_->Width();
    if (gridLines_) {
        if (gridStyle_.Has(TGridStyle::gsVertLine)) rect.right -= GridLineThickness;
        if (gridStyle_.Has(TGridStyle::gsHorzLine)) rect.bottom -= GridLineThickness;
    }
    rect.left = std::min(rect.left, rect.right);
    return rect;
}

TRect TCustomGridView::GetFocusFrame() {
    TRect rect;
    TGridCell cell = cursorCell_;
    if (rowSelect_) {
        rect = GetRowBox(cursorCell_.Row);
        rect.left = GetColumnSpan(fixed_->Count()).left;
        cell.Col = fixed_->Count();
    } else {
        rect = GetCellBox(cursorCell_);
    }
    if (!imageHighlight_) {
        const TRect box = GetCellBox(cell);
        int left = rect.left;
        if (CellHasCheckMark(cell)) left = box.left + GetCheckIndent(cell).x + CheckBoxWidth;
        if (CellHasImage(cell)) left += GetCellImageIndent(cell).x + images_->Width();
        rect.left = std::min(std::max(rect.left, left), box.right);
    }
    return rect;
}

int TCustomGridView::ColumnAtPoint(int x, int /*y*/) const {
    const TRect grid = GetCellsArea();
    int left = grid.left;
    for (int i = 0; i < fixed_->Count() && i < columns_->Count(); ++i) {
        const int width = (*columns_)[i].Width();
        if (width > 0 && x >= left && x < left + width) return i;
        left += width;
    }
    // The rest by the sums, which are sorted.
    const std::vector<int>& lefts = ColumnLefts();
    const int origin = grid.left - horzScrollBar_->Position();
    const int offset = x - origin;
    const auto first = lefts.begin() + std::min(fixed_->Count(), columns_->Count());
    auto it = std::upper_bound(first, lefts.end(), offset);
    if (it == first || it == lefts.end()) return -1;
    const int index = static_cast<int>(it - lefts.begin()) - 1;
    if (index < fixed_->Count() || (*columns_)[index].Width() == 0) return -1;
    return index;
}

int TCustomGridView::RowAtPoint(int /*x*/, int y) const {
    const std::int64_t n =
        std::int64_t{y} - GetCellsArea().top + std::int64_t{vertScrollBar_->Position()} * rows_->Height();
    if (n < 0 || rows_->Height() <= 0) return -1;
    const std::int64_t row = n / rows_->Height();
    return row < rows_->Count() ? static_cast<int>(row) : -1;
}

TGridCell TCustomGridView::CellAtPoint(int x, int y) const {
    const int col = ColumnAtPoint(x, y);
    const int row = RowAtPoint(x, y);
    return col == -1 || row == -1 ? kNoCell : TGridCell{col, row};
}

bool TCustomGridView::IsCellInView(TGridCell cell, bool partialOK) const {
    TRect area = GetCellsArea();
    if (cell.Col >= fixed_->Count() && HasFixedColumns()) area.left = GetFixedArea().right;
    const TRect box = GetCellBox(cell);
    const TRect common = box.Intersection(area);
    return partialOK ? !common.Empty() : common == box && !box.Empty();
}

bool TCustomGridView::IsColumnVisible(int col) const {
    TRect box = GetColumnBox(col);
    box.top = GetCellsArea().top;
    box.bottom = std::max(box.bottom, box.top + 1);
    return box.Intersects(GetCellsArea());
}

void TCustomGridView::SetViewOrigin(TGridCell origin) {
    if (origin == viewOrigin_) return;
    viewOrigin_ = origin;
    SyncScrollPositions();
    RecalcVisibleArea();
    Invalidate();
}

void TCustomGridView::WriteScrollBar(const TGridScrollBar& bar) {
    if (!HandleAllocated() && Parent() == nullptr) return;
    const bool horizontal = bar.Kind() == TScrollBarKind::sbHorizontal;
    TScrollBar& frame = horizontal ? HorzBar() : VertBar();
    const bool shown = bar.Visible() && bar.Max() != bar.Min() && bar.PageSize() < bar.Max() - bar.Min() + 1;
    if (shown) {
        frame.SetRange({.min = bar.Min(), .max = bar.Max(), .page = bar.PageSize()});
        frame.SetLargeChange(bar.PageSize());
        frame.SetPosition(bar.Position());
    }
    if (frame.Visible() != shown)
        ShowScrollBars(horizontal ? shown : HorzBar().Visible(), horizontal ? VertBar().Visible() : shown);
}

void TCustomGridView::ScrolledBy(const TGridScrollBar& bar, int /*distance*/) {
    // The surface repaints by tiles; moving the pixels would buy nothing there.
    if (bar.Kind() == TScrollBarKind::sbVertical) {
        RepaintRect(GetCellsArea());
    } else {
        TRect rect = GetHeaderRect().Union(GetCellsArea());
        rect.left = GetFixedArea().right;
        RepaintRect(rect);
    }
}

void TCustomGridView::RecalcScrollRanges() {
    if (!columns_ || !rows_) return;
    ++repaintLock_;
    const auto vertical = [this] {
        const int height = rows_->Height();
        vertScrollBar_->SetUnitPixels(height);
        if (rows_->Count() == 0 || height < 1) {
            vertScrollBar_->SetRange(0, 0, 0, 0);
        } else {
            vertScrollBar_->SetRange(0, rows_->Count() - 1, GetCellsArea().Height() / height, kVertArrowStep);
        }
    };
    try {
        vertical();
        horzScrollBar_->SetUnitPixels(1);
        if (columns_->Count() == 0) {
            horzScrollBar_->SetRange(0, 0, 0, 0);
        } else {
            const int fixedWidth = GetFixedColumnsWidth();
            horzScrollBar_->SetRange(0, SumColumnWidths(0, columns_->Count() - 1) - fixedWidth,
                                     GetCellsArea().Width() - fixedWidth, kHorzArrowStep);
        }
        vertical();
    } catch (...) {
        --repaintLock_;
        throw;
    }
    --repaintLock_;
}

void TCustomGridView::SyncScrollPositions() {
    vertScrollBar_->SetPosition(viewOrigin_.Row);
    horzScrollBar_->SetPosition(SumColumnWidths(fixed_->Count(), viewOrigin_.Col - 1));
}

void TCustomGridView::RecalcVisibleArea() {
    const TRect grid = GetCellsArea();
    const int count = columns_->Count();
    if (count == 0) {
        viewOrigin_.Col = 0;
        viewExtent_.Col = 0;
    } else {
        const int fixedRight = GetFixedArea().right;
        int x = grid.left + GetFixedColumnsWidth() - horzScrollBar_->Position();
        int i = fixed_->Count();
        while (i < count - 1) {
            x += (*columns_)[i].Width();
            if (x > fixedRight) break;
            ++i;
        }
        viewOrigin_.Col = i;
        while (i < count - 1 && x < grid.right) {
            ++i;
            x += (*columns_)[i].Width();
        }
        viewExtent_.Col = i - viewOrigin_.Col + 1;
    }
    const int height = rows_->Height();
    if (rows_->Count() == 0 || height < 1) {
        viewOrigin_.Row = 0;
        viewExtent_.Row = 0;
    } else {
        viewOrigin_.Row = vertScrollBar_->Position();
        int visible = grid.Height() / height + (grid.Height() % height != 0 ? 1 : 0);
        visible = std::min(visible, rows_->Count() - viewOrigin_.Row);
        viewExtent_.Row = std::max(visible, 0);
    }
}

void TCustomGridView::ScrollToCell(TGridCell cell, bool partialOK) {
    if (IsCellInView(cell, partialOK)) return;
    const TRect grid = GetCellsArea();
    const int fixedWidth = GetFixedColumnsWidth();
    const TRect column = GetColumnBox(cell.Col);
    int dx = 0;
    if (column.left < grid.left + fixedWidth || column.Width() > grid.Width() - fixedWidth) {
        dx = grid.left + fixedWidth - column.left;
    } else if (column.right > grid.right) {
        dx = grid.right - column.right;
    }
    int rows = 0;
    const int height = rows_->Height();
    if (height >= 1) {
        const TRect row = GetRowSpan(cell.Row);
        int dy = 0;
        if (row.top < grid.top || row.Height() > grid.Height()) {
            dy = grid.top - row.top;
        } else if (row.bottom > grid.bottom) {
            dy = grid.bottom - row.bottom;
        }
        rows = dy / height;
        if (viewExtent_.Row > 1 && dy % height != 0 && dy < 0) --rows;
    }
    vertScrollBar_->SetPosition(vertScrollBar_->Position() - rows);
    horzScrollBar_->SetPosition(WholeColumnPosition(horzScrollBar_->Position() - dx, cell.Col));
}

// Bringing a column in from the right scrolls on to the start of a column: a column cut on its left hides its text
// under the fixed columns, and a column of short names then shows nothing but empty cells. The column brought in
// starts at or right of that point, so it stays whole; at the end of the range the cut cannot be helped.
int TCustomGridView::WholeColumnPosition(int position, int col) const {
    const int fixed = std::min(fixed_->Count(), columns_->Count());
    if (position <= horzScrollBar_->Position() || col < fixed || col >= columns_->Count()) return position;
    const std::vector<int>& lefts = ColumnLefts();
    const int base = lefts[fixed];
    const auto last = lefts.begin() + col + 1;
    const auto it = std::lower_bound(lefts.begin() + fixed, last, base + position);
    if (it == last) return position;
    const int start = *it - base;
    const TGridScrollBar& bar = *horzScrollBar_;
    return start <= bar.Max() - bar.PageSize() + 1 ? start : position;
}

int TCustomGridView::GetFirstVisibleColumn() const {
    for (int i = fixed_->Count(); i < columns_->Count(); ++i)
        if ((*columns_)[i].Visible()) return i;
    return -1;
}

int TCustomGridView::FontTextHeight(const TFontData& font) {
    return FontMetrics(font).height;
}

int TCustomGridView::FontDigitsWidth(const TFontData& font, int chars) {
    return chars * FontMetrics(font).TextWidth("0") + 4;
}

int TCustomGridView::GetColumnFitWidth(int col) {
    if (col < 0 || col >= columns_->Count()) return 0;
    if (viewExtent_.Row <= 0) return (*columns_)[col].DefWidth();
    int width = 0;
    for (int row = viewOrigin_.Row; row < viewOrigin_.Row + viewExtent_.Row; ++row) {
        const TGridCell cell{col, row};
        int cellWidth = MeasureCellText(cell).Width();
        if (CellHasCheckMark(cell)) cellWidth += GetCheckIndent(cell).x + CheckBoxWidth;
        if (CellHasImage(cell)) cellWidth += GetCellImageIndent(cell).x + images_->Width();
        if (gridLines_ && gridStyle_.Has(TGridStyle::gsVertLine)) cellWidth += GridLineThickness;
        width = std::max(width, cellWidth);
    }
    return width;
}

void TCustomGridView::EraseFocusFrame() {
    // The focus frame is drawn in the paint; the scrolled area is repainted whole.
}

void TCustomGridView::RedrawFocusFrame() {
    if (ShowsFocusFrame()) RepaintFocus();
}

// Rows follow the fonts of the cells and the fixed columns, check boxes, images and lines.
int TCustomGridView::AutoRowHeight() const {
    const int a = FontTextHeight(Font().Data()) + TextMarginTop + 1;
    const int b = fixed_ ? FontTextHeight(fixed_->Font().Data()) + TextMarginTop + 1 : 0;
    const int c = checkBoxes_ ? CheckBoxHeight + CheckOffsetY + 1 : 0;
    const int d = images_ ? images_->Height() + ImageOffsetY + 1 : 0;
    int lines = 0;
    if (gridLines_ && gridStyle_.Has(TGridStyle::gsHorzLine)) {
        lines = GridLineThickness;
        if (fixed_ && HasFixedColumns() && !fixed_->Flat() && !Themed()) ++lines;
    }
    return lines + std::max({0, a, b, c, d}) + 1;
}

int TCustomGridView::AutoSectionHeight() const {
    const int a = FontTextHeight(header_->Font().Data()) + 4;
    int b = 0;
    if (header_->Images() != nullptr)
        b = header_->Images()->Height() + (header_->GridColor() ? 0 : 1) + (header_->Flat() ? 0 : 1) + 2;
    int height = std::max({0, a, b});
    if (!Themed()) {
        height += 2 + (header_->Flat() ? 0 : 2);
    } else {
        TSize size;
        const_cast<TCustomGridView*>(this)->GetSortMarkSize(size);
        height += size.height;
    }
    return std::max(height, 0);
}

void TCustomGridView::RecalcRowHeight() {
    if (rows_) rows_->SetHeight(rows_->Height());
}

}  // namespace velmora
