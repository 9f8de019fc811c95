#include "desktop/common/datagrid/tree/tree_grid_view.h"

#include <gtest/gtest.h>

#include "desktop/common/datatree/views/tree_view.h"
#include "platform/components/class_info.h"
#include "platform/components/component_text.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"
#include "platform/data/testing/memory_table.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

const std::vector<FieldDef> kPointFields{{.name = "POINT_ID", .key = true},
                                         {.name = "POINT_NO"},
                                         {.name = "POINT_NAME", .type = FieldType::String, .size = 20},
                                         {.name = "KIND"}};

// A folder whose children are the rows of a table of points.
class TPointsItem : public TDataTreeItem {
public:
    std::shared_ptr<MemoryTable> table;
    TClientDataSet dataSet;
    std::vector<int> deleted;

    TDataSet* GetDataSet() override {
        if (!dataSet.Active()) {
            dataSet.SetProvider(std::make_shared<TDataSetProvider>(table));
            dataSet.Open();
        }
        return &dataSet;
    }

    void LoadItems(bool mode, bool loaded, bool recursive) override {
        if (loaded != ItemsLoaded()) return;
        BeginUpdate();
        while (GetItemCount() > 0) GetItem(0)->Free();
        for (const Record& row : table->Rows()) {
            auto* child = Create<TDataTreeItem>(this);
            child->SetItemId(row[0].Integer());
            child->SetItemNo(row[1].Integer());
            child->SetItemType(row[3].Integer());
        }
        TDataTreeItem::LoadItems(mode, loaded, recursive);
        EndUpdate();
    }

    void DeleteItems(const TStringList& rows) override {
        for (int i = 0; i < rows.Count(); ++i) {
            dataSet.GotoBookmark(StrToBookmark(rows[i]));
            deleted.push_back(dataSet.FieldByName("POINT_NO").AsInteger());
        }
    }
};

// A folder whose rows come from a data set that outlives it, and that adds a menu of its own.
class TSharedRowsItem : public TDataTreeItem {
public:
    TDataSet* rows = nullptr;
    TDataSet* GetDataSet() override { return rows; }
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* /*view*/) override { return {{.caption = "&Rows"}}; }
};

class TPointsSource : public TDataTreeSource {
public:
    TPointsItem* points = nullptr;

    void LoadImages(TImageList& images) override {
        for (int i = 0; i < 2; ++i) images.Add(TBitmap{images.Width(), images.Height()});
    }

    TDataTreeItem* CreateRootItem() override {
        auto* root = TDataTreeItem::Create<TDataTreeItem>(nullptr);
        root->SetCapability(TDataTreeCapability::HasChildren, true);
        points = TDataTreeItem::Create<TPointsItem>(root);
        points->SetItemName("Points");
        points->SetCapabilities(TDataTreeCapabilities{TDataTreeCapability::ShownInTree,
                                                      TDataTreeCapability::DeleteItems, TDataTreeCapability::DragItems,
                                                      TDataTreeCapability::Drop});
        std::vector<Record> rows;
        const std::pair<int, const char*> kRows[] = {{7, "Pump"}, {3, "Valve"}, {9, "Motor"}, {5, "Fan"}};
        for (const auto& [number, name] : kRows) {
            Record& row = rows.emplace_back();
            AppendValue(row, kPointFields[0], number * 10);
            AppendValue(row, kPointFields[1], number);
            AppendValue(row, kPointFields[2], name);
            AppendValue(row, kPointFields[3], number == 9 ? 2 : 1);
        }
        points->table = std::make_shared<MemoryTable>(kPointFields, rows);
        root->LoadItems(false, false, false);
        return root;
    }
};

class TreeGridView : public ::testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        tree.ShowFirstLevel = false;
        tree.SetDataSource(source.Get());
        grid->ItemNoField = "POINT_NO";
        grid->ItemIdField = "POINT_ID";
        grid->ItemNameField = "POINT_NAME";
        grid->SetMultiSelect(true);
        grid->SetBounds({0, 0, 400, 200});
        grid->SetDataTree(&tree);
        Show(*grid);
        tree.SelectNode(tree.NodeOf(source->points));
        ASSERT_TRUE(ProcessEventsUntil([&] { return grid->ShownItem() == source->points; }));
    }

    TDataSet& Points() { return source->points->dataSet; }
    int Number() { return Points().FieldByName("POINT_NO").AsInteger(); }
    void ClickHeader(int column) { grid->HeaderClick(*grid->FindSection(column, 0)); }

    Owned<TPointsSource> source = NewOwned<TPointsSource>();
    TDataTreeView tree;
    Owned<TDataDBGridView> grid = NewOwned<TDataDBGridView>();
};

TEST_F(TreeGridView, ARowStandsForTheChildWithItsNumberOrElseForTheContainer) {
    ASSERT_EQ(Points().RecordCount(), 4);
    EXPECT_EQ(Points().IndexName(), "IDX_POINT_NAME_ASC");  // without another order, by name
    EXPECT_EQ(grid->GetItemOfCell({0, 0})->ItemNo(), 5);
    EXPECT_EQ(grid->GetItemOfCell({0, 1})->ItemNo(), 9);
    // Children that swap their numbers, which they do not report, swap their rows.
    TDataTreeItem* pump = grid->GetItemOfCell({0, 2});
    TDataTreeItem* valve = grid->GetItemOfCell({0, 3});
    ASSERT_EQ(pump->ItemNo(), 7);
    pump->SetItemNo(3);
    valve->SetItemNo(7);
    EXPECT_EQ(grid->GetItemOfCell({0, 2}), valve);
    EXPECT_EQ(grid->GetItemOfCell({0, 3}), pump);
    grid->ItemType = 1;
    EXPECT_EQ(grid->GetItemOfCell({0, 1}), source->points);  // number 9 has another type
    grid->ItemNoField = "MISSING";
    EXPECT_EQ(grid->GetItemOfCell({0, 0}), source->points);
}

TEST_F(TreeGridView, HeaderClicksSortUpThenDownThroughANamedIndex) {
    ClickHeader(1);
    EXPECT_EQ(Points().IndexName(), "IDX_POINT_NO_ASC");
    Points().First();
    EXPECT_EQ(Number(), 3);
    ClickHeader(1);
    EXPECT_EQ(Points().IndexName(), "IDX_POINT_NO_DESC");
    Points().First();
    EXPECT_EQ(Number(), 9);
    EXPECT_EQ(grid->GetSortDirection(*grid->FindSection(1, 0)), TGridSortDirection::gsDescending);
    EXPECT_EQ(grid->GetSortDirection(*grid->FindSection(2, 0)), TGridSortDirection::gsNone);
    ClickHeader(2);
    Points().First();
    EXPECT_EQ(Points().FieldByName("POINT_NAME").AsString(), "Valve");
}

TEST_F(TreeGridView, ARefreshReturnsToTheSameKeyOrTheLongestNamePrefix) {
    Points().Locate("POINT_NO", 9);
    source->Refresh(false);
    EXPECT_EQ(Number(), 9);

    grid->SavePosition();
    Points().Locate("POINT_NO", 9);
    Points().Delete();
    Points().Append();
    Points().FieldByName("POINT_ID").SetValue(11);
    Points().FieldByName("POINT_NO").SetValue(11);
    Points().FieldByName("POINT_NAME").SetValue("Mop");
    Points().Post();
    Points().First();
    grid->RestorePosition();
    EXPECT_EQ(Points().FieldByName("POINT_NAME").AsString(), "Mop");
}

TEST_F(TreeGridView, SeveralSelectedRowsGoToTheContainerAsBookmarks) {
    grid->StepRecords(0, {});
    grid->StepRecords(2, {TShift::ssShift});
    ASSERT_EQ(grid->SelectedRows().Count(), 3);
    EXPECT_TRUE(grid->CanExecuteCommand(TCommonActionType::Delete));
    EXPECT_FALSE(grid->CanExecuteCommand(TCommonActionType::Rename));
    EXPECT_FALSE(grid->CanExecuteCommand(TCommonActionType::Undo));
    grid->ExecuteCommand(TCommonActionType::Delete);
    EXPECT_EQ(source->points->deleted, (std::vector<int>{5, 9, 7}));  // Fan, Motor, Pump
    EXPECT_EQ(grid->GetSelCount(), 3);

    // Pressed for a drag, they go as the grid, from which a target reads them.
    const TRect row = grid->GetCellBox({1, 1});
    const TPoint onRow{row.left + 5, row.top + 5};
    MouseDown(*grid, onRow);
    EXPECT_EQ(grid->GetDragItem(), grid.Get());
    MouseUp(*grid, onRow);
}

// What the status bar counts: the rows, whichever row the cursor stands on.
TEST_F(TreeGridView, TheItemCountIsTheRowsShown) {
    EXPECT_EQ(grid->GetItemsCount(), 4);
    grid->StepRecords(1, {});
    EXPECT_EQ(grid->GetItemsCount(), 4);
}

TEST_F(TreeGridView, TheSourcesPicturesFillTheGridsOwnListOnlyWhenAsked) {
    ASSERT_NE(grid->Images(), nullptr);
    EXPECT_EQ(grid->Images()->Count(), 2);
    grid->SetShowDefaultImages(false);
    EXPECT_EQ(grid->Images(), nullptr);
    grid->SetShowDefaultImages(true);
    ASSERT_NE(grid->Images(), nullptr);
    EXPECT_EQ(grid->Images()->Count(), 2);
}

TEST_F(TreeGridView, AContainerThatGoesTakesItsRowsAndTheMenuComesFromTheShownItem) {
    TClientDataSet rows;
    rows.SetProvider(std::make_shared<TDataSetProvider>(source->points->table));
    rows.Open();
    auto* shared = TDataTreeItem::Create<TSharedRowsItem>(source->GetRootItem());
    shared->SetItemName("Shared");
    shared->rows = &rows;
    tree.SelectNode(tree.NodeOf(shared));
    ASSERT_TRUE(ProcessEventsUntil([&] { return grid->ShownItem() == shared; }));
    EXPECT_EQ(grid->DataSet(), &rows);
    auto* menu = dynamic_cast<IDataTreeMainMenu*>(grid.Get());
    ASSERT_NE(menu, nullptr);
    grid->SetCursorSelected(false);
    ASSERT_EQ(menu->GetMainMenu(false).size(), 1u);
    EXPECT_EQ(menu->GetMainMenu(false)[0].caption, "&Rows");

    shared->Free();
    EXPECT_EQ(grid->ShownItem(), nullptr);
    EXPECT_EQ(grid->DataSet(), nullptr);
}

TEST_F(TreeGridView, StoredTextKeepsHowRowsMapToItemsBesideTheDataGridsSettings) {
    RegisterClasses<TDataDBGridView>();
    grid->ItemType = 3;
    grid->SetShowDefaultImages(false);
    grid->SetGridLines(false);
    const std::string text = ComponentToText(*grid);
    for (const char* stored :
         {"ItemNoField = 'POINT_NO'", "ItemIdField = 'POINT_ID'", "ItemNameField = 'POINT_NAME'", "ItemType = 3",
          "ShowDefaultImages = False", "GridLines = False", "MultiSelect = True"}) {
        EXPECT_NE(text.find(stored), std::string::npos) << stored << "\n" << text;
    }
    for (const char* left : {"ItemIndexField", "AutoClickItem", "UpdateFieldNames", "Columns"}) {
        EXPECT_EQ(text.find(left), std::string::npos) << left << "\n" << text;
    }
    auto copy = NewOwned<TDataDBGridView>();
    TextToComponent(text, *copy);
    EXPECT_EQ(copy->ItemNoField, "POINT_NO");
    EXPECT_EQ(copy->ItemType, 3);
    EXPECT_FALSE(copy->ShowDefaultImages());
}

}  // namespace
}  // namespace velmora
