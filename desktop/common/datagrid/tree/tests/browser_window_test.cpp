// The tree and its grid side by side in one window, as the configuration tables show them: a folder of points whose
// records come through a provider, a folder that cannot be read, and the selection kept over a refresh. With
// VELMORA_TEST_PICTURES set, each step leaves a picture of the window.
#include <gtest/gtest.h>

#include <QSplitter>

#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"
#include "platform/data/testing/memory_table.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

const std::vector<FieldDef> kFields{{.name = "POINT_ID", .key = true},
                                    {.name = "POINT_NO"},
                                    {.name = "POINT_NAME", .type = FieldType::String, .size = 30},
                                    {.name = "DESCRIPTION", .type = FieldType::String, .size = 40}};

class TFolder : public TDataTreeItem {
public:
    std::shared_ptr<MemoryTable> table;
    TClientDataSet dataSet;
    bool broken = false;

    TDataSet* GetDataSet() override {
        if (table && !dataSet.Active()) {
            dataSet.SetProvider(std::make_shared<TDataSetProvider>(table));
            dataSet.Open();
        }
        return table ? &dataSet : nullptr;
    }

    void LoadItems(bool mode, bool loaded, bool recursive) override {
        if (loaded != ItemsLoaded()) return;
        if (broken) throw Exception{"Не удается загрузить список точек:\r\rсервер не отвечает."_cp};
        TDataTreeItem::LoadItems(mode, loaded, recursive);
    }
};

class TPlantSource : public TDataTreeSource {
public:
    TFolder* pumps = nullptr;
    TFolder* broken = nullptr;

    TDataTreeItem* CreateRootItem() override {
        auto* root = TDataTreeItem::Create<TDataTreeItem>(nullptr);
        root->SetCapability(TDataTreeCapability::HasChildren, true);
        auto* station = TDataTreeItem::Create<TFolder>(root);
        station->SetItemName("Насосная станция"_cp);
        station->SetCapability(TDataTreeCapability::HasChildren, true);
        station->SetImageIndex(0);
        pumps = TDataTreeItem::Create<TFolder>(station);
        pumps->SetItemName("Насосы"_cp);
        pumps->SetImageIndex(0);
        pumps->SetEmptyText("Папка пуста"_cp);
        std::vector<Record> rows;
        for (int i = 1; i <= 40; ++i) {
            Record& row = rows.emplace_back();
            AppendValue(row, kFields[0], i * 10);
            AppendValue(row, kFields[1], i);
            AppendValue(row, kFields[2], "Насос "_cp + std::to_string(41 - i));
            AppendValue(row, kFields[3], i % 3 == 0 ? "Резервный"_cp : "Основной"_cp);
        }
        pumps->table = std::make_shared<MemoryTable>(kFields, rows);
        broken = TDataTreeItem::Create<TFolder>(station);
        broken->SetItemName("Задвижки"_cp);
        broken->SetCapability(TDataTreeCapability::HasChildren, true);
        broken->SetImageIndex(1);
        broken->broken = true;
        root->LoadItems(false, false, false);
        station->LoadItems(false, false, false);
        return root;
    }

    // A folder and a broken folder, drawn.
    void LoadImages(TImageList& images) override {
        for (const TColor color : {TColor{0x0080C0}, TColor{0x2020C0}}) {
            TBitmap picture{images.Width(), images.Height()};
            for (int y = 4; y < 13; ++y) {
                for (int x = 1; x < 15; ++x) picture.SetPixel(x, y, ToPixel(color));
            }
            for (int x = 1; x < 7; ++x) picture.SetPixel(x, 3, ToPixel(color));
            images.Add(picture);
        }
    }
};

class BrowserWindow : public ::testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        tree = new TDataTreeView;
        grid = NewOwned<TDataDBGridView>().Detach();
        grid->ItemNoField = "POINT_NO";
        grid->ItemIdField = "POINT_ID";
        grid->ItemNameField = "POINT_NAME";
        grid->SetMultiSelect(true);
        splitter.addWidget(tree);
        splitter.addWidget(new ControlHost{*grid});
        splitter.resize(760, 420);
        splitter.setSizes({220, 540});
        splitter.setWindowTitle(QString::fromUtf16(u"Точки проекта"));
        tree->SetDataSource(source.Get());
        grid->SetDataTree(tree);
        Show(splitter);
    }

    void Picture(std::string_view name) {
        ProcessEvents();
        SavePicture(Screenshot(splitter), name);
    }

    TDataSet& Points() { return source->pumps->dataSet; }
    std::string Name() { return Points().FieldByName("POINT_NAME").AsString(); }

    Owned<TPlantSource> source = NewOwned<TPlantSource>();
    QSplitter splitter;
    TDataTreeView* tree = nullptr;
    TDataDBGridView* grid = nullptr;
};

TEST_F(BrowserWindow, TheGridFollowsTheTreeThroughEveryStepOfAUser) {
    tree->SelectNode(tree->NodeOf(source->pumps));
    ASSERT_TRUE(ProcessEventsUntil([&] { return grid->ShownItem() == source->pumps; }));
    EXPECT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(Name(), "Насос 1"_cp);  // ordered by name at first
    grid->SetFocus();
    Picture("browser_opened");

    PressKey(TKey::Down);
    PressKey(TKey::Down, {TShift::ssShift});
    PressKey(TKey::Down, {TShift::ssShift});
    EXPECT_EQ(grid->SelectedRows().Count(), 3);
    Picture("browser_selected");

    grid->HeaderClick(*grid->FindSection(1, 0));
    grid->HeaderClick(*grid->FindSection(1, 0));
    Points().First();
    EXPECT_EQ(Points().FieldByName("POINT_NO").AsInteger(), 40);
    grid->SetFocus();
    Picture("browser_sorted");

    PressKey(TKey::End, {TShift::ssCtrl});
    PressKey(TKey::Down);
    EXPECT_EQ(Points().State(), TDataSetState::dsInsert);
    grid->SetCol(2);
    TypeText("Новый"_cp);
    Picture("browser_appending");
    PressKey(TKey::Up);
    EXPECT_EQ(Points().RecordCount(), 41);

    answers = {TModalResult::mrYes};
    PressKey(TKey::Delete);
    EXPECT_EQ(Points().RecordCount(), 40);

    tree->SelectNode(tree->NodeOf(source->broken));
    tree->NodeOf(source->broken)->setExpanded(true);
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_EQ(messageBoxes.back().text, "Не удается загрузить список точек:\r\rсервер не отвечает."_cp);
    EXPECT_EQ(FromQt(tree->NodeOf(source->broken)->child(0)->text(0)), "?");
    Picture("browser_failed_load");

    tree->SelectNode(tree->NodeOf(source->pumps));
    source->Refresh(true);
    ASSERT_NE(tree->GetSelectedItem(), nullptr);
    EXPECT_EQ(tree->GetSelectedItem()->ItemName(), "Насосы"_cp);
    Picture("browser_refreshed");
}

}  // namespace
}  // namespace velmora
