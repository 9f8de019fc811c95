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

template <class Column>
void AddGridColumns(TCustomGridView& grid, bool useHeaderTitles, TtrColumns& columns,
                    const std::function<void(Column&, TCustomGridColumn&)>& fill) {
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        TCustomGridColumn& gridColumn = grid.Column(i);
        if (!gridColumn.Visible()) continue;
        auto column = std::make_unique<Column>();
        column->GridIndex = i;
        column->Alignment = FromGrid(gridColumn.Alignment());
        column->Width = gridColumn.Width();
        const TGridHeaderSection* const section = useHeaderTitles ? gridColumn.LeafSection() : nullptr;
        column->Title = section != nullptr ? section->Caption() : gridColumn.Caption();
        column->TitleAlignment = FromGrid(section != nullptr ? section->Alignment() : gridColumn.Alignment());
        fill(*column, gridColumn);
        columns.push_back(std::move(column));
    }
}

}  // namespace

TDataSet* TtrDBGVDataSet::GetDataSet() {
    return grid_ ? grid_->DataSet() : nullptr;
}

void TtrDBGVDataSet::InitColumns(TtrColumns& columns) {
    if (!grid_) return;
    AddGridColumns<TtrDBGVColumn>(*grid_, UseHeaderTitles, columns,
                                  [](TtrDBGVColumn& column, TCustomGridColumn& gridColumn) {
                                      column.GridColumn = &gridColumn;
                                      if (const auto* const field = dynamic_cast<const TDBGridColumn*>(&gridColumn))
                                          column.FieldName = field->FieldName();
                                  });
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

// Over a virtual grid.

void TtrGVDataSet::PrepareCell(QRect& cell, int columnIndex, TtrColumn& column, bool& print) {
    TtrDataSet::PrepareCell(cell, columnIndex, column, print);
    const auto* const gridColumn = dynamic_cast<const TtrGVColumn*>(&column);
    if (gridColumn == nullptr || !OnDrawCell) return;
    OnDrawCell(*this, TGridCell{gridColumn->GridIndex, row_}, cell, print);
}

bool TtrGVDataSet::Eof() {
    return !grid_ || row_ >= RecordCount();
}

void TtrGVDataSet::GetCellText(int columnIndex, TtrColumn& column, std::string& text) {
    const auto* const gridColumn = dynamic_cast<const TtrGVColumn*>(&column);
    if (!grid_ || Eof()) {
        TtrDataSet::GetCellText(columnIndex, column, text);
        return;
    }
    const TGridCell cell{gridColumn != nullptr ? gridColumn->GridIndex : columnIndex, row_};
    text = grid_->GetCellText(cell);
    if (OnGetColumnCell) OnGetColumnCell(*this, cell, text);
}

void TtrGVDataSet::InitColumns(TtrColumns& columns) {
    if (!grid_) return;
    AddGridColumns<TtrGVColumn>(*grid_, UseHeaderTitles, columns, [](TtrGVColumn&, TCustomGridColumn&) {});
}

void TtrGVDataSet::Next() {
    if (grid_ && row_ < grid_->Rows().Count()) ++row_;
}

int TtrGVDataSet::RecordCount() {
    return grid_ ? grid_->Rows().Count() : 0;
}

}  // namespace velmora
