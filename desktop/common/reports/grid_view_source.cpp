#include "desktop/common/reports/grid_view_source.h"

#include "desktop/common/grid/grid_header.h"

namespace velmora {
namespace {

TtrAlignment FromGrid(TAlignment alignment) {
    switch (alignment) {
        case TAlignment::taRightJustify: return TtrAlignment::Right;
        case TAlignment::taCenter: return TtrAlignment::Center;
        default: return TtrAlignment::Left;
    }
}

}  // namespace

TDataSet* TtrDBGVDataSet::GetDataSet() {
    return grid_ ? grid_->DataSet() : nullptr;
}

void TtrDBGVDataSet::InitColumns(TtrColumns& columns) {
    if (!grid_) return;
    for (int i = 0; i < grid_->ColumnCount(); ++i) {
        TCustomGridColumn& gridColumn = grid_->Column(i);
        if (!gridColumn.Visible()) continue;
        auto column = std::make_unique<TtrDBGVColumn>();
        column->GridColumn = &gridColumn;
        column->GridIndex = i;
        if (const auto* const field = dynamic_cast<const TDBGridColumn*>(&gridColumn)) {
            column->FieldName = field->FieldName();
        }
        column->Alignment = FromGrid(gridColumn.Alignment());
        column->Width = gridColumn.Width();
        const TGridHeaderSection* const section = UseHeaderTitles ? gridColumn.LeafSection() : nullptr;
        column->Title = section != nullptr ? section->Caption() : gridColumn.Caption();
        column->TitleAlignment = FromGrid(section != nullptr ? section->Alignment() : gridColumn.Alignment());
        columns.push_back(std::move(column));
    }
}

void TtrDBGVDataSet::GetCellText(int columnIndex, TtrColumn& column, std::string& text) {
    TtrCustomDBDataSet::GetCellText(columnIndex, column, text);
    if (!grid_ || !grid_->OnGetCellText) return;
    const auto* const gridColumn = dynamic_cast<const TtrDBGVColumn*>(&column);
    grid_->OnGetCellText(*grid_, TGridCell{gridColumn != nullptr ? gridColumn->GridIndex : columnIndex, 0}, text);
}

void TtrDBGVDataSet::PrepareCell(QRect& cell, int columnIndex, TtrColumn& column, bool& print) {
    TtrCustomDBDataSet::PrepareCell(cell, columnIndex, column, print);
    const auto* const gridColumn = dynamic_cast<const TtrDBGVColumn*>(&column);
    if (gridColumn == nullptr || !OnDrawCell) return;
    QRect copy = cell;
    OnDrawCell(*this, TGridCell{gridColumn->GridIndex, 0}, copy, print);
}

}  // namespace velmora
