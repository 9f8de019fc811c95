// Cell tips (the whole text of a cell that does not fit it), the text search over the cells, and the header's
// menu of columns to show and hide.
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/base/collation.h"
#include "platform/controls/services/message_box.h"
#include "platform/controls/surface.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kDetailsTag = -1;
constexpr int kMenuRowsFallback = 1024;

}  // namespace

// Tips

void TCustomGridView::DismissCellTip() {
    if (!showCellTips_ || IsDesigning()) return;
    if (TSurface* surface = Surface(); surface != nullptr && MouseInside()) surface->CancelHint();
}

TRect TCustomGridView::GetCellHintRect(TGridCell cell) {
    TRect rect = GetTextArea(cell);
    if (OnGetCellHintRect) OnGetCellHintRect(*this, cell, rect);
    return rect;
}

std::string TCustomGridView::GetTipsText(TGridCell cell) {
    std::string value = GetCellText(cell);
    if (OnGetTipsText) OnGetTipsText(*this, cell, value);
    return value;
}

void TCustomGridView::GetTipsRect(TGridCell cell, const std::string& tipText, TRect& rect) {
    if (!IsCellValid(cell)) {
        rect = {};
        return;
    }
    TCanvas canvas{nullptr, {}};
    GetCellColors(cell, canvas);
    const TCustomGridColumn& column = (*columns_)[cell.Col];
    const TRect area = GetTextArea(cell);
    TRect measured;
    MeasureText(canvas, area, GetCellTextIndent(cell), column.Alignment(), tipText.find('\r') != std::string::npos,
                column.WordWrap(), tipText, measured);
    if (measured.Height() > rows_->Height()) measured.bottom += 2 * TextMarginTop;
    rect = measured.Inflated(1);
    if (OnGetTipsRect) OnGetTipsRect(*this, cell, rect);
}

// With cell tips on, the grid answers for the hint over it: where no tip is due there is none, not even the parent's.
bool TCustomGridView::GetHint(THintInfo& info) {
    if (!showCellTips_) return Inherited::GetHint(info);
    info.text.clear();
    const TRect grid = GetCellsArea();
    if (!grid.Contains(info.position)) return true;
    tipCell_ = CellAtPoint(info.position.x, info.position.y);
    if (IsNoCell(tipCell_) || IsEditorCell(tipCell_)) return true;
    bool allow = true;
    CellTips(tipCell_, allow);
    if (!allow) return true;

    const TCustomGridColumn& column = (*columns_)[tipCell_.Col];
    TRect hint = GetCellHintRect(tipCell_);
    const TRect measured = MeasureCellText(tipCell_);
    TRect text = measured;
    if (column.Alignment() == TAlignment::taRightJustify) {
        text = text.Moved(hint.right - measured.Width(), hint.top);
    } else if (column.Alignment() == TAlignment::taCenter) {
        text = text.Moved(hint.left + (hint.Width() - measured.Width()) / 2, hint.top);
    } else {
        text = text.Moved(hint.left, hint.top);
    }
    hint = hint.Intersection(GetClientArea());
    if (showHeader_ && hint.top < GetHeaderRect().bottom) hint.top = std::min(GetHeaderRect().bottom, hint.bottom);
    if (tipCell_.Col >= fixed_->Count() && hint.left < GetFixedArea().right)
        hint.left = std::min(GetFixedArea().right, hint.right);
    const bool fits = text.left >= hint.left && text.right <= hint.right && text.Height() <= hint.Height();
    if (fits) return true;

    tipText_ = GetTipsText(tipCell_);
    TRect tip;
    GetTipsRect(tipCell_, tipText_, tip);
    info.text = tipText_;
    info.place = tip.TopLeft();
    info.size = tip.Size();
    info.paint = [alive = Ref{this}, cell = tipCell_, text = tipText_](TCanvas& canvas, const TRect& rect) {
        if (alive && alive->IsCellValid(cell)) alive->PaintTip(canvas, rect, cell, text);
    };
    TRect cursor = GetCellBox(tipCell_);
    const TRect band = tipCell_.Col < fixed_->Count() ? GetFixedArea()
                                                      : TRect{GetFixedArea().right, grid.top, grid.right, grid.bottom};
    cursor.left = std::max(cursor.left, band.left);
    cursor.right = std::min(cursor.right, band.right);
    info.cursorRect = cursor.Inflated(1);
    return true;
}

// The tip looks like the cell it shows, on the colour of hints.
void TCustomGridView::PaintTip(TCanvas& canvas, const TRect& rect, TGridCell cell, const std::string& text) {
    canvas.FillRect(rect, clInfoBk);
    canvas.FrameRect(rect, clBtnShadow);
    GetCellColors(cell, canvas);
    canvas.font.color = clInfoText;
    const TCustomGridColumn& column = (*columns_)[cell.Col];
    RenderText(canvas, rect.Inflated(-1), GetCellTextIndent(cell), column.Alignment(),
               text.find('\r') != std::string::npos, column.WordWrap(), text);
}

// Search

bool TCustomGridView::MatchCellText(const std::string& subText, const std::string& text, bool wholeWord,
                                    bool caseSensitive) {
    if (wholeWord) return caseSensitive ? CompareStr(subText, text) == 0 : CompareText(subText, text) == 0;
    if (caseSensitive) return text.find(subText) != std::string::npos;
    return ToUpper(text).find(ToUpper(subText)) != std::string::npos;
}

void TCustomGridView::ReportSearchFailure(const std::string& findText) {
    if (OnSearchFailure) return OnSearchFailure(*this, findText);
    const std::string text = "Не удается найти \"%s\"."_cp;
    const std::size_t mark = text.find("%s");
    // Titled after the window that holds the grid, so that of several open ones the right one is named.
    const TSurface* surface = Surface();
    ShowMessageBox({.text = text.substr(0, mark) + findText + text.substr(mark + 2),
                    .icon = TMessageIcon::Information,
                    .caption = surface && surface->Host() ? surface->Host()->WindowCaption() : std::string{}});
}

bool TCustomGridView::FindText(const std::string& findText, TGridFindOptions options) {
    if (rows_->Count() == 0 || columns_->Count() == 0) return false;
    const bool caseSensitive = options.Has(TGridFindOption::frMatchCase);
    const bool wholeWord = options.Has(TGridFindOption::frWholeWord);
    const int lastCol = columns_->Count() - 1;
    const auto matches = [&](int col, int row) {
        return (*columns_)[col].Width() > 0 &&
               MatchCellText(findText, GetCellText({col, row}), wholeWord, caseSensitive);
    };
    const auto found = [&](int col, int row) {
        MoveCursor({col, row}, true, true);
        return true;
    };
    if (options.Has(TGridFindOption::frDown)) {
        int col = cursorCell_.Col + 1;
        for (int row = cursorCell_.Row; row < rows_->Count(); ++row, col = 0)
            for (; col <= lastCol; ++col)
                if (matches(col, row)) return found(col, row);
    } else {
        int row = cursorCell_.Row;
        int col = cursorCell_.Col - 1;
        while (col >= 0 && (*columns_)[col].Width() == 0) --col;
        if (col < fixed_->Count()) {
            --row;
            col = lastCol;
        }
        for (; row >= 0; --row, col = lastCol)
            for (; col >= 0; --col)
                if (matches(col, row)) return found(col, row);
    }
    ReportSearchFailure(findText);
    return false;
}

void TCustomGridView::ShowFindDialog() {
    if (!findDialog_) {
        findDialog_ = std::make_unique<TGridFindDialog>();
        findDialog_->Options.Include(TGridFindOption::frDown);
        findDialog_->OnFind = [alive = Ref{this}] {
            if (alive && alive->findDialog_) alive->FindText(alive->findDialog_->FindText, alive->findDialog_->Options);
        };
    }
    findDialog_->Execute();
}

void TCustomGridView::FindNext() {
    if (!findDialog_ || findDialog_->FindText.empty()) return ShowFindDialog();
    TGridFindOptions options = findDialog_->Options;
    options.Include(TGridFindOption::frDown);
    FindText(findDialog_->FindText, options);
}

void TCustomGridView::FindPrevious() {
    if (!findDialog_ || findDialog_->FindText.empty()) return ShowFindDialog();
    TGridFindOptions options = findDialog_->Options;
    options.Exclude(TGridFindOption::frDown);
    FindText(findDialog_->FindText, options);
}

// The header menu

TMenuItems TCustomGridView::BuildHeaderMenu() {
    TMenuItems items;
    for (int i = 0; i < columns_->Count(); ++i) {
        TCustomGridColumn& column = (*columns_)[i];
        if (!column.DefaultPopup()) continue;
        items.push_back({.caption = column.CaptionPath(),
                         .onClick =
                             [alive = Ref{this}, i] {
                                 if (alive && i < alive->columns_->Count())
                                     (*alive->columns_)[i].SetVisible(!(*alive->columns_)[i].Visible());
                             },
                         .kind = TMenuItem::Kind::Check,
                         .checked = column.Visible()});
    }
    if (OnHeaderDetailsClick) {
        if (!items.empty()) items.push_back(TMenuItem::Separator());
        items.push_back({.caption = "&Подробнее..."_cp,
                         .onClick =
                             [alive = Ref{this}] {
                                 if (alive) Fire(alive->OnHeaderDetailsClick, *alive);
                             },
                         .enabled = columns_->Count() > 0});
    }
    return items;
}

bool TCustomGridView::ContextPopup(std::optional<TPoint> position) {
    const TPoint point = position.value_or(TPoint{});
    TPopupMenu* own = header_->PopupMenu();
    if (position && showHeader_ && GetHeaderRect().Contains(point) && (defaultHeaderMenu_ || own != nullptr)) {
        CancelSizing();
        CancelClicking();
        const TPoint screen = ClientToScreen(point);
        if (defaultHeaderMenu_) {
            TMenuItems items;
            if (own != nullptr) {
                Fire(own->OnPopup, *own);
                items = own->items;
                if (!items.empty()) items.push_back(TMenuItem::Separator());
            }
            for (TMenuItem& item : BuildHeaderMenu()) items.push_back(std::move(item));
            // With nothing to list there is no header menu, and the grid's own menu may open instead.
            if (items.empty()) return Inherited::ContextPopup(position);
            ShowPopupMenu(items, screen);
        } else {
            own->Popup(this, screen);
        }
        // The grid's own handler still hears of it; its pop-up menu stays closed.
        if (!IsDestroying() && OnContextPopup) OnContextPopup(*this, position);
        return true;
    }
    return Inherited::ContextPopup(position);
}

}  // namespace velmora
