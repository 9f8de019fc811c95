// 100,000 records in a data grid: sorted by another column and selected whole or as one range; the tree of 50,000
// children expanded and refreshed with the selection at its end.
#include <string>

#include "bench/grid/figures.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/datatree/views/tests/test_tree.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/reports/grid_view_source.h"
#include "desktop/common/reports/report.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora::bench {
namespace {

constexpr int kRecords = 100'000;
constexpr int kTreeItems = 50'000;
constexpr int kRuns = 5;
constexpr Seconds kRecordsTarget{2.0};
constexpr Seconds kTreeTarget{1.0};

std::shared_ptr<MemoryTable> Records() {
    const std::vector<FieldDef> fields{{.name = "ID", .key = true},
                                       {.name = "NAME", .type = FieldType::String, .size = 30},
                                       {.name = "VALUE", .type = FieldType::Float}};
    std::vector<Record> rows(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        AppendValue(rows[i], fields[0], i);
        // Names in another order than the keys, so that a sort has work to do.
        AppendValue(rows[i], fields[1], "Point " + std::to_string((i * 7919) % kRecords));
        AppendValue(rows[i], fields[2], i * 0.5);
    }
    return std::make_shared<MemoryTable>(fields, rows);
}

}  // namespace

void MeasureDataGrid(Report& report) {
    TClientDataSet dataSet;
    dataSet.SetProvider(std::make_shared<TDataSetProvider>(Records()));
    dataSet.Open();
    TDataSource source{&dataSet};
    const auto grid = NewOwned<TDBGridView>();
    grid->SetSize({1024, 768});
    grid->SetMultiSelect(true);
    grid->SetDataSource(&source);

    bool descending = false;
    report.AtMost("100,000 records sorted by a column",
                  MedianTime(kRuns,
                             [&] {
                                 descending = !descending;
                                 const std::string name = descending ? "IDX_NAME_DESC" : "IDX_NAME_ASC";
                                 dataSet.ClearIndexDefs();
                                 dataSet.AddIndex(name, "NAME;ID", {.descending = descending});
                                 dataSet.SetIndexName(name);
                             }),
                  kRecordsTarget);
    report.AtMost("100,000 records selected all at once", MedianTime(kRuns, [&] { grid->SelectAllRecords(); }),
                  kRecordsTarget);
    report.AtMost("100,000 records selected as one range",
                  MedianTime(kRuns,
                             [&] {
                                 dataSet.First();
                                 grid->StepRecords(0, {});
                                 grid->StepRecords(kRecords, {TShift::ssShift});
                             }),
                  kRecordsTarget);
    if (grid->SelectedRows().Count() != kRecords) report.AtMost("records left out of the range", 1.0, 0.0, "");

    const auto folder = CreateUniqueFolder(TemporaryFolder(), "grid_bench");
    if (!folder) return report.AtMost("a folder for the export", 1.0, 0.0, "");
    TtrDBGVDataSet rows;
    rows.SetDBGridView(grid.Get());
    TtrReport exporter;
    exporter.SetDataSet(&rows);
    const std::string file = (*folder / "records.csv").string();
    bool exported = true;
    report.AtMost("100,000 records exported to CSV",
                  MedianTime(kRuns, [&] { exported = exporter.ExportToFile(file) && exported; }), kRecordsTarget);
    if (!exported || std::filesystem::file_size(file) < static_cast<std::uintmax_t>(kRecords) * 10) {
        report.AtMost("records missing from the export", 1.0, 0.0, "");
    }
    std::filesystem::remove_all(*folder);
}

void MeasureDataTree(Report& report) {
    TestTree tree;
    std::vector<std::string>& names = tree.children["Folder"];
    for (int i = 0; i < kTreeItems; ++i) names.push_back("Item " + std::to_string(i));
    tree.children[""] = {"Folder"};
    const auto source = NewOwned<TTestTreeSource>(&tree);
    TDataTreeView view;
    view.ShowFirstLevel = false;
    view.resize(400, 600);
    view.SetDataSource(source.Get());
    QTreeWidgetItem* folder = view.topLevelItem(0);
    report.AtMost("a tree of 50,000 items expanded", Time([&] { folder->setExpanded(true); }), kTreeTarget);
    view.SelectNode(folder->child(folder->childCount() - 1));
    names.push_back("Item new");
    report.AtMost("a tree of 50,000 items refreshed", Time([&] { source->Refresh(false); }), kTreeTarget);
    if (folder->childCount() != kTreeItems + 1 || view.GetSelectedItem()->ItemName() != names[kTreeItems - 1]) {
        report.AtMost("refresh lost nodes or the selection", 1.0, 0.0, "");
    }
    view.OnTextNotFound = [](const std::string&) {};
    view.SelectNode(folder);
    report.AtMost("a tree of 50,000 items searched",
                  Time([&] { view.FindText("missing", {TFindOption::frDown}, false); }), kTreeTarget);
}

}  // namespace velmora::bench
