// One small edit must cost the same in a large project as in a small one: a new row, and a changed field, each
// applied at once as the workbench writes them, at 1,000 and at 100,000 points. Beside each, the same row written by a
// bare prepared statement on the database, which is what the server adds its rules to.
#include <fstream>

#include "bench/support/report.h"
#include "platform/base/format.h"
#include "platform/firebird/statement.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/project/project_builder.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using bench::Seconds;

constexpr int kSmallPlant = 1'000;
constexpr int kMiddlePlant = 10'000;
constexpr int kLargePlant = 100'000;
constexpr int kRuns = 15;
constexpr double kAllowedGrowth = 1.5;
constexpr double kAllowedOverBaseline = 20;
constexpr int kSetupPoints = 5'000;
constexpr int kSignalsPerGenerator = 100;
constexpr Seconds kSetupTarget{30};
constexpr std::int32_t kSignalGenerator = 800;  // ADDR_ID of the catalogue's generator, and of one of its signals
constexpr std::int32_t kGeneratedSignal = 801;

// Every point has a signal device of its own under one generator, as a plant that reads its inputs has.
constexpr char kFillPlant[] = R"(
    EXECUTE BLOCK AS
    DECLARE N INTEGER = 1;
    DECLARE DEVICE INTEGER;
    BEGIN
        UPDATE SYS_MAX_ROWS SET MAX_ROWS = 1000000 WHERE TABLE_ID IN (%d, %d);
        WHILE (N <= %d) DO
        BEGIN
            DEVICE = GEN_ID(GEN_DEVICES, 1);
            INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, DEVICE_NAME, IE_TYPE, HW_TYPE, PARENT_ID)
            VALUES (1, %d, :DEVICE, :N + 1, 'S' || :N, 1, 1100, %d);
            INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, NODE_ID, DEVICE_ID)
            VALUES (1, GEN_ID(GEN_POINTS, 1), :N, 'P' || :N, 1, 3, %d, :DEVICE);
            N = N + 1;
        END
    END)";

// The columns that the workbench gives a new point.
Columns NewPoint(std::int32_t node, std::int32_t number) {
    return {{"POINT_NAME", Format("New%d", number)},
            {"IO_TYPE", 1},
            {"DA_TYPE", 3},
            {"NODE_ID", node},
            {"EU_MIN", 0},
            {"EU_MAX", 100}};
}

class Plant {
public:
    explicit Plant(int points) : points_(points), project_({.name = Format("Plant%d", points)}) {
        node_ = project_.AddNode("plc");
        generator_ = project_.AddDevice(node_, kNoParent, kSignalGenerator);
        database_.Open({.database = project_.DatabaseName()});
        transaction_.Start();
        SqlStatement::ExecuteVerbatim(
            transaction_, Format(kFillPlant, +TABLE_CFG_POINTS, +TABLE_CFG_DEVICES, points, node_, generator_, node_));
        transaction_.Commit();
        Open(points_table_, "CFG_POINTS");
        // The first edit after rows came from elsewhere reads them; the figures are of the edits after it.
        PointWithDevice();
        InsertedRow();
    }

    // A new point with its own signal device, each sent as the workbench sends a new row.
    Seconds PointWithDevice() {
        const int n = ++added_;
        return bench::Time([&] {
            const std::int32_t device =
                project_.AddDevice(node_, generator_, kGeneratedSignal, {{"DEVICE_NAME", Format("NewSignal%d", n)}});
            Columns point = NewPoint(node_, n);
            point.Set("POINT_NAME", Format("NewWithDevice%d", n));
            point.Set("DEVICE_ID", device);
            project_.AddPoint(Format("NewWithDevice%d", n), point);
        });
    }

    // A new row in the table that the client holds open, with the identifier that the server hands out first.
    Seconds InsertedRow() {
        const int n = ++added_;
        return bench::Time([&] {
            const DataPacket ids =
                project_.Database().AS_GetRecords("PROC_NEW_POINT_ID", {.params = {{"RECORD_COUNT", 1}}});
            const Columns point = NewPoint(node_, n);
            points_table_.Append();
            for (const auto& [name, value] : point.Items()) points_table_.FieldByName(name).SetValue(value);
            points_table_.FieldByName("CONFIG_ID").SetValue(1);
            points_table_.FieldByName("POINT_ID").SetValue(ids.rows.at(0)[0].Integer());
            points_table_.FieldByName("POINT_NO").SetValue(0);
            points_table_.Post();
            points_table_.ApplyUpdates();
        });
    }

    // One field of a row in the middle of the table, as a cell that the user edits.
    Seconds ChangedField() {
        const int n = ++added_;
        points_table_.SetRecNo(points_ / 2);
        return bench::Time([&] {
            points_table_.Edit();
            points_table_.FieldByName("DESCRIPTION").SetValue(Format("edit %d", n));
            points_table_.Post();
            points_table_.ApplyUpdates();
        });
    }

    Seconds BareInsert() {
        static constexpr char kInsert[] =
            "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, NODE_ID, EU_MIN, "
            "EU_MAX) VALUES (1, GEN_ID(GEN_POINTS, 1), ?, ?, 1, 3, ?, 0, 100)";
        const int n = ++added_;
        return Bare(insert_, kInsert, {points_ + 2 * kRuns * 10 + n, Format("Bare%d", n), node_});
    }

    Seconds BareUpdate() {
        static constexpr char kUpdate[] = "UPDATE CFG_POINTS SET DESCRIPTION = ? WHERE CONFIG_ID = 1 AND POINT_NO = ?";
        const int n = ++added_;
        return Bare(update_, kUpdate, {Format("bare %d", n), points_ / 2});
    }

private:
    void Open(TClientDataSet& rows, const std::string& provider) {
        rows.Name = provider;
        rows.ProviderName = provider;
        rows.RemoteServer = [this] { return project_.Client().GetDatabase(); };
        rows.Open();
    }

    // Prepared once; each run is one transaction, as each apply is.
    Seconds Bare(std::optional<SqlStatement>& statement, const char* sql, std::initializer_list<SqlValue> values) {
        transaction_.Start();
        if (!statement) statement.emplace(transaction_, sql);
        const Seconds time = bench::Time([&] {
            statement->Execute(values);
            transaction_.Commit();
        });
        return time;
    }

    int points_;
    int added_ = 0;
    ProjectBuilder project_;
    std::int32_t node_ = 0;
    std::int32_t generator_ = 0;
    TClientDataSet points_table_;
    SqlConnection database_;
    SqlTransaction transaction_{database_};
    std::optional<SqlStatement> insert_;
    std::optional<SqlStatement> update_;
};

using Measure = Seconds (Plant::*)();

// The plants take turns, so that a busy spell of the machine slows all of them alike.
std::vector<Seconds> Medians(std::vector<Plant*> plants, Measure measure) {
    std::vector<std::vector<Seconds>> samples(plants.size());
    for (int run = 0; run < kRuns; ++run) {
        for (std::size_t i = 0; i < plants.size(); ++i) samples[i].push_back((plants[i]->*measure)());
    }
    std::vector<Seconds> medians;
    for (auto& times : samples) medians.push_back(bench::Percentile(std::move(times), 0.5));
    return medians;
}

void CompareEdits(bench::Report& report, std::string_view name, Plant& small, Plant& large, Measure edit,
                  Measure bare) {
    const std::vector<Seconds> edits = Medians({&small, &large}, edit);
    const std::vector<Seconds> bares = Medians({&large}, bare);
    report.Ratio(Format("%s, 100,000 points", name), edits[1], "1,000 points", edits[0], kAllowedGrowth);
    report.Ratio(Format("%s, 100,000 points", name), edits[1], "the bare statement", bares[0], kAllowedOverBaseline);
}

// plantsetup over a text of points, each read from a signal device of its own, a hundred signals to a generator.
Seconds SetUpPlant(int points) {
    const ScratchFolder folder;
    std::ofstream text{folder / "project.ini"};
    text << "[project Generated]\n[limit CFG_POINTS]\nMAX_ROWS = " << points
         << "\n[limit CFG_DEVICES]\nMAX_ROWS = " << 2 * points << "\n[node plc]\n";
    for (int i = 1; i <= points; ++i) text << "[point P" << i << "]\nDEVICE = S" << i << "\n";
    for (int i = 1; i <= points; ++i) {
        const int generator = (i - 1) / kSignalsPerGenerator;
        if ((i - 1) % kSignalsPerGenerator == 0) text << "[device G" << generator << "]\nTEMPLATE = 800\n";
        text << "[device S" << i << "]\nTEMPLATE = 801\nPARENT = G" << generator << "\nN_INDEX = " << i
             << "\nF_AUTOINDEX = 0\n";
    }
    text.close();
    return bench::Time([&] {
        const ChildProcess setup{{"plantsetup", folder.Path().string()}};
        if (setup.Wait(Deadline{std::chrono::minutes{30}}) != 0)
            throw Exception{"plantsetup failed: " + setup.Errors()};
    });
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    EnterSandbox();
    const ChildProcess hub = StartHub();
    bench::Report report;
    report.AtMost("plantsetup of 5,000 points with their devices", SetUpPlant(kSetupPoints), kSetupTarget);
    Plant small{kSmallPlant};
    Plant middle{kMiddlePlant};
    Plant large{kLargePlant};

    const std::vector<Seconds> devices = Medians({&small, &middle, &large}, &Plant::PointWithDevice);
    report.Ratio("a point with its device, 10,000 points", devices[1], "1,000 points", devices[0], kAllowedGrowth);
    report.Ratio("a point with its device, 100,000 points", devices[2], "1,000 points", devices[0], kAllowedGrowth);
    CompareEdits(report, "a new row", small, large, &Plant::InsertedRow, &Plant::BareInsert);
    CompareEdits(report, "a changed field", small, large, &Plant::ChangedField, &Plant::BareUpdate);
    return report.ExitCode();
}
