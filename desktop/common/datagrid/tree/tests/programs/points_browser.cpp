// A window with the tree of a pump station and the grid of the folder chosen in it, over a table of points in a
// Firebird database made in the folder given as the first argument: for looking at the data grid by hand and under
// Xvfb. Rows are read and written through a provider; a posted or deleted record reaches the table at once, and rows
// dragged onto the other folder move there, one or several. Each change prints the table's rows per folder.
#include <QSplitter>
#include <cstdio>
#include <filesystem>
#include <string>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/dialogs/standard_commands.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"
#include "platform/data/sql/query_source.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"

namespace velmora {
namespace {

constexpr char kSelect[] =
    "SELECT POINT_ID, POINT_NO, POINT_NAME, DESCRIPTION, FOLDER FROM POINTS WHERE FOLDER = :FOLDER";

class TStationSource;

// One point of a folder: the row that the grid maps to it by its number.
class TPointItem : public TDataTreeItem {};

// A folder of points, whose records come from the table through a provider.
class TFolderItem : public TDataTreeItem {
public:
    TStationSource* station = nullptr;
    int folder = 0;
    TClientDataSet dataSet;

    TDataSet* GetDataSet() override;
    void LoadItems(bool mode, bool loaded, bool recursive) override;
    void DragOver(TComponent& source, bool& accept) override { accept = From(source) != nullptr; }
    void DragDrop(TComponent& source) override;

private:
    // The other folder that a point, or the grid of several of its rows, comes from.
    TFolderItem* From(TComponent& source) const;
};

class TStationSource : public TDataTreeSource {
public:
    SqlConnection connection;
    SqlTransaction transaction{connection};
    TFolderItem* folders[2] = {};

    void Create(const std::filesystem::path& file) {
        std::filesystem::remove(file);
        connection.Create({.database = file.string()});
        Run("CREATE TABLE POINTS (POINT_ID INTEGER NOT NULL PRIMARY KEY, POINT_NO INTEGER NOT NULL, "
            "POINT_NAME VARCHAR(30), DESCRIPTION VARCHAR(40), FOLDER INTEGER NOT NULL)");
        for (int i = 1; i <= 60; ++i) {
            const bool pump = i <= 40;
            const std::string name = (pump ? "Насос "_cp : "Задвижка "_cp) + std::to_string(pump ? 41 - i : i - 40);
            Run("INSERT INTO POINTS VALUES (?, ?, ?, ?, ?)",
                {i * 10, i, name, i % 3 == 0 ? "Резервный"_cp : "Основной"_cp, pump ? 1 : 2});
        }
    }

    void Run(std::string_view sql, std::initializer_list<SqlValue> values = {}) {
        SqlTransaction own{connection, TransactionMode::ReadWrite};
        ExecuteSql(own, sql, values);
        own.Commit();
    }

    std::vector<SqlRow> Rows(int folder) {
        SqlTransaction own{connection, TransactionMode::ReadOnly};
        return QueryRows(own, "SELECT POINT_ID, POINT_NO, POINT_NAME FROM POINTS WHERE FOLDER = ? ORDER BY POINT_NO",
                         {folder});
    }

    void Report() {
        for (TFolderItem* item : folders) {
            std::printf("folder %d:", item->folder);
            for (const SqlRow& row : Rows(item->folder)) std::printf(" %d", row[1].AsInteger());
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    TDataTreeItem* CreateRootItem() override {
        auto* root = TDataTreeItem::Create<TDataTreeItem>(nullptr);
        root->SetCapability(TDataTreeCapability::HasChildren, true);
        auto* station = TDataTreeItem::Create<TDataTreeItem>(root);
        station->SetItemName("Насосная станция"_cp);
        station->SetCapability(TDataTreeCapability::HasChildren, true);
        station->SetImageIndex(1);
        const char* names[] = {"Насосы"_cp, "Задвижки"_cp};
        for (int i = 0; i < 2; ++i) {
            TFolderItem* folder = folders[i] = TDataTreeItem::Create<TFolderItem>(station);
            folder->station = this;
            folder->folder = i + 1;
            folder->SetItemName(names[i]);
            folder->SetImageIndex(2);
            folder->SetEmptyText("Папка пуста"_cp);
            for (const TDataTreeCapability capability :
                 {TDataTreeCapability::Drop, TDataTreeCapability::DeleteItems, TDataTreeCapability::DragItems})
                folder->SetCapability(capability, true);
        }
        root->LoadItems(false, false, false);
        station->LoadItems(false, false, false);
        return root;
    }

    // A point as a disc, the image of every row, then a station and a folder.
    void LoadImages(TImageList& images) override {
        TBitmap point{images.Width(), images.Height()};
        for (int y = 0; y < images.Height(); ++y) {
            for (int x = 0; x < images.Width(); ++x) {
                if ((x - 8) * (x - 8) + (y - 8) * (y - 8) <= 20) point.SetPixel(x, y, ToPixel(TColor{0x30A030}));
            }
        }
        images.Add(point);
        for (const TColor color : {TColor{0x806040}, TColor{0x0080C0}}) {
            TBitmap picture{images.Width(), images.Height()};
            for (int y = 4; y < 13; ++y) {
                for (int x = 1; x < 15; ++x) picture.SetPixel(x, y, ToPixel(color));
            }
            for (int x = 1; x < 7; ++x) picture.SetPixel(x, 3, ToPixel(color));
            images.Add(picture);
        }
    }
};

TDataSet* TFolderItem::GetDataSet() {
    if (dataSet.Active()) return &dataSet;
    dataSet.SetProvider(
        std::make_shared<TDataSetProvider>(std::make_shared<QuerySource>(station->transaction, kSelect)));
    dataSet.Request.params.Set("FOLDER", folder);
    // A new point takes the next free key and number and this folder.
    dataSet.BeforePost = [this](TDataSet& points) {
        SqlTransaction own{station->connection, TransactionMode::ReadOnly};
        const int last = QueryValue(own, "SELECT MAX(POINT_ID) FROM POINTS").AsInteger();
        if (points.FieldByName("POINT_ID").IsNull()) points.FieldByName("POINT_ID").SetValue(last + 10);
        if (points.FieldByName("POINT_NO").IsNull()) points.FieldByName("POINT_NO").SetValue(last / 10 + 1);
        if (points.FieldByName("FOLDER").IsNull()) points.FieldByName("FOLDER").SetValue(folder);
    };
    const auto apply = [this](TDataSet&) {
        dataSet.ApplyUpdates();
        station->Report();
        LoadItems(false, true, false);
    };
    dataSet.AfterPost = apply;
    dataSet.AfterDelete = apply;
    // Declared fields keep their labels when the data set is opened again after a drop.
    const std::pair<FieldDef, const char*> fields[] = {
        {{.name = "POINT_ID", .key = true}, "Код"_cp},
        {{.name = "POINT_NO"}, "Номер"_cp},
        {{.name = "POINT_NAME", .type = FieldType::String, .size = 30}, "Имя точки"_cp},
        {{.name = "DESCRIPTION", .type = FieldType::String, .size = 40}, "Описание"_cp},
        {{.name = "FOLDER"}, nullptr}};
    for (const auto& [definition, label] : fields) {
        TField& field = dataSet.AddField(definition);
        if (label != nullptr) field.DisplayLabel = label;
        field.Visible = label != nullptr;
    }
    dataSet.Open();
    return &dataSet;
}

void TFolderItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    BeginUpdate();
    while (GetItemCount() > 0) GetItem(0)->Free();
    for (const SqlRow& row : station->Rows(folder)) {
        auto* point = Create<TPointItem>(this);
        point->SetItemId(row[0].AsInteger());
        point->SetItemNo(row[1].AsInteger());
        point->SetItemName(row[2].AsText());
        point->SetCapability(TDataTreeCapability::Drag, true);
        point->SetCapability(TDataTreeCapability::ShownInTree, false);
        point->SetImageIndex(0);
    }
    TDataTreeItem::LoadItems(mode, loaded, recursive);
    EndUpdate();
}

TFolderItem* TFolderItem::From(TComponent& source) const {
    TDataTreeItem* container = nullptr;
    if (auto* point = dynamic_cast<TPointItem*>(&source)) container = point->ParentItem();
    if (auto* grid = dynamic_cast<TDataDBGridView*>(&source)) container = grid->ShownItem();
    auto* from = dynamic_cast<TFolderItem*>(container);
    return from != this ? from : nullptr;
}

void TFolderItem::DragDrop(TComponent& source) {
    TFolderItem* from = From(source);
    if (from == nullptr) return;
    std::vector<int> points;
    if (auto* point = dynamic_cast<TPointItem*>(&source)) points.push_back(point->ItemId());
    if (auto* grid = dynamic_cast<TDataDBGridView*>(&source)) {
        for (const TBookmark bookmark : grid->SelectedRows().Bookmarks()) {
            from->dataSet.GotoBookmark(bookmark);
            points.push_back(from->dataSet.FieldByName("POINT_ID").AsInteger());
        }
    }
    for (const int point : points) station->Run("UPDATE POINTS SET FOLDER = ? WHERE POINT_ID = ?", {folder, point});
    for (TFolderItem* changed : std::initializer_list<TFolderItem*>{from, this}) {
        if (changed != nullptr && changed->dataSet.Active()) {
            changed->dataSet.Close();
            changed->dataSet.Open();
        }
    }
    station->Report();
    station->Refresh(false);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    if (argc < 2) {
        std::fprintf(stderr, "usage: points_browser FOLDER\n");
        return 2;
    }
    PrepareEngine();
    DesktopApplication application{argc, argv, "Точки проекта"_cp};
    auto source = NewOwned<TStationSource>();
    source->Create(std::filesystem::path{argv[1]} / "points.fdb");
    auto* tree = new TDataTreeView;
    auto* grid = New<TDataDBGridView>(nullptr);
    grid->ItemNoField = "POINT_NO";
    grid->ItemIdField = "POINT_ID";
    grid->ItemNameField = "POINT_NAME";
    grid->SetMultiSelect(true);
    grid->SetColumnClick(true);
    grid->Header().SetFlat(false);
    QSplitter window;
    window.addWidget(tree);
    window.addWidget(new ControlHost{*grid});
    window.resize(820, 460);
    window.setSizes({220, 600});
    window.setWindowTitle(QString::fromUtf16(u"Точки проекта"));
    // The search commands, under their usual keys, for whichever view has the focus.
    for (TCustomCommonAction* const command : std::initializer_list<TCustomCommonAction*>{
             new TCommonFind{&window}, new TCommonFindNext{&window}, new TCommonFindPrev{&window}}) {
        SetStandardLook(*command);
    }
    tree->SetDataSource(source.Get());
    grid->SetDataTree(tree);
    window.show();
    source->Report();
    return Application::exec();
}
