// The published properties of the grid and of its columns, which are a file format: the plain grid publishes them,
// and so do the grids derived from it, which change some defaults after.
#pragma once

#include "desktop/common/grid/grid_view.h"
#include "platform/components/class_builder.h"
#include "platform/controls/published.h"
#include "platform/controls/stock/framed_control.h"

namespace velmora {

template <class Builder>
void PublishGridView(Builder& c, bool bevels) {
    using T = TCustomGridView;
    publish::Align(c);
    publish::Anchors(c);
    if (bevels) TFramedControl::PublishBevels(c);
    c.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(TBorderStyle::bsSingle);
    publish::Color(c);
    publish::Constraints(c);
    c.Property("Ctl3D", &T::Ctl3D, &T::SetCtl3D).Default(true);
    publish::DragCursor(c);
    publish::DragMode(c);
    c.Property("DoubleBuffered", &T::DoubleBuffered, &T::SetDoubleBuffered).Default(false);
    publish::Enabled(c);
    publish::Font(c);
    c.Property("Hint", &T::Hint, &T::SetHint);
    c.Property("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false);
    c.Property("ParentCtl3D", &T::ParentCtl3D, &T::SetParentCtl3D).Default(true);
    publish::ParentFont(c);
    publish::ParentShowHint(c);
    publish::PopupMenu(c);
    publish::ShowHint(c);
    publish::TabOrder(c);
    c.Property("TabStop", &T::TabStop, &T::SetTabStop).Default(true);
    publish::Visible(c);

    c.Property("AllowEdit", &T::AllowEdit, &T::SetAllowEdit).Default(false);
    c.Property("AllowSelect", &T::AllowSelect, &T::SetAllowSelect).Default(true);
    c.Property("AlwaysEdit", &T::AlwaysEdit, &T::SetAlwaysEdit).Default(false);
    c.Property("AlwaysSelected", &T::AlwaysSelected, &T::SetAlwaysSelected).Default(false);
    c.Property("CancelOnExit", &T::CancelOnExit, &T::SetCancelOnExit).Default(true);
    c.Property("CheckBoxes", &T::CheckBoxes, &T::SetCheckBoxes).Default(false);
    c.Property("CheckStyle", &T::CheckStyle, &T::SetCheckStyle).Default(TGridCheckStyle::csWin95);
    c.Property("ColumnClick", &T::ColumnClick, &T::SetColumnClick).Default(true);
    c.Object("Columns", &T::Columns, &T::SetColumns);
    c.Property("ColumnsFullDrag", &T::ColumnsFullDrag, &T::SetColumnsFullDrag).Default(false);
    c.Property("CursorKeys", &T::CursorKeys, &T::SetCursorKeys)
        .Default(TGridCursorKeys{TGridCursorKey::gkArrows, TGridCursorKey::gkMouse, TGridCursorKey::gkMouseWheel});
    c.Property("DefaultEditMenu", &T::DefaultEditMenu, &T::SetDefaultEditMenu).Default(false);
    c.Property("DefaultHeaderMenu", &T::DefaultHeaderMenu, &T::SetDefaultHeaderMenu).Default(false);
    c.Property("EndEllipsis", &T::EndEllipsis, &T::SetEndEllipsis).Default(true);
    c.Object("Fixed", &T::Fixed, &T::SetFixed);
    c.Property("FlatBorder", &T::FlatBorder, &T::SetFlatBorder).Default(false);
    c.Property("FocusOnScroll", &T::FocusOnScroll, &T::SetFocusOnScroll).Default(false);
    c.Property("GrayReadOnly", &T::GrayReadOnly, &T::SetGrayReadOnly).Default(false);
    c.Property("GridColor", &T::GridColor, &T::SetGridColor).Default(clWindow);
    c.Property("GridHint", &T::GridHint, &T::SetGridHint);
    c.Property("GridHintColor", &T::GridHintColor, &T::SetGridHintColor).Default(clGrayText);
    c.Property("GridLines", &T::GridLines, &T::SetGridLines).Default(true);
    c.Property("GridStyle", &T::GridStyle, &T::SetGridStyle)
        .Default(TGridStyles{TGridStyle::gsHorzLine, TGridStyle::gsVertLine});
    c.Object("Header", &T::Header, &T::SetHeader);
    c.Property("HideSelection", &T::HideSelection, &T::SetHideSelection).Default(false);
    c.Property("HighlightEvenRows", &T::HighlightEvenRows, &T::SetHighlightEvenRows).Default(false);
    c.Property("HighlightFocusCol", &T::HighlightFocusCol, &T::SetHighlightFocusCol).Default(false);
    c.Property("HighlightFocusRow", &T::HighlightFocusRow, &T::SetHighlightFocusRow).Default(false);
    c.Object("HorzScrollBar", &T::HorzScrollBar, &T::SetHorzScrollBar);
    c.Property("ImageIndexDef", &T::ImageIndexDef, &T::SetImageIndexDef).Default(0);
    c.Property("ImageHighlight", &T::ImageHighlight, &T::SetImageHighlight).Default(true);
    c.Property("Images", &T::Images, &T::SetImages);
    c.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
    c.Property("RightClickSelect", &T::RightClickSelect, &T::SetRightClickSelect).Default(true);
    c.Object("Rows", &T::Rows, &T::SetRows);
    c.Property("RowSelect", &T::RowSelect, &T::SetRowSelect).Default(false);
    c.Property("ShowCellTips", &T::ShowCellTips, &T::SetShowCellTips).NoDefault();
    c.Property("ShowFocusRect", &T::ShowFocusRect, &T::SetShowFocusRect).Default(true);
    c.Property("ShowGridHint", &T::ShowGridHint, &T::SetShowGridHint).Default(false);
    c.Property("ShowHeader", &T::ShowHeader, &T::SetShowHeader).Default(true);
    c.Object("VertScrollBar", &T::VertScrollBar, &T::SetVertScrollBar);
}

template <class Builder>
void PublishGridColumn(Builder& c) {
    using T = TCustomGridColumn;
    c.Property("AlignEdit", &T::AlignEdit, &T::SetAlignEdit).Default(false);
    c.Property("Alignment", &T::Alignment, &T::SetAlignment).Default(TAlignment::taLeftJustify);
    c.Property("AllowClick", &T::AllowClick, &T::SetAllowClick).Default(true);
    c.Property("AllowEdit", &T::AllowEdit, &T::SetAllowEdit).Default(true);
    c.Property("Caption", &T::Caption, &T::SetCaption);
    c.Property("CheckAlignment", &T::CheckAlignment, &T::SetCheckAlignment).Default(TAlignment::taLeftJustify);
    c.Property("CheckKind", &T::CheckKind, &T::SetCheckKind).Default(TGridCheckKind::gcNone);
    c.Property("DefaultPopup", &T::DefaultPopup, &T::SetDefaultPopup).Default(true);
    c.Property("EditMask", &T::EditMask, &T::SetEditMask);
    c.Property("EditStyle", &T::EditStyle, &T::SetEditStyle).Default(TGridEditStyle::geSimple);
    c.Property("EditWordWrap", &T::EditWordWrap, &T::SetEditWordWrap).Default(TGridEditWordWrap::ewAuto);
    c.Property("FixedSize", &T::FixedSize, &T::SetFixedSize).Default(false);
    c.Property("MaxLength", &T::MaxLength, &T::SetMaxLength).Default(0);
    c.Property("MaxWidth", &T::MaxWidth, &T::SetMaxWidth).Default(TCustomGridColumn::kMaxWidthLimit);
    c.Property("MinWidth", &T::MinWidth, &T::SetMinWidth).Default(0);
    c.Object("PickList", &T::PickList, &T::AssignPickList).StoredIf(&T::HasPickList);
    c.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
    c.Property("TabStop", &T::TabStop, &T::SetTabStop).Default(true);
    c.Property("Tag", &T::Tag, &T::SetTag).Default(0);
    c.Property("Visible", &T::Visible, &T::SetVisible).Default(true);
    c.Property("WantReturns", &T::WantReturns, &T::SetWantReturns).Default(false);
    c.Property("Width", &T::Width, &T::SetWidth).Stored(false);
    c.Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
    c.Property("DefWidth", &T::DefWidth, &T::SetDefWidth).Default(TCustomGridColumn::kDefaultWidth);
    // An older name of WantReturns, read and never written.
    c.Property("Multiline", &T::WantReturns, &T::SetWantReturns).Stored(false);
}

}  // namespace velmora
