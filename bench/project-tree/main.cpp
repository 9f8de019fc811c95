// The project tree on a large project and on one twice as large: 20,000 points, 5,000 devices on 10 nodes, 2,000
// events with 8,000 conditions. Measured in the same run: a configuration check and apply of twice the project takes
// at most 2.3 times as long as of the first; expanding every folder at most 2 times opening the data sets it reads,
// and twice the project at most 2.3 times the first; renaming one point with everything expanded, in twice the
// project, at most 1.3 times the same in the first; pasting 1,000 points into a node's list at most 2 times the project
// builder inserting them in one transaction.
#include <cstdio>
#include <fstream>
#include "bench/support/report.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/format.h"
#include "platform/firebird/statement.h"

#include "server/interfaces/constants.h"
#include "server/interfaces/socket_settings.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/project/project_builder.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using bench::Seconds;

constexpr int kNodes = 10;
constexpr int kPointsPerNode = 2'000;
constexpr int kDevicesPerNode = 500;
constexpr int kEventsPerNode = 200;
constexpr int kRuns = 9;  // in turn, every side once a run
constexpr double kAllowedGrowth = 2.3;
constexpr double kExpandOverOpening = 2.0;
constexpr double kRenameGrowth = 1.3;
constexpr double kPasteOverInsert = 2.0;
constexpr int kPastedPoints = 1'000;

// What expanding every folder reads.
constexpr std::string_view kTreeTables[] = {
    "INF_NODES",  "CFG_NODES",  "INF_TASKS",      "INF_TASK_NODES", "CFG_TASKS",    "INF_DEVICES", "CFG_DEVICES",
    "CFG_POINTS", "CFG_EVENTS", "CFG_CONDITIONS", "CFG_SEVERITY",   "CFG_ARCHIVES", "CFG_USERS"};

// Every item below, loaded.
void ExpandAll(TDataTreeItem& item) {
    item.LoadItems(false, false, false);
    for (TDataTreeItem* const child : std::vector{item.Items()}) ExpandAll(*child);
}

template <class Item>
Item* FirstOfType(TDataTreeItem& item, std::int32_t itemType) {
    for (TDataTreeItem* const child : item.Items()) {
        if (child->ItemType() == itemType) return dynamic_cast<Item*>(child);
        if (Item* const found = FirstOfType<Item>(*child, itemType)) return found;
    }
    return nullptr;
}
constexpr std::int32_t kSignalGenerator = 800;  // ADDR_ID of the catalogue's generator

// One node's devices under its generator, its points (the first ones read from the devices) and its analog-limit
// events with four limits each, on points of the node.
constexpr char kFillNode[] = R"(
    EXECUTE BLOCK AS
    DECLARE N INTEGER = 1;
    DECLARE DEVICE INTEGER;
    DECLARE POINT INTEGER;
    DECLARE EVENT INTEGER;
    BEGIN
        WHILE (N <= %d) DO
        BEGIN
            DEVICE = NULL;
            IF (N <= %d) THEN
            BEGIN
                DEVICE = GEN_ID(GEN_DEVICES, 1);
                INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, DEVICE_NAME, IE_TYPE, HW_TYPE,
                                         PARENT_ID)
                VALUES (1, %d, :DEVICE, 100000 + %d + :N, 'S%d_' || :N, 1, 1100, %d);
            END
            POINT = GEN_ID(GEN_POINTS, 1);
            INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, NODE_ID, DEVICE_ID,
                                    EU_MIN, EU_MAX)
            VALUES (1, :POINT, %d + :N, 'P%d_' || :N, 1, 3, %d, :DEVICE, 0, 100);
            IF (N <= %d) THEN
            BEGIN
                EVENT = GEN_ID(GEN_EVENTS, 1);
                INSERT INTO CFG_EVENTS (CONFIG_ID, NODE_ID, EVENT_ID, EVENT_NO, EVENT_TYPE, EVENT_NAME, SOURCE_POINT_ID)
                VALUES (1, %d, :EVENT, %d + :N, 5, 'E%d_' || :N, :POINT);
                INSERT INTO CFG_CONDITIONS (CONFIG_ID, EVENT_ID, CONDITION_ID, CONDITION_NO, CONDITION_TYPE,
                                            CONDITION_INDEX, CONDITION_NAME, LIMIT_VALUE)
                SELECT 1, :EVENT, GEN_ID(GEN_CONDITIONS, 1), 4 * (%d + :N - 1) + K, T, K,
                       'C' || (4 * (%d + :N - 1) + K), V FROM (
                    SELECT 1 K, 3 T, 95 V FROM RDB$DATABASE UNION ALL SELECT 2, 4, 85 FROM RDB$DATABASE
                    UNION ALL SELECT 3, 7, 5 FROM RDB$DATABASE UNION ALL SELECT 4, 8, 15 FROM RDB$DATABASE);
            END
            N = N + 1;
        END
    END)";

class Plant {
public:
    explicit Plant(int scale) : project_({.name = Format("Tree%d", scale)}) {
        for (const VELDBTABLE table : {TABLE_CFG_POINTS, TABLE_CFG_DEVICES, TABLE_CFG_EVENTS, TABLE_CFG_CONDITIONS}) {
            project_.SetLimit(table, 1'000'000);
        }
        SqlConnection database;
        database.Open({.database = project_.DatabaseName()});
        for (int node = 0; node < kNodes * scale; ++node) {
            const std::int32_t nodeId = project_.AddNode(Format("plc%d", node));
            const std::int32_t generator = project_.AddDevice(nodeId, kNoParent, kSignalGenerator);
            const int base = node * kPointsPerNode;
            SqlTransaction transaction{database};
            transaction.Start();
            SqlStatement::ExecuteVerbatim(
                transaction, Format(kFillNode, kPointsPerNode, kDevicesPerNode, nodeId, base, node, generator, base,
                                    node, nodeId, kEventsPerNode, nodeId, base, node, base, base));
            transaction.Commit();
        }
        project_.Client().Disconnect();
        {
            SqlTransaction transaction{database};
            transaction.Start();
            lastPoint_ = QueryValue(transaction, "SELECT MAX(POINT_ID) FROM CFG_POINTS").AsInteger();
            transaction.Commit();
        }
        source_->OnMessageBox = [](TObject&, const TMessageBox& box, TModalResult& result) {
            result = box.buttons.front();  // Yes to every question: the whole run is measured
        };
        source_->OnError = [](TObject&, const std::string& message, bool& handled) {
            handled = true;
            throw Exception{message};
        };
        item_ = source_->OpenProject("127.0.0.1", project_.Guid(), false, project_.Name());
        item_->LoadItems(false, false, false);
    }

    // From closed data sets, in a tree of its own.
    Seconds Expand() {
        Module().CloseDataSets();
        const Owned<TWorkbenchTreeSource> fresh = NewOwned<TWorkbenchTreeSource>();
        fresh->OnMessageBox = source_->OnMessageBox;
        fresh->OnError = source_->OnError;
        return bench::Time([&] {
            TProjectItem* const item = fresh->OpenProject("127.0.0.1", project_.Guid(), false, project_.Name());
            ExpandAll(*item);
        });
    }

    Seconds OpenDataSets() {
        TVelServerModule& module = Module();
        module.CloseDataSets();
        return bench::Time([&] {
            for (const std::string_view table : kTreeTables) module.RefreshDataSet(module.DataSet(table));
        });
    }

    // With everything expanded and the data sets just read again, as after the expanding of another tree: the rename
    // also finds its row by key in the points read anew, in proportion to the project. The lists' own look-ups, which
    // a tree keeps from its first rename on, are made before the clock starts.
    Seconds RenamePoint(int run) {
        ExpandAll(*item_);
        FirstOfType<TPointItem>(*item_, item_type::kPoint)->RenameItem(Format("FIRST%d", run));
        OpenDataSets();
        ExpandAll(*item_);
        TPointItem* const point = FirstOfType<TPointItem>(*item_, item_type::kPoint);
        return bench::Time([&] { point->RenameItem(Format("RENAMED%d", run)); });
    }

    Seconds PastePoints() {
        ExpandAll(*item_);
        auto* const node = FirstOfType<TNodeItem>(*item_, item_type::kNode);
        auto* const points = FirstOfType<TPointsItem>(*node, item_type::kPoints);
        TVelServerModule& module = Module();
        FieldLines lines;
        module.WriteHeaderSection(TransferKind::Point, lines);
        lines.push_back(Format("PointCount=%d", kPastedPoints));
        TClientDataSet2& rows = module.DataSet("CFG_POINTS");
        int number = 0;
        for (rows.First(); !rows.Eof() && number < kPastedPoints; rows.Next()) {
            module.WriteRecordSection(rows, Format("Point%d", ++number), lines);
        }
        return bench::Time([&] { points->PastePoints(lines); });
    }

    Seconds InsertPoints() {
        std::vector<Columns> rows;
        for (int i = 0; i < kPastedPoints; ++i) {
            rows.push_back({{"POINT_NAME", Format("BUILT%d_%d", inserted_, i)}, {"IO_TYPE", 1}, {"DA_TYPE", 3}});
        }
        ++inserted_;
        project_.Client().OpenProject();
        project_.Login(kAdministratorName);
        return bench::Time([&] { project_.InsertAll("CFG_POINTS", rows); });
    }

    // Deletes the points that inserting and pasting added, `added` of them, and opens the tree anew, so that every run
    // meets the project and its tree as the first one did.
    void Restore(int added) {
        {
            SqlConnection database;
            database.Open({.database = project_.DatabaseName()});
            SqlTransaction transaction{database};
            transaction.Start();
            const int deleted = ExecuteSql(transaction, "DELETE FROM CFG_POINTS WHERE POINT_ID > ?", {lastPoint_});
            transaction.Commit();
            if (deleted != added) throw Exception{Format("%d points added in a run", deleted)};
        }
        Module().CloseDataSets();
        Owned<TWorkbenchTreeSource> fresh = NewOwned<TWorkbenchTreeSource>();
        fresh->OnMessageBox = source_->OnMessageBox;
        fresh->OnError = source_->OnError;
        item_ = fresh->OpenProject("127.0.0.1", project_.Guid(), false, project_.Name());
        item_->LoadItems(false, false, false);
        source_ = std::move(fresh);
    }

    Seconds CheckAndApply() {
        return bench::Time([&] {
            item_->CheckConfiguration();
            item_->ApplyConfiguration();
        });
    }

private:
    TVelServerModule& Module() { return *item_->GetServerModule(); }

    int inserted_ = 0;
    std::int32_t lastPoint_ = 0;  // the last of the points that the project is made with
    ProjectBuilder project_;
    Owned<TWorkbenchTreeSource> source_ = NewOwned<TWorkbenchTreeSource>();
    TProjectItem* item_ = nullptr;
};

}  // namespace
}  // namespace velmora

int main() try {
    using namespace velmora;
    EnterSandbox();
    // This computer's clients, the tree among them, reach the server through its local socket.
    std::filesystem::create_directories(ProjectHubIniPath().parent_path());
    std::ofstream{ProjectHubIniPath()} << "[SocketServer]\r\nLocalAccess=1\r\n";
    const ChildProcess hub = StartHub();
    RegisterProjectTreeClasses();
    bench::Report report;
    Plant single{1};
    Plant twice{2};
    std::vector<Seconds> first, second;
    for (int run = 0; run < kRuns; ++run) {
        first.push_back(single.CheckAndApply());
        second.push_back(twice.CheckAndApply());
    }
    report.Ratio("check and apply, twice the project", bench::Percentile(second, 0.5), "the project",
                 bench::Percentile(first, 0.5), kAllowedGrowth);

    std::vector<Seconds> expand, expandTwice, open, rename, renameTwice, paste, insert;
    for (int run = 0; run < kRuns; ++run) {
        open.push_back(single.OpenDataSets());
        expand.push_back(single.Expand());
        expandTwice.push_back(twice.Expand());
        rename.push_back(single.RenamePoint(run));
        renameTwice.push_back(twice.RenamePoint(run));
        insert.push_back(single.InsertPoints());
        paste.push_back(single.PastePoints());
        single.Restore(2 * kPastedPoints);
        twice.Restore(0);
    }
    const auto median = [](std::vector<Seconds> samples) { return bench::Percentile(std::move(samples), 0.5); };
    report.Ratio("expanding every folder", median(expand), "opening its data sets", median(open), kExpandOverOpening);
    report.Ratio("expanding every folder, twice the project", median(expandTwice), "the project", median(expand),
                 kAllowedGrowth);
    report.Ratio("renaming a point, all expanded, twice the project", median(renameTwice), "the project",
                 median(rename), kRenameGrowth);
    report.Ratio("pasting 1,000 points into a node's list", median(paste), "inserting them in one transaction",
                 median(insert), kPasteOverInsert);
    return report.ExitCode();
} catch (const std::exception& error) {
    fprintf(stderr, "project-tree: %s\n", velmora::ToUtf8(error.what()).c_str());
    return 2;
}
