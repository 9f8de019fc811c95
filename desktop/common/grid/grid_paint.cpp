// Painting: the order of the parts, the look of a cell (colours, check box, image, text), grid lines, the fixed
// columns, the focus frame, the empty area and the hint of an empty grid. Only what the canvas's clip shows is drawn,
// so a page of any grid costs the same.
#include <array>

#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/base/strings.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/controls/services/exception_guard.h"

namespace velmora {
namespace {

constexpr int kThemedSelectionShift = 8;
constexpr int kGridLineShift = 64;
constexpr int kThemedLineShift = 24;
constexpr TPoint kGridHintOffset{3, 4};
constexpr int kFixedEmptyOverhang = 2;

bool IsDotPattern(const TBrush& brush) {
    return brush.pattern != nullptr;
}

std::shared_ptr<const TBitmap> DotPattern(TColor first, TColor second) {
    auto pattern = std::make_shared<TBitmap>(2, 2);
    TBitmapCanvas canvas{*pattern};
    canvas.FillRect({0, 0, 2, 2}, second);
    canvas.SetPixel({0, 0}, first);
    canvas.SetPixel({1, 1}, first);
    return pattern;
}

}  // namespace

// Colours

TColor TCustomGridView::ShiftColor(TColor color, int delta) {
    return AdjustColorBrightness(color, delta);
}

bool TCustomGridView::ThemedSelection() const {
    // The themed list selection has no part of its own here: the classic highlight stands for it.
    return false;
}

bool TCustomGridView::IsRowMarked(int row) const {
    return rowSelect_ && row == cursorCell_.Row;
}

bool TCustomGridView::IsCellMarked(TGridCell cell) {
    return (cursorSelected_ && IsCellFocused(cell) && ShowsFocusFrame()) || IsRowMarked(cell.Row);
}

bool TCustomGridView::IsAlternateRow(TGridCell cell) const {
    return cell.Row % 2 == 1;
}

void TCustomGridView::GetCellColors(TGridCell cell, TCanvas& canvas) {
    const bool editingHere = IsEditorCell(cell);
    const bool focusedRow = cell.Row == cursorCell_.Row && !(IsCellFocused(cell) && editingHere);
    const bool themed = Themed();
    const int themedLight = themed ? kThemedSelectionShift : 0;
    if (cell.Col >= 0 && cell.Col < fixed_->Count()) {
        canvas.font = fixed_->Font().Data();
        TColor color = fixed_->Color();
        if (color == clBtnFace && themed) color = ShiftColor(color, kThemedSelectionShift);
        if (fixed_->GridColor() && themed && highlightEvenRows_ && IsAlternateRow(cell))
            color = ShiftColor(color, -kThemedSelectionShift);
        if (fixed_->GridColor() && highlightFocusRow_ && focusedRow) color = ShiftColor(clBtnFace, themedLight);
        canvas.brush = TBrush{.color = color};
        if (grayReadOnly_ && GetCellReadOnly(cell)) canvas.font.color = clGrayText;
    } else {
        canvas.brush = TBrush{.color = Color()};
        canvas.font = Font().Data();
        if (!Enabled() || (grayReadOnly_ && GetCellReadOnly(cell))) canvas.font.color = clGrayText;
        if (Enabled() && IsCellMarked(cell) && !editingHere) {
            if (!ThemedSelection()) {
                if (HasFocusWithin() || EditorHasFocus()) {
                    canvas.brush.color = clHighlight;
                    canvas.font.color = clHighlightText;
                } else if (!hideSelection_) {
                    canvas.brush.color = clBtnFace;
                }
            }
        } else {
            // The focused row's colour wins over the band of alternate rows.
            if (themed && highlightEvenRows_ && IsAlternateRow(cell))
                canvas.brush.color = ShiftColor(canvas.brush.color, -kThemedSelectionShift);
            if (highlightFocusRow_ && focusedRow) canvas.brush.color = ShiftColor(clBtnFace, themedLight);
        }
    }
    if (OnGetCellColors) OnGetCellColors(*this, cell, canvas);
}

TColor TCustomGridView::GetGridLineColor(TColor bkColor) {
    TColor color;
    if (Themed()) {
        color = ShiftColor(Color(), -kThemedLineShift);
    } else {
        color = gridColor_;
        if (ColorToRGB(color) == ColorToRGB(bkColor)) color = ShiftColor(color, -kGridLineShift);
    }
    if (OnGetGridColor) OnGetGridColor(*this, color);
    return color;
}

TColor TCustomGridView::GetFixedLineColor() {
    if (fixed_->GridColor()) return GetGridLineColor(Color());
    return cl3DLight;
}

TColor TCustomGridView::GetDividerColor() {
    return GetFixedLineColor();
}

std::string TCustomGridView::GetGridHint() {
    std::string value = gridHint_;
    if (OnGetGridHint) OnGetGridHint(*this, value);
    return value;
}

bool TCustomGridView::GridHintShown() const {
    return showGridHint_ && rows_->Count() == 0;
}

// Images and check boxes of cells

int TCustomGridView::GetCellImage(TGridCell cell, int& overlayIndex) {
    overlayIndex = -1;
    if (!images_) return -1;
    int index = cell.Col == GetFirstVisibleColumn() ? imageIndexDef_ : -1;
    if (OnGetCellImage) OnGetCellImage(*this, cell, index);
    if (OnGetCellImageEx) OnGetCellImageEx(*this, cell, index, overlayIndex);
    return index;
}

TPoint TCustomGridView::GetCellImageIndent(TGridCell cell) {
    TPoint indent{ImageOffsetX, ImageOffsetY};
    if (gridLines_ && HasFixedColumns() && !fixed_->Flat() && !Themed()) ++indent.y;
    if (OnGetCellImageIndent) OnGetCellImageIndent(*this, cell, indent);
    return indent;
}

TRect TCustomGridView::GetCellImageArea(TGridCell cell) {
    if (!CellHasImage(cell)) return {};
    const TRect box = GetCellBox(cell);
    int left = box.left;
    if (CellHasCheckMark(cell)) left += GetCheckIndent(cell).x + CheckBoxWidth;
    const TPoint indent = GetCellImageIndent(cell);
    left += indent.x;
    return {left, box.top + indent.y, std::min(left + images_->Width(), box.right), box.top + images_->Height()};
}

bool TCustomGridView::CellHasImage(TGridCell cell) {
    int overlay = -1;
    return IsCellValid(cell) && images_ && GetCellImage(cell, overlay) != -1;
}

bool TCustomGridView::CellHasCheckMark(TGridCell cell) {
    return IsCellValid(cell) && checkBoxes_ && GetCheckKind(cell) != TGridCheckKind::gcNone;
}

TGridCheckKind TCustomGridView::GetCheckKind(TGridCell cell) {
    if (!checkBoxes_ || cell.Col < 0) return TGridCheckKind::gcNone;
    TGridCheckKind kind = TGridCheckKind::gcNone;
    if (cell.Col < columns_->Count()) kind = (*columns_)[cell.Col].CheckKind();
    if (OnGetCheckKind) OnGetCheckKind(*this, cell, kind);
    return kind;
}

TAlignment TCustomGridView::GetCheckAlignment(TGridCell cell) {
    TAlignment alignment = TAlignment::taLeftJustify;
    if (cell.Col >= 0 && cell.Col < columns_->Count()) {
        alignment = (*columns_)[cell.Col].CheckAlignment();
        if (OnGetCheckAlignment) OnGetCheckAlignment(*this, cell, alignment);
    }
    return alignment;
}

TPoint TCustomGridView::GetCheckIndent(TGridCell cell) {
    TPoint indent{CheckOffsetX, CheckOffsetY};
    if (gridLines_ && HasFixedColumns() && !fixed_->Flat() && !Themed()) ++indent.y;
    if (GetCheckAlignment(cell) == TAlignment::taCenter && cell.Col >= 0 && cell.Col < columns_->Count())
        indent.x = ((*columns_)[cell.Col].Width() - CheckBoxWidth) / 2 - 1;
    if (OnGetCheckIndent) OnGetCheckIndent(*this, cell, indent);
    return indent;
}

TRect TCustomGridView::GetCheckArea(TGridCell cell) {
    if (!CellHasCheckMark(cell)) return {};
    const TRect box = GetCellBox(cell);
    const TPoint indent = GetCheckIndent(cell);
    const int left = box.left + indent.x;
    return {left, box.top + indent.y, std::min(left + CheckBoxWidth, box.right), box.top + CheckBoxHeight};
}

TCheckBoxState TCustomGridView::GetCheckStateEx(TGridCell cell, bool& checkEnabled) {
    checkEnabled = true;
    TCheckBoxState state = TCheckBoxState::cbUnchecked;
    if (OnGetCheckStateEx) {
        OnGetCheckStateEx(*this, cell, state, checkEnabled);
    } else if (OnGetCheckState) {
        OnGetCheckState(*this, cell, state);
    }
    return state;
}

TCheckBoxState TCustomGridView::GetCheckState(TGridCell cell) {
    bool enabled = true;
    return GetCheckStateEx(cell, enabled);
}

bool TCustomGridView::IsCellTicked(int col, int row) {
    const TCheckBoxState state = GetCheckState(MakeCell(col, row));
    return state == TCheckBoxState::cbChecked || state == TCheckBoxState::cbGrayed;
}

void TCustomGridView::GetCheckImage(TGridCell cell, TBitmap& checkImage) {
    if (OnGetCheckImage) OnGetCheckImage(*this, cell, checkImage);
}

TPoint TCustomGridView::GetCellTextIndent(TGridCell cell) {
    TPoint indent{TextMarginLeft, TextMarginTop};
    if (CellHasCheckMark(cell) || CellHasImage(cell)) indent.x = 2;
    if (gridLines_ && HasFixedColumns() && !fixed_->Flat() && !Themed()) ++indent.y;
    if (OnGetCellTextIndent) OnGetCellTextIndent(*this, cell, indent);
    return indent;
}

// Text

namespace {

TTextFormat FormatOf(TAlignment alignment, bool multiLine, bool wordWrap, bool endEllipsis) {
    return {.alignment = alignment,
            .multiLine = multiLine || wordWrap,
            .wordWrap = wordWrap,
            .endEllipsis = endEllipsis && !wordWrap && !multiLine && alignment == TAlignment::taLeftJustify};
}

}  // namespace

void TCustomGridView::RenderText(TCanvas& canvas, const TRect& rect, TPoint indent, TAlignment alignment,
                                 bool multiLine, bool wordWrap, const std::string& text) {
    if (text.empty()) return;
    const bool oneLine = !wordWrap && !multiLine;
    // A line that fits needs neither an ellipsis nor a clip, and clips are what a painter pays most for.
    if (oneLine && endEllipsis_ && text.find_first_of("\r\n") == std::string::npos) {
        const int width = canvas.TextWidth(text);
        const int room = rect.Width() - indent.x - TextMarginRight;
        if (width <= room && canvas.TextHeight() + indent.y <= rect.Height()) {
            int x = rect.left + indent.x;
            if (alignment == TAlignment::taRightJustify) {
                x = rect.right - TextMarginRight - width;
            } else if (alignment == TAlignment::taCenter) {
                x = rect.left + indent.x + (room - width) / 2;
            }
            canvas.TextOut({x, rect.top + indent.y}, text);
            return;
        }
        // Cut short, it keeps its start, whatever its alignment: a number cut at its left would read as another.
        if (width > room) alignment = TAlignment::taLeftJustify;
    }
    if (wordWrap || multiLine || endEllipsis_) {
        const TRect area{rect.left + indent.x, rect.top + indent.y, rect.right - TextMarginRight, rect.bottom};
        const TCanvas::ClipScope clip{canvas, rect};
        DrawText(canvas, area, text, FormatOf(alignment, multiLine, wordWrap, endEllipsis_));
        return;
    }
    // Without an ellipsis too, a text that does not fit keeps its start.
    const int y = rect.top + indent.y;
    int x = rect.left + indent.x;
    const int width = canvas.TextWidth(text);
    if (width <= rect.Width() - indent.x - TextMarginRight) {
        if (alignment == TAlignment::taRightJustify) {
            x = rect.right - TextMarginRight - width;
        } else if (alignment == TAlignment::taCenter) {
            // Centred on the point half the cell's width past the indent.
            x = rect.left + indent.x + rect.Width() / 2 - width / 2;
        }
    }
    canvas.TextRect(rect, {x, y}, text);
}

void TCustomGridView::MeasureText(TCanvas& canvas, const TRect& rect, TPoint indent, TAlignment alignment,
                                  bool multiLine, bool wordWrap, const std::string& text, TRect& textRect) {
    TSize size;
    if (wordWrap || multiLine || endEllipsis_) {
        const TTextFormat format = FormatOf(alignment, multiLine, wordWrap, false);
        const int width = rect.Width() - indent.x - TextMarginRight;
        const TSize text_size = velmora::MeasureText(canvas.font, text, format, std::max(width, 0));
        size = {std::max(rect.Width(), indent.x + text_size.width + TextMarginRight), text_size.height + indent.y};
    } else {
        size = {std::max(rect.Width(), indent.x + canvas.TextWidth(text) + TextMarginRight),
                canvas.TextHeight() + indent.y};
    }
    size.height = std::max(size.height, rect.Height());
    int left = rect.left;
    if (alignment == TAlignment::taRightJustify) {
        left = rect.right - size.width;
    } else if (alignment == TAlignment::taCenter) {
        left = rect.left + (rect.Width() - size.width) / 2;
    }
    textRect = TRect::At({left, rect.top}, size);
}

TRect TCustomGridView::MeasureCellText(TGridCell cell) {
    if (cell.Col < 0 || cell.Col >= columns_->Count()) return {};
    const TCustomGridColumn& column = (*columns_)[cell.Col];
    TCanvas canvas{nullptr, {}};
    canvas.font = Font().Data();
    TPoint indent{TextMarginLeft, TextMarginTop};
    std::string text;
    if (cell.Row >= 0 && cell.Row < rows_->Count()) {
        GetCellColors(cell, canvas);
        indent = GetCellTextIndent(cell);
        text = GetCellText(cell);
    }
    TRect rect;
    if (column.WordWrap()) {
        const TRect area = GetTextArea(cell);
        rect = {0, 0, area.Width(), 0};
    }
    TRect measured;
    MeasureText(canvas, rect, indent, column.Alignment(), column.WantReturns(), column.WordWrap(), text, measured);
    return measured.Moved(-measured.left, -measured.top);
}

// Drawing primitives

void TCustomGridView::DrawRaisedFrame(TCanvas& canvas, TRect rect, int sideFlags) {
    const auto sides = [sideFlags](int wanted) {
        TBevelEdges edges;
        if ((sideFlags & wanted & kFrameLeft) != 0) edges.Include(TBevelEdge::beLeft);
        if ((sideFlags & wanted & kFrameTop) != 0) edges.Include(TBevelEdge::beTop);
        if ((sideFlags & wanted & kFrameRight) != 0) edges.Include(TBevelEdge::beRight);
        if ((sideFlags & wanted & kFrameBottom) != 0) edges.Include(TBevelEdge::beBottom);
        return edges;
    };
    const auto stroke = [&](TColor color, int wanted) {
        const TBevelEdges edges = sides(wanted);
        if (edges.Has(TBevelEdge::beLeft)) canvas.FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, color);
        if (edges.Has(TBevelEdge::beTop)) canvas.FillRect({rect.left, rect.top, rect.right, rect.top + 1}, color);
        if (edges.Has(TBevelEdge::beRight)) canvas.FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, color);
        if (edges.Has(TBevelEdge::beBottom))
            canvas.FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    };
    const auto inRightBottom = [&] {
        if ((sideFlags & kFrameRight) != 0) --rect.right;
        if ((sideFlags & kFrameBottom) != 0) --rect.bottom;
    };
    const auto inLeftTop = [&] {
        if ((sideFlags & kFrameLeft) != 0) ++rect.left;
        if ((sideFlags & kFrameTop) != 0) ++rect.top;
    };
    stroke(cl3DDkShadow, kFrameRight | kFrameBottom);
    inRightBottom();
    stroke(cl3DLight, kFrameLeft | kFrameTop);
    inLeftTop();
    stroke(clBtnShadow, kFrameRight | kFrameBottom);
    inRightBottom();
    stroke(clBtnHighlight, kFrameLeft | kFrameTop);
}

void TCustomGridView::RenderCheckMark(TCanvas& canvas, const TRect& rect, TGridCheckKind checkKind,
                                      TCheckBoxState checkState, bool checkEnabled) {
    TRect box = rect.Inflated(-1);
    box.left += 1;
    box.top += 1;
    TPartStates states;
    if (!checkEnabled) states.Include(TPartState::Disabled);
    const TPart part = checkKind == TGridCheckKind::gcRadioButton ? TPart::RadioButton : TPart::CheckBox;
    if (part == TPart::RadioButton) {
        if (checkState != TCheckBoxState::cbUnchecked) states.Include(TPartState::Checked);
    } else if (checkState == TCheckBoxState::cbChecked) {
        states.Include(TPartState::Checked);
    } else if (checkState == TCheckBoxState::cbGrayed) {
        states.Include(TPartState::Grayed);
    }
    if (checkStyle_ != TGridCheckStyle::cs3D && !Themed()) states.Include(TPartState::Flat);
    DrawPart(canvas, part, box, states);
}

void TCustomGridView::SetDotBrush(TCanvas& canvas, TColor color, bool restore) {
    if (restore) {
        if (dotBrushSet_) canvas.brush = savedBrush_;
        dotBrushSet_ = false;
        return;
    }
    if (IsDotPattern(canvas.brush) && dotBrushSet_) return;
    savedBrush_ = canvas.brush;
    dotBrushSet_ = true;
    const bool odd = horzScrollBar_->Position() % 2 != 0;
    canvas.brush = TBrush{.color = color, .pattern = odd ? DotPattern(color, Color()) : DotPattern(Color(), color)};
}

void TCustomGridView::RenderDotLines(TCanvas& canvas, const std::vector<TPoint>& points) {
    SetDotBrush(canvas, GetGridLineColor(Color()), false);
    try {
        for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
            const TPoint from = points[i];
            const TPoint to = points[i + 1];
            if (from.x == to.x) {
                canvas.FillRect({from.x, std::min(from.y, to.y), from.x + 1, std::max(from.y, to.y)});
            } else {
                canvas.FillRect({std::min(from.x, to.x), from.y, std::max(from.x, to.x), from.y + 1});
            }
        }
    } catch (...) {
        SetDotBrush(canvas, clNone, true);
        throw;
    }
    SetDotBrush(canvas, clNone, true);
}

void TCustomGridView::RenderLines(TCanvas& canvas, const std::vector<TPoint>& points, TColor color, int width) {
    if (gridStyle_.Has(TGridStyle::gsDotLines)) return RenderDotLines(canvas, points);
    // Each pair is one straight line of the pen's width: a rectangle fill is the cheapest way to draw it.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        const TPoint from = points[i];
        const TPoint to = points[i + 1];
        if (from.x == to.x) {
            canvas.FillRect({from.x, std::min(from.y, to.y), from.x + width, std::max(from.y, to.y)}, color);
        } else {
            canvas.FillRect({std::min(from.x, to.x), from.y, std::max(from.x, to.x), from.y + width}, color);
        }
    }
}

// Painting steps

int TCustomGridView::LastVisibleRowBottom() const {
    return GetRowSpan(viewOrigin_.Row + viewExtent_.Row - 1).bottom;
}

int TCustomGridView::LastVisibleColumnRight() const {
    return GetColumnSpan(viewOrigin_.Col + viewExtent_.Col - 1).right;
}

void TCustomGridView::Paint(TCanvas& canvas) {
    bool defaultDrawing = true;
    if (OnDraw) {
        try {
            OnDraw(*this, canvas, defaultDrawing);
        } catch (...) {
            ReportExceptionLater(std::current_exception());
            defaultDrawing = true;
        }
    }
    if (!defaultDrawing) return;
    const TCanvas::ClipScope clip{canvas};
    if (showHeader_ && canvas.IsVisible(GetHeaderRect())) PaintHeader(canvas);
    RenderEmptyArea(canvas);
    {
        const TCanvas::ClipScope cells{canvas};
        if (fixed_->Count() > 0 && canvas.IsVisible(GetFixedArea())) {
            RenderFixedCells(canvas);
            if (gridLines_) RenderFixedLines(canvas);
            canvas.ExcludeClip(GetFixedArea());
        }
        if (viewExtent_.Col > 0 && viewExtent_.Row > 0) {
            RenderCells(canvas);
            if (ShowsFocusFrame()) RenderFocusFrame(canvas);
        }
        if (gridLines_) RenderGridLines(canvas);
    }
    if (GridHintShown()) PaintGridHint(canvas);
    PaintSizingLine(canvas);
}

// The hint is one line under the header: a line break in it, as between the sentences of an error, becomes a blank
// so that they do not run together.
void TCustomGridView::PaintGridHint(TCanvas& canvas) {
    const std::string hint = ReplaceLineBreaks(GetGridHint());
    if (hint.empty()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.font = Font().Data();
    canvas.font.color = gridHintColor_;
    const TRect grid = GetCellsArea();
    const int left = GetColumnSpan(fixed_->Count()).left;
    canvas.TextRect(grid, {left + kGridHintOffset.x, grid.top + kGridHintOffset.y}, hint);
}

void TCustomGridView::RenderCells(TCanvas& canvas) {
    const int height = rows_->Height();
    int top = GetRowSpan(viewOrigin_.Row).top;
    const int lastRow = viewOrigin_.Row + viewExtent_.Row;
    const int lastCol = std::min(viewOrigin_.Col + viewExtent_.Col, columns_->Count());
    const TRect clip = canvas.ClipRect();
    for (int row = viewOrigin_.Row; row < lastRow; ++row, top += height) {
        if (top >= clip.bottom) break;
        if (top + height <= clip.top) continue;
        int left = GetColumnSpan(viewOrigin_.Col).left;
        for (int col = viewOrigin_.Col; col < lastCol; ++col) {
            const int width = (*columns_)[col].Width();
            if (width <= 0) continue;
            const TRect rect{left, top, left + width, top + height};
            left += width;
            if (canvas.IsVisible(rect)) RenderCell(canvas, {col, row}, rect);
        }
    }
}

void TCustomGridView::RenderCell(TCanvas& canvas, TGridCell cell, TRect rect) {
    GetCellColors(cell, canvas);
    bool defaultDrawing = true;
    if (OnDrawCell) {
        try {
            OnDrawCell(*this, canvas, cell, rect, defaultDrawing);
        } catch (...) {
            ReportExceptionLater(std::current_exception());
            defaultDrawing = true;
        }
    }
    if (defaultDrawing) RenderCellDefault(canvas, cell, rect);
}

void TCustomGridView::RenderCellDefault(TCanvas& canvas, TGridCell cell, TRect rect) {
    const TGridCheckKind kind = GetCheckKind(cell);
    int overlay = -1;
    const int image = GetCellImage(cell, overlay);
    const bool firstOfFocus =
        rowSelect_ ? (cell.Row == cursorCell_.Row && cell.Col == fixed_->Count()) : cell == cursorCell_;
    const bool spared =
        !imageHighlight_ && firstOfFocus && (canvas.brush.color == clHighlight || canvas.brush.color == clBtnFace);
    // A spared picture of the focused grid's selection is blended with it instead.
    const bool blended = spared && canvas.brush.color == clHighlight;
    TRect fill = rect;
    if (spared) {
        if (kind != TGridCheckKind::gcNone) fill.left += GetCheckIndent(cell).x + CheckBoxWidth;
        if (image != -1 && images_) fill.left += GetCellImageIndent(cell).x + images_->Width();
        fill.left = std::min(fill.left, fill.right);
    }
    canvas.FillRect(fill);
    if (kind != TGridCheckKind::gcNone) {
        if (spared) canvas.brush.color = Color();
        if (spared) canvas.FillRect({rect.left, rect.top, fill.left, rect.bottom});
        const TPoint indent = GetCheckIndent(cell);
        const int areaRight = std::min(rect.left + indent.x + CheckBoxWidth, rect.right);
        if (areaRight > rect.left) {
            const int x = rect.left + indent.x;
            const int y = rect.top + indent.y;
            const TRect box{x, y, std::min(x + CheckBoxWidth, rect.right), std::min(y + CheckBoxHeight, rect.bottom)};
            if (kind == TGridCheckKind::gcUserDefine) {
                UserCheckBitmap = TBitmap{box.Width(), box.Height()};
                GetCheckImage(cell, UserCheckBitmap);
                if (!UserCheckBitmap.Empty()) canvas.Draw(box.TopLeft(), UserCheckBitmap);
            } else {
                bool enabled = true;
                const TCheckBoxState state = GetCheckStateEx(cell, enabled);
                RenderCheckMark(canvas, box, kind, state, enabled);
            }
        }
        rect.left = areaRight;
    }
    if (image != -1 && images_) {
        const TPoint indent = GetCellImageIndent(cell);
        const int areaRight = std::min(rect.left + indent.x + images_->Width(), rect.right);
        if (areaRight > rect.left) {
            const TCanvas::ClipScope clip{canvas, {rect.left, rect.top, areaRight, rect.bottom}};
            const TPoint at{rect.left + indent.x, rect.top + indent.y};
            if (overlay >= 0) {
                images_->DrawOverlay(canvas, at, image, overlay, Enabled());
            } else if (blended) {
                images_->DrawSelected(canvas, at, image);
            } else {
                images_->Draw(canvas, at, image, Enabled());
            }
        }
        rect.left = areaRight;
    }
    if (IsEditorCell(cell) && !ShowsFocusFrame()) return;
    if (rect.Empty()) return;
    const TCustomGridColumn& column = (*columns_)[cell.Col];
    RenderText(canvas, rect, GetCellTextIndent(cell), column.Alignment(), column.WantReturns(), column.WordWrap(),
               GetCellText(cell));
}

void TCustomGridView::RenderGridLines(TCanvas& canvas) {
    const TRect grid = GetCellsArea();
    const int height = rows_->Height();
    const bool listView = gridStyle_.Has(TGridStyle::gsListViewLike);
    std::vector<TPoint> points;
    if (gridStyle_.Has(TGridStyle::gsVertLine) && viewExtent_.Col > 0) {
        const int bottom = gridStyle_.Has(TGridStyle::gsFullVertLine) || listView
                               ? grid.bottom
                               : (viewExtent_.Row > 0 ? LastVisibleRowBottom() : grid.top);
        int right = GetColumnSpan(viewOrigin_.Col).left;
        for (int col = viewOrigin_.Col; col < viewOrigin_.Col + viewExtent_.Col; ++col) {
            const int width = (*columns_)[col].Width();
            right += width;
            if (width <= 0) continue;
            points.push_back({right - GridLineThickness, grid.top});
            points.push_back({right - GridLineThickness, bottom});
        }
    }
    if (gridStyle_.Has(TGridStyle::gsHorzLine) && height > 0) {
        const int left = GetFixedArea().right;
        const int right =
            gridStyle_.Has(TGridStyle::gsFullHorzLine) || listView ? grid.right : LastVisibleColumnRight();
        const int count = listView ? grid.Height() / height + 1 : viewExtent_.Row;
        int bottom = GetRowSpan(viewOrigin_.Row).top;
        for (int i = 0; i < count; ++i) {
            bottom += height;
            points.push_back({left, bottom - GridLineThickness});
            points.push_back({right, bottom - GridLineThickness});
        }
    }
    RenderLines(canvas, points, GetGridLineColor(Color()), GridLineThickness);
}

void TCustomGridView::RenderFixedCells(TCanvas& canvas) {
    const TRect fixedArea = GetFixedArea();
    const int height = rows_->Height();
    int top = GetRowSpan(viewOrigin_.Row).top;
    for (int row = viewOrigin_.Row; row < viewOrigin_.Row + viewExtent_.Row; ++row, top += height) {
        int left = fixedArea.left;
        for (int col = 0; col < fixed_->Count(); ++col) {
            const int width = (*columns_)[col].Width();
            const TRect rect{left, top, left + width, top + height};
            left += width;
            if (width > 0 && canvas.IsVisible(rect)) RenderCell(canvas, {col, row}, rect);
        }
    }
    const bool fullVert = gridStyle_.Has(TGridStyle::gsFullVertLine);
    if ((fixed_->Flat() || Themed()) && (fixed_->ShowDivider() || fullVert)) {
        const int x = fixedArea.right - 1;
        if (fixed_->GridColor() || Themed()) {
            RenderLines(canvas,
                        {{x - GridLineThickness + 1, fixedArea.top}, {x - GridLineThickness + 1, fixedArea.bottom}},
                        GetDividerColor(), GridLineThickness);
        } else {
            const int rowsBottom = viewExtent_.Row > 0 ? LastVisibleRowBottom() : fixedArea.top;
            canvas.FillRect({x - 1, fixedArea.top, x, rowsBottom}, clBtnShadow);
            canvas.FillRect({x, fixedArea.top, x + 1, rowsBottom}, clBtnHighlight);
            canvas.FillRect({x - 1, rowsBottom, x, fixedArea.bottom}, GetGridLineColor(Color()));
        }
    }
}

void TCustomGridView::RenderFixedLines(TCanvas& canvas) {
    const TRect fixedArea = GetFixedArea();
    const int height = rows_->Height();
    const bool listView = gridStyle_.Has(TGridStyle::gsListViewLike);
    const int rowsBottom = viewExtent_.Row > 0 ? LastVisibleRowBottom() : fixedArea.top;
    if (fixed_->Flat() || Themed()) {
        const bool lined = fixed_->GridColor() || Themed();
        std::vector<TPoint> vertical;
        std::vector<TPoint> horizontal;
        if (gridStyle_.Has(TGridStyle::gsVertLine)) {
            const int bottom = gridStyle_.Has(TGridStyle::gsFullVertLine) || listView ? fixedArea.bottom : rowsBottom;
            int right = fixedArea.left;
            for (int col = 0; col < fixed_->Count() - 1; ++col) {
                right += (*columns_)[col].Width();
                const int x = right - 2 + (lined ? 1 : 0);
                vertical.push_back({x, fixedArea.top});
                vertical.push_back({x, bottom});
            }
        }
        if (gridStyle_.Has(TGridStyle::gsHorzLine) && height > 0) {
            const int count = listView ? fixedArea.Height() / height + 1 : viewExtent_.Row;
            int bottom = GetRowSpan(viewOrigin_.Row).top;
            for (int i = 0; i < count; ++i) {
                bottom += height;
                horizontal.push_back({fixedArea.left, bottom - 1});
                horizontal.push_back({fixedArea.right - 1, bottom - 1});
            }
        }
        if (lined) {
            RenderLines(canvas, vertical, GetFixedLineColor(), GridLineThickness);
            RenderLines(canvas, horizontal, GetFixedLineColor(), GridLineThickness);
        } else {
            RenderLines(canvas, vertical, clBtnShadow, 1);
            RenderLines(canvas, horizontal, clBtnShadow, 1);
            for (TPoint& point : vertical) point.x += 1;
            for (TPoint& point : horizontal) point.y += 1;
            RenderLines(canvas, vertical, clBtnHighlight, 1);
            RenderLines(canvas, horizontal, clBtnHighlight, 1);
        }
        return;
    }
    const bool vert = gridStyle_.Has(TGridStyle::gsVertLine);
    const bool horz = gridStyle_.Has(TGridStyle::gsHorzLine);
    const int frameBottom = listView ? fixedArea.bottom : rowsBottom;
    if (vert && horz && height > 0) {
        for (int top = GetRowSpan(viewOrigin_.Row).top; top < frameBottom; top += height) {
            int left = fixedArea.left;
            for (int col = 0; col < fixed_->Count(); ++col) {
                const int width = (*columns_)[col].Width();
                DrawRaisedFrame(canvas, {left, top, left + width, top + height}, kFrameAllSides);
                left += width;
            }
        }
    } else if (vert) {
        int left = fixedArea.left;
        for (int col = 0; col < fixed_->Count(); ++col) {
            const int width = (*columns_)[col].Width();
            DrawRaisedFrame(canvas, {left, fixedArea.top, left + width, fixedArea.bottom},
                            kFrameLeft | kFrameTop | kFrameRight);
            left += width;
        }
    } else if (horz && height > 0) {
        for (int top = GetRowSpan(viewOrigin_.Row).top; top < rowsBottom; top += height)
            DrawRaisedFrame(canvas, {fixedArea.left, top, fixedArea.right, top + height}, kFrameAllSides);
        if (!listView)
            DrawRaisedFrame(canvas, {fixedArea.left, rowsBottom, fixedArea.right, fixedArea.bottom},
                            kFrameLeft | kFrameTop | kFrameRight);
    } else {
        DrawRaisedFrame(canvas, fixedArea, kFrameLeft | kFrameTop | kFrameRight);
    }
}

void TCustomGridView::RenderEmptyArea(TCanvas& canvas) {
    const TRect grid = GetCellsArea();
    const int right = viewExtent_.Col > 0 ? LastVisibleColumnRight() : GetColumnSpan(columns_->Count()).right;
    if (right < grid.right) canvas.FillRect({std::max(right, grid.left), grid.top, grid.right, grid.bottom}, Color());
    const int bottom = viewExtent_.Row > 0 ? LastVisibleRowBottom() : grid.top;
    if (bottom < grid.bottom) {
        const int fixedRight = GetFixedArea().right;
        canvas.FillRect({fixedRight, bottom, grid.right, grid.bottom}, Color());
        const bool listView = gridStyle_.Has(TGridStyle::gsListViewLike);
        if (fixed_->Count() > 0)
            canvas.FillRect({grid.left, bottom, fixedRight, grid.bottom + kFixedEmptyOverhang},
                            listView ? fixed_->Color() : Color());
    }
}

void TCustomGridView::RenderFocusFrame(TCanvas& canvas) {
    if (!showFocusRect_ || !HasFocusWithin() || viewExtent_.Row <= 0 || GetEditing() || repaintLock_ > 0) return;
    TRect area = GetCellsArea();
    area.left = GetFixedArea().right;
    const TCanvas::ClipScope clip{canvas, area};
    TRect rect = GetFocusFrame();
    if (gridLines_ && gridStyle_.Has(TGridStyle::gsVertLine)) rect.right -= GridLineThickness;
    if (gridLines_ && gridStyle_.Has(TGridStyle::gsHorzLine)) rect.bottom -= GridLineThickness;
    canvas.DrawFocusRect(rect);
}

void TCustomGridView::RenderCellFrame(TCanvas& canvas, TGridCell cell) {
    if (!IsCellInView(cell, true)) return;
    const TCanvas::InkScope ink{canvas};
    GetCellColors(cursorCell_, canvas);
    TRect area = GetCellsArea();
    area.left = GetFixedArea().right;
    const TCanvas::ClipScope clip{canvas, area};
    canvas.DrawFocusRect(GetTextArea(cell));
}

// Invalidation

void TCustomGridView::RepaintRect(const TRect& rect) {
    if (repaintLock_ > 0 || !Visible() || Parent() == nullptr || rect.Empty()) return;
    InvalidateRect(rect);
}

void TCustomGridView::InvalidateCell(TGridCell cell) {
    RepaintRect(GetCellBox(cell).Intersection(GetCellsArea()));
}

void TCustomGridView::RepaintCheck(TGridCell cell) {
    RepaintRect(GetCheckArea(cell).Intersection(GetCellsArea()));
}

void TCustomGridView::InvalidateColumn(int col) {
    RepaintRect(GetColumnBox(col).Intersection(GetCellsArea()));
}

void TCustomGridView::RepaintRow(int row) {
    RepaintRect(GetRowBox(row).Intersection(GetCellsArea()));
}

void TCustomGridView::RepaintCells() {
    if (GetEditing()) RepaintEditor();
    RepaintRect(GetCellsArea());
}

void TCustomGridView::RepaintFocus() {
    if (rows_->Count() == 0 || columns_->Count() == 0) return;
    TGridCell cell = cursorCell_;
    if (rowSelect_) cell.Col = fixed_->Count();
    TRect rect = GetFocusFrame().Union(GetCellBox(cell));
    if (highlightFocusRow_) {
        rect.left = 0;
        rect.right = ClientWidth();
    }
    RepaintRect(rect.Intersection(GetCellsArea()));
    if (highlightFocusCol_ && showHeader_ && Themed()) {
        const TRect column = GetColumnSpan(cursorCell_.Col);
        RepaintRect({column.left, 0, column.right, GetHeaderRect().bottom});
    }
}

}  // namespace velmora
