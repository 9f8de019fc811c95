// A report source over a data grid: its visible columns in the grid's order with their titles, the grid's own cell
// texts, and a handler that may colour a cell or leave it empty.
#pragma once

#include <QRect>
#include <functional>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/reports/data_set_source.h"

namespace velmora {

struct TtrDBGVColumn : TtrDBColumn {
    TCustomGridColumn* GridColumn = nullptr;
    int GridIndex = 0;
};

class TtrDBGVDataSet : public TtrCustomDBDataSet {
public:
    // Takes the header sections' captions and alignments as the titles.
    bool UseHeaderTitles = false;
    // May change the report's Color and Font, and clear `defaultDrawing` to leave the cell without text.
    std::function<void(TtrDBGVDataSet& sender, TGridCell cell, QRect& rect, bool& defaultDrawing)> OnDrawCell;

    // The source forgets a grid that is destroyed.
    TDBGridView* DBGridView() const { return grid_.Get(); }
    void SetDBGridView(TDBGridView* grid) { grid_ = grid; }

    TDataSet* GetDataSet() override;
    void InitColumns(TtrColumns& columns) override;
    void GetCellText(int columnIndex, TtrColumn& column, std::string& text) override;
    void PrepareCell(QRect& cell, int columnIndex, TtrColumn& column, bool& print) override;

private:
    Ref<TDBGridView> grid_;
};

}  // namespace velmora
