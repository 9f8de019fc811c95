// Report sources over grids: their visible columns in the grid's order with their titles, the grid's own cell texts,
// and a handler that may colour a cell or leave it empty. TtrDBGVDataSet walks a data grid's data set, TtrGVDataSet
// the rows of a virtual grid.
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
    TCustomDBGridView* DBGridView() const { return grid_.Get(); }
    void SetDBGridView(TCustomDBGridView* grid) { grid_ = grid; }

    TDataSet* GetDataSet() override;
    void InitColumns(TtrColumns& columns) override;
    void GetCellText(int columnIndex, TtrColumn& column, std::string& text) override;
    void PrepareCell(QRect& cell, int columnIndex, TtrColumn& column, bool& print) override;

private:
    Ref<TCustomDBGridView> grid_;
};

struct TtrGVColumn : TtrColumn {
    int GridIndex = 0;
};

class TtrGVDataSet : public TtrDataSet {
public:
    bool UseHeaderTitles = false;
    std::function<void(TtrGVDataSet& sender, TGridCell cell, QRect& rect, bool& defaultDrawing)> OnDrawCell;
    // May change the text of a cell for the report.
    std::function<void(TtrGVDataSet& sender, TGridCell cell, std::string& text)> OnGetColumnCell;

    TCustomGridView* GridView() const { return grid_.Get(); }
    void SetGridView(TCustomGridView* grid) { grid_ = grid; }
    int CurrentRow() const { return row_; }

    void PrepareCell(QRect& cell, int columnIndex, TtrColumn& column, bool& print) override;
    bool Eof() override;
    void First() override { row_ = 0; }
    void GetCellText(int columnIndex, TtrColumn& column, std::string& text) override;
    void InitColumns(TtrColumns& columns) override;
    void Next() override;
    int RecordCount() override;

private:
    Ref<TCustomGridView> grid_;
    int row_ = 0;
};

}  // namespace velmora
