// The header on the grid: finding sections under the mouse, sizing columns by their borders, clicking sections, the
// hot section, and painting sections with images and sort arrows.
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/services/exception_guard.h"

namespace velmora {
namespace {

constexpr int kWideGrab = 7;
constexpr int kMediumGrab = 3;
constexpr int kNarrowGrab = 1;
constexpr int kWideTolerance = 5;
constexpr int kMaxSizingWidth = 10000;
constexpr int kSortMarkInset = 10;
constexpr TSize kThemedSortMark{13, 5};
constexpr TSize kClassicSortMark{8, 5};

int GrabWidth(int width) {
    if (width < 10) return kNarrowGrab;
    return width < 20 ? kMediumGrab : kWideGrab;
}

}  // namespace

// Finding sections

void TCustomGridView::GetSectionsAtPoint(TGridHeaderSections& sections, TPoint point,
                                         TGridHeaderSection*& found) const {
    for (int i = 0; i < sections.Count() && found == nullptr; ++i) {
        TGridHeaderSection& section = sections[i];
        if (section.IsShown() && section.ShownBox().Contains(point)) {
            found = &section;
            return;
        }
        if (section.HasSubsections()) GetSectionsAtPoint(section.Sections(), point, found);
    }
}

TGridHeaderSection* TCustomGridView::SectionAtPoint(int x, int y) const {
    TGridHeaderSection* found = nullptr;
    GetSectionsAtPoint(header_->Sections(), {x, y}, found);
    return found;
}

// True when the search of this collection ends, with or without a section.
bool TCustomGridView::SizingSectionIn(TGridHeaderSections& sections, TPoint point, TGridHeaderSection*& found) const {
    for (int i = sections.Count() - 1; i >= 0; --i) {
        TGridHeaderSection& section = sections[i];
        if (!section.IsShown()) continue;
        const int column = section.SizingColumn();
        const TRect box = section.ShownBox();
        int tolerance = kWideTolerance;
        if (column >= 0 && column < columns_->Count() - 1) {
            const int next = (*columns_)[column + 1].DefWidth();
            if (next < 10) {
                tolerance = kNarrowGrab;
            } else if (next < 20) {
                tolerance = kMediumGrab;
            }
        }
        const int from = box.Empty() ? box.right : box.right - GrabWidth(box.Width());
        const TRect zone{from, box.top, box.right + tolerance, box.bottom};
        if (zone.Contains(point)) {
            if (column >= 0 && column < columns_->Count() && ((*columns_)[column].FixedSize() || !allowColumnSizing_))
                return true;
            found = &section;
            return true;
        }
        if (section.HasSubsections() && SizingSectionIn(section.Sections(), point, found) && found != nullptr)
            return true;
    }
    return false;
}

TGridHeaderSection* TCustomGridView::SizingSectionAtPoint(int x, int y) const {
    TGridHeaderSection* found = nullptr;
    SizingSectionIn(header_->Sections(), {x, y}, found);
    return found;
}

TGridHeaderSection* TCustomGridView::FindSectionIn(TGridHeaderSections& sections, int leafColumn, int level) const {
    for (int i = 0; i < sections.Count(); ++i) {
        TGridHeaderSection& section = sections[i];
        if (section.LeafColumn() >= leafColumn) {
            if (level == -1 ? !section.HasSubsections() : section.Depth() == level) return &section;
        }
        if (section.HasSubsections())
            if (TGridHeaderSection* below = FindSectionIn(section.Sections(), leafColumn, level)) return below;
    }
    return nullptr;
}

TGridHeaderSection* TCustomGridView::FindSection(int leafColumn, int level) const {
    return FindSectionIn(header_->Sections(), leafColumn, level);
}

void TCustomGridView::RepaintHeader() {
    if (showHeader_) RepaintRect(GetHeaderRect());
}

void TCustomGridView::RepaintSection(TGridHeaderSection* section) {
    if (showHeader_ && section != nullptr) RepaintRect(section->ShownBox());
}

// Section defaults

void TCustomGridView::GetHeaderColors(TGridHeaderSection& section, TCanvas& canvas) {
    canvas.brush = TBrush{.color = header_->Color()};
    canvas.font = header_->Font().Data();
    if (!Enabled()) canvas.font.color = clGrayText;
    if (OnGetHeaderColors) OnGetHeaderColors(*this, section, canvas);
}

int TCustomGridView::GetHeaderImage(TGridHeaderSection& section) {
    if (header_->Images() == nullptr) return -1;
    int index = section.LeafColumn();
    if (OnGetHeaderImage) OnGetHeaderImage(*this, section, index);
    return index;
}

bool TCustomGridView::SectionHasImage(TGridHeaderSection& section) {
    return header_->Images() != nullptr && GetHeaderImage(section) != -1;
}

TGridSortDirection TCustomGridView::GetSortDirection(TGridHeaderSection& section) {
    TGridSortDirection direction = TGridSortDirection::gsNone;
    if (OnGetSortDirection) OnGetSortDirection(*this, section, direction);
    return direction;
}

bool TCustomGridView::GetSortMarkSize(TSize& size) {
    if (Themed()) {
        size = kThemedSortMark;
        return true;
    }
    size = kClassicSortMark;
    return false;
}

void TCustomGridView::GetSortImage(TGridHeaderSection& section, TBitmap& sortImage) {
    if (OnGetSortImage) OnGetSortImage(*this, section, sortImage);
}

void TCustomGridView::HeaderClicking(TGridHeaderSection& section, bool& allowClick) {
    allowClick = columnClick_ && section.Clickable() && !section.HasSubsections();
    if (OnHeaderClicking) OnHeaderClicking(*this, section, allowClick);
}

void TCustomGridView::HeaderClick(TGridHeaderSection& section) {
    if (OnHeaderClick) OnHeaderClick(*this, section);
}

bool TCustomGridView::IsSectionPressed(const TGridHeaderSection* section) const {
    return clicking_.active && clicking_.pressed && (section == nullptr || section == clicking_.section);
}

// Sizing columns

bool TCustomGridView::SizingLineShown() const {
    return sizing_.active && sizing_.moveCount > 0 && !columnsFullDrag_;
}

TRect TCustomGridView::SizingLineRect() const {
    return {sizing_.position, sizing_.rect.top, sizing_.position + 1, sizing_.rect.bottom};
}

void TCustomGridView::RepaintSizingLine() {
    if (sizing_.active && !columnsFullDrag_) RepaintRect(SizingLineRect());
}

void TCustomGridView::PaintSizingLine(TCanvas& canvas) {
    if (!SizingLineShown()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.FillRect(SizingLineRect(), clBlack);
}

void TCustomGridView::SizingMouseDown(const TMouseEvent& event) {
    TGridHeaderSection* section = SizingSectionAtPoint(event.position.x, event.position.y);
    if (section == nullptr) return;
    sizing_ = {};
    sizing_.section = section;
    sizing_.level = section->Depth();
    sizing_.column = section->SizingColumn();
    if (sizing_.column >= 0 && sizing_.column < columns_->Count()) {
        const TCustomGridColumn& column = (*columns_)[sizing_.column];
        sizing_.rect = GetColumnBox(sizing_.column);
        sizing_.minWidth = column.MinWidth();
        sizing_.maxWidth = column.MaxWidth();
    } else {
        sizing_.rect = section->ShownBox();
        sizing_.minWidth = 0;
        sizing_.maxWidth = kMaxSizingWidth;
    }
    sizing_.rect.top = GetHeaderRect().top + sizing_.level * header_->SectionHeight();
    sizing_.rect.bottom = Height();
    sizing_.position = sizing_.rect.right;
    sizing_.grabOffset = sizing_.rect.right - event.position.x;
    sizing_.active = true;
    SetMouseCapture(true);
}

void TCustomGridView::SizingMouseMove(int x) {
    const bool isColumn = sizing_.column >= 0 && sizing_.column < columns_->Count();
    int width = std::clamp(x + sizing_.grabOffset - sizing_.rect.left, sizing_.minWidth, sizing_.maxWidth);
    ColumnResizing(sizing_.column, width);
    width = std::clamp(width, sizing_.minWidth, sizing_.maxWidth);
    const int position = sizing_.rect.left + width;
    if (position == sizing_.position) {
        if (sizing_.moveCount == 0 && !columnsFullDrag_) RepaintSizingLine();
        ++sizing_.moveCount;
        return;
    }
    if (!columnsFullDrag_ && sizing_.moveCount > 0) RepaintSizingLine();
    ++sizing_.moveCount;
    sizing_.position = position;
    if (columnsFullDrag_ && isColumn) {
        LockUpdate();
        try {
            (*columns_)[sizing_.column].SetWidth(width);
        } catch (...) {
            UnLockUpdate(false);
            throw;
        }
        UnLockUpdate(false);
        Invalidate();
    } else {
        RepaintSizingLine();
    }
}

void TCustomGridView::SizingMouseUp() {
    sizing_.active = false;
    SetMouseCapture(false);
    if (sizing_.moveCount == 0) return;
    if (!columnsFullDrag_) RepaintRect(SizingLineRect());
    int width = std::clamp(sizing_.position - sizing_.rect.left, sizing_.minWidth, sizing_.maxWidth);
    ColumnResize(sizing_.column, width);
    width = std::clamp(width, sizing_.minWidth, sizing_.maxWidth);
    if (sizing_.column >= 0 && sizing_.column < columns_->Count()) (*columns_)[sizing_.column].SetWidth(width);
    if (sizing_.section != nullptr) sizing_.section->SetWidth(width);
}

void TCustomGridView::CancelSizing() {
    if (!sizing_.active) return;
    if (!columnsFullDrag_) RepaintRect(SizingLineRect());
    sizing_.active = false;
    SetMouseCapture(false);
}

void TCustomGridView::AutoSizeColumn(TGridHeaderSection& section) {
    const int column = section.SizingColumn();
    if (column < 0 || column >= columns_->Count()) return;
    int width = std::min((*columns_)[column].MaxWidth(), GetColumnFitWidth(column));
    ColumnAutoSize(column, width);
    ColumnResize(column, width);
    sizing_.active = true;
    try {
        (*columns_)[column].SetWidth(width);
    } catch (...) {
        sizing_.active = false;
        throw;
    }
    sizing_.active = false;
}

// Clicking sections

void TCustomGridView::HeaderMouseDown(const TMouseEvent& event) {
    if (SizingSectionAtPoint(event.position.x, event.position.y) != nullptr) {
        if (event.IsDouble()) {
            AutoSizeColumn(*SizingSectionAtPoint(event.position.x, event.position.y));
        } else {
            SizingMouseDown(event);
        }
        return;
    }
    if (event.IsDouble() || header_->Flat()) return;
    TGridHeaderSection* section = SectionAtPoint(event.position.x, event.position.y);
    if (section == nullptr) return;
    bool allow = true;
    HeaderClicking(*section, allow);
    if (!allow) return;
    clicking_ = {.active = true, .pressed = false, .section = section, .rect = section->ShownBox()};
    SetMouseCapture(true);
    ClickingMouseMove(event.position);
}

void TCustomGridView::ClickingMouseMove(TPoint point) {
    const bool pressed = clicking_.rect.Contains(point);
    if (pressed == clicking_.pressed) return;
    clicking_.pressed = pressed;
    RepaintRect(clicking_.rect);
}

void TCustomGridView::ClickingMouseUp() {
    const bool pressed = clicking_.pressed;
    TGridHeaderSection* section = clicking_.section;
    clicking_.pressed = false;
    clicking_.active = false;
    RepaintRect(clicking_.rect);
    SetMouseCapture(false);
    if (pressed && section != nullptr) HeaderClick(*section);
}

void TCustomGridView::CancelClicking() {
    if (!clicking_.active) return;
    clicking_.active = false;
    clicking_.pressed = false;
    RepaintRect(clicking_.rect);
    SetMouseCapture(false);
}

// The hot section

TGridHeaderSection* TCustomGridView::HotSectionPointer() const {
    return hot_.column < 0 ? nullptr : FindSection(hot_.column, hot_.level);
}

void TCustomGridView::SetHotSection(TGridHeaderSection* section) {
    TGridHeaderSection* old = HotSectionPointer();
    if (old == section) return;
    RepaintSection(old);
    hot_ = section != nullptr ? HotSection{section->LeafColumn(), section->Depth()} : HotSection{};
    RepaintSection(section);
}

void TCustomGridView::UpdateHotSection(TPoint point) {
    if (!Themed() || !showHeader_ || header_->Flat()) return;
    TGridHeaderSection* candidate = nullptr;
    if (sizing_.active) {
        candidate = sizing_.section;
    } else if (GetHeaderRect().Contains(point)) {
        candidate = SizingSectionAtPoint(point.x, point.y);
        if (candidate == nullptr) candidate = SectionAtPoint(point.x, point.y);
    }
    if (candidate != nullptr) {
        bool allow = true;
        HeaderClicking(*candidate, allow);
        if (!allow) candidate = nullptr;
    }
    SetHotSection(candidate);
}

TCursor TCustomGridView::CursorAt(TPoint point) {
    if (!IsDesigning() && (sizing_.active || (showHeader_ && GetHeaderRect().Contains(point) &&
                                              SizingSectionAtPoint(point.x, point.y) != nullptr)))
        return TCursor::crHSplit;
    return Inherited::CursorAt(point);
}

// Painting the header

void TCustomGridView::PaintHeader(TCanvas& canvas) {
    const TCanvas::ClipScope clip{canvas};
    canvas.IntersectClip(GetHeaderRect());
    RenderHeader(canvas, true);
    TRect fixedPart = GetHeaderRect();
    fixedPart.right = GetFixedArea().right;
    canvas.ExcludeClip(fixedPart);
    RenderHeader(canvas, false);
}

void TCustomGridView::RenderHeader(TCanvas& canvas, bool drawFixed) {
    RenderSections(canvas, header_->Sections(), drawFixed);
    const TRect header = GetHeaderRect();
    const int left = GetCellsArea().left + header_->TotalWidth() - horzScrollBar_->Position();
    TRect empty{left, header.top, header.right, header.bottom};
    if (Themed()) {
        empty.left -= 1;
        empty.right += 2;
    }
    TGridPaintStates state{TGridPaintState::EmptyArea};
    if (header_->Flat()) state.Include(TGridPaintState::Flat);
    if (!drawFixed && empty.left < empty.right) RenderSectionBackground(canvas, empty, header_->Color(), state);
    if (header_->Flat() && !Themed()) {
        const TRect fixedArea = GetFixedArea();
        const int from = drawFixed ? fixedArea.left : fixedArea.right;
        const int to = drawFixed ? fixedArea.right : GetCellsArea().right;
        if (header_->GridColor()) {
            canvas.FillRect({from, header.bottom - GridLineThickness, to, header.bottom}, GetGridLineColor(Color()));
        } else {
            canvas.FillRect({from, header.bottom - 2, to, header.bottom - 1}, clBtnShadow);
            canvas.FillRect({from, header.bottom - 1, to, header.bottom}, clBtnHighlight);
        }
    }
}

void TCustomGridView::RenderSections(TCanvas& canvas, TGridHeaderSections& sections, bool drawFixed) {
    const int headerBottom = GetHeaderRect().bottom;
    for (int i = 0; i < sections.Count(); ++i) {
        TGridHeaderSection& section = sections[i];
        if (section.OverFixedColumns() != drawFixed) {
            if (section.HasSubsections()) RenderSections(canvas, section.Sections(), drawFixed);
            continue;
        }
        const TRect box = section.ShownBox();
        if (box.Empty()) continue;
        TRect reach = box;
        if (section.HasSubsections()) reach.bottom = headerBottom;
        if (!canvas.IsVisible(reach)) continue;
        RenderSection(canvas, section, box);
        if (section.HasSubsections()) RenderSections(canvas, section.Sections(), drawFixed);
    }
}

void TCustomGridView::RenderSection(TCanvas& canvas, TGridHeaderSection& section, const TRect& rect) {
    const TCanvas::InkScope ink{canvas};
    GetHeaderColors(section, canvas);
    bool defaultDrawing = true;
    if (OnDrawHeader) {
        try {
            OnDrawHeader(*this, canvas, section, rect, defaultDrawing);
        } catch (...) {
            ReportExceptionLater(std::current_exception());
            defaultDrawing = true;
        }
    }
    if (defaultDrawing) RenderSectionDefault(canvas, section, rect);
}

void TCustomGridView::RenderSectionBackground(TCanvas& canvas, const TRect& rect, TColor color,
                                              TGridPaintStates state) {
    if (Themed()) {
        TPartStates states;
        if (state.Has(TGridPaintState::Pressed)) states.Include(TPartState::Pressed);
        if (state.Has(TGridPaintState::Hot)) states.Include(TPartState::Hot);
        if (state.Has(TGridPaintState::Sorted)) states.Include(TPartState::Checked);
        if (state.Has(TGridPaintState::EmptyArea)) states.Include(TPartState::Flat);
        canvas.FillRect(rect, color);
        if (canvas.DrawThemed(TPart::HeaderSection, rect, states)) return;
    }
    canvas.FillRect(rect, color);
    if (state.Has(TGridPaintState::Flat)) {
        canvas.FillRect({rect.left, rect.bottom - 2, rect.right - 1, rect.bottom - 1}, clBtnShadow);
        canvas.FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, clBtnHighlight);
        canvas.FillRect({rect.right - 2, rect.top, rect.right - 1, rect.bottom - 1}, clBtnShadow);
        canvas.FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, clBtnHighlight);
    } else if (state.Has(TGridPaintState::Pressed)) {
        canvas.FrameRect(rect, clBtnShadow);
    } else {
        DrawRaisedFrame(canvas, rect, kFrameAllSides);
    }
}

void TCustomGridView::RenderSectionDefault(TCanvas& canvas, TGridHeaderSection& section, TRect rect) {
    const bool pressed = IsSectionPressed(&section);
    bool hot = !clicking_.active && HotSectionPointer() == &section;
    const TGridSortDirection direction =
        section.HasSubsections() ? TGridSortDirection::gsNone : GetSortDirection(section);
    if (highlightFocusCol_ && !section.HasSubsections() && section.LeafColumn() == cursorCell_.Col &&
        CheckCell(cursorCell_, true, false))
        hot = true;
    TGridPaintStates state;
    if (pressed) state.Include(TGridPaintState::Pressed);
    if (hot) state.Include(TGridPaintState::Hot);
    if (direction != TGridSortDirection::gsNone) state.Include(TGridPaintState::Sorted);
    if (header_->Flat()) state.Include(TGridPaintState::Flat);
    RenderSectionBackground(canvas, rect, canvas.brush.color, state);
    if (pressed) rect = rect.Moved(1, 1);

    bool imageDrawn = false;
    const int image = GetHeaderImage(section);
    if (image != -1 && header_->Images() != nullptr) {
        TImageList& images = *header_->Images();
        const int right = std::min(rect.left + images.Width() + 2, rect.right);
        if (right > rect.left) {
            const TCanvas::ClipScope clip{canvas, {rect.left, rect.top, right, rect.bottom}};
            images.Draw(canvas, {rect.left + 2, rect.top + 1 + (header_->Flat() ? 0 : 1)}, image, Enabled());
            imageDrawn = true;
        }
        rect.left = right;
    }

    if (direction != TGridSortDirection::gsNone && !rect.Empty()) {
        TSize size;
        const bool themedArrow = GetSortMarkSize(size);
        const TDirection arrow = direction == TGridSortDirection::gsAscending ? TDirection::Up : TDirection::Down;
        const int rows = (size.width + 1) / 2;
        if (themedArrow) {
            TRect mark = TRect::At({rect.left + (rect.Width() - size.width) / 2, rect.top}, size);
            if (pressed) mark = mark.Moved(-1, -1);
            DrawArrow(canvas, mark, arrow, clGrayText, std::min(rows, size.height));
        } else {
            const int right = rect.right - kSortMarkInset;
            TRect mark =
                TRect::At({right - size.width, rect.top + (rect.Height() - size.height) / 2 + SortMarkShiftY}, size);
            mark = mark.Moved(0, arrow == TDirection::Up ? -1 : 1);
            if (pressed) mark = mark.Moved(-1, -1);
            DrawArrow(canvas, mark, arrow, clGrayText, std::min(rows, size.height));
            rect.right = mark.left - SortMarkGap;
        }
    }

    if (!section.Caption().empty() && !rect.Empty()) {
        TRect text = rect;
        text.top += 2;
        const TPoint indent{TextMarginLeft + (imageDrawn ? 4 : 0), TextMarginTop};
        RenderText(canvas, text, indent, section.Alignment(), false, section.WordWrap(), section.Caption());
    }
}

}  // namespace velmora
