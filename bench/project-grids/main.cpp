// The points page of the project editor on one list of 20,000 points. Measured in the same run: the page shown
// within 1.5 times opening CFG_POINTS through the server module alone; a header sort within 2 times the data set's own
// index sort; a page of all 49 columns painted in at most 16 ms, with the project server stopped, so that a paint
// that asked it would fail; one cell edit, Enter to the tree's notice, within 1.3 times a bare edit, post and apply
// of the same field.
#include <csignal>
#include <cstdio>
#include <fstream>

#include "bench/support/report.h"
#include "desktop/common/client/server_callback.h"
#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/workbench/grids/grid_frames.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/format.h"
#include "platform/firebird/statement.h"
#include "platform/ui/control_host.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "server/interfaces/constants.h"
#include "server/interfaces/socket_settings.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/project/project_builder.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using bench::Seconds;

constexpr int kPoints = 20'000;
constexpr int kRuns = 5;
constexpr double kShowOverOpening = 1.5;
constexpr double kSortOverIndex = 2.0;
constexpr Seconds kPaintLimit{0.016};
constexpr double kEditOverBare = 1.3;

constexpr char kFill[] = R"(
    EXECUTE BLOCK AS
    DECLARE N INTEGER = 1;
    BEGIN
        WHILE (N <= %d) DO
        BEGIN
            INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, DESCRIPTION, IO_TYPE, DA_TYPE, NODE_ID,
                                    EU_MIN, EU_MAX, DEADBAND, ZONE_AL)
            VALUES (1, GEN_ID(GEN_POINTS, 1), :N, 'P' || (%d - :N), 'point ' || :N, 1, 3, %d, 0, 100, 1, -2);
            N = N + 1;
        END
    END)";

template <class Item>
Item* FirstOf(TDataTreeItem& item) {
    item.LoadItems(false, false, false);
    for (TDataTreeItem* const child : item.Items()) {
        if (auto* const found = dynamic_cast<Item*>(child)) return found;
    }
    for (TDataTreeItem* const child : item.Items()) {
        if (Item* const found = FirstOf<Item>(*child)) return found;
    }
    return nullptr;
}

class Page {
public:
    Page() : project_({.name = "Grids"}) {
        project_.SetLimit(TABLE_CFG_POINTS, 1'000'000);
        const std::int32_t node = project_.AddNode("plc");
        SqlConnection database;
        database.Open({.database = project_.DatabaseName()});
        SqlTransaction transaction{database};
        transaction.Start();
        SqlStatement::ExecuteVerbatim(transaction, Format(kFill, kPoints, kPoints, node));
        transaction.Commit();
        project_.Client().Disconnect();
        source_->OnError = [](TObject&, const std::string& message, bool& handled) {
            handled = true;
            throw Exception{message};
        };
        tree_.SetDataSource(source_.Get());
        item_ = source_->OpenProject("127.0.0.1", project_.Guid(), false, project_.Name());
        points_ = FirstOf<TPointsItem>(*item_);
        if (points_ == nullptr) throw Exception{"no list of points"};
        grid_ = MakeProjectGrid(GridFrame::Points);
        grid_->SetDataTree(&tree_);
        host_ = new ControlHost{*grid_};
        host_->resize(1600, 900);
        UiTestBed::Show(*host_);
    }
    ~Page() {
        delete host_;
        grid_->Free();
        tree_.SetDataSource(nullptr);
    }

    TVelServerModule& Module() { return *item_->GetServerModule(); }

    Seconds OpenPoints() {
        Module().CloseDataSets();
        return bench::Time([&] { Module().RefreshDataSet(Module().DataSet("CFG_POINTS")); });
    }

    // From closed data sets, until the page is painted.
    Seconds ShowPage() {
        grid_->LoadItem(nullptr);
        Module().CloseDataSets();
        return bench::Time([&] {
            grid_->LoadItem(points_);
            host_->repaint();
        });
    }

    // A click on the description's header, as the user sorts.
    Seconds SortByHeader(UiTestBed& bed) {
        const TRect column = grid_->GetColumnBox(DescriptionColumn());
        const TRect header = grid_->GetHeaderRectangle();
        const TPoint at{column.left + column.Width() / 2, header.top + header.Height() / 2};
        return bench::Time([&] {
            bed.Click(*grid_, at);
            host_->repaint();
        });
    }

    Seconds IndexSort(bool descending) {
        TClientDataSet2& rows = Module().DataSet("CFG_POINTS");
        return bench::Time([&] { rows.SetIndexFieldNames(descending ? "POINT_NO" : "DESCRIPTION"); });
    }

    // Every column shown, the page repainted.
    Seconds Paint() {
        for (int i = 0; i < grid_->ColumnCount(); ++i) grid_->GetColumn(i).SetVisible(true);
        host_->resize(12000, 900);
        UiTestBed::ProcessEvents();
        return bench::Time([&] { host_->repaint(); });
    }

    // The grid's editor on the description of the first row, typed and entered.
    Seconds EditCell(UiTestBed& bed, int run) {
        const TRect cell = grid_->GetCellBox({DescriptionColumn(), 0});
        bed.Click(*grid_, cell.Center());
        UiTestBed::ProcessEvents();
        const std::string text = Format("edited %d", run);
        UiTestBed::TypeText(text);
        // Until the tree hears of the change; the repaint that follows is not part of it.
        std::optional<std::chrono::steady_clock::time_point> noticed;
        TVelCallbackLink2 link;
        link.OnChange = [&](TVelServerCallback&, const ChangeNotice&) {
            if (!noticed) noticed = std::chrono::steady_clock::now();
        };
        Module().Callback().AddLink(link);
        const auto start = std::chrono::steady_clock::now();
        UiTestBed::PressKey(TKey::Return);
        Module().Callback().RemoveLink(link);
        if (!noticed) throw Exception{"no notice of the edit"};
        const Seconds time = *noticed - start;
        TClientDataSet2& rows = Module().DataSet("CFG_POINTS");
        if (!rows.Locate("DESCRIPTION", text) || rows.ChangeCount() != 0) {
            throw Exception{"the edit was not stored: " + text};
        }
        return time;
    }

    Seconds BareEdit(int run) {
        TClientDataSet2& rows = Module().DataSet("CFG_POINTS");
        rows.First();
        return bench::Time([&] {
            rows.Edit();
            rows.FieldByName("DESCRIPTION").SetText(Format("bare %d", run));
            rows.Post();
            rows.ApplyUpdates();
        });
    }

private:
public:
    int DescriptionColumn() const {
        for (int i = 0; i < grid_->ColumnCount(); ++i) {
            if (grid_->GetColumn(i).FieldName() == "DESCRIPTION") return i;
        }
        throw Exception{"no description column"};
    }

    ProjectBuilder project_;
    Owned<TWorkbenchTreeSource> source_ = NewOwned<TWorkbenchTreeSource>();
    TDataTreeView tree_;
    TProjectItem* item_ = nullptr;
    TPointsItem* points_ = nullptr;
    TDataDBGridView* grid_ = nullptr;
    ControlHost* host_ = nullptr;
};

}  // namespace
}  // namespace velmora

int main() try {
    using namespace velmora;
    EnterSandbox();
    std::filesystem::create_directories(ProjectHubIniPath().parent_path());
    std::ofstream{ProjectHubIniPath()} << "[SocketServer]\r\nLocalAccess=1\r\n";
    ChildProcess hub = StartHub();
    UiTestBed bed;
    RegisterProjectTreeClasses();
    bench::Report report;
    Page page;
    const auto median = [](std::vector<Seconds> samples) { return bench::Percentile(std::move(samples), 0.5); };
    std::vector<Seconds> open, shown, sorted, index, edited, bare;
    for (int run = 0; run < kRuns; ++run) {
        open.push_back(page.OpenPoints());
        shown.push_back(page.ShowPage());
    }
    for (int run = 0; run < kRuns; ++run) {
        sorted.push_back(page.SortByHeader(bed));
        index.push_back(page.IndexSort(run % 2 == 1));
    }
    for (int run = 0; run < kRuns; ++run) {
        bare.push_back(page.BareEdit(run));
        edited.push_back(page.EditCell(bed, run));
    }
    report.Ratio("points page shown, 20,000 points", median(shown), "opening CFG_POINTS", median(open),
                 kShowOverOpening);
    report.Ratio("header sort", median(sorted), "the data set's index sort", median(index), kSortOverIndex);
    report.Ratio("cell edit, Enter to the tree's notice", median(edited), "edit, post and apply", median(bare),
                 kEditOverBare);
    hub.Signal(SIGKILL);  // a paint that asks the server now fails
    std::vector<Seconds> painted;
    for (int run = 0; run < kRuns; ++run) painted.push_back(page.Paint());
    report.AtMost("a page of all 49 columns painted, without the server", median(painted), kPaintLimit);
    return report.ExitCode();
} catch (const std::exception& error) {
    fprintf(stderr, "project-grids: %s\n", velmora::ToUtf8(error.what()).c_str());
    return 2;
}
