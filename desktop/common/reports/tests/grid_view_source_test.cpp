#include <gtest/gtest.h>

#include "desktop/common/grid/grid_header.h"
#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/grid_view_source.h"
#include "platform/data/client_data_set.h"
#include "platform/data/provider/data_set_provider.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/files.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

class GridViewSource : public testing::Test, public UiTestBed {
protected:
    GridViewSource() {
        const std::vector<FieldDef> fields{{.name = "ID", .key = true},
                                           {.name = "NAME", .type = FieldType::String, .size = 20},
                                           {.name = "NOTE", .type = FieldType::String, .size = 10}};
        std::vector<Record> rows;
        for (int i = 1; i <= 3; ++i) {
            Record& row = rows.emplace_back();
            AppendValue(row, fields[0], i);
            AppendValue(row, fields[1], "Row " + std::to_string(i));
            AppendValue(row, fields[2], "n" + std::to_string(i));
        }
        data.SetProvider(std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(fields, rows)));
        data.Open();
        source.SetDataSet(&data);
        grid->SetDataSource(&source);
        reportSource.SetDBGridView(grid.Get());
        report.SetDataSet(&reportSource);
    }

    std::string Export() {
        const std::string file = (folder / "grid.txt").string();
        EXPECT_TRUE(report.ExportToFile(file));
        return ReadWholeFile(file).value_or("");
    }

    ScratchFolder folder;
    TClientDataSet data;
    TDataSource source;
    Owned<TDBGridView> grid = NewOwned<TDBGridView>();
    TtrDBGVDataSet reportSource;
    TtrReport report;
};

TEST_F(GridViewSource, OnlyVisibleColumnsInTheGridsOrderWithItsOwnTexts) {
    ASSERT_GE(grid->ColumnCount(), 3);
    grid->Column(0).SetVisible(false);
    grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& text) {
        if (cell.Col == 2) text = "<" + text + ">";
    };
    EXPECT_EQ(Export(), "NAME\tNOTE\r\nRow 1\t<n1>\r\nRow 2\t<n2>\r\nRow 3\t<n3>\r\n");
}

TEST_F(GridViewSource, AHandlerMayLeaveACellEmptyAndAFreedGridIsForgotten) {
    reportSource.OnDrawCell = [](TtrDBGVDataSet&, TGridCell cell, QRect&, bool& defaultDrawing) {
        if (cell.Col == 0) defaultDrawing = false;
    };
    EXPECT_NE(Export().find("Row 1"), std::string::npos);
    grid.Reset();
    EXPECT_EQ(reportSource.DBGridView(), nullptr);
}

}  // namespace
}  // namespace velmora
