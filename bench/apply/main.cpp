// Applying a configuration, and handing out identifiers, must grow no faster than the project.
#include "bench/support/report.h"
#include "platform/base/format.h"
#include "platform/firebird/statement.h"
#include "server/sql/script_job.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using bench::Seconds;

constexpr int kSmallPlant = 10'000;
constexpr int kLargePlant = 100'000;
constexpr int kFewIdentifiers = 1'000;
constexpr int kManyIdentifiers = 10'000;
constexpr int kRuns = 3;
constexpr double kAllowedGrowth = 12;  // for ten times the work

// Every point has a channel of its own, and every tenth one an event with a condition. No device writes a point:
// an index whose keys are nearly all NULL is what tempts the optimiser into the one on CONFIG_ID alone.
constexpr char kFillPlant[] = R"(
    EXECUTE BLOCK AS
    DECLARE N INTEGER = 1;
    BEGIN
        UPDATE SYS_MAX_ROWS SET MAX_ROWS = 1000000;
        INSERT INTO CFG_NODES (CONFIG_ID, NODE_ID, NODE_NO, NODE_TYPE, NODE_OS, NODE_NAME, GUID)
        VALUES (1, 1, 1, 1, 2, 'node', 'guid');
        WHILE (N <= %d) DO
        BEGIN
            INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, IE_TYPE, HW_TYPE, PARENT_ID)
            VALUES (1, 1, :N, :N, 1, 1100, NULLIF(1, :N));
            INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, DEVICE_ID)
            VALUES (1, :N, :N, 'P' || :N, 1, 3, :N);
            IF (MOD(N, 10) = 0) THEN
            BEGIN
                INSERT INTO CFG_EVENTS (CONFIG_ID, EVENT_ID, EVENT_NO, EVENT_NAME, SOURCE_POINT_ID)
                VALUES (1, :N, :N, 'E' || :N, :N);
                INSERT INTO CFG_CONDITIONS (CONFIG_ID, EVENT_ID, CONDITION_ID, CONDITION_NO, CONDITION_NAME)
                VALUES (1, :N, :N, :N, 'C' || :N);
            END
            N = N + 1;
        END
    END)";

class Plant {
public:
    explicit Plant(int points) {
        const ScriptValues values{.connection = {.database = folder_ / "plant.fdb"}};
        CreateDatabase(DB_TYPE_PROJECT, values);
        connection_.Open(values.connection);
        transaction_.Start();
        SqlStatement::ExecuteVerbatim(transaction_, Format(kFillPlant, points));
        Apply();
    }

    Seconds ApplyTime() {
        return bench::Time([&] { Apply(); });
    }

    Seconds NumberingTime(int count) {
        return bench::MedianTime(
            kRuns, [&] { bench::Keep(QueryRows(transaction_, "SELECT * FROM PROC_NEW_POINT_ID(1, ?)", {count})); });
    }

    // The optimiser then knows the real spread of the keys, as it does after a restore.
    void MeasureIndexes() {
        const char* const ownIndexes = "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0";
        for (const SqlRow& index : QueryRows(transaction_, ownIndexes)) {
            ExecuteSql(transaction_, "SET STATISTICS INDEX " + index[0].AsText());
        }
        transaction_.Commit();
        connection_.Open({.database = folder_ / "plant.fdb"});
        transaction_.Start();
    }

private:
    void Apply() {
        ExecuteSql(transaction_, "EXECUTE PROCEDURE PROC_CFG_APPLY('guid', 45000, '', '')");
        transaction_.Commit();
        transaction_.Start();
    }

    ScratchFolder folder_;
    SqlConnection connection_;
    SqlTransaction transaction_{connection_};
};

// The two take turns, so that a busy spell of the machine slows both.
void CompareApplies(bench::Report& report, std::string_view name, Plant& small, Plant& large) {
    constexpr double kMedian = 0.5;
    std::vector<Seconds> smallTimes;
    std::vector<Seconds> largeTimes;
    for (int run = 0; run < kRuns; ++run) {
        smallTimes.push_back(small.ApplyTime());
        largeTimes.push_back(large.ApplyTime());
    }
    report.Ratio(name, bench::Percentile(largeTimes, kMedian), "10,000 points", bench::Percentile(smallTimes, kMedian),
                 kAllowedGrowth);
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    EnterSandbox();
    bench::Report report;
    Plant small{kSmallPlant};
    Plant large{kLargePlant};

    CompareApplies(report, "apply 100,000 points", small, large);
    small.MeasureIndexes();
    large.MeasureIndexes();
    CompareApplies(report, "the same after a restore", small, large);
    report.Ratio("10,000 new identifiers", small.NumberingTime(kManyIdentifiers), "1,000",
                 small.NumberingTime(kFewIdentifiers), kAllowedGrowth);
    return report.ExitCode();
}
