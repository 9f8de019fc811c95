// What the workbench's server module adds to the bare data sets on a project of 20,000 points and devices: the
// calculated names of a view, a limit typed through a condition, the configuration check and a folder's purge.
#include "bench/support/report.h"
#include "desktop/workbench/server/server_module.h"
#include "tests/support/project/test_project.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using bench::Seconds;

constexpr int kObjects = 20'000;
constexpr int kFolderPoints = 2'000;
constexpr int kRuns = 5;
constexpr std::int32_t kAlarmZoneEvent = 5, kHighLimit = 4;
constexpr std::int32_t kEnough = 1'000'000;

class Plant {
public:
    Plant() {
        for (const VELDBTABLE table : {TABLE_CFG_POINTS, TABLE_CFG_DEVICES}) project_.SetLimit(table, kEnough);
        node_ = project_.AddNode("plc");
        std::vector<NewDevice> devices(kObjects, NewDevice{.addrId = 1});
        for (int i = 0; i < kObjects; ++i) devices[i].columns = {{"DEVICE_NAME", "d" + std::to_string(i)}};
        const std::vector<std::int32_t> deviceIds = project_.AddDevices(node_, devices);
        std::vector<Columns> points;
        for (int i = 0; i < kObjects; ++i) {
            points.push_back(
                {{"POINT_NAME", "p" + std::to_string(i)}, {"NODE_ID", node_}, {"DEVICE_ID", deviceIds[i]}});
        }
        pointIds_ = project_.AddPoints(points);
        folder_ = module_.NewAggr(0, "folder");
        std::vector<std::pair<Columns, Columns>> moves;
        for (int i = 0; i < kFolderPoints; ++i) moves.push_back({{{"POINT_ID", pointIds_[i]}}, {{"AGGR_ID", folder_}}});
        project_.UpdateAll("CFG_POINTS", moves);
        event_ = module_.NewEvent(kAlarmZoneEvent, "zone");
        module_.SetEventSourcePoint(event_, pointIds_.back());
        module_.RefreshDataSet(module_.DataSet("CFG_CONDITIONS"));
        condition_ = module_.NewCondition(event_, kHighLimit);
    }

    Seconds BareOpen() {
        return bench::MedianTime(kRuns, [&] {
            TClientDataSet points;
            points.ProviderName = "CFG_POINTS";
            points.RemoteServer = [this] { return module_.GetDatabase(); };
            points.Open();
            bench::Keep(points.RecordCount());
        });
    }

    Seconds ViewOpen() {
        return bench::MedianTime(kRuns, [&] {
            TClientDataSet2& points = module_.DataSet("CFG_POINTS");
            points.Close();
            module_.RefreshDataSet(points);
            bench::Keep(points.GetDetailDataSet(TClientDataSet2::kViewDetail).FieldByName("DEVICE_IN").AsString());
        });
    }

    Seconds BareLimitApply() {
        TClientDataSet points, conditions;
        for (auto& [rows, name] : {std::pair<TClientDataSet*, const char*>{&points, "CFG_POINTS"},
                                   std::pair<TClientDataSet*, const char*>{&conditions, "CFG_CONDITIONS"}}) {
            rows->ProviderName = name;
            rows->RemoteServer = [this] { return module_.GetDatabase(); };
            rows->Open();
        }
        points.Locate("POINT_ID", pointIds_.back());
        conditions.Locate("CONDITION_ID", condition_);
        int value = 0;
        return bench::MedianTime(kRuns, [&] {
            points.Edit();
            points.FieldByName("H_LIMIT").SetValue(++value);
            points.Post();
            conditions.Edit();
            conditions.FieldByName("MSG_TEXT").SetValue(std::to_string(value));
            conditions.Post();
            points.ApplyUpdates();
            conditions.ApplyUpdates();
        });
    }

    Seconds TypedLimitApply() {
        TClientDataSet2& conditions = module_.DataSet("CFG_CONDITIONS");
        module_.DataSet("CFG_EVENTS").Open();
        int value = 0;
        return bench::MedianTime(kRuns, [&] {
            conditions.Locate("CONDITION_ID", condition_);
            conditions.Edit();
            conditions.FieldByName("MSG_TEXT").SetValue(std::to_string(++value));
            conditions.FieldByName("LIMIT_VALUE").SetText(std::to_string(value));
            conditions.Post();
            conditions.ApplyUpdates();
        });
    }

    Seconds CheckTime() {
        module_.Services.output = [](const std::string&) {};
        return bench::MedianTime(kRuns, [&] {
            ConfigCheckCounts counts;
            module_.CheckConfiguration(counts);
        });
    }

    Seconds ReopenCheckedTime() {
        return bench::MedianTime(kRuns, [&] {
            for (const std::string_view table :
                 {"SYS_MAX_ROWS",   "INF_NODES",       "INF_TASKS",       "INF_TASK_NODES", "INF_DEVICES",
                  "INF_EU_FORMATS", "INF_EU_UNITS",    "CFG_NODES",       "CFG_TASKS",      "CFG_DEVICES",
                  "CFG_POINTS",     "CFG_TIME_ZONE",   "CFG_STATUS_BITS", "CFG_PROGRAMS",   "CFG_PROGRAM_NODE",
                  "CFG_SCHEMES",    "CFG_SCHEME_NODE", "CFG_AGGRS",       "CFG_ARCHIVES",   "CFG_USERS",
                  "CFG_GROUPS",     "CFG_CONDITIONS",  "CFG_EVENTS"}) {
                module_.RefreshDataSet(module_.DataSet(table), true);
            }
        });
    }

    // Each purge takes the folder's points out of the open rows; reopening brings them back from the server.
    std::pair<Seconds, Seconds> PurgeAndReopen() {
        std::vector<Seconds> purges, reopens;
        for (const std::string_view table :
             {"CFG_AGGRS", "CFG_POINTS", "CFG_DEVICES", "CFG_EVENTS", "CFG_CONDITIONS"}) {
            module_.RefreshDataSet(module_.DataSet(table));
        }
        for (int run = 0; run < kRuns; ++run) {
            purges.push_back(bench::Time([&] { module_.PurgeAggr(folder_); }));
            reopens.push_back(bench::Time([&] {
                module_.RefreshDataSet(module_.DataSet("CFG_POINTS"), true);
                module_.RefreshDataSet(module_.DataSet("CFG_AGGRS"), true);
            }));
        }
        return {bench::Percentile(purges, 0.5), bench::Percentile(reopens, 0.5)};
    }

private:
    ProjectBuilder project_{FreshProject()};
    TVelServerModule& module_ = project_.Module();
    std::int32_t node_ = 0, folder_ = 0, event_ = 0, condition_ = 0;
    std::vector<std::int32_t> pointIds_;
};

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    EnterSandbox();
    bench::Report report;
    Plant plant;
    report.Ratio("CFG_POINTS with its view and names", plant.ViewOpen(), "bare open", plant.BareOpen(), 2);
    report.Ratio("limit typed into a condition", plant.TypedLimitApply(), "bare apply of both rows",
                 plant.BareLimitApply(), 3);
    report.Ratio("configuration check", plant.CheckTime(), "reopening its data sets", plant.ReopenCheckedTime(), 1.5);
    const auto [purge, reopen] = plant.PurgeAndReopen();
    report.Ratio("purge of a 2,000-point folder", purge, "reopening CFG_POINTS", reopen, 0.1);
    return report.ExitCode();
}
